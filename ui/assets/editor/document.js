// The editor's document: the annotation shapes over one image, the crop and
// the frame, their stored text form and the pure operations on shapes.
// Coordinates are pixels of the image as loaded, never rounded while editing.

export const SHAPE_TYPES = Object.freeze([
  'arrow',
  'line',
  'rect',
  'ellipse',
  'highlight',
  'blur',
  'pixelate',
  'pen',
  'marker',
  'text',
  'step',
]);

export const DEFAULT_FRAME = Object.freeze({ bg: 0, pad: 1, rounded: true, shadow: true });
export const PAD_FACTORS = Object.freeze([0.05, 0.09, 0.14]);
export const GRADIENTS = Object.freeze([
  ['#6366F1', '#EC4899'],
  ['#0EA5E9', '#22D3EE'],
  ['#F97316', '#FACC15'],
  ['#10B981', '#3B82F6'],
  ['#312E81', '#0F172A'],
  ['#F4F4F5', '#D4D4D8'],
]);

// What a stored document may hold. Anything beyond these bounds would make
// the page draw for ever (a mosaic cell of 0) or run out of memory, so the
// parser clamps sizes into range and cuts long lists.
export const LIMITS = Object.freeze({
  shapes: 5000,
  points: 20000,
  width: [0.5, 200],
  size: [4, 400],
  strength: [1, 100],
  cell: [2, 256],
});

const BOX_TYPES = new Set(['rect', 'ellipse', 'highlight', 'blur', 'pixelate']);

const finite = (value) => typeof value === 'number' && Number.isFinite(value);
const isObject = (value) => value !== null && typeof value === 'object' && !Array.isArray(value);
const isPoint = (value) => isObject(value) && finite(value.x) && finite(value.y);
const isBox = (value) => isObject(value) && finite(value.x) && finite(value.y) && finite(value.w) && finite(value.h);
const clamp = (value, [low, high]) => Math.min(high, Math.max(low, value));

/** The box between two corner points, with no negative size. */
export function normBox(p, q) {
  return { x: Math.min(p.x, q.x), y: Math.min(p.y, q.y), w: Math.abs(q.x - p.x), h: Math.abs(q.y - p.y) };
}

/** A new, unedited document of an image's natural size. */
export function createDocument(width, height) {
  return { width, height, crop: null, shapes: [], frame: null };
}

/** A deep copy of any document, shape or part of one. */
export function cloneDeep(value) {
  return structuredClone(value);
}

/** The box clipped to a width × height image, or null when nothing remains. */
export function clipBox(box, width, height) {
  if (!isBox(box)) return null;
  const left = Math.max(0, box.x);
  const top = Math.max(0, box.y);
  const right = Math.min(width, box.x + box.w);
  const bottom = Math.min(height, box.y + box.h);
  return right > left && bottom > top ? { x: left, y: top, w: right - left, h: bottom - top } : null;
}

/** The stored form: compact JSON, keys in a fixed order. */
export function serializeEditDocument(doc) {
  return JSON.stringify({
    v: 1,
    width: doc.width,
    height: doc.height,
    crop: doc.crop ?? null,
    shapes: doc.shapes,
    frame: doc.frame ?? null,
  });
}

function shapePasses(shape) {
  if (!isObject(shape) || !SHAPE_TYPES.includes(shape.type)) return false;
  if (!finite(shape.id) || !finite(shape.width) || typeof shape.color !== 'string') return false;
  switch (shape.type) {
    case 'arrow':
    case 'line':
      return isPoint(shape.a) && isPoint(shape.b);
    case 'pen':
    case 'marker':
      return Array.isArray(shape.points) && shape.points.length > 0 && shape.points.every(isPoint);
    case 'text':
      return isPoint(shape.at) && typeof shape.text === 'string' && finite(shape.size);
    case 'step':
      return isPoint(shape.at) && finite(shape.n) && finite(shape.size);
    case 'blur':
      return isBox(shape.box) && finite(shape.strength);
    case 'pixelate':
      return isBox(shape.box) && finite(shape.cell);
    default:
      return isBox(shape.box);
  }
}

// Sizes brought into range; the shape stays as it was otherwise, extra fields
// included. Long strokes keep their first points.
function boundShape(shape) {
  const out = { ...shape, width: clamp(shape.width, LIMITS.width) };
  if (finite(out.size)) out.size = clamp(out.size, LIMITS.size);
  if (out.type === 'blur') out.strength = clamp(out.strength, LIMITS.strength);
  if (out.type === 'pixelate') out.cell = clamp(out.cell, LIMITS.cell);
  if (Array.isArray(out.points) && out.points.length > LIMITS.points) out.points = out.points.slice(0, LIMITS.points);
  return out;
}

const framePasses = (frame) =>
  isObject(frame) &&
  Number.isInteger(frame.bg) &&
  frame.bg >= 0 &&
  frame.bg <= 5 &&
  Number.isInteger(frame.pad) &&
  frame.pad >= 0 &&
  frame.pad <= 2 &&
  typeof frame.rounded === 'boolean' &&
  typeof frame.shadow === 'boolean';

/**
 * The stored text back as a document for an image of width × height, or
 * null when it belongs to another image or version. Malformed shapes are
 * dropped one by one; a malformed crop or frame becomes null.
 */
