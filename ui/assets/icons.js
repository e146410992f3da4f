// The icon set: line art on a 24 × 24 grid, drawn in the current text colour.

import { html } from './markup.js';

// Each drawing is a template literal, so that it is markup of this file alone.
const DRAWINGS = {
  // capture kinds and views
  region: html`<path d="M4 8V4h4M16 4h4v4M20 16v4h-4M8 20H4v-4"/><rect x="9" y="9" width="6" height="6" rx="1"/>`,
  window: html`<rect x="3" y="4" width="18" height="16" rx="2"/><path d="M3 9h18"/><circle cx="6.5" cy="6.5" r="0.9" fill="currentColor" stroke="none"/><circle cx="9.5" cy="6.5" r="0.9" fill="currentColor" stroke="none"/>`,
  monitor: html`<rect x="3" y="4" width="18" height="12" rx="2"/><path d="M8 20h8M12 16v4"/>`,
  monitors: html`<rect x="2" y="7" width="13" height="9" rx="1.5"/><path d="M9 4h11.5A1.5 1.5 0 0 1 22 5.5V12a1.5 1.5 0 0 1-1.5 1.5H18M6 20h5M8.5 16v4"/>`,
  repeat: html`<path d="M17 2l3 3-3 3M4 11V9a4 4 0 0 1 4-4h12M7 22l-3-3 3-3M20 13v2a4 4 0 0 1-4 4H4"/>`,
  fixed: html`<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M7 12h10M9 10l-2 2 2 2M15 10l2 2-2 2"/>`,
  scroll: html`<rect x="6" y="2" width="12" height="20" rx="2"/><path d="M12 8v7M9 12l3 3 3-3"/>`,
  // the step recorder: numbered points joined down a path, each with its line of text
  steps: html`<circle cx="5.5" cy="5.5" r="2.5"/><circle cx="5.5" cy="16" r="2.5"/><path d="M5.5 8v5.5M5.5 18.5V21M11 5.5h9M11 9h5.5M11 16h9M11 19.5h5.5"/>`,
  timer: html`<circle cx="12" cy="13" r="8"/><path d="M12 9v4l2.5 2.5M10 2h4M12 2v3"/>`,
  film: html`<rect x="3" y="3" width="18" height="18" rx="2"/><path d="M7 3v18M17 3v18M3 8h4M3 16h4M17 8h4M17 16h4M7 12h10"/>`,
  crosshair: html`<circle cx="12" cy="12" r="8"/><path d="M12 2v5M12 17v5M2 12h5M17 12h5"/>`,
  home: html`<path d="M3 11l9-7 9 7M5 10v10h5v-6h4v6h5V10"/>`,
  sliders: html`<path d="M4 6h10M18 6h2M4 12h4M12 12h8M4 18h12M20 18h0"/><circle cx="16" cy="6" r="2"/><circle cx="10" cy="12" r="2"/><circle cx="18" cy="18" r="2"/>`,
  keyboard: html`<rect x="2" y="6" width="20" height="12" rx="2"/><path d="M6 10h0M10 10h0M14 10h0M18 10h0M6 14h0M18 14h0M9 14h6"/>`,
  history: html`<path d="M3 12a9 9 0 1 0 3-6.7L3 8M3 3v5h5M12 7v5l3 3"/>`,
  command: html`<path d="M9 6a3 3 0 1 0-3 3h12a3 3 0 1 0-3-3v12a3 3 0 1 0 3-3H6a3 3 0 1 0 3 3z"/>`,
  info: html`<circle cx="12" cy="12" r="9"/><path d="M12 11v5M12 8h0"/>`,
  sun: html`<circle cx="12" cy="12" r="4"/><path d="M12 2v2M12 20v2M4.9 4.9l1.4 1.4M17.7 17.7l1.4 1.4M2 12h2M20 12h2M4.9 19.1l1.4-1.4M17.7 6.3l1.4-1.4"/>`,
  // actions and states
  pin: html`<path d="M9 4h6l-1 6 3 3v2H7v-2l3-3zM12 15v6"/>`,
  pinOff: html`<g opacity="0.35"><path d="M9 4h6l-1 6 3 3v2H7v-2l3-3zM12 15v6"/></g><path d="M3 3l18 18"/>`,
  copy: html`<rect x="8" y="8" width="12" height="12" rx="2"/><path d="M16 8V6a2 2 0 0 0-2-2H6a2 2 0 0 0-2 2v8a2 2 0 0 0 2 2h2"/>`,
  save: html`<path d="M12 3v12M7 10l5 5 5-5M4 15v4a2 2 0 0 0 2 2h12a2 2 0 0 0 2-2v-4"/>`,
  saveAs: html`<path d="M5 3h11l5 5v11a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2zM7 3v5h8V3M7 21v-7h10v7"/>`,
  // a down arrow into an open folder: told apart from the tray of save and
  // from the closed folder of a collection
  reveal: html`<path d="M3 19V7a1 1 0 0 1 1-1h4l2 2h2M3 19l3-7h15l-3 7zM17 2.5v7.5M14 7l3 3 3-3"/>`,
  folder: html`<path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2z"/>`,
  folderPlus: html`<path d="M3 7a2 2 0 0 1 2-2h4l2 2h8a2 2 0 0 1 2 2v8a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2zM12 10v6M9 13h6"/>`,
  file: html`<path d="M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8zM14 3v5h5"/>`,
  trash: html`<path d="M4 7h16M10 11v6M14 11v6M6 7l1 12a2 2 0 0 0 2 2h6a2 2 0 0 0 2-2l1-12M9 7V4h6v3"/>`,
  x: html`<path d="M6 6l12 12M18 6L6 18"/>`,
  check: html`<path d="M5 12.5l4.5 4.5L19 7.5"/>`,
  alert: html`<path d="M12 3l10 18H2zM12 10v5M12 18h0"/>`,
  search: html`<circle cx="11" cy="11" r="7"/><path d="M20 20l-4-4"/>`,
  retry: html`<path d="M20 11a8 8 0 1 0-2.3 5.7M20 4v7h-7"/>`,
  edit: html`<path d="M4 20h4L19 9l-4-4L4 16zM13.5 6.5l4 4"/>`,
  scanText: html`<path d="M4 8V4h4M16 4h4v4M20 16v4h-4M8 20H4v-4M8 9h8M8 12h8M8 15h5"/>`,
  shield: html`<path d="M12 3l8 3v6c0 5-3.5 8-8 9-4.5-1-8-4-8-9V6zM8.5 12l2.5 2.5 4.5-4.5"/>`,
  bug: html`<rect x="7" y="7" width="10" height="13" rx="5"/><path d="M12 11v9M9 4l1.5 3M15 4l-1.5 3M3 13h4M17 13h4M4 8l3 2M20 8l-3 2M4 19l3-2M20 19l-3-2"/>`,
  star: html`<path d="M12 3l2.8 5.7 6.2.9-4.5 4.4 1.1 6.2L12 17.3 6.4 20.2l1.1-6.2L3 9.6l6.2-.9z"/>`,
  starFill: html`<path d="M12 3l2.8 5.7 6.2.9-4.5 4.4 1.1 6.2L12 17.3 6.4 20.2l1.1-6.2L3 9.6l6.2-.9z" fill="currentColor"/>`,
  bolt: html`<path d="M13 2L4 14h7l-1 8 9-12h-7z"/>`,
  flame: html`<path d="M12 22c4 0 7-3 7-7 0-4-3-6-4-10-2 2-3 4-3 6-1-1-2-2-2-4-2 2-5 5-5 8 0 4 3 7 7 7z"/>`,
  sparkles: html`<path d="M10 3l1.8 4.7L16.5 9.5l-4.7 1.8L10 16l-1.8-4.7L3.5 9.5l4.7-1.8zM18 14l.9 2.1 2.1.9-2.1.9L18 20l-.9-2.1L15 17l2.1-.9z"/>`,
  qr: html`<rect x="3" y="3" width="7" height="7" rx="1"/><rect x="14" y="3" width="7" height="7" rx="1"/><rect x="3" y="14" width="7" height="7" rx="1"/><path d="M14 14h3v3M21 14v0M14 21h3M21 17v4h-4"/>`,
  // smart-action kinds
  link: html`<path d="M10 14a4 4 0 0 0 5.7 0l3-3a4 4 0 0 0-5.7-5.7l-1 1M14 10a4 4 0 0 0-5.7 0l-3 3a4 4 0 0 0 5.7 5.7l1-1"/>`,
  mail: html`<rect x="3" y="5" width="18" height="14" rx="2"/><path d="M3 7l9 6 9-6"/>`,
  phone: html`<path d="M5 4h4l2 5-2.5 1.5a11 11 0 0 0 5 5L15 13l5 2v4a2 2 0 0 1-2 2A16 16 0 0 1 3 6a2 2 0 0 1 2-2z"/>`,
  calendar: html`<rect x="3" y="5" width="18" height="16" rx="2"/><path d="M3 10h18M8 3v4M16 3v4"/>`,
  tag: html`<path d="M3 12V4a1 1 0 0 1 1-1h8l9 9-9 9zM8 8h0"/>`,
  hash: html`<path d="M5 9h15M4 15h15M10 3L8 21M16 3l-2 18"/>`,
  // editor tools and view
  pointer: html`<path d="M5 3l14 8-6 2-3 6z"/>`,
  arrow: html`<path d="M5 19L19 5M10 5h9v9"/>`,
  line: html`<path d="M5 19L19 5"/>`,
  square: html`<rect x="4" y="4" width="16" height="16" rx="2"/>`,
  circle: html`<ellipse cx="12" cy="12" rx="9" ry="7"/>`,
  pen: html`<path d="M4 20c2-1 3-4 5-6s6-7 8-9l2 2c-2 2-7 6-9 8s-5 3-6 5z"/>`,
  type: html`<path d="M5 6V4h14v2M12 4v16M9 20h6"/>`,
  marker: html`<path d="M15 4l5 5-9 9H6v-5zM4 21h16"/>`,
  highlight: html`<rect x="3" y="9" width="18" height="6" rx="1" fill="currentColor" opacity="0.3" stroke="none"/><path d="M3 9h18M3 15h18"/>`,
  blur: html`<circle cx="12" cy="12" r="8" stroke-dasharray="2 3"/><circle cx="12" cy="12" r="4" stroke-dasharray="2 2.5"/>`,
  mosaic: html`<rect x="3" y="3" width="18" height="18" rx="1"/><path d="M9 3v18M15 3v18M3 9h18M3 15h18"/><rect x="3" y="3" width="6" height="6" fill="currentColor" stroke="none"/><rect x="15" y="9" width="6" height="6" fill="currentColor" stroke="none"/><rect x="9" y="15" width="6" height="6" fill="currentColor" stroke="none"/>`,
  step: html`<circle cx="12" cy="12" r="9"/><path d="M10.5 9l2-1.5V16.5"/>`,
  crop: html`<path d="M6 2v14a2 2 0 0 0 2 2h14M2 6h14a2 2 0 0 1 2 2v14"/>`,
  undo: html`<path d="M9 14L4 9l5-5M4 9h11a5 5 0 0 1 0 10h-3"/>`,
  redo: html`<path d="M15 14l5-5-5-5M20 9H9a5 5 0 0 0 0 10h3"/>`,
  zoomIn: html`<circle cx="11" cy="11" r="7"/><path d="M20 20l-4-4M8 11h6M11 8v6"/>`,
  zoomOut: html`<circle cx="11" cy="11" r="7"/><path d="M20 20l-4-4M8 11h6"/>`,
  fill: html`<rect x="4" y="4" width="16" height="16" rx="2" fill="currentColor" opacity="0.35"/>`,
  corner: html`<path d="M4 20V12a8 8 0 0 1 8-8h8"/>`,
  arrowUp: html`<path d="M12 19V5M6 11l6-6 6 6"/>`,
  arrowDown: html`<path d="M12 5v14M6 13l6 6 6-6"/>`,
};

/** The names of the icon set. */
export const ICON_NAMES = Object.freeze(Object.keys(DRAWINGS));

/** Inline SVG of a named icon, a Trusted fragment; an unknown name draws "info". */
export function iconFragment(name, size = 18, extraClass = '') {
  const drawing = Object.prototype.hasOwnProperty.call(DRAWINGS, name) ? DRAWINGS[name] : DRAWINGS.info;
  const px = Number.isFinite(Number(size)) ? Number(size) : 18;
  const cls = `icon${extraClass ? ` ${String(extraClass).replace(/[^\w -]/g, '')}` : ''}`;
  return html`<svg class="${cls}" width="${px}" height="${px}" viewBox="0 0 24 24" fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round" aria-hidden="true" focusable="false">${drawing}</svg>`;
}

/** The same icon's markup as text. */
export function iconMarkup(name, size = 18, extraClass = '') {
  return String(iconFragment(name, size, extraClass));
}
