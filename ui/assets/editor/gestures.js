// Pointer gestures on the stage: panning, drawing, moving a shape or one of
// its handles, cropping, placing steps and texts, the cursor over it, and
// the wheel's scroll and zoom.
import {
  clipBox,
  cloneDeep,
  handlePoints,
  isDegenerate,
  LIMITS,
  moveHandle,
  nextStepNumber,
  normBox,
  translateShape,
} from './document.js';
import { hitTest, newShape } from './tools.js';
import { rebuildOptions } from './bars.js';
import { commitChange } from './changes.js';
import { markDocDirty, requestPaint } from './stage-paint.js';
import { documentPoint, stagePoint, zoomBy } from './stage-view.js';
import { finishTextEdit, openTextEdit } from './text-edit.js';
import { doc, selectedShape, setSelection, stage, state, textInput, view } from './state.js';

function handleAt(shape, p) {
  const reach = 8 / view.scale;
  return handlePoints(shape).findIndex((h) => Math.hypot(h.x - p.x, h.y - p.y) <= reach);
}

export function onPointerDown(event) {
  if (!state.session || event.target === textInput) return;
  if (state.textEdit) {
    finishTextEdit();
    return;
  }
  event.preventDefault();
  try {
    stage.setPointerCapture(event.pointerId);
  } catch {
    // a synthetic pointer cannot be captured
  }
  const p = documentPoint(event);
  const d = doc();
  if (event.button === 1 || state.space) {
    state.gesture = { kind: 'pan', start: stagePoint(event), ox: view.ox, oy: view.oy };
    stage.classList.add('panning');
    return;
  }
  if (event.button !== 0) return;
  const selected = selectedShape();
  if (selected) {
    const index = handleAt(selected, p);
    if (index >= 0) {
      state.gesture = { kind: 'handle', index, snapshot: cloneDeep(d) };
      return;
    }
  }
  const onSelected =
    selected &&
    !['crop', 'text', 'step'].includes(state.tool) &&
    hitTest(d.shapes, p, 4 / view.scale)?.id === selected.id;
  if (state.tool === 'select' || onSelected) {
    const hit = hitTest(d.shapes, p, 6 / view.scale);
    setSelection(hit ? hit.id : null);
    if (hit) state.gesture = { kind: 'move', last: p, snapshot: cloneDeep(d), moved: false };
    rebuildOptions();
    requestPaint();
    return;
  }
  if (state.tool === 'text') {
    const hit = hitTest(d.shapes, p, 4 / view.scale);
    openTextEdit(hit?.type === 'text' ? hit : null, p);
    return;
  }
  if (state.tool === 'step') {
    const shape = {
      id: state.session.takeId(),
      type: 'step',
      color: state.options.color,
      width: 2,
      at: p,
      n: nextStepNumber(d.shapes),
      size: state.options.textSize,
    };
    commitChange((doc_) => doc_.shapes.push(shape));
    setSelection(shape.id);
    rebuildOptions();
    return;
  }
  if (state.tool === 'crop') {
    state.gesture = { kind: 'crop', start: p };
    state.dragCrop = { x: p.x, y: p.y, w: 0, h: 0 };
    requestPaint();
    return;
  }
  setSelection(null);
  state.drawing = newShape(state.tool, state.session.nextId, state.options, p, p, event.shiftKey);
  state.gesture = { kind: 'draw', start: p };
  rebuildOptions();
  requestPaint();
}

function setCursor(event) {
  if (state.space) {
    stage.style.cursor = 'grab';
    return;
  }
  const d = doc();
  if (!d) return;
  const p = documentPoint(event);
  const selected = selectedShape();
  if (selected && handleAt(selected, p) >= 0) stage.style.cursor = 'nwse-resize';
  else if (state.tool === 'select') stage.style.cursor = hitTest(d.shapes, p, 6 / view.scale) ? 'move' : 'default';
  else stage.style.cursor = state.tool === 'text' ? 'text' : 'crosshair';
}

