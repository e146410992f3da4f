// The tools, the option values new shapes are made with, hit testing and
// the making of a shape from a drag. Pure; the page owns the gestures.
import { normBox, shapeBounds } from './document.js';

// id, icon, key
export const TOOLS = Object.freeze(
  [
    ['select', 'pointer', 'V'],
    ['arrow', 'arrow', 'A'],
    ['line', 'line', 'L'],
    ['rect', 'square', 'R'],
    ['ellipse', 'circle', 'O'],
    ['pen', 'pen', 'P'],
    ['text', 'type', 'T'],
    ['marker', 'marker', 'H'],
    ['highlight', 'highlight', 'G'],
    ['blur', 'blur', 'B'],
    ['pixelate', 'mosaic', 'X'],
    ['step', 'step', 'N'],
    ['crop', 'crop', 'C'],
  ].map(([id, icon, key]) => Object.freeze({ id, icon, key })),
);

export const COLORS = Object.freeze(['#EF4444', '#F59E0B', '#22C55E', '#3B82F6', '#A855F7', '#111827', '#FFFFFF']);
export const WIDTHS = Object.freeze([2, 4, 8]);
export const TEXT_SIZES = Object.freeze([16, 24, 32, 48, 64]);
export const BLUR_STRENGTHS = Object.freeze([4, 10, 20]);
export const PIXEL_CELLS = Object.freeze([4, 8, 16, 32]);

export function defaultOptions() {
  return { color: '#EF4444', width: 4, fill: false, rounded: true, textSize: 24, textBg: false, blur: 10, pixel: 16 };
}

/** The tool a key switches to (either case), or undefined. */
export const toolForKey = (key) => TOOLS.find((tool) => tool.key === String(key).toUpperCase());

function segmentDistance(p, a, b) {
  const dx = b.x - a.x;
  const dy = b.y - a.y;
  const length = dx * dx + dy * dy;
  const t = length === 0 ? 0 : Math.max(0, Math.min(1, ((p.x - a.x) * dx + (p.y - a.y) * dy) / length));
  return Math.hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

const inBox = (p, b, grow) =>
  p.x >= b.x - grow && p.x <= b.x + b.w + grow && p.y >= b.y - grow && p.y <= b.y + b.h + grow;

function hits(shape, p, tol) {
  const reach = tol + shape.width / 2;
  switch (shape.type) {
    case 'arrow':
    case 'line':
      return segmentDistance(p, shape.a, shape.b) <= reach;
    case 'pen':
    case 'marker': {
      const points = shape.points;
      if (points.length === 1) return Math.hypot(p.x - points[0].x, p.y - points[0].y) <= reach;
      for (let i = 1; i < points.length; i += 1) if (segmentDistance(p, points[i - 1], points[i]) <= reach) return true;
      return false;
    }
    case 'rect': {
      const b = shape.box;
      if (!inBox(p, b, reach)) return false;
      if (shape.fill) return true;
      const inner = { x: b.x + reach, y: b.y + reach, w: b.w - 2 * reach, h: b.h - 2 * reach };
      return !(inner.w > 0 && inner.h > 0 && inBox(p, inner, 0));
    }
    case 'ellipse': {
      const b = shape.box;
      const rx = Math.max(1, b.w / 2);
      const ry = Math.max(1, b.h / 2);
      const d = Math.hypot((p.x - (b.x + b.w / 2)) / rx, (p.y - (b.y + b.h / 2)) / ry);
      const band = reach / Math.min(rx, ry);
      return shape.fill ? d <= 1 + band : Math.abs(d - 1) <= band;
    }
    default:
      return inBox(p, shapeBounds(shape), 2);
  }
}

/** The topmost shape within `tol` document pixels of p, or null. */
export function hitTest(shapes, p, tol) {
  for (let i = shapes.length - 1; i >= 0; i -= 1) if (hits(shapes[i], p, tol)) return shapes[i];
  return null;
}

const STEP = Math.PI / 12;

/** A shape of the tool from a drag between two points; Shift keeps angles and squares. */
export function newShape(tool, id, options, start, current, shift) {
  const base = { id, color: options.color, width: options.width, type: tool };
  switch (tool) {
    case 'arrow':
    case 'line': {
      let b = { x: current.x, y: current.y };
      if (shift) {
        const length = Math.hypot(current.x - start.x, current.y - start.y);
        const angle = Math.round(Math.atan2(current.y - start.y, current.x - start.x) / STEP) * STEP;
        b = { x: start.x + length * Math.cos(angle), y: start.y + length * Math.sin(angle) };
      }
      return { ...base, a: { x: start.x, y: start.y }, b };
    }
    case 'rect':
    case 'ellipse': {
      let far = current;
      if (shift) {
        const dx = current.x - start.x;
        const dy = current.y - start.y;
        const side = Math.max(Math.abs(dx), Math.abs(dy));
        far = { x: start.x + (dx < 0 ? -side : side), y: start.y + (dy < 0 ? -side : side) };
      }
      const shape = { ...base, box: normBox(start, far) };
      if (tool === 'rect') shape.rounded = options.rounded;
      shape.fill = options.fill;
      return shape;
    }
    case 'highlight':
      return { ...base, box: normBox(start, current) };
    case 'blur':
      return { ...base, box: normBox(start, current), strength: options.blur };
    case 'pixelate':
      return { ...base, box: normBox(start, current), cell: options.pixel };
    default:
      return { ...base, points: [{ x: start.x, y: start.y }] };
  }
}

// The option each field of a selected shape takes its value from.
export const OPTION_FIELDS = Object.freeze({
  color: 'color',
  width: 'width',
  textSize: 'size',
  blur: 'strength',
  pixel: 'cell',
  fill: 'fill',
  rounded: 'rounded',
  textBg: 'bg',
});
