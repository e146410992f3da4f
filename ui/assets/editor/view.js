// The stage's view of the document: scale and offset, fit and zoom. Pure
// arithmetic on a viewport {scale, ox, oy, fit}; the page repaints after.
import { frameLayout } from './document.js';

export const MIN_SCALE = 0.05;
export const MAX_SCALE = 16;
// The floating tool bar covers this much of the stage's bottom.
export const FOOTER_BAND = 76;
const FIT_MARGIN = 64;

export function createViewport() {
  return { scale: 1, ox: 0, oy: 0, fit: true };
}

/** The rectangle the view shows: the framed crop or image, or the image alone. */
export function contentBox(doc) {
  if (!doc.frame) return { x: 0, y: 0, w: doc.width, h: doc.height };
  const c = doc.crop ?? { x: 0, y: 0, w: doc.width, h: doc.height };
  const f = frameLayout(c.w, c.h, doc.frame);
  return { x: c.x - f.pad, y: c.y - f.pad, w: f.width, h: f.height };
}

/** Fits the content into a stage of width × height, never above 100 %. */
export function fitViewport(view, doc, width, height) {
  const content = contentBox(doc);
  const available = height - FOOTER_BAND;
  const scale = Math.min(
    1,
    Math.max(MIN_SCALE, Math.min((width - FIT_MARGIN) / content.w, (available - FIT_MARGIN) / content.h)),
  );
  view.scale = scale;
  view.ox = (width - content.w * scale) / 2 - content.x * scale;
  view.oy = (available - content.h * scale) / 2 - content.y * scale;
  view.fit = true;
}

/** Zooms by `factor` keeping the document point under stage point (cx, cy). */
export function zoomViewport(view, factor, cx, cy) {
  const dx = (cx - view.ox) / view.scale;
  const dy = (cy - view.oy) / view.scale;
  view.scale = Math.min(MAX_SCALE, Math.max(MIN_SCALE, view.scale * factor));
  view.ox = cx - dx * view.scale;
  view.oy = cy - dy * view.scale;
  view.fit = false;
}

/** The document point shown at stage point (px, py). */
export function toDocument(view, px, py) {
  return { x: (px - view.ox) / view.scale, y: (py - view.oy) / view.scale };
}
