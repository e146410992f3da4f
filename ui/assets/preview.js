// Preview card: the small page shown after a capture, a GIF recording or a
// failed capture. Four modes (image, text, GIF, error), the actions that
// matter right after capturing, and an auto-close that waits while the
// pointer rests on the card.
import {
  applySettings,
  captureUrl,
  commands,
  errorText,
  gifUrl,
  html,
  icon,
  isLocaleKey,
  listen,
  saveDialog,
  setMarkup,
  startPage,
  t,
  tn,
} from './shared.js';
import { ocrToMarkdown } from './ocrmd.js';
import { trackDragRegions } from './drag-regions.js';
import { getCurrentWindow } from './window.js';

const DEFAULT_SECONDS = 6;
const CHIP_LIMIT = 6;
const OPENED_KINDS = new Set(['url', 'email', 'phone']);
const KIND_ICONS = { url: 'link', email: 'mail', phone: 'phone', date: 'calendar', price: 'tag', code: 'hash', qr: 'qr' };
const MB = 1048576;
const STALE = Symbol('stale');

const root = document.getElementById('preview');

const state = {
  mode: 'none', // image | text | gif | error | none
  capture: null,
  gif: null,
  view: 'image',
  ocr: null,
  ocrError: null,
  busy: false,
  status: null, // {kind: 'ok' | 'warn', text}
  seconds: DEFAULT_SECONDS,
  timer: null,
  frame: 0,
  hovering: false,
  errorKey: '',
  retryMode: null,
  // Counts the queries handled; an answer that started under an older one
  // belongs to a capture or GIF the card no longer shows.
  generation: 0,
};

/** "1 KB" below a megabyte (at least 1), "1.0 MB" from one. */
function formatSize(bytes) {
  const n = Number(bytes) || 0;
  if (n >= MB) return `${(n / MB).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(n / 1024))} KB`;
}

const keyText = (key, fallback) => (isLocaleKey(key) ? t(key) : t(fallback));

function button(action, key, iconName, options = {}) {
  const label = t(key);
  const classes = ['btn', 'btn-sm', `pv-act-${action}`];
  if (options.primary) classes.push('btn-primary');
  if (options.ghost) classes.push('btn-ghost');
  if (options.danger) classes.push('btn-danger');
  classes.push(options.iconOnly ? 'btn-icon' : 'pv-labelled');
  return html`<button type="button" class="${classes.join(' ')}" data-action="${action}" data-tip="${label}" aria-label="${label}">${icon(iconName, 15)}${options.iconOnly ? '' : html`<span>${label}</span>`}</button>`;
}

const closeButton = () => button('close', 'preview.close', 'x', { iconOnly: true, ghost: true });

const head = (title) => html`<header class="pv-head"><span class="pv-title" data-tip="${title}">${title}</span>${closeButton()}</header>`;

const progress = () => (state.seconds > 0 ? html`<div class="pv-progress" aria-hidden="true"></div>` : '');

const statusLine = (kind, iconName, text) =>
  html`<div class="pv-status" data-kind="${kind}" data-tip="${text}">${iconName ? icon(iconName, 14) : ''}<span>${text}</span></div>`;

function messageStatus() {
  const { kind, text } = state.status;
  return statusLine(kind, kind === 'ok' ? 'check' : 'alert', text);
}

function captureStatus(capture) {
  if (state.status) return messageStatus();
  const notice = String(capture.notice ?? '');
  if (notice) {
    const good = notice.startsWith('ocr.copied') || notice.startsWith('workflow.done');
    return good ? statusLine('ok', 'check', tn(notice)) : statusLine('warn', 'alert', tn(notice));
  }
  if (capture.duplicateOf != null) return statusLine('warn', 'info', t('history.duplicate'));
  const parts = [];
  if (capture.copied) parts.push(t('preview.copied'));
  if (capture.savedName) parts.push(t('preview.savedTo', { name: capture.savedName }));
  return parts.length ? statusLine('', 'check', parts.join(' · ')) : statusLine('', '', '');
}

function gifStatus(gif) {
  if (state.status) return messageStatus();
  if (gif.notice) return statusLine('warn', 'alert', tn(gif.notice));
  if (gif.copied) return statusLine('', 'check', t('gif.copied'));
  return statusLine('', '', '');
}