export function parseEditDocument(text, width, height) {
  let data;
  try {
    data = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isObject(data)) return null;
  if (data.v !== 1 || data.width !== width || data.height !== height || !Array.isArray(data.shapes)) return null;
  const shapes = [];
  for (const shape of data.shapes) {
    if (shapes.length >= LIMITS.shapes) break;
    if (shapePasses(shape)) shapes.push(boundShape(shape));
  }
  return {
    width,
    height,
    crop: clipBox(data.crop, width, height),
    shapes,
    frame: framePasses(data.frame)
      ? { bg: data.frame.bg, pad: data.frame.pad, rounded: data.frame.rounded, shadow: data.frame.shadow }
      : null,
  };
}

const move = (p, dx, dy) => ({ x: p.x + dx, y: p.y + dy });

/** The shape moved by (dx, dy). */
export function translateShape(shape, dx, dy) {
  switch (shape.type) {
    case 'arrow':
    case 'line':
      return { ...shape, a: move(shape.a, dx, dy), b: move(shape.b, dx, dy) };
    case 'pen':
    case 'marker':
      return { ...shape, points: shape.points.map((p) => move(p, dx, dy)) };
    case 'text':
    case 'step':
      return { ...shape, at: move(shape.at, dx, dy) };
    default:
      return { ...shape, box: { ...shape.box, x: shape.box.x + dx, y: shape.box.y + dy } };
  }
}

const corners = (b) => [
  { x: b.x, y: b.y },
  { x: b.x + b.w, y: b.y },
  { x: b.x, y: b.y + b.h },
  { x: b.x + b.w, y: b.y + b.h },
];

/** The points a selected shape can be resized by. */
export function handlePoints(shape) {
  if (shape.type === 'arrow' || shape.type === 'line') return [shape.a, shape.b];
  if (BOX_TYPES.has(shape.type)) return corners(shape.box);
  return [];
}

/** The shape with handle `index` dragged to p. */
export function moveHandle(shape, index, p) {
  if (shape.type === 'arrow' || shape.type === 'line') {
    if (index === 0) return { ...shape, a: { x: p.x, y: p.y } };
    if (index === 1) return { ...shape, b: { x: p.x, y: p.y } };
    return shape;
  }
  if (BOX_TYPES.has(shape.type) && index >= 0 && index < 4) {
    const opposite = corners(shape.box)[3 - index];
    return { ...shape, box: normBox(p, opposite) };
  }
  return shape;
}

/** The estimated extent of a text shape, without measuring its font. */
export function estimatedTextBox(shape) {
  const pad = shape.bg ? 0.4 * shape.size : 0;
  const lines = String(shape.text).split('\n');
  const longest = Math.max(1, ...lines.map((line) => line.length));
  return {
    x: shape.at.x - pad,
    y: shape.at.y - pad,
    w: longest * shape.size * 0.62 + 2 * pad,
    h: lines.length * shape.size * 1.25 + 2 * pad,
  };
}

function pointsBox(points) {
  const xs = points.map((p) => p.x);
  const ys = points.map((p) => p.y);
  const x = Math.min(...xs);
  const y = Math.min(...ys);
  return { x, y, w: Math.max(...xs) - x, h: Math.max(...ys) - y };
}

/** The box a shape occupies, for hit tests and selection. */
export function shapeBounds(shape) {
  switch (shape.type) {
    case 'arrow':
    case 'line':
      return normBox(shape.a, shape.b);
    case 'pen':
    case 'marker':
      return pointsBox(shape.points);
    case 'text':
      return estimatedTextBox(shape);
    case 'step': {
      const r = 0.75 * shape.size;
      return { x: shape.at.x - r, y: shape.at.y - r, w: 2 * r, h: 2 * r };
    }
    default:
      return shape.box;
  }
}

/** True for a freshly drawn shape too small to keep. */
export function isDegenerate(shape) {
  switch (shape.type) {
    case 'arrow':
    case 'line':
      return Math.hypot(shape.b.x - shape.a.x, shape.b.y - shape.a.y) < 4;
    case 'pen':
    case 'marker':
      return shape.points.length < 2;
    case 'text':
      return String(shape.text).trim() === '';
    case 'step':
      return false;
    default:
      return shape.box.w < 3 || shape.box.h < 3;
  }
}

/** The number the next placed step shows. */
export function nextStepNumber(shapes) {
  let top = 0;
  for (const shape of shapes) if (shape.type === 'step' && shape.n > top) top = shape.n;
  return top + 1;
}

/** The id a new shape gets: one above the largest in use. */
export function nextShapeId(shapes) {
  let top = 0;
  for (const shape of shapes) if (shape.id > top) top = shape.id;
  return top + 1;
}

// Halves upwards, also for negative numbers (Math.round already does).
const round = (value) => Math.round(value);

/** Where the image sits in its frame and how large the frame is. */
export function frameLayout(w, h, frame) {
  const factor = PAD_FACTORS[frame?.pad] ?? 0.09;
  const pad = round(Math.min(480, Math.max(16, Math.max(w, h) * factor)));
  const radius = frame?.rounded ? round(Math.min(32, Math.max(6, Math.min(w, h) * 0.02))) : 0;
  return { width: w + 2 * pad, height: h + 2 * pad, x: pad, y: pad, pad, radius };
}

/** The two colours of a frame's background; the first for an unknown index. */
export function gradientOf(frame) {
  return GRADIENTS[frame?.bg] ?? GRADIENTS[0];
}
