// A redraw replaces the markup under the user's caret. `redrawKeepingTyping`
// keeps a text field the user is typing into (edited and not yet committed
// by a change) across it: its focus, its caret and what was typed. The field
// is known again by its data attributes. A field the user has committed is
// drawn as the new state says (a refused value goes back to the stored one).
// The browser reports a typed field it takes away as changed; that is not
// the user's commit, so `isRedrawing` lets the change be ignored.

const TEXT_FIELDS = 'input[data-action]:is(:not([type]), [type="text"], [type="search"]), textarea[data-action]';

let redrawing = 0;
const uncommitted = new WeakSet();

/** True while a redraw replaces markup (its change events are not the user's). */
export const isRedrawing = () => redrawing > 0;

/** Notes the user's input into a field, and the change that commits it. */
export function noteTyping(event) {
  if (!event.target?.matches?.(TEXT_FIELDS)) return;
  if (event.type === 'input') uncommitted.add(event.target);
  else if (event.type === 'change' && !isRedrawing()) uncommitted.delete(event.target);
}

const sameData = (a, b) => {
  const keys = Object.keys(a.dataset);
  return keys.length === Object.keys(b.dataset).length && keys.every((key) => a.dataset[key] === b.dataset[key]);
};

function typedField(root) {
  const field = document.activeElement;
  if (!field?.matches?.(TEXT_FIELDS) || !root.contains(field)) return null;
  return {
    field,
    value: uncommitted.has(field) ? field.value : null,
    start: field.selectionStart,
    end: field.selectionEnd,
  };
}

function restoreTypedField(root, kept) {
  const field = [...root.querySelectorAll(TEXT_FIELDS)].find((element) => sameData(element, kept.field));
  if (!field) return;
  // Focus first: the value set after it still counts as a change on Enter.
  field.focus({ preventScroll: true });
  if (kept.value !== null) {
    field.value = kept.value;
    uncommitted.add(field);
  }
  field.setSelectionRange(kept.start, kept.end);
}

/** Runs `draw`, which replaces markup inside `root`, keeping the typed field. */
export function redrawKeepingTyping(root, draw) {
  const kept = typedField(root);
  redrawing += 1;
  try {
    draw();
  } finally {
    redrawing -= 1;
  }
  if (kept) restoreTypedField(root, kept);
}