function renderImage() {
  const capture = state.capture;
  const saved = Boolean(capture.savedPath);
  const collectable = capture.historyId != null || capture.duplicateOf != null;
  const only = { iconOnly: true };
  setMarkup(root, html`
    ${head(`${capture.width} × ${capture.height}`)}
    <div class="pv-thumb" data-action="copy" data-tip="${t('preview.copy')}"><img src="${captureUrl(capture.id)}" alt="" /></div>
    ${captureStatus(capture)}
    <div class="pv-actions">
      ${button('copy', 'preview.copy', 'copy', { primary: true })}
      ${saved ? button('reveal', 'preview.openFolder', 'reveal') : button('save', 'preview.save', 'save')}
      ${button('text', 'ocr.extract', 'scanText', only)}
      ${collectable ? button('collect', 'collections.quickAdd', 'folderPlus', only) : ''}
      ${button('edit', 'preview.edit', 'edit', only)}
      ${button('pin', 'preview.pin', 'pin', only)}
      ${button('save-as', 'preview.saveAs', 'saveAs', only)}
      ${saved ? button('delete', 'preview.delete', 'trash', { iconOnly: true, danger: true }) : ''}
    </div>
    ${progress()}`);
}

function chip(action, index) {
  const verb = OPENED_KINDS.has(action.kind) ? t('ocr.open') : t('ocr.copyValue');
  const title = `${t(`ocr.kind.${action.kind}`)} · ${verb}`;
  return html`<button type="button" class="pv-chip" data-action="text-action" data-index="${index}" data-tip="${title}">${icon(KIND_ICONS[action.kind] || 'info', 14)}<span>${action.text}</span></button>`;
}

function textBox() {
  const stateBox = (iconMarkup, text) => html`<div class="pv-text-state">${iconMarkup}<span>${text}</span></div>`;
  if (state.busy) return stateBox(html`<span class="spinner" aria-hidden="true"></span>`, t('ocr.working'));
  if (state.ocrError !== null) return stateBox(icon('alert', 18, 'pv-warn'), keyText(state.ocrError, 'ocr.failed'));
  if (!state.ocr || !state.ocr.text) return stateBox(icon('scanText', 18), t('ocr.empty'));
  const actions = Array.isArray(state.ocr.actions) ? state.ocr.actions.slice(0, CHIP_LIMIT) : [];
  return html`<textarea id="pv-text" class="pv-text" spellcheck="false" aria-label="${t('ocr.title')}"></textarea>
    ${actions.length ? html`<div class="pv-chips">${actions.map(chip)}</div>` : ''}`;
}

function renderText() {
  const language = state.ocr?.language;
  setMarkup(root, html`
    ${head(language ? `${t('ocr.title')} · ${language}` : t('ocr.title'))}
    <div class="pv-textbox">${textBox()}</div>
    ${captureStatus(state.capture)}
    <div class="pv-actions">
      ${button('copy-text', 'ocr.copy', 'copy', { primary: true })}
      ${button('copy-md', 'ocr.copyMarkdown', 'hash', { iconOnly: true })}
      ${button('view-image', 'ocr.showImage', 'region')}
      ${button('copy', 'preview.copy', 'file', { iconOnly: true })}
      ${button('pin', 'preview.pin', 'pin', { iconOnly: true })}
    </div>
    ${progress()}`);
  const area = document.getElementById('pv-text');
  if (area) area.value = String(state.ocr.text);
}

function renderGif() {
  const gif = state.gif;
  const seconds = (Number(gif.durationMs) / 1000).toFixed(1);
  const saved = Boolean(gif.savedPath);
  setMarkup(root, html`
    ${head(`${t('gif.title', { s: seconds })} · ${gif.width} × ${gif.height} · ${formatSize(gif.bytes)}`)}
    <div class="pv-thumb"><img src="${gifUrl(gif.id)}" alt="" /></div>
    ${gifStatus(gif)}
    <div class="pv-actions">
      ${button('gif-copy', 'preview.copyFile', 'copy', { primary: true })}
      ${saved ? button('gif-reveal', 'preview.openFolder', 'reveal') : ''}
      ${button('gif-save-as', 'preview.saveAs', 'saveAs', { iconOnly: true })}
      ${saved ? button('gif-delete', 'preview.delete', 'trash', { iconOnly: true, danger: true }) : ''}
    </div>
    ${progress()}`);
}

