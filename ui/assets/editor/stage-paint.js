// Painting the stage: the document with the shape being drawn, its crop or
// frame, and the selection with its handles, at most once a frame. The
// document is rendered again only when it changed.
import { fillGradient, measureText, renderDocument, roundRectPath } from './drawing.js';
import { frameLayout, handlePoints, normBox } from './document.js';
import { refreshHeader } from './bars.js';
import { canvas, doc, selectedShape, stage, state, view } from './state.js';

const docCanvas = document.createElement('canvas');
let docDirty = true;
let paintPending = false;

export function requestPaint(dirty = false) {
  if (dirty) docDirty = true;
  if (paintPending) return;
  paintPending = true;
  requestAnimationFrame(() => {
    paintPending = false;
    paint();
  });
}

/** Marks the document for rendering at the next paint, which the caller requests. */
export function markDocDirty() {
  docDirty = true;
}

function renderDocCanvas() {
  const d = doc();
  if (docCanvas.width !== d.width) docCanvas.width = d.width;
  if (docCanvas.height !== d.height) docCanvas.height = d.height;
  const shapes = state.drawing ? [...d.shapes, state.drawing] : d.shapes;
  renderDocument(docCanvas.getContext('2d'), state.image, { ...d, shapes }, state.hiddenId);
  docDirty = false;
}

function selectionBox(ctx, shape) {
  switch (shape.type) {
    case 'text':
      return measureText(ctx, shape);
    case 'arrow':
    case 'line':
      return normBox(shape.a, shape.b);
    case 'pen':
    case 'marker': {
      const grow = shape.type === 'pen' ? shape.width / 2 : 2 * shape.width;
      const xs = shape.points.map((p) => p.x);
      const ys = shape.points.map((p) => p.y);
      const x = Math.min(...xs) - grow;
      const y = Math.min(...ys) - grow;
      return { x, y, w: Math.max(...xs) + grow - x, h: Math.max(...ys) + grow - y };
    }
    case 'step': {
      const r = 0.75 * shape.size;
      return { x: shape.at.x - r, y: shape.at.y - r, w: 2 * r, h: 2 * r };
    }
    default:
      return shape.box;
  }
}

function paint() {
  const d = doc();
  if (!d || !state.image) return;
  const dpr = window.devicePixelRatio || 1;
  const width = stage.clientWidth;
  const height = stage.clientHeight;
  if (canvas.width !== Math.round(width * dpr) || canvas.height !== Math.round(height * dpr)) {
    canvas.width = Math.round(width * dpr);
    canvas.height = Math.round(height * dpr);
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
  }
  if (docDirty || state.drawing) renderDocCanvas();
  const ctx = canvas.getContext('2d');
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, canvas.width, canvas.height);
  const s = view.scale;
  ctx.setTransform(dpr * s, 0, 0, dpr * s, dpr * view.ox, dpr * view.oy);
  ctx.imageSmoothingEnabled = s < 1;
  ctx.imageSmoothingQuality = 'high';
  const framed = d.frame && state.tool !== 'crop';
  if (framed) {
    const c = d.crop ?? { x: 0, y: 0, w: d.width, h: d.height };
    const f = frameLayout(c.w, c.h, d.frame);
    fillGradient(ctx, d.frame, c.x - f.pad, c.y - f.pad, f.width, f.height);
    ctx.save();
    roundRectPath(ctx, c.x, c.y, c.w, c.h, f.radius);
    if (d.frame.shadow) {
      ctx.shadowColor = 'rgba(0,0,0,0.35)';
      ctx.shadowBlur = f.pad * 0.45 * s * dpr;
      ctx.shadowOffsetY = f.pad * 0.12 * s * dpr;
      ctx.fillStyle = '#000';
      ctx.fill();
      ctx.shadowColor = 'transparent';
    }
    ctx.clip();
    ctx.drawImage(docCanvas, 0, 0);
    ctx.restore();
  } else {
    ctx.save();
    ctx.shadowColor = 'rgba(0,0,0,0.35)';
    ctx.shadowBlur = 24 / s;
    ctx.drawImage(docCanvas, 0, 0);
    ctx.restore();
    const crop = state.dragCrop ?? d.crop;
    if (crop) {
      ctx.save();
      ctx.beginPath();
      ctx.rect(0, 0, d.width, d.height);
      ctx.rect(crop.x, crop.y, crop.w, crop.h);
      ctx.fillStyle = state.tool === 'crop' ? 'rgba(0,0,0,0.55)' : 'rgba(0,0,0,0.35)';
      ctx.fill('evenodd');
      ctx.strokeStyle = '#fff';
      ctx.lineWidth = 1 / s;
      ctx.setLineDash([6 / s, 4 / s]);
      ctx.strokeRect(crop.x, crop.y, crop.w, crop.h);
      ctx.restore();
    }
  }
  const selected = selectedShape();
  if (selected && selected.id !== state.hiddenId) {
    const box = selectionBox(docCanvas.getContext('2d'), selected);
    const grow = 4 / s;
    ctx.save();
    ctx.strokeStyle = '#3B82F6';
    ctx.lineWidth = 1.5 / s;
    ctx.setLineDash([5 / s, 3 / s]);
    ctx.strokeRect(box.x - grow, box.y - grow, box.w + 2 * grow, box.h + 2 * grow);
    ctx.setLineDash([]);
    for (const p of handlePoints(selected)) {
      ctx.beginPath();
      ctx.arc(p.x, p.y, 5 / s, 0, Math.PI * 2);
      ctx.fillStyle = '#fff';
      ctx.fill();
      ctx.stroke();
    }
    ctx.restore();
  }
  refreshHeader();
}
