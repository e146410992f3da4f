// The layer every page stands on: commands, events, dialogs, image
// addresses, safe markup, texts, toasts, icons and the theme.
import { ask, invoke, listen, mvBase, open, save } from './shell.js';
import { makeCommands } from './commands.js';
import { iconFragment } from './icons.js';
import { loadLocale, setLocale } from './locale.js';
import { installTooltips } from './tooltip.js';

export { invoke, listen, mvBase } from './shell.js';
export { EDITOR_EXPORT } from './commands.js';
export { ICON_NAMES } from './icons.js';
export { hideTip, installTooltips, TIP_DELAY_MS } from './tooltip.js';
export { escapeHtml, html, renderInline, renderMarkdown, setMarkup } from './markup.js';
export {
  LANGUAGES,
  LANGUAGE_NAMES,
  currentLocale,
  errorText,
  isLocaleKey,
  isLocaleLoaded,
  isSuccessNotice,
  languageName,
  loadLocale,
  setLocale,
  t,
  tn,
} from './locale.js';

/** One method per native command; each answers the promise of `invoke`. */
export const commands = makeCommands(invoke);

/** The native open dialog (a folder with `directory: true`); a path or null. */
export function openDialog(options = {}) {
  return open(Object.freeze({ ...options }));
}

/** The native save dialog; the chosen path or null. */
export function saveDialog(options = {}) {
  return save(Object.freeze({ ...options }));
}

/** The native yes/no question; true only for yes. */
export function confirmDialog(message, options = {}) {
  return ask(message, Object.freeze({ ...options }));
}

const part = (value) => encodeURIComponent(String(value));

/** Image address of a recent capture. */
export const captureUrl = (id) => `${mvBase}capture/${part(id)}.png`;
/** Image address of a recent GIF recording. */
export const gifUrl = (id) => `${mvBase}gif/${part(id)}.gif`;
/** Image address of a recorded step's screenshot. */
export const stepImageUrl = (uid) => `${mvBase}steps/${part(uid)}.png`;
/** Image address of a history item's thumbnail. */
export const historyThumbUrl = (id) => `${mvBase}history/${part(id)}/thumb.png`;
/** Image address of a history item's full image. */
export const historyImageUrl = (id) => `${mvBase}history/${part(id)}/image.png`;

/** Inline SVG of a named icon, as a trusted fragment. */
export const icon = iconFragment;

/** The first element under `root` that matches the selector, or null. */
export function query(selector, root = document) {
  return root.querySelector(selector);
}

/** How long a toast stays, in milliseconds. */
export const TOAST_MS = 2200;
let toastTimer = null;

/** A short message at the bottom of the window; `kind` "ok" or "error". */
export function toast(text, kind = 'ok') {
  let element = document.getElementById('toast');
  if (!element) {
    element = document.createElement('div');
    element.id = 'toast';
    element.className = 'toast';
    element.setAttribute('role', 'status');
    document.body.append(element);
  }
  element.textContent = String(text ?? '');
  element.dataset.kind = kind === 'error' ? 'error' : 'ok';
  element.classList.add('show');
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => element.classList.remove('show'), TOAST_MS);
}

/** "system" follows the system's preference; "light" and "dark" force one. */
export function applyTheme(theme) {
  const root = document.documentElement;
  if (theme === 'light' || theme === 'dark') root.dataset.theme = theme;
  else root.removeAttribute('data-theme');
}

/**
 * The start of every page: the start-up payload, its language loaded and
 * made current, its theme applied, its tooltips installed. Resolves with the payload. A language
 * that fails to load leaves the page in English.
 */
export async function startPage() {
  installTooltips();
  const payload = await commands.bootstrap();
  await applySettings(payload);
  return payload;
}

/** Takes the language and the theme of a bootstrap payload. */
export async function applySettings(payload) {
  const lang = payload?.lang;
  try {
    await loadLocale(lang);
  } catch (error) {
    console.error(error);
  }
  setLocale(lang);
  applyTheme(payload?.config?.general?.theme);
}