export function onPointerMove(event) {
  const gesture = state.gesture;
  if (!gesture) {
    setCursor(event);
    return;
  }
  const p = documentPoint(event);
  const d = doc();
  switch (gesture.kind) {
    case 'pan': {
      const now = stagePoint(event);
      view.ox = gesture.ox + now.x - gesture.start.x;
      view.oy = gesture.oy + now.y - gesture.start.y;
      view.fit = false;
      break;
    }
    case 'draw':
      if (state.drawing.points) {
        const points = state.drawing.points;
        const last = points[points.length - 1];
        if (points.length < LIMITS.points && Math.hypot(p.x - last.x, p.y - last.y) >= 1.5 / view.scale) points.push(p);
      } else {
        state.drawing = newShape(state.tool, state.drawing.id, state.options, gesture.start, p, event.shiftKey);
      }
      break;
    case 'move': {
      const index = d.shapes.findIndex((s) => s.id === state.selection);
      if (index >= 0) d.shapes[index] = translateShape(d.shapes[index], p.x - gesture.last.x, p.y - gesture.last.y);
      gesture.last = p;
      gesture.moved = true;
      markDocDirty();
      break;
    }
    case 'handle': {
      const index = d.shapes.findIndex((s) => s.id === state.selection);
      if (index >= 0) d.shapes[index] = moveHandle(d.shapes[index], gesture.index, p);
      markDocDirty();
      break;
    }
    case 'crop':
      state.dragCrop = normBox(gesture.start, p);
      break;
    default:
      break;
  }
  requestPaint();
}

export function endGesture(event) {
  const gesture = state.gesture;
  if (!gesture) return;
  state.gesture = null;
  stage.classList.remove('panning');
  try {
    stage.releasePointerCapture(event.pointerId);
  } catch {
    // already released
  }
  switch (gesture.kind) {
    case 'draw': {
      const shape = state.drawing;
      state.drawing = null;
      state.session.takeId();
      if (!isDegenerate(shape)) {
        commitChange((d) => d.shapes.push(shape));
        setSelection(shape.id);
        rebuildOptions();
      }
      requestPaint(true);
      break;
    }
    case 'move':
      if (gesture.moved) state.session.recordDrag(gesture.snapshot);
      requestPaint(true);
      break;
    case 'handle':
      state.session.recordDrag(gesture.snapshot);
      requestPaint(true);
      break;
    case 'crop': {
      const r = state.dragCrop;
      state.dragCrop = null;
      const d = doc();
      if (r && r.w >= 4 && r.h >= 4) {
        const crop = clipBox(r, d.width, d.height);
        if (crop) commitChange((doc_) => (doc_.crop = crop));
      }
      rebuildOptions();
      requestPaint();
      break;
    }
    default:
      requestPaint();
      break;
  }
}

export function abandonGesture() {
  const gesture = state.gesture;
  if (!gesture) {
    if (state.selection !== null) {
      setSelection(null);
      rebuildOptions();
      requestPaint();
    }
    return;
  }
  // A move or handle drag that is abandoned goes back to where it started:
  // the shape would otherwise stay moved with no undo step for it.
  if ((gesture.kind === 'move' || gesture.kind === 'handle') && state.session) {
    const before = gesture.snapshot.shapes.find((s) => s.id === state.selection);
    const d = doc();
    const index = d.shapes.findIndex((s) => s.id === state.selection);
    if (before && index >= 0) d.shapes[index] = before;
  }
  state.gesture = null;
  state.drawing = null;
  state.dragCrop = null;
  stage.classList.remove('panning');
  requestPaint(true);
}

export function onDoubleClick(event) {
  if (!state.session || event.target === textInput) return;
  const hit = hitTest(doc().shapes, documentPoint(event), 4 / view.scale);
  if (hit?.type === 'text') openTextEdit(hit, null);
}

export function onWheel(event) {
  event.preventDefault();
  if (!state.session) return;
  if (event.ctrlKey || event.metaKey) {
    const p = stagePoint(event);
    zoomBy(Math.exp(-event.deltaY * 0.0015), p.x, p.y);
    return;
  }
  if (event.shiftKey) {
    view.ox -= event.deltaY;
  } else {
    view.ox -= event.deltaX;
    view.oy -= event.deltaY;
  }
  view.fit = false;
  requestPaint();
}
