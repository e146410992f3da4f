// Moving the card to what a query names: a capture, a GIF recording or an
// error, with the settings read again for a card shown anew.
import { applySettings, commands } from '../shared.js';
import { closeCard, stopTimer } from './auto-close.js';
import { recognise } from './recognition.js';
import { render } from './render.js';
import { DEFAULT_SECONDS, root, state } from './state.js';

const idOf = (text) => {
  const n = Number(text);
  return Number.isSafeInteger(n) && n > 0 && /^\s*\d+\s*$/.test(String(text)) ? n : null;
};

function parseMode(text) {
  if (text === null || text === '') return null;
  try {
    const mode = JSON.parse(text);
    return mode === null || mode === undefined ? null : mode;
  } catch {
    return null;
  }
}

/**
 * Moves the card to what a query string names; `settings` (a promise) is
 * waited for before the card is drawn.
 */
export async function handleQuery(query, settings = null) {
  const params = new URLSearchParams(typeof query === 'string' ? query : '');
  state.generation += 1;
  const generation = state.generation;
  state.status = null;
  state.capture = null;
  state.gif = null;
  state.ocr = null;
  state.ocrError = null;
  state.busy = false;
  if (params.has('error')) {
    state.mode = 'error';
    state.errorKey = params.get('error');
    state.retryMode = parseMode(params.get('mode'));
    root.dataset.mode = state.retryMode === null ? '' : JSON.stringify(state.retryMode);
    await settings;
    if (generation === state.generation) render();
    return;
  }
  root.dataset.mode = '';
  state.retryMode = null;
  const isGif = params.has('gif');
  const id = idOf(params.get(isGif ? 'gif' : 'id'));
  state.mode = 'none';
  stopTimer();
  if (id === null) {
    // No capture or recording can answer this: nothing to show.
    await closeCard();
    return;
  }
  const loaded = (isGif ? commands.gifInfo(id) : commands.getCapture(id)).catch(() => null);
  const [record] = await Promise.all([loaded, settings]);
  if (generation !== state.generation) return;
  if (!record) {
    await closeCard();
    return;
  }
  if (isGif) {
    state.gif = record;
    state.mode = 'gif';
    render();
    return;
  }
  state.capture = record;
  state.view = params.get('view') === 'text' ? 'text' : 'image';
  state.mode = state.view;
  // The card is ready once drawn; the recognition's answer redraws it.
  if (state.view === 'text') recognise();
  else render();
}

export function takeSeconds(payload) {
  const seconds = Number(payload?.config?.capture?.previewSeconds);
  state.seconds = Number.isFinite(seconds) ? seconds : DEFAULT_SECONDS;
}

/**
 * A new query while the card is open, or for a card that was closed and
 * kept hidden: the settings are read again (they may have changed since),
 * the address names the query, and the card is marked ready once drawn.
 */
export async function showQuery(query) {
  const text = typeof query === 'string' ? query.replace(/^\?/, '') : '';
  history.replaceState(history.state, '', `${location.pathname}?${text}`);
  delete root.dataset.ready;
  const settings = commands
    .bootstrap()
    .then(async (payload) => {
      await applySettings(payload);
      takeSeconds(payload);
    })
    .catch(() => null);
  const handled = handleQuery(text, settings);
  const generation = state.generation;
  await handled;
  if (generation === state.generation) root.dataset.ready = 'true';
}
