// Opening an image: the capture or history item of an editor query, its
// stored edits, and the question before unsaved edits are dropped. Answers
// for an open that a newer one replaced are dropped by the open's tag.
import { captureUrl, commands, confirmDialog, historyImageUrl, t, toast } from '../shared.js';
import { cloneDeep, createDocument, parseEditDocument } from './document.js';
import { EditSession } from './history.js';
import { parseQuery } from './output.js';
import { rebuildOptions } from './bars.js';
import { autoRedact, setRedactBusy } from './auto-redact.js';
import { popover, rebuildPopover } from './frame-menu.js';
import { requestPaint } from './stage-paint.js';
import { fitView } from './stage-view.js';
import { finishTextEditSilently } from './text-edit.js';
import { $, state } from './state.js';

function showMessage(key) {
  const empty = $('empty');
  empty.textContent = key ? t(key) : '';
  empty.hidden = !key;
}

function loadImage(url) {
  return new Promise((resolve) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.decoding = 'async';
    image.onload = () => resolve(image.naturalWidth > 0 ? image : null);
    image.onerror = () => resolve(null);
    image.src = url;
  });
}

/** Opens the image of an editor query. */
export async function openDocument(query) {
  const tag = ++state.openTag;
  const { capture, history } = parseQuery(query);
  let base = null;
  let stored = null;
  let url = null;
  let source = null;
  if (capture !== null) {
    const record = await commands.getCapture(capture).catch(() => null);
    base = record?.historyId ?? record?.duplicateOf ?? null;
    url = captureUrl(capture);
    source = { capture };
  } else if (history !== null) {
    const edit = await commands.historyEditState(history).catch(() => null);
    base = edit ? edit.base : history;
    stored = typeof edit?.doc === 'string' ? edit.doc : null;
    if (typeof base !== 'number') base = history;
    url = historyImageUrl(base);
    source = { history };
  }
  if (tag !== state.openTag) return;
  if (!url) {
    showMessage('editor.loadFailed');
    return;
  }
  const image = await loadImage(url);
  if (tag !== state.openTag) return;
  if (!image) {
    showMessage('editor.loadFailed');
    return;
  }
  // Only a loaded image replaces the open one, so an export can never pair
  // the previous document with the new image's history item.
  showMessage(null);
  finishTextEditSilently();
  const width = image.naturalWidth;
  const height = image.naturalHeight;
  const restored = stored === null ? null : parseEditDocument(stored, width, height);
  state.image = image;
  state.source = source;
  state.baseHistoryId = base;
  state.session = new EditSession(restored ?? createDocument(width, height), { clone: cloneDeep });
  state.recordedMark = -1;
  state.recordedHistoryId = null;
  state.selection = null;
  state.drawing = null;
  state.gesture = null;
  state.dragCrop = null;
  state.redaction = null;
  setRedactBusy(false);
  if (restored) toast(t('editor.resumed'));
  if (!popover().hidden) rebuildPopover();
  rebuildOptions();
  fitView();
  requestPaint(true);
  if (state.autoRedactSwitch && !restored) autoRedact();
}

export async function askToDiscard() {
  if (!state.session?.hasUnsaved()) return true;
  return confirmDialog(t('editor.unsaved')).catch(() => false);
}
