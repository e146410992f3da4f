// The small markup pieces that every view of the main page is built from.
// Each answers a Trusted fragment of the shared `html` template, so every
// text and attribute value is escaped.
import { html, icon } from '../shared.js';

const KEY_NAMES = {
  PrintScreen: 'PrtSc',
  PageUp: 'PgUp',
  PageDown: 'PgDn',
  Delete: 'Del',
  Insert: 'Ins',
  Up: '↑',
  Down: '↓',
  Left: '←',
  Right: '→',
};

/** Key chips of a combination text ("Ctrl+Shift+S"); nothing for none. */
export function keyComboHtml(combo) {
  if (!combo) return html``;
  const parts = String(combo).split('+');
  return html`<span class="kbd-group">${parts.map((part) => html`<kbd class="kbd">${KEY_NAMES[part] ?? part}</kbd>`)}</span>`;
}

function rowOf(classes, title, description, control, extra) {
  return html`<div class="${classes}">
    <div class="row-text">
      <div class="row-title">${title}</div>
      ${description ? html`<div class="row-desc">${description}</div>` : ''}${extra}
    </div>
    <div class="row-control">${control}</div>
  </div>`;
}

export function rowHtml(title, description, control, extra = '') {
  return rowOf('row', title, description, control, extra);
}

/** A row whose control sits under its text, at full width. */
export function wideRowHtml(title, description, control, extra = '') {
  return rowOf('row row-wide', title, description, control, extra);
}

export function switchHtml(action, on, label) {
  return html`<button type="button" class="switch" role="switch" aria-checked="${on ? 'true' : 'false'}" aria-label="${label}" data-action="${action}"></button>`;
}

export function segmentedHtml(action, options, current, label) {
  return html`<div class="segmented" role="radiogroup" aria-label="${label}">
    ${options.map(
      (option) =>
        html`<button type="button" role="radio" aria-checked="${option.value === current ? 'true' : 'false'}" data-action="${action}" data-value="${option.value}">${option.label}</button>`,
    )}
  </div>`;
}

export function selectHtml(action, options, current, label, extraClass = '') {
  const now = String(current ?? '');
  return html`<select class="select ${extraClass}" data-action="${action}" aria-label="${label}">
    ${options.map((option) => html`<option value="${option.value}" ${String(option.value) === now ? html`selected` : ''}>${option.label}</option>`)}
  </select>`;
}

export function cardHtml(markup, extraClass = '') {
  return html`<div class="card ${extraClass}">${markup}</div>`;
}

export function sectionHtml(title, markup, extraHeader = '') {
  return html`<section><h2 class="section-title"><span>${title}</span>${extraHeader}</h2>${markup}</section>`;
}

const VARIANTS = { primary: 'btn-primary', ghost: 'btn-ghost', danger: 'btn-danger', icon: 'btn-icon' };
const DATA_NAME = /^[a-z][a-z0-9-]*$/;

/**
 * A small button. options.variant: "primary", "ghost", "danger", "icon" or
 * several of them separated by blanks; options.data: further data-
 * attributes; options.title: its tooltip and accessible name.
 */
export function buttonHtml(label, action, options = {}) {
  const classes = [
    'btn',
    'btn-sm',
    ...String(options.variant ?? '')
      .split(/\s+/)
      .filter(Boolean)
      .map((v) => VARIANTS[v] ?? ''),
  ];
  const data = Object.entries(options.data ?? {})
    .filter(([name]) => DATA_NAME.test(name))
    // DATA_NAME leaves nothing for the escaping to change in the name.
    .map(([name, value]) => html` data-${name}="${value}"`);
  const title = options.title ? html` data-tip="${options.title}" aria-label="${options.title}"` : '';
  return html`<button type="button" class="${classes.join(' ').trim()}" data-action="${action}"${data}${title}${options.disabled ? html` disabled` : ''}>${
    options.icon ? icon(options.icon, 15) : ''
  }${label ? html`<span>${label}</span>` : ''}</button>`;
}

// The engines the native side reads text with, by the names they go by.
const OCR_ENGINES = { windows: 'Windows OCR', tesseract: 'Tesseract OCR' };

/** The name of the start-up payload's `ocrEngine`, or null for one not known. */
export function ocrEngineName(engine) {
  return Object.hasOwn(OCR_ENGINES, engine) ? OCR_ENGINES[engine] : null;
}

/** A byte count for people: "1023 B", "1 KB", "1.0 MB". */
export function formatBytes(bytes) {
  const n = Number(bytes) || 0;
  if (n < 1024) return `${n} B`;
  if (n < 1024 * 1024) return `${Math.round(n / 1024)} KB`;
  return `${(n / (1024 * 1024)).toFixed(1)} MB`;
}

/** The address of the logo, as the document's icon link names it after the build. */
export function logoUrl() {
  return document.querySelector('link[rel="icon"]')?.getAttribute('href') || '/assets/logo.svg';
}
