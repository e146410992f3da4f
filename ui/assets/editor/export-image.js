// Exporting the edited picture: rendered and encoded here, handed to the
// program with the headers that say whether the history takes it, one
// export at a time.
import { EDITOR_EXPORT, commands, errorText, invoke, saveDialog, t, toast } from '../shared.js';
import { cloneDeep, serializeEditDocument } from './document.js';
import { encodePng, renderOutput } from './drawing.js';
import { exportHeaders } from './output.js';
import { finishTextEdit } from './text-edit.js';
import { state } from './state.js';

const DONE_TOAST = { copy: () => t('preview.copied'), pin: () => t('history.pinned') };

/** Renders and hands the picture to the program; one export at a time. */
export function exportImage(action) {
  const run = state.exports.then(() => runExport(action));
  state.exports = run.catch(() => undefined);
  return run;
}

async function runExport(action) {
  if (!state.session || !state.image) return;
  finishTextEdit();
  const session = state.session;
  let path = null;
  if (action === 'saveAs') {
    try {
      path = await saveDialog({ defaultPath: 'Mirvane_edited.png', filters: [{ name: 'PNG', extensions: ['png'] }] });
    } catch (error) {
      toast(errorText(error), 'error');
      return;
    }
    if (!path || session !== state.session) return;
  }
  const counter = session.edits;
  const rendered = cloneDeep(session.doc);
  const baseHistoryId = state.baseHistoryId;
  const headers = exportHeaders({
    action,
    path,
    edits: counter,
    recordedMark: state.recordedMark,
    recordedHistoryId: state.recordedHistoryId,
  });
  const bytes = await encodePng(renderOutput(state.image, rendered));
  if (!bytes) {
    toast(t('error.encode'), 'error');
    return;
  }
  let answer;
  try {
    answer = await invoke(EDITOR_EXPORT, bytes, { headers });
  } catch (error) {
    toast(errorText(error), 'error');
    return;
  }
  // Another image may have opened meanwhile; its marks are its own.
  if (session !== state.session) return;
  if (headers['x-mv-history']) {
    state.recordedMark = counter;
    state.recordedHistoryId = answer?.historyId ?? null;
    if (state.recordedHistoryId !== null && baseHistoryId !== null) {
      commands
        .historySetEdit(state.recordedHistoryId, baseHistoryId, serializeEditDocument(rendered))
        .catch(() => null);
    }
  }
  session.markSaved(counter);
  toast(DONE_TOAST[action] ? DONE_TOAST[action]() : t('preview.savedTo', { name: answer?.savedName ?? '' }));
}
