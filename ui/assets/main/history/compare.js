// The compare overlay: two captures as Before and After, wiped with a
// slider, as a difference picture or side by side. It lives on the body,
// outside the main page's markup, so redraws of the page leave it alone.
import { historyImageUrl, html, icon, setMarkup, t } from '../../shared.js';
import { compareOrder, diffImages, frameWidth, MAX_FRAMED, percentText } from './diff.js';

const MODES = ['slider', 'diff', 'side'];

/** Paints the difference: a faint grey After, changed pixels red, areas framed. */
export function drawDifference(canvas, afterImage, result) {
  const { width, height } = result;
  canvas.width = width;
  canvas.height = height;
  const g = canvas.getContext('2d');
  g.fillStyle = '#FFFFFF';
  g.fillRect(0, 0, width, height);
  g.filter = 'grayscale(1) opacity(0.35)';
  g.drawImage(afterImage, 0, 0);
  g.filter = 'none';
  if (result.changed > 0) {
    const layer = document.createElement('canvas');
    layer.width = width;
    layer.height = height;
    const lg = layer.getContext('2d');
    const pixels = lg.createImageData(width, height);
    const data = pixels.data;
    for (let i = 0; i < result.mask.length; i += 1) {
      if (!result.mask[i]) continue;
      const p = i * 4;
      data[p] = 239;
      data[p + 1] = 68;
      data[p + 2] = 68;
      data[p + 3] = 255;
    }
    lg.putImageData(pixels, 0, 0);
    g.drawImage(layer, 0, 0);
  }
  const line = frameWidth(width, height);
  g.strokeStyle = '#F59E0B';
  g.lineWidth = line;
  g.setLineDash([3 * line, 2 * line]);
  for (const box of result.boxes.slice(0, MAX_FRAMED))
    g.strokeRect(box.x - line, box.y - line, box.w + 2 * line, box.h + 2 * line);
  g.setLineDash([]);
}

function loadImage(url) {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.decoding = 'async';
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error('image'));
    image.src = url;
  });
}

function pixelsOf(image) {
  const canvas = document.createElement('canvas');
  canvas.width = image.naturalWidth;
  canvas.height = image.naturalHeight;
  const g = canvas.getContext('2d', { willReadFrequently: true });
  g.drawImage(image, 0, 0);
  return { data: g.getImageData(0, 0, canvas.width, canvas.height).data, width: canvas.width, height: canvas.height };
}

const clamp01 = (value) => Math.min(1, Math.max(0, value));
const sizeText = (item) => `${item.width}×${item.height}`;
const shortTime = (item) => String(item.localTime ?? '').slice(5, 16);

const find = (cmp, id) => cmp.root.querySelector(`#${id}`);
const share = (cmp, item) => `${(item.width / cmp.width) * 100}%`;

function statsMarkup({ view, before, after }) {
  if (view.mode !== 'diff') {
    return html`${t('compare.before')} ${shortTime(before)} → ${t('compare.after')} ${shortTime(after)}`;
  }
  if (view.failed) return html`${t('editor.loadFailed')}`;
  if (!view.result) return html`${t('compare.working')}`;
  if (view.result.changed === 0) return html`${icon('check', 14, 'cmp-same')}${t('compare.same')}`;
  return html`${t('compare.changed', { p: percentText(view.result.ratio), n: view.result.boxes.length })}`;
}

function writeStats(cmp) {
  const stats = find(cmp, 'cmp-stats');
  if (stats) setMarkup(stats, statsMarkup(cmp));
}

