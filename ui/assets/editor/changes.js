// Changes to the open document: each commit is one undo step and repaints;
// undo, redo and deleting the selected shape.
import { rebuildOptions } from './bars.js';
import { requestPaint } from './stage-paint.js';
import { selectedShape, setSelection, state } from './state.js';

export function commitChange(mutate) {
  state.session.commitChange(mutate);
  requestPaint(true);
}

function afterHistoryMove(moved) {
  if (!moved) return;
  if (!selectedShape()) setSelection(null);
  rebuildOptions();
  requestPaint(true);
}

export function undo() {
  if (state.session) afterHistoryMove(state.session.undo());
}

export function redo() {
  if (state.session) afterHistoryMove(state.session.redo());
}

export function deleteSelected() {
  const id = state.selection;
  if (!state.session || id === null || !selectedShape()) return;
  commitChange((d) => {
    d.shapes = d.shapes.filter((s) => s.id !== id);
  });
  setSelection(null);
  rebuildOptions();
}
