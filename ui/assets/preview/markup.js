// The card's markup pieces: buttons, the header, the status lines, the
// progress bar and the recognised text with its chips. Every value goes
// through the escaping template.
import { fileNameHtml } from '../file-name.js';
import { html, icon, isLocaleKey, isSuccessNotice, t, tn } from '../shared.js';
import { CHIP_LIMIT, OPENED_KINDS, state } from './state.js';

const KIND_ICONS = {
  url: 'link',
  email: 'mail',
  phone: 'phone',
  date: 'calendar',
  price: 'tag',
  code: 'hash',
  qr: 'qr',
};
const MB = 1048576;

/** "1 KB" below a megabyte (at least 1), "1.0 MB" from one. */
export function formatSize(bytes) {
  const n = Number(bytes) || 0;
  if (n >= MB) return `${(n / MB).toFixed(1)} MB`;
  return `${Math.max(1, Math.round(n / 1024))} KB`;
}

export const keyText = (key, fallback) => (isLocaleKey(key) ? t(key) : t(fallback));

export function button(action, key, iconName, options = {}) {
  const label = t(key);
  const classes = ['btn', 'btn-sm', `pv-act-${action}`];
  if (options.primary) classes.push('btn-primary');
  if (options.ghost) classes.push('btn-ghost');
  if (options.danger) classes.push('btn-danger');
  classes.push(options.iconOnly ? 'btn-icon' : 'pv-labelled');
  return html`<button type="button" class="${classes.join(' ')}" data-action="${action}" data-tip="${label}" aria-label="${label}">${icon(iconName, 15)}${options.iconOnly ? '' : html`<span>${label}</span>`}</button>`;
}

const closeButton = () => button('close', 'preview.close', 'x', { iconOnly: true, ghost: true });

export const head = (title) =>
  html`<header class="pv-head"><span class="pv-title" data-tip="${title}">${title}</span>${closeButton()}</header>`;

export const progress = () => (state.seconds > 0 ? html`<div class="pv-progress" aria-hidden="true"></div>` : '');

/**
 * The status text. A file name in it shortens in its middle; `first`, a
 * start of the text that says something else (the copy), gives way before
 * the name and the words that lead to it.
 */
function statusText(text, name, first) {
  const at = name ? text.lastIndexOf(name) : -1;
  if (at < 0) return html`<span>${text}</span>`;
  const lead = text.slice(0, at);
  const before = first && lead.startsWith(first) ? first : '';
  const rest = text.slice(at + name.length);
  return html`<span class="pv-status-text">${before ? html`<span class="pv-first">${before}</span>` : ''}<span class="pv-named"><span class="pv-lead">${lead.slice(before.length)}</span>${fileNameHtml(name)}${rest ? html`<span>${rest}</span>` : ''}</span></span>`;
}

// The line's tip holds the whole text, the whole file name with it, unless
// it is given one that tells more.
const statusLine = (kind, iconName, text, { name = '', first = '', tip = text } = {}) =>
  html`<div class="pv-status" data-kind="${kind}" data-tip="${tip}">${iconName ? icon(iconName, 14) : ''}${statusText(text, name, first)}</div>`;

export function messageStatus() {
  const { kind, text, name } = state.status;
  return statusLine(kind, kind === 'ok' ? 'check' : 'alert', text, { name });
}

export function captureStatus(capture) {
  if (state.status) return messageStatus();
  const notice = String(capture.notice ?? '');
  if (notice) {
    return isSuccessNotice(notice) ? statusLine('ok', 'check', tn(notice)) : statusLine('warn', 'alert', tn(notice));
  }
  const parts = [];
  if (capture.copied) parts.push(t('preview.copied'));
  if (capture.savedName) parts.push(t('preview.savedTo', { name: capture.savedName }));
  if (capture.duplicateOf != null) {
    // The line names the repeat; its tip still says what became of this capture.
    const duplicate = t('history.duplicate');
    return statusLine('warn', 'info', duplicate, { tip: [duplicate, ...parts].join(' · ') });
  }
  if (!parts.length) return statusLine('', '', '');
  const first = parts.length > 1 ? `${parts[0]} · ` : '';
  return statusLine('', 'check', parts.join(' · '), { name: capture.savedName ?? '', first });
}

export function gifStatus(gif) {
  if (state.status) return messageStatus();
  if (gif.notice) return statusLine('warn', 'alert', tn(gif.notice));
  if (gif.copied) return statusLine('', 'check', t('gif.copied'));
  return statusLine('', '', '');
}

function chip(action, index) {
  const verb = OPENED_KINDS.has(action.kind) ? t('ocr.open') : t('ocr.copyValue');
  const title = `${t(`ocr.kind.${action.kind}`)} · ${verb}`;
  return html`<button type="button" class="pv-chip" data-action="text-action" data-index="${index}" data-tip="${title}">${icon(KIND_ICONS[action.kind] || 'info', 14)}<span>${action.text}</span></button>`;
}

export function textBox() {
  const stateBox = (iconMarkup, text) => html`<div class="pv-text-state">${iconMarkup}<span>${text}</span></div>`;
  if (state.busy) return stateBox(html`<span class="spinner" aria-hidden="true"></span>`, t('ocr.working'));
  if (state.ocrError !== null) return stateBox(icon('alert', 18, 'pv-warn'), keyText(state.ocrError, 'ocr.failed'));
  if (!state.ocr || !state.ocr.text) return stateBox(icon('scanText', 18), t('ocr.empty'));
  const actions = Array.isArray(state.ocr.actions) ? state.ocr.actions.slice(0, CHIP_LIMIT) : [];
  return html`<textarea id="pv-text" class="pv-text" spellcheck="false" aria-label="${t('ocr.title')}"></textarea>
    ${actions.length ? html`<div class="pv-chips">${actions.map(chip)}</div>` : ''}`;
}