function sliderMarkup(cmp) {
  const { before, after, width, height } = cmp;
  const pos = cmp.view.position;
  return html`<div class="cmp-frame" id="cmp-frame" style="aspect-ratio:${width} / ${height}">
        <img class="cmp-img" src="${historyImageUrl(after.id)}" alt="" draggable="false" style="width:${share(cmp, after)}" />
        <div class="cmp-clip" id="cmp-clip" style="clip-path:inset(0 ${(1 - pos) * 100}% 0 0)">
          <img class="cmp-img" src="${historyImageUrl(before.id)}" alt="" draggable="false" style="width:${share(cmp, before)}" />
        </div>
        <div class="cmp-handle" id="cmp-handle" role="slider" tabindex="0" aria-valuemin="0" aria-valuemax="100"
          aria-valuenow="${Math.round(pos * 100)}" aria-label="${t('compare.slider')}" style="left:${pos * 100}%">
          <span class="cmp-knob">${icon('sliders', 16)}</span>
        </div>
        <span class="cmp-tag left">${t('compare.before')}</span><span class="cmp-tag right">${t('compare.after')}</span>
      </div>`;
}

function sideMarkup({ before, after }) {
  const figure = (
    item,
    key,
  ) => html`<figure><img class="cmp-img" src="${historyImageUrl(item.id)}" alt="" draggable="false" />
      <figcaption>${t(key)} · ${item.localTime}</figcaption></figure>`;
  return html`<div class="cmp-side">${figure(before, 'compare.before')}${figure(after, 'compare.after')}</div>`;
}

function stageMarkup(cmp) {
  if (cmp.view.mode === 'slider') return sliderMarkup(cmp);
  if (cmp.view.mode === 'diff')
    return html`<div class="cmp-frame cmp-diff"><canvas class="cmp-canvas" id="cmp-canvas"></canvas></div>`;
  return sideMarkup(cmp);
}

function panelMarkup(cmp) {
  const { before, after, view } = cmp;
  const note =
    before.width !== after.width || before.height !== after.height
      ? html`<p class="cmp-note">${t('compare.sizeDiffers', { a: sizeText(before), b: sizeText(after) })}</p>`
      : '';
  const modes = MODES.map(
    (mode) =>
      html`<button type="button" role="radio" aria-checked="${mode === view.mode ? 'true' : 'false'}" data-cmp-mode="${mode}">${t(`compare.mode.${mode}`)}</button>`,
  );
  return html`<div class="cmp-panel">
      <div class="cmp-head">
        ${icon('sliders', 18)}<strong>${t('compare.title')}</strong>
        <div class="segmented" role="radiogroup" aria-label="${t('compare.title')}">${modes}</div>
        <span class="cmp-stats" id="cmp-stats">${statsMarkup(cmp)}</span>
        <button type="button" class="btn btn-sm btn-ghost btn-icon" data-cmp-close aria-label="${t('common.close')}" data-tip="${t('common.close')}">${icon('x', 16)}</button>
      </div>
      <div class="cmp-stage">${stageMarkup(cmp)}</div>
      ${note}
    </div>`;
}

function setPosition(cmp, value) {
  cmp.view.position = clamp01(value);
  const clip = find(cmp, 'cmp-clip');
  const handle = find(cmp, 'cmp-handle');
  if (clip) clip.style.clipPath = `inset(0 ${(1 - cmp.view.position) * 100}% 0 0)`;
  if (handle) {
    handle.style.left = `${cmp.view.position * 100}%`;
    handle.setAttribute('aria-valuenow', String(Math.round(cmp.view.position * 100)));
  }
}

// `draw` is the redraw that asked: a later one owns the canvas and stats.
async function computeDifference(cmp, draw) {
  const { view, before, after } = cmp;
  view.failed = false;
  try {
    const [beforeImage, afterImage] = await Promise.all([
      loadImage(historyImageUrl(before.id)),
      loadImage(historyImageUrl(after.id)),
    ]);
    if (!view.result) view.result = diffImages(pixelsOf(beforeImage), pixelsOf(afterImage));
    const canvas = find(cmp, 'cmp-canvas');
    if (draw === view.draws && view.mode === 'diff' && canvas) drawDifference(canvas, afterImage, view.result);
  } catch {
    view.result = null;
    view.failed = true;
  }
  if (draw === view.draws && cmp.root.isConnected) writeStats(cmp);
}

