// Painting shapes onto a 2-D canvas in document coordinates, composing the
// image with its shapes, and the output with its crop and frame. The same
// painting serves the stage and the export.
import { clipBox, frameLayout, gradientOf } from './document.js';

export const FONT_STACK = '"Segoe UI Variable Text", "Segoe UI", "Malgun Gothic", "Apple SD Gothic Neo", sans-serif';

const LINE_HEIGHT = 1.25;

/** The text colour for a fill of `color`. */
export function contrastColor(color) {
  const match = /^#?([0-9a-f]{6})$/i.exec(String(color));
  if (!match) return '#fff';
  const v = parseInt(match[1], 16);
  const luminance = (0.2126 * ((v >> 16) & 255) + 0.7152 * ((v >> 8) & 255) + 0.0722 * (v & 255)) / 255;
  return luminance > 0.6 ? '#111827' : '#FFFFFF';
}

/** The length of an arrow's head for a stroke width. */
export const arrowHeadLength = (width) => Math.max(14, 5 * width + 4);

// One scratch canvas for blur and mosaic: it grows, never shrinks.
let scratch = null;
function scratchContext(w, h) {
  if (!scratch)
    scratch = typeof OffscreenCanvas === 'function' ? new OffscreenCanvas(1, 1) : document.createElement('canvas');
  if (scratch.width < w) scratch.width = w;
  if (scratch.height < h) scratch.height = h;
  const ctx = scratch.getContext('2d');
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.filter = 'none';
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  ctx.clearRect(0, 0, scratch.width, scratch.height);
  return ctx;
}

/** A rounded-rectangle path; the radius never exceeds half a side. */
export function roundRectPath(ctx, x, y, w, h, radius) {
  const r = Math.max(0, Math.min(radius, w / 2, h / 2));
  ctx.beginPath();
  if (r === 0) {
    ctx.rect(x, y, w, h);
    return;
  }
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}

function smoothPath(ctx, points) {
  ctx.beginPath();
  ctx.moveTo(points[0].x, points[0].y);
  if (points.length === 1) {
    ctx.lineTo(points[0].x + 0.01, points[0].y);
    return;
  }
  for (let k = 1; k < points.length - 1; k += 1) {
    const p = points[k];
    const q = points[k + 1];
    ctx.quadraticCurveTo(p.x, p.y, (p.x + q.x) / 2, (p.y + q.y) / 2);
  }
  const last = points[points.length - 1];
  ctx.lineTo(last.x, last.y);
}

function drawArrow(ctx, { a, b, width }) {
  const length = arrowHeadLength(width);
  const angle = Math.atan2(b.y - a.y, b.x - a.x);
  const spread = Math.PI / 7;
  const left = { x: b.x - length * Math.cos(angle - spread), y: b.y - length * Math.sin(angle - spread) };
  const right = { x: b.x - length * Math.cos(angle + spread), y: b.y - length * Math.sin(angle + spread) };
  ctx.beginPath();
  ctx.moveTo(a.x, a.y);
  ctx.lineTo((left.x + right.x) / 2, (left.y + right.y) / 2);
  ctx.stroke();
  ctx.beginPath();
  ctx.moveTo(b.x, b.y);
  ctx.lineTo(left.x, left.y);
  ctx.lineTo(right.x, right.y);
  ctx.closePath();
  ctx.fill();
}

function canvasBox(ctx, box) {
  const x = Math.floor(Math.max(0, box.x));
  const y = Math.floor(Math.max(0, box.y));
  const right = Math.ceil(Math.min(ctx.canvas.width, box.x + box.w));
  const bottom = Math.ceil(Math.min(ctx.canvas.height, box.y + box.h));
  return right > x && bottom > y ? { x, y, w: right - x, h: bottom - y } : null;
}

function drawBlur(ctx, { box, strength }) {
  const clip = canvasBox(ctx, box);
  if (!clip) return;
  const m = Math.ceil(2 * strength);
  const source = canvasBox(ctx, { x: clip.x - m, y: clip.y - m, w: clip.w + 2 * m, h: clip.h + 2 * m });
  const tmp = scratchContext(source.w, source.h);
  tmp.filter = `blur(${strength}px)`;
  tmp.drawImage(ctx.canvas, source.x, source.y, source.w, source.h, 0, 0, source.w, source.h);
  tmp.filter = 'none';
  ctx.drawImage(tmp.canvas, clip.x - source.x, clip.y - source.y, clip.w, clip.h, clip.x, clip.y, clip.w, clip.h);
}

