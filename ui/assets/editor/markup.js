// The editor's markup: the page skeleton, the tool bar, the options bar and
// the frame pop-over. Every value goes through the escaping template.
import { html, icon, t } from '../shared.js';
import { GRADIENTS } from './document.js';
import { BLUR_STRENGTHS, COLORS, PIXEL_CELLS, TEXT_SIZES, TOOLS, WIDTHS } from './tools.js';

const toolButton = (tool, current) => {
  const label = t(`editor.tool.${tool.id}`);
  const active = tool.id === current;
  return html`<button type="button" class="tool${active ? ' active' : ''}" data-tool="${tool.id}" data-tip="${label} (${tool.key})"
    aria-label="${label}" aria-pressed="${active ? 'true' : 'false'}">${icon(tool.icon, 18)}</button>`;
};

/** The tool buttons. */
export const toolsMarkup = (current) => TOOLS.map((tool) => toolButton(tool, current));

/** The whole page, empty stage included. */
export function skeletonMarkup(current) {
  return html`
    <header class="ed-top">
      <div class="ed-title">${icon('edit', 16, 'ed-title-icon')}<span>${t('editor.title')}</span><span class="ed-size" id="ed-size"></span></div>
      <div class="ed-group">
        <button type="button" class="btn btn-ghost btn-icon btn-sm" data-act="undo" id="btn-undo" data-tip="${t('editor.undo')}" aria-label="${t('editor.undo')}" disabled>${icon('undo', 15)}</button>
        <button type="button" class="btn btn-ghost btn-icon btn-sm" data-act="redo" id="btn-redo" data-tip="${t('editor.redo')}" aria-label="${t('editor.redo')}" disabled>${icon('redo', 15)}</button>
        <button type="button" class="btn btn-ghost btn-icon btn-sm" data-act="delete" id="btn-del" data-tip="${t('editor.delete')}" aria-label="${t('editor.delete')}" disabled>${icon('trash', 15)}</button>
      </div>
      <div class="ed-group ed-zoom">
        <button type="button" class="btn btn-ghost btn-icon btn-sm" data-act="zoom-out" data-tip="−" aria-label="−">${icon('zoomOut', 15)}</button>
        <button type="button" class="btn btn-ghost btn-sm ed-zoom-label" data-act="zoom-fit" id="zoom-label" data-tip="${t('editor.zoomFit')}">100%</button>
        <button type="button" class="btn btn-ghost btn-icon btn-sm" data-act="zoom-in" data-tip="+" aria-label="+">${icon('zoomIn', 15)}</button>
      </div>
      <div class="ed-spacer"></div>
      <div class="ed-pop-wrap">
        <button type="button" class="btn btn-sm" data-act="beautify" id="btn-beautify" data-tip="${t('editor.beautifyTip')}"
          aria-haspopup="dialog" aria-expanded="false">${icon('sparkles', 15)}<span>${t('editor.beautify')}</span></button>
        <div class="ed-pop" id="beautify-pop" role="dialog" aria-label="${t('editor.beautify')}" hidden></div>
      </div>
      <button type="button" class="btn btn-sm" data-act="auto-redact" id="btn-redact" data-tip="${t('redact.tip')}">${icon('shield', 15)}<span>${t('redact.button')}</span></button>
      <button type="button" class="btn btn-sm" data-act="pin">${icon('pin', 15)}<span>${t('editor.pin')}</span></button>
      <button type="button" class="btn btn-sm" data-act="saveAs">${icon('saveAs', 15)}<span>${t('preview.saveAs')}</span></button>
      <button type="button" class="btn btn-sm" data-act="save">${icon('save', 15)}<span>${t('preview.save')}</span></button>
      <button type="button" class="btn btn-sm btn-primary" data-act="copy">${icon('copy', 15)}<span>${t('preview.copy')}</span><kbd class="ed-kbd">Ctrl+C</kbd></button>
    </header>
    <main id="stage" class="ed-stage">
      <canvas id="view"></canvas>
      <textarea id="text-input" class="text-input" spellcheck="false" wrap="off" hidden></textarea>
      <div id="empty" class="ed-empty" hidden></div>
    </main>
    <footer class="ed-bar">
      <div class="tools">${toolsMarkup(current)}</div>
      <div class="sep"></div>
      <div id="opts" class="opts"></div>
    </footer>`;
}

const swatches = (options) =>
  html`<div class="swatches">${COLORS.map(
    (
      color,
    ) => html`<button type="button" class="swatch${color === options.color ? ' active' : ''}" data-color="${color}"
    style="--c: ${color}" data-tip="${color}" aria-label="${color}"></button>`,
  )}</div><div class="sep"></div>`;

