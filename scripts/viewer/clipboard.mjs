// Copy, cut and paste between a frame and the Windows clipboard. The frame
// does not send the keys of these three: it sends the clipboard's text for a
// paste, and asks for the page's selection on a copy or a cut.
import { ctrlLetterCalls } from './input-dispatch.mjs';

// The focused field's selection, else the document's; never a password.
// It also watches the next key down, to learn whether the page handled it.
const TAKE_SELECTION = `(() => {
  const field = document.activeElement;
  let text = '';
  if (field instanceof HTMLTextAreaElement || field instanceof HTMLInputElement) {
    if (field.type !== 'password' && typeof field.selectionStart === 'number') {
      text = field.value.slice(field.selectionStart, field.selectionEnd);
    }
  } else {
    text = String(getSelection() || '');
  }
  window.__mvViewerKey = null;
  window.addEventListener('keydown', (event) => { window.__mvViewerKey = event; }, { capture: true, once: true });
  return text;
})()`;

const KEY_HANDLED = `(() => {
  const event = window.__mvViewerKey;
  delete window.__mvViewerKey;
  return !!(event && event.defaultPrevented);
})()`;

async function evaluate(session, expression) {
  const { result, exceptionDetails } = await session.send('Runtime.evaluate', { expression, returnByValue: true });
  if (exceptionDetails) throw new Error(exceptionDetails.text || 'evaluation failed');
  return result.value;
}

/**
 * Copies or cuts (`kind`) the page's selection to the Windows clipboard
 * through `sendText(text)`. The page still gets its Ctrl+C or Ctrl+X key:
 * its own shortcut (the editor copies its image) wins when it handles the
 * key, and otherwise the key's default action does the rest of a cut
 * (deleting the selected text of a field, as the key would).
 */
export async function copySelection(session, kind, sendText) {
  const text = await evaluate(session, TAKE_SELECTION);
  for (const [method, params] of ctrlLetterCalls(kind === 'cut' ? 'x' : 'c')) await session.send(method, params);
  const handled = await evaluate(session, KEY_HANDLED);
  if (!handled && text) await sendText(text);
}

/** Inserts the clipboard's text as typed text at the caret. */
export async function pasteText(session, text) {
  if (typeof text === 'string' && text !== '') await session.send('Input.insertText', { text });
}
