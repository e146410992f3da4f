// Reading the text of the shown capture for the text mode.
import { commands } from '../shared.js';
import { render } from './render.js';
import { state } from './state.js';

export async function recognise() {
  const generation = state.generation;
  const id = state.capture.id;
  state.busy = true;
  state.ocrError = null;
  render();
  let result = null;
  let failure = null;
  try {
    result = await commands.ocrCapture(id);
  } catch (error) {
    failure = String(error);
  }
  // The card may show another capture by now; this answer is not for it.
  if (generation !== state.generation || state.capture?.id !== id) return;
  state.ocr = failure === null ? result : null;
  state.ocrError = failure;
  state.busy = false;
  if (state.mode === 'text') render();
}