const widths = (options) =>
  html`<div class="widths">${WIDTHS.map(
    (
      width,
      i,
    ) => html`<button type="button" class="wbtn${width === options.width ? ' active' : ''}" data-width="${width}"
    data-tip="${t('editor.width')} ${i + 1}" aria-label="${t('editor.width')} ${i + 1}"><span class="dot" style="--d: ${3 * (i + 1)}px"></span></button>`,
  )}</div>`;

const segments = (attribute, values, current, label = String) =>
  html`<div class="seg">${values.map(
    (value) =>
      html`<button type="button" class="${value === current ? 'active' : ''}" data-${attribute}="${value}">${label(value)}</button>`,
  )}</div>`;

const toggle = (
  name,
  key,
  iconName,
  on,
) => html`<button type="button" class="opt${on ? ' active' : ''}" data-opt="${name}"
  data-tip="${t(key)}" aria-label="${t(key)}" aria-pressed="${on ? 'true' : 'false'}">${icon(iconName, 16)}</button>`;

const STRENGTH_LABELS = { 4: 'editor.low', 10: 'editor.medium', 20: 'editor.high' };

/** The options bar for a shape type or tool. */
export function optionsMarkup(kind, options, hasCrop = false) {
  switch (kind) {
    case 'arrow':
    case 'line':
    case 'pen':
    case 'marker':
      return html`${swatches(options)}${widths(options)}`;
    case 'rect':
      return html`${swatches(options)}${widths(options)}${toggle('fill', 'editor.fill', 'fill', options.fill)}${toggle('rounded', 'editor.rounded', 'corner', options.rounded)}`;
    case 'ellipse':
      return html`${swatches(options)}${widths(options)}${toggle('fill', 'editor.fill', 'fill', options.fill)}`;
    case 'highlight':
      return swatches(options);
    case 'text':
      return html`${swatches(options)}${segments('tsize', TEXT_SIZES, options.textSize)}${toggle('textBg', 'editor.textBg', 'fill', options.textBg)}`;
    case 'step':
      return html`${swatches(options)}${segments('tsize', TEXT_SIZES.slice(0, 4), options.textSize)}`;
    case 'blur':
      return segments('blur', BLUR_STRENGTHS, options.blur, (v) => t(STRENGTH_LABELS[v]));
    case 'pixelate':
      return segments('pixel', PIXEL_CELLS, options.pixel, (v) => `${v}px`);
    case 'crop':
      return html`<button type="button" class="btn btn-sm" data-act="crop-reset"${hasCrop ? html`` : html` disabled`}>${t('editor.cropReset')}</button>`;
    default:
      return html``;
  }
}

/** The frame pop-over's rows for the frame (or null). */
export function frameMarkup(frame) {
  const off = frame ? html`` : html` disabled`;
  const pads = ['editor.padS', 'editor.padM', 'editor.padL'];
  const on = (value) => (value ? ' active' : '');
  return html`
    <div class="pop-row"><div class="pop-label">${t('editor.background')}</div><div class="pop-swatches">
      <button type="button" class="bg-swatch none${on(!frame)}" data-act="frame-bg" data-v="-1" data-tip="${t('editor.bgNone')}" aria-label="${t('editor.bgNone')}"></button>
      ${GRADIENTS.map(
        (
          [a, b],
          i,
        ) => html`<button type="button" class="bg-swatch${on(frame && frame.bg === i)}" data-act="frame-bg" data-v="${i}"
        style="--a: ${a}; --b: ${b}" aria-label="${t('editor.background')} ${i + 1}"></button>`,
      )}
    </div></div>
    <div class="pop-row"><div class="pop-label">${t('editor.padding')}</div><div class="pop-segs">
      ${pads.map((key, i) => html`<button type="button" class="seg${on(frame && frame.pad === i)}" data-act="frame-pad" data-v="${i}"${off}>${t(key)}</button>`)}
    </div></div>
    <div class="pop-row pop-segs">
      <button type="button" class="seg${on(frame?.rounded)}" data-act="frame-rounded" aria-pressed="${frame?.rounded ? 'true' : 'false'}"${off}>${icon('corner', 14)}<span>${t('editor.corners')}</span></button>
      <button type="button" class="seg${on(frame?.shadow)}" data-act="frame-shadow" aria-pressed="${frame?.shadow ? 'true' : 'false'}"${off}>${icon('sun', 14)}<span>${t('editor.shadow')}</span></button>
    </div>
    <p class="pop-note">${t('editor.beautifyTip')}</p>`;
}
