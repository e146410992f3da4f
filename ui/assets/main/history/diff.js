// The compare view's image difference: which pixels changed, the changed
// areas as whole grid cells, and the summary figures. Pure; the pixels come
// in as RGBA bytes.

/** A channel must differ by more than this for a pixel to count as changed. */
export const TOLERANCE = 24;
/** Side of the grid cells that changed pixels are grouped by. */
export const CELL = 16;
/** At most this many areas are framed in the picture. */
export const MAX_FRAMED = 50;

/**
 * Compares the shared top-left area of two images, pixel by pixel, on red,
 * green and blue (alpha is ignored). Each image is {data, width, height}.
 */
export function diffImages(before, after, tolerance = TOLERANCE, cell = CELL) {
  const width = Math.min(before.width, after.width);
  const height = Math.min(before.height, after.height);
  const mask = new Uint8Array(width * height);
  const a = before.data;
  const b = after.data;
  let changed = 0;
  for (let y = 0; y < height; y += 1) {
    let pa = y * before.width * 4;
    let pb = y * after.width * 4;
    const row = y * width;
    for (let x = 0; x < width; x += 1, pa += 4, pb += 4) {
      const d = Math.max(Math.abs(a[pa] - b[pb]), Math.abs(a[pa + 1] - b[pb + 1]), Math.abs(a[pa + 2] - b[pb + 2]));
      if (d > tolerance) {
        mask[row + x] = 1;
        changed += 1;
      }
    }
  }
  const area = width * height;
  return {
    width,
    height,
    mask,
    changed,
    ratio: area > 0 ? changed / area : 0,
    boxes: changedAreas(mask, width, height, cell),
  };
}

/**
 * The changed areas: cells holding a changed pixel, grouped through their
 * eight neighbours, as boxes clipped to the area, most cells first (groups
 * of the same size keep the order they were found in).
 */
export function changedAreas(mask, width, height, cell = CELL) {
  const cols = Math.ceil(width / cell);
  const rows = Math.ceil(height / cell);
  const marked = new Uint8Array(cols * rows);
  for (let y = 0; y < height; y += 1) {
    const row = y * width;
    const cellRow = Math.floor(y / cell) * cols;
    for (let x = 0; x < width; x += 1) if (mask[row + x]) marked[cellRow + Math.floor(x / cell)] = 1;
  }
  const seen = new Uint8Array(cols * rows);
  const groups = [];
  const stack = [];
  for (let start = 0; start < marked.length; start += 1) {
    if (!marked[start] || seen[start]) continue;
    const group = { minC: cols, maxC: -1, minR: rows, maxR: -1, cells: 0 };
    seen[start] = 1;
    stack.push(start);
    while (stack.length) {
      const at = stack.pop();
      const c = at % cols;
      const r = (at - c) / cols;
      group.cells += 1;
      group.minC = Math.min(group.minC, c);
      group.maxC = Math.max(group.maxC, c);
      group.minR = Math.min(group.minR, r);
      group.maxR = Math.max(group.maxR, r);
      for (let dr = -1; dr <= 1; dr += 1) {
        for (let dc = -1; dc <= 1; dc += 1) {
          const nr = r + dr;
          const nc = c + dc;
          if (nr < 0 || nc < 0 || nr >= rows || nc >= cols) continue;
          const next = nr * cols + nc;
          if (marked[next] && !seen[next]) {
            seen[next] = 1;
            stack.push(next);
          }
        }
      }
    }
    groups.push(group);
  }
  // Array.prototype.sort is stable, so equal sizes keep their finding order.
  groups.sort((g, h) => h.cells - g.cells);
  return groups.map((g) => {
    const x = g.minC * cell;
    const y = g.minR * cell;
    return { x, y, w: Math.min(width, (g.maxC + 1) * cell) - x, h: Math.min(height, (g.maxR + 1) * cell) - y };
  });
}

/** Width of the frames around changed areas for a compared area. */
export function frameWidth(width, height) {
  return Math.max(2, Math.round(Math.max(width, height) / 600));
}

/** The changed share as shown: "<0.1", one decimal below 10, else whole. */
export function percentText(ratio) {
  const p = ratio * 100;
  if (p < 0.1) return '<0.1';
  if (p < 10) return p.toFixed(1);
  return String(Math.round(p));
}

/** The two captures as [before, after]: older first, the lower id on a tie. */
export function compareOrder(items) {
  return [...items].sort((a, b) => a.createdMs - b.createdMs || a.id - b.id);
}