function draw(cmp) {
  const { view } = cmp;
  view.draws += 1;
  view.failed = false;
  setMarkup(cmp.root, panelMarkup(cmp));
  if (view.mode === 'diff') computeDifference(cmp, view.draws);
  find(cmp, 'cmp-handle')?.focus({ preventScroll: true });
}

// Escape closes; the arrows move the slider, further with Shift.
function keyHandler(cmp, close) {
  return (event) => {
    if (event.key === 'Escape') {
      event.stopPropagation();
      event.preventDefault();
      close();
      return;
    }
    if (cmp.view.mode === 'slider' && (event.key === 'ArrowLeft' || event.key === 'ArrowRight')) {
      event.preventDefault();
      const step = event.shiftKey ? 0.2 : 0.05;
      // Rounded to hundredths so that repeated steps land on exact stops.
      setPosition(cmp, Math.round((cmp.view.position + (event.key === 'ArrowRight' ? step : -step)) * 100) / 100);
    }
  };
}

function positionAt(cmp, event) {
  const frame = find(cmp, 'cmp-frame');
  const box = frame?.getBoundingClientRect();
  setPosition(cmp, box && box.width > 0 ? (event.clientX - box.left) / box.width : 0.5);
}

// Clicks outside the panel or on its close button close; the mode buttons switch.
function clickHandler(cmp, close) {
  return (event) => {
    if (event.target === cmp.root) return close();
    const target = event.target.closest?.('[data-cmp-mode], [data-cmp-close]');
    if (!target) return undefined;
    if (target.hasAttribute('data-cmp-close')) return close();
    const mode = target.dataset.cmpMode;
    if (MODES.includes(mode) && mode !== cmp.view.mode) {
      cmp.view.mode = mode;
      draw(cmp);
    }
    return undefined;
  };
}

// A press on the pictures and a drag move the slider there.
function listenForDrags(cmp) {
  const { root, view } = cmp;
  root.addEventListener('pointerdown', (event) => {
    const frame = event.target.closest?.('#cmp-frame');
    if (!frame) return;
    view.dragging = true;
    frame.setPointerCapture?.(event.pointerId);
    positionAt(cmp, event);
  });
  root.addEventListener('pointermove', (event) => {
    if (view.dragging) positionAt(cmp, event);
  });
  const stop = () => {
    view.dragging = false;
  };
  root.addEventListener('pointerup', stop);
  root.addEventListener('pointercancel', stop);
}

function overlayRoot() {
  const root = document.createElement('div');
  root.className = 'cmp';
  root.setAttribute('role', 'dialog');
  root.setAttribute('aria-modal', 'true');
  root.setAttribute('aria-label', t('compare.title'));
  document.body.append(root);
  return root;
}

/**
 * Opens the overlay over exactly two captures (anything else does nothing).
 * Answers {root, close} for the opened view, or null.
 */
export function openCompare(items) {
  if (!Array.isArray(items) || items.length !== 2) return null;
  const [before, after] = compareOrder(items);
  const view = { mode: 'slider', position: 0.5, result: null, dragging: false, draws: 0 };
  const focusBefore = document.activeElement;
  const root = overlayRoot();
  const width = Math.max(before.width, after.width) || 1;
  const height = Math.max(before.height, after.height) || 1;
  const cmp = { before, after, width, height, view, root };

  let onKey = null;
  const close = () => {
    if (!root.isConnected) return;
    root.remove();
    window.removeEventListener('keydown', onKey, true);
    if (focusBefore && typeof focusBefore.focus === 'function' && focusBefore.isConnected)
      focusBefore.focus({ preventScroll: true });
  };
  onKey = keyHandler(cmp, close);
  root.addEventListener('click', clickHandler(cmp, close));
  listenForDrags(cmp);
  window.addEventListener('keydown', onKey, true);
  draw(cmp);
  return { root, close, view };
}