function drawMosaic(ctx, { box, cell }) {
  const clip = canvasBox(ctx, box);
  if (!clip) return;
  const columns = Math.max(1, Math.ceil(clip.w / cell));
  const rows = Math.max(1, Math.ceil(clip.h / cell));
  const tmp = scratchContext(columns, rows);
  tmp.imageSmoothingEnabled = true;
  tmp.imageSmoothingQuality = 'medium';
  tmp.drawImage(ctx.canvas, clip.x, clip.y, clip.w, clip.h, 0, 0, columns, rows);
  ctx.imageSmoothingEnabled = false;
  ctx.drawImage(tmp.canvas, 0, 0, columns, rows, clip.x, clip.y, columns * cell, rows * cell);
}

const textFont = (size) => `600 ${size}px ${FONT_STACK}`;
const linesOf = (shape) => String(shape.text).split('\n');

/** The drawn extent of a text shape. */
export function measureText(ctx, shape) {
  ctx.save();
  ctx.font = textFont(shape.size);
  const lines = linesOf(shape);
  const width = Math.max(...lines.map((line) => ctx.measureText(line === '' ? ' ' : line).width));
  ctx.restore();
  const pad = shape.bg ? 0.4 * shape.size : 0;
  return {
    x: shape.at.x - pad,
    y: shape.at.y - pad,
    w: width + 2 * pad,
    h: lines.length * LINE_HEIGHT * shape.size + 2 * pad,
  };
}

function drawText(ctx, shape) {
  const { at, size, color } = shape;
  const contrast = contrastColor(color);
  if (shape.bg) {
    const box = measureText(ctx, shape);
    roundRectPath(ctx, box.x, box.y, box.w, box.h, 0.35 * size);
    ctx.fill();
  }
  ctx.font = textFont(size);
  ctx.textBaseline = 'top';
  ctx.textAlign = 'left';
  linesOf(shape).forEach((line, i) => {
    const y = at.y + i * LINE_HEIGHT * size + 0.125 * size;
    if (shape.bg) {
      ctx.fillStyle = contrast;
    } else {
      ctx.lineWidth = Math.max(2, 0.14 * size);
      ctx.strokeStyle = contrast === '#111827' ? 'rgba(17,24,39,0.85)' : 'rgba(255,255,255,0.9)';
      ctx.strokeText(line, at.x, y);
      ctx.fillStyle = color;
    }
    ctx.fillText(line, at.x, y);
  });
}

function drawStep(ctx, { at, n, size, color }) {
  const r = 0.75 * size;
  ctx.beginPath();
  ctx.arc(at.x, at.y, r, 0, Math.PI * 2);
  ctx.fill();
  ctx.strokeStyle = '#FFFFFF';
  ctx.lineWidth = Math.max(2, 0.12 * r);
  ctx.stroke();
  ctx.fillStyle = contrastColor(color);
  ctx.font = `700 ${Math.round(1.15 * r)}px ${FONT_STACK}`;
  ctx.textAlign = 'center';
  ctx.textBaseline = 'middle';
  ctx.fillText(String(n), at.x, at.y + 0.04 * r);
}

