// The stage's view: fitting and zooming it, and where a pointer event falls
// on the stage and in the document.
import { fitViewport, toDocument, zoomViewport } from './view.js';
import { requestPaint } from './stage-paint.js';
import { doc, stage, view } from './state.js';

export function fitView() {
  if (!doc()) return;
  fitViewport(view, doc(), stage.clientWidth, stage.clientHeight);
  requestPaint();
}

export function zoomBy(factor, cx = stage.clientWidth / 2, cy = stage.clientHeight / 2) {
  zoomViewport(view, factor, cx, cy);
  requestPaint();
}

export function stagePoint(event) {
  const rect = stage.getBoundingClientRect();
  return { x: event.clientX - rect.left, y: event.clientY - rect.top };
}

export function documentPoint(event) {
  const p = stagePoint(event);
  return toDocument(view, p.x, p.y);
}