function renderError() {
  setMarkup(root, html`
    ${head(t('error.title'))}
    <div class="pv-error">${icon('alert', 26, 'pv-danger')}<p>${keyText(state.errorKey, 'error.unknown')}</p></div>
    ${state.status ? messageStatus() : ''}
    <div class="pv-actions">
      ${state.retryMode !== null ? button('retry', 'preview.retry', 'retry', { primary: true }) : ''}
      ${button('close', 'preview.close', 'x')}
    </div>`);
}

/** Draws the current mode; every mode but the error restarts the timer. */
function render() {
  root.dataset.view = state.mode;
  if (state.mode === 'error') {
    stopTimer();
    renderError();
    trackHeader();
    return;
  }
  if (state.mode === 'gif') renderGif();
  else if (state.mode === 'text') renderText();
  else if (state.mode === 'image') renderImage();
  else return;
  trackHeader();
  fitActions();
  restartTimer();
}

let headerTracking = null;

/** Tells the window the header just drawn, less its buttons, as where it is moved by. */
function trackHeader() {
  headerTracking?.abort();
  headerTracking = new AbortController();
  const header = root.querySelector('.pv-head');
  if (header) trackDragRegions([header], { noDrag: 'button', signal: headerTracking.signal });
}

const isClipped = (label) => label.scrollWidth > label.clientWidth + 0.5;

/**
 * Keeps every button of the action row whole: where the labels do not fit
 * beside the icon buttons (long words, eight buttons in a row), labelled
 * buttons give up their labels from the last to the first and become icon
 * buttons, their label still their tooltip and accessible name.
 */
function fitActions() {
  const row = root.querySelector('.pv-actions');
  if (!row) return;
  const labelled = [...row.querySelectorAll('.pv-labelled')];
  for (const button of labelled) button.classList.remove('btn-icon', 'pv-folded');
  for (const button of labelled.reverse()) {
    const clipped = [...row.querySelectorAll('.pv-labelled:not(.pv-folded) > span')].some(isClipped);
    if (!clipped && row.scrollWidth <= row.clientWidth) break;
    button.classList.add('btn-icon', 'pv-folded');
  }
}

const runTime = () => state.seconds * 1000 * (state.mode === 'text' ? 2 : 1);

function stopTimer() {
  clearTimeout(state.timer);
  cancelAnimationFrame(state.frame);
  state.timer = null;
  const bar = root.querySelector('.pv-progress');
  if (bar) {
    bar.style.transition = 'none';
    bar.style.transform = 'scaleX(1)';
  }
}

function restartTimer() {
  stopTimer();
  // A card under the pointer waits; leaving it starts the full time.
  if (state.seconds <= 0 || state.hovering) return;
  const ms = runTime();
  state.frame = requestAnimationFrame(() => {
    const bar = root.querySelector('.pv-progress');
    if (!bar) return;
    void bar.offsetWidth;
    bar.style.transition = `transform ${ms}ms linear`;
    bar.style.transform = 'scaleX(0)';
  });
  state.timer = setTimeout(closeCard, ms);
}