/** Paints one shape in document coordinates. */
export function drawShape(ctx, shape) {
  ctx.save();
  ctx.lineCap = 'round';
  ctx.lineJoin = 'round';
  ctx.strokeStyle = shape.color;
  ctx.fillStyle = shape.color;
  ctx.lineWidth = shape.width;
  switch (shape.type) {
    case 'line':
      ctx.beginPath();
      ctx.moveTo(shape.a.x, shape.a.y);
      ctx.lineTo(shape.b.x, shape.b.y);
      ctx.stroke();
      break;
    case 'arrow':
      drawArrow(ctx, shape);
      break;
    case 'rect':
    case 'ellipse': {
      const { x, y, w, h } = shape.box;
      if (shape.type === 'rect') {
        roundRectPath(ctx, x, y, w, h, shape.rounded ? Math.max(6, 3 * shape.width) : 0);
      } else {
        ctx.beginPath();
        ctx.ellipse(x + w / 2, y + h / 2, Math.max(0.5, w / 2), Math.max(0.5, h / 2), 0, 0, Math.PI * 2);
      }
      if (shape.fill) ctx.fill();
      else ctx.stroke();
      break;
    }
    case 'pen':
      smoothPath(ctx, shape.points);
      ctx.stroke();
      break;
    case 'marker':
      ctx.globalAlpha = 0.45;
      ctx.globalCompositeOperation = 'multiply';
      ctx.lineCap = 'square';
      ctx.lineWidth = 4 * shape.width;
      smoothPath(ctx, shape.points);
      ctx.stroke();
      break;
    case 'highlight':
      ctx.globalAlpha = 0.4;
      ctx.globalCompositeOperation = 'multiply';
      ctx.fillRect(shape.box.x, shape.box.y, shape.box.w, shape.box.h);
      break;
    case 'blur':
      drawBlur(ctx, shape);
      break;
    case 'pixelate':
      drawMosaic(ctx, shape);
      break;
    case 'text':
      drawText(ctx, shape);
      break;
    case 'step':
      drawStep(ctx, shape);
      break;
    default:
      break;
  }
  ctx.restore();
}

/** Paints the image and every shape but `skipId` onto a canvas of the document's size. */
export function renderDocument(ctx, image, doc, skipId = null) {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.globalAlpha = 1;
  ctx.globalCompositeOperation = 'source-over';
  ctx.clearRect(0, 0, doc.width, doc.height);
  ctx.drawImage(image, 0, 0, doc.width, doc.height);
  for (const shape of doc.shapes) if (shape.id !== skipId) drawShape(ctx, shape);
}

function makeCanvas(w, h) {
  const canvas = document.createElement('canvas');
  canvas.width = w;
  canvas.height = h;
  return canvas;
}

/** Fills a frame's background over an outer box with its diagonal gradient. */
export function fillGradient(ctx, frame, x, y, w, h) {
  const [first, second] = gradientOf(frame);
  const gradient = ctx.createLinearGradient(x, y, x + w, y + h);
  gradient.addColorStop(0, first);
  gradient.addColorStop(1, second);
  ctx.fillStyle = gradient;
  ctx.fillRect(x, y, w, h);
}

/** The exported picture: the document, cropped, then framed. */
export function renderOutput(image, doc) {
  let result = makeCanvas(doc.width, doc.height);
  renderDocument(result.getContext('2d'), image, doc);
  const crop = doc.crop ? clipBox(doc.crop, doc.width, doc.height) : null;
  if (crop) {
    const cropped = makeCanvas(Math.max(1, Math.round(crop.w)), Math.max(1, Math.round(crop.h)));
    cropped.getContext('2d').drawImage(result, crop.x, crop.y, crop.w, crop.h, 0, 0, cropped.width, cropped.height);
    result = cropped;
  }
  if (doc.frame) {
    const layout = frameLayout(result.width, result.height, doc.frame);
    const framed = makeCanvas(layout.width, layout.height);
    const ctx = framed.getContext('2d');
    fillGradient(ctx, doc.frame, 0, 0, layout.width, layout.height);
    const place = () => roundRectPath(ctx, layout.pad, layout.pad, result.width, result.height, layout.radius);
    if (doc.frame.shadow) {
      ctx.save();
      place();
      ctx.shadowColor = 'rgba(0,0,0,0.35)';
      ctx.shadowBlur = Math.round(layout.pad * 0.45);
      ctx.shadowOffsetY = Math.round(layout.pad * 0.12);
      ctx.fillStyle = '#000';
      ctx.fill();
      ctx.restore();
    }
    place();
    ctx.clip();
    ctx.drawImage(result, layout.pad, layout.pad);
    result = framed;
  }
  return result;
}

/** The canvas as PNG bytes, or null when it cannot be encoded. */
export function encodePng(canvas) {
  return new Promise((resolve) => {
    try {
      canvas.toBlob(async (blob) => {
        try {
          resolve(blob && blob.size > 0 ? new Uint8Array(await blob.arrayBuffer()) : null);
        } catch {
          resolve(null);
        }
      }, 'image/png');
    } catch {
      resolve(null);
    }
  });
}
