// What the buttons of a capture's card do, in the image and the text mode.
import { commands, saveDialog, t } from '../shared.js';
import { ocrToMarkdown } from '../ocrmd.js';
import { closeCard, stopTimer } from './auto-close.js';
import { recognise } from './recognition.js';
import { CHIP_LIMIT, OPENED_KINDS, ok, state } from './state.js';

/** The current content of the text area, else the recognised text. */
function currentText() {
  const area = document.getElementById('pv-text');
  return area ? area.value : String(state.ocr?.text ?? '');
}

function markdownOf(ocr) {
  const lines =
    Array.isArray(ocr.lines) && ocr.lines.length
      ? ocr.lines
      : String(ocr.text ?? '')
          .split('\n')
          .map((text) => ({ text, words: [] }));
  return ocrToMarkdown(lines);
}

// Capture actions: each answers whether the card renders again afterwards.
export const CAPTURE_ACTIONS = {
  async copy(capture, live) {
    state.capture = live(await commands.copy(capture.id)) ?? capture;
    ok(t('preview.copied'));
  },
  async save(capture, live) {
    state.capture = live(await commands.save(capture.id)) ?? capture;
    const name = state.capture?.savedName ?? '';
    ok(t('preview.savedTo', { name }), name);
  },
  async 'save-as'(capture, live) {
    stopTimer();
    const path = live(
      await saveDialog({
        defaultPath: `Screenshot_${capture.id}.png`,
        filters: [{ name: 'PNG', extensions: ['png'] }],
      }),
    );
    if (!path) return true;
    state.capture = live(await commands.saveAs(capture.id, path)) ?? capture;
    const name = state.capture?.savedName ?? '';
    ok(t('preview.savedTo', { name }), name);
  },
  async reveal(capture) {
    await commands.reveal(capture.id);
  },
  async edit(capture) {
    await commands.editCapture(capture.id);
    return false;
  },
  async pin(capture, live) {
    live(await commands.pin(capture.id));
    await closeCard();
    return false;
  },
  async delete(capture, live) {
    state.capture = live(await commands.deleteFile(capture.id)) ?? capture;
    ok(t('preview.deleted'));
  },
  async collect(capture, live) {
    const answer = live(await commands.captureToCollection(capture.id));
    ok(t('collections.quickAdded', { name: answer?.name ?? '' }));
  },
  async text() {
    state.view = 'text';
    state.mode = 'text';
    state.status = null;
    if (!state.ocr && !state.busy) {
      await recognise();
      return false;
    }
  },
  async 'view-image'() {
    state.view = 'image';
    state.mode = 'image';
    state.status = null;
  },
  async 'copy-text'(capture, live) {
    const text = currentText();
    if (!text) return false;
    live(await commands.copyText(text));
    ok(t('ocr.copied', { n: [...text].length }));
  },
  async 'copy-md'(capture, live) {
    if (!state.ocr?.text) return false;
    live(await commands.copyText(markdownOf(state.ocr)));
    ok(t('ocr.markdownCopied'));
  },
  async 'text-action'(capture, live, element) {
    const actions = Array.isArray(state.ocr?.actions) ? state.ocr.actions.slice(0, CHIP_LIMIT) : [];
    const action = actions[Number(element?.dataset.index)];
    if (!action) return false;
    if (OPENED_KINDS.has(action.kind)) {
      await commands.openTextAction(action);
      return false;
    }
    live(await commands.copyText(String(action.value ?? '')));
    ok(t('ocr.valueCopied', { value: action.value }));
  },
};