function closeCard() {
  stopTimer();
  // A card kept for the next capture starts that one without the pointer
  // on it: a window that hides under the pointer may never hear it leave.
  state.hovering = false;
  return commands.closePreview().catch(() => null);
}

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
async function handleQuery(query, settings = null) {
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

async function recognise() {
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

const ok = (text) => {
  state.status = { kind: 'ok', text };
};

// Capture actions: each answers whether the card renders again afterwards.
const CAPTURE_ACTIONS = {
  async copy(capture, live) {
    state.capture = live(await commands.copy(capture.id)) ?? capture;
    ok(t('preview.copied'));
  },
  async save(capture, live) {
    state.capture = live(await commands.save(capture.id)) ?? capture;
    ok(t('preview.savedTo', { name: state.capture?.savedName ?? '' }));
  },
  async 'save-as'(capture, live) {
    stopTimer();
    const path = live(
      await saveDialog({ defaultPath: `Screenshot_${capture.id}.png`, filters: [{ name: 'PNG', extensions: ['png'] }] }),
    );
    if (!path) return true;
    state.capture = live(await commands.saveAs(capture.id, path)) ?? capture;
    ok(t('preview.savedTo', { name: state.capture?.savedName ?? '' }));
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

const GIF_ACTIONS = {
  async 'gif-copy'(gif, live) {
    live(await commands.gifCopy(gif.id));
    ok(t('gif.copied'));
  },
  async 'gif-reveal'(gif) {
    await commands.gifReveal(gif.id);
  },
  async 'gif-save-as'(gif, live) {
    stopTimer();
    const path = live(
      await saveDialog({ defaultPath: gif.savedName || `Recording_${gif.id}.gif`, filters: [{ name: 'GIF', extensions: ['gif'] }] }),
    );
    if (!path) return true;
    state.gif = live(await commands.gifSaveAs(gif.id, path)) ?? gif;
    ok(t('preview.savedTo', { name: state.gif?.savedName ?? '' }));
  },
  async 'gif-delete'(gif, live) {
    state.gif = live(await commands.gifDelete(gif.id)) ?? gif;
    ok(t('preview.deleted'));
  },
};

/** Runs one action of the card by its name. */
async function runAction(action, element = null) {
  if (action === 'close') return closeCard();
  if (state.mode === 'error') {
    if (action !== 'retry' || state.retryMode === null) return undefined;
    try {
      // The capture request goes first: closing may end this page at once.
      await commands.capture(state.retryMode);
    } catch (error) {
      state.status = { kind: 'warn', text: errorText(error) };
      render();
      return undefined;
    }
    return closeCard();
  }
  const generation = state.generation;
  let table = null;
  let target = null;
  if (state.mode === 'gif') {
    if (!Object.hasOwn(GIF_ACTIONS, action)) return render();
    table = GIF_ACTIONS;
    target = state.gif;
  } else if (state.capture && Object.hasOwn(CAPTURE_ACTIONS, action)) {
    table = CAPTURE_ACTIONS;
    target = state.capture;
  } else {
    return undefined;
  }
  const live = (value) => {
    if (generation !== state.generation) throw STALE;
    return value;
  };
  let again = true;
  try {
    again = (await table[action](target, live, element)) !== false;
  } catch (error) {
    // An answer for a capture or GIF no longer shown is not applied.
    if (error === STALE || generation !== state.generation) return undefined;
    state.status = { kind: 'warn', text: errorText(error) };
  }
  if (generation !== state.generation) return undefined;
  if (again) render();
  return undefined;
}

function onClick(event) {
  const element = event.target.closest('[data-action]');
  if (!element || !root.contains(element)) return;
  runAction(element.dataset.action, element);
}

function onKey(event) {
  const ctrl = event.ctrlKey || event.metaKey;
  const key = event.key.toLowerCase();
  if (event.key === 'Escape') {
    event.preventDefault();
    closeCard();
  } else if (ctrl && key === 'c') {
    if (document.activeElement?.id === 'pv-text') return;
    if (state.mode === 'gif') runAction('gif-copy');
    else if (state.mode === 'text') runAction('copy-text');
    else if (state.mode === 'image') runAction('copy');
  } else if (ctrl && key === 's') {
    event.preventDefault();
    runAction('save');
  }
}

function onPointerDown(event) {
  // The header drags the window; it never maximises it (no double click).
  if (event.button !== 0 || !event.target.closest('.pv-head') || event.target.closest('button')) return;
  event.preventDefault();
  getCurrentWindow()
    .startDragging()
    .catch(() => null);
}

function onEnter() {
  state.hovering = true;
  stopTimer();
}

function onLeave() {
  state.hovering = false;
  if (state.capture || state.gif) restartTimer();
}

function takeSeconds(payload) {
  const seconds = Number(payload?.config?.capture?.previewSeconds);
  state.seconds = Number.isFinite(seconds) ? seconds : DEFAULT_SECONDS;
}

/**
 * A new query while the card is open, or for a card that was closed and
 * kept hidden: the settings are read again (they may have changed since),
 * the address names the query, and the card is marked ready once drawn.
 */
async function showQuery(query) {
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

async function start() {
  takeSeconds(await startPage().catch(() => null));
  root.addEventListener('click', onClick);
  root.addEventListener('pointerdown', onPointerDown);
  document.documentElement.addEventListener('pointerenter', onEnter);
  document.documentElement.addEventListener('pointerleave', onLeave);
  window.addEventListener('keydown', onKey);
  window.addEventListener('resize', fitActions);
  await listen('preview:show', (event) => {
    showQuery(event.payload);
  }).catch(() => null);
  await handleQuery(location.search);
  root.dataset.ready = 'true';
}

start();
