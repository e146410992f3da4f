// Annotation editor page: one image at a time, its shapes, crop and frame,
// the stage with its gestures and keys, the export and the automatic
// redaction. Everything runs on the page's one script thread; answers that
// belong to an image no longer open are dropped by the open's tag.
import {
  EDITOR_EXPORT,
  captureUrl,
  commands,
  confirmDialog,
  errorText,
  historyImageUrl,
  invoke,
  listen,
  saveDialog,
  setMarkup,
  t,
  toast,
  startPage,
} from './shared.js';
import { getCurrentWindow } from './window.js';
import { trackDragRegions } from './drag-regions.js';
import {
  DEFAULT_FRAME,
  clipBox,
  cloneDeep,
  createDocument,
  frameLayout,
  handlePoints,
  isDegenerate,
  LIMITS,
  moveHandle,
  nextStepNumber,
  normBox,
  parseEditDocument,
  serializeEditDocument,
  translateShape,
} from './editor/document.js';
import { EditSession } from './editor/history.js';
import { FONT_STACK, encodePng, fillGradient, measureText, renderDocument, renderOutput, roundRectPath } from './editor/drawing.js';
import { createViewport, fitViewport, toDocument, zoomViewport } from './editor/view.js';
import { OPTION_FIELDS, defaultOptions, hitTest, newShape, toolForKey } from './editor/tools.js';
import { exportHeaders, parseQuery } from './editor/output.js';
import { cellFor, countKinds, redactAreas, uncoveredAreas } from './editor/redaction.js';
import { frameMarkup, optionsMarkup, skeletonMarkup, toolsMarkup } from './editor/markup.js';

const root = document.getElementById('editor');
const $ = (id) => document.getElementById(id);

const state = {
  autoRedactSwitch: false,
  openTag: 0,
  image: null,
  session: null,
  source: null, // {capture} or {history} of the open image
  baseHistoryId: null,
  recordedMark: -1,
  recordedHistoryId: null,
  tool: 'arrow',
  options: defaultOptions(),
  selection: null,
  drawing: null,
  gesture: null,
  dragCrop: null,
  space: false,
  textEdit: null,
  hiddenId: null,
  redaction: null,
  exports: Promise.resolve(),
};
const view = createViewport();
let stage;
let canvas;
let textInput;
const docCanvas = document.createElement('canvas');
let docDirty = true;
let paintPending = false;

const doc = () => state.session?.doc ?? null;
const selectedShape = () => doc()?.shapes.find((s) => s.id === state.selection) ?? null;

// ---- painting ----------------------------------------------------------

function requestPaint(dirty = false) {
  if (dirty) docDirty = true;
  if (paintPending) return;
  paintPending = true;
  requestAnimationFrame(() => {
    paintPending = false;
    paint();
  });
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

// ---- header and bars ---------------------------------------------------

function outputSize(d) {
  const c = d.crop ?? { w: d.width, h: d.height };
  const w = Math.round(c.w);
  const h = Math.round(c.h);
  if (!d.frame) return [w, h];
  const layout = frameLayout(w, h, d.frame);
  return [layout.width, layout.height];
}

function refreshHeader() {
  const session = state.session;
  $('btn-undo').disabled = !session?.history.canUndo();
  $('btn-redo').disabled = !session?.history.canRedo();
  $('btn-del').disabled = !selectedShape();
  $('zoom-label').textContent = `${Math.round(view.scale * 100)}%`;
  const d = doc();
  $('ed-size').textContent = d ? outputSize(d).join(' × ') : '';
  $('btn-beautify').classList.toggle('active', Boolean(d?.frame));
}

function rebuildOptions() {
  const selected = selectedShape();
  const kind = selected ? selected.type : state.tool;
  setMarkup($('opts'), optionsMarkup(kind, state.options, Boolean(doc()?.crop)));
}

function rebuildTools() {
  setMarkup(root.querySelector('.tools'), toolsMarkup(state.tool).join(''));
}

function setSelection(id) {
  state.selection = id;
}

// ---- changes -----------------------------------------------------------

function commitChange(mutate) {
  state.session.commitChange(mutate);
  requestPaint(true);
}

function afterHistoryMove(moved) {
  if (!moved) return;
  if (!selectedShape()) setSelection(null);
  rebuildOptions();
  requestPaint(true);
}

function undo() {
  if (state.session) afterHistoryMove(state.session.undo());
}

function redo() {
  if (state.session) afterHistoryMove(state.session.redo());
}

function deleteSelected() {
  const id = state.selection;
  if (!state.session || id === null || !selectedShape()) return;
  commitChange((d) => {
    d.shapes = d.shapes.filter((s) => s.id !== id);
  });
  setSelection(null);
  rebuildOptions();
}

function applyOption(option) {
  const shape = selectedShape();
  const field = OPTION_FIELDS[option];
  if (shape && field && Object.prototype.hasOwnProperty.call(shape, field)) {
    const id = shape.id;
    const value = state.options[option];
    commitChange((d) => {
      const target = d.shapes.find((s) => s.id === id);
      if (target) target[field] = value;
    });
  }
  rebuildOptions();
}

function setTool(tool) {
  finishTextEdit();
  state.tool = tool;
  if (tool !== 'select') setSelection(null);
  rebuildTools();
  rebuildOptions();
  requestPaint();
}

// ---- view --------------------------------------------------------------

function fitView() {
  if (!doc()) return;
  fitViewport(view, doc(), stage.clientWidth, stage.clientHeight);
  requestPaint();
}

function zoomBy(factor, cx = stage.clientWidth / 2, cy = stage.clientHeight / 2) {
  zoomViewport(view, factor, cx, cy);
  requestPaint();
}

function stagePoint(event) {
  const rect = stage.getBoundingClientRect();
  return { x: event.clientX - rect.left, y: event.clientY - rect.top };
}

function documentPoint(event) {
  const p = stagePoint(event);
  return toDocument(view, p.x, p.y);
}

// ---- text editing ------------------------------------------------------

function sizeTextInput() {
  textInput.style.height = '0px';
  textInput.style.width = '0px';
  textInput.style.height = `${textInput.scrollHeight}px`;
  textInput.style.width = `${Math.max(60, textInput.scrollWidth + 8)}px`;
}

function openTextEdit(shape, point) {
  const anchor = shape ? shape.at : point;
  state.textEdit = { id: shape ? shape.id : null, anchor: { x: anchor.x, y: anchor.y } };
  const size = (shape ? shape.size : state.options.textSize) * view.scale;
  textInput.value = shape ? shape.text : '';
  textInput.hidden = false;
  Object.assign(textInput.style, {
    left: `${view.ox + anchor.x * view.scale}px`,
    top: `${view.oy + anchor.y * view.scale}px`,
    font: `600 ${size}px ${FONT_STACK}`,
    lineHeight: '1.25',
    color: shape ? shape.color : state.options.color,
  });
  sizeTextInput();
  if (shape) {
    state.hiddenId = shape.id;
    requestPaint(true);
  }
  requestAnimationFrame(() => textInput.focus());
}

/** Ends an open text edit, keeping what was typed. */
function finishTextEdit() {
  const edit = state.textEdit;
  if (!edit) return;
  state.textEdit = null;
  const text = textInput.value.replace(/\s+$/, '');
  textInput.hidden = true;
  textInput.blur();
  state.hiddenId = null;
  if (!state.session) return;
  if (edit.id !== null) {
    commitChange((d) => {
      const index = d.shapes.findIndex((s) => s.id === edit.id);
      if (index < 0) return;
      if (text === '') d.shapes.splice(index, 1);
      else if (d.shapes[index].type === 'text') d.shapes[index].text = text;
    });
    if (text === '' && state.selection === edit.id) setSelection(null);
  } else if (text !== '') {
    const shape = {
      id: state.session.takeId(),
      type: 'text',
      color: state.options.color,
      width: 2,
      at: edit.anchor,
      text,
      size: state.options.textSize,
      bg: state.options.textBg,
    };
    commitChange((d) => d.shapes.push(shape));
    setSelection(shape.id);
  }
  rebuildOptions();
  requestPaint(true);
}

// ---- pointer gestures --------------------------------------------------

function handleAt(shape, p) {
  const reach = 8 / view.scale;
  return handlePoints(shape).findIndex((h) => Math.hypot(h.x - p.x, h.y - p.y) <= reach);
}

function onPointerDown(event) {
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
    selected && !['crop', 'text', 'step'].includes(state.tool) && hitTest(d.shapes, p, 4 / view.scale)?.id === selected.id;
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

function onPointerMove(event) {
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
      docDirty = true;
      break;
    }
    case 'handle': {
      const index = d.shapes.findIndex((s) => s.id === state.selection);
      if (index >= 0) d.shapes[index] = moveHandle(d.shapes[index], gesture.index, p);
      docDirty = true;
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

function endGesture(event) {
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

function abandonGesture() {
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

function onDoubleClick(event) {
  if (!state.session || event.target === textInput) return;
  const hit = hitTest(doc().shapes, documentPoint(event), 4 / view.scale);
  if (hit?.type === 'text') openTextEdit(hit, null);
}

function onWheel(event) {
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

// ---- keys --------------------------------------------------------------

function onKeyDown(event) {
  if (state.textEdit) return;
  if (event.code === 'Space') {
    event.preventDefault();
    state.space = true;
    stage.style.cursor = 'grab';
    return;
  }
  const key = event.key;
  if (event.ctrlKey || event.metaKey) {
    const lower = key.toLowerCase();
    let act = null;
    if (lower === 'z') act = event.shiftKey ? redo : undo;
    else if (lower === 'y') act = redo;
    else if (lower === 'c') act = () => exportImage('copy');
    else if (lower === 's') act = () => exportImage(event.shiftKey ? 'saveAs' : 'save');
    if (act) {
      event.preventDefault();
      act();
    }
    return;
  }
  if (key === 'Delete' || key === 'Backspace') {
    event.preventDefault();
    deleteSelected();
    return;
  }
  if (key === 'Escape') {
    abandonGesture();
    return;
  }
  if (!state.session) return;
  const arrows = { ArrowLeft: [-1, 0], ArrowRight: [1, 0], ArrowUp: [0, -1], ArrowDown: [0, 1] };
  if (arrows[key]) {
    const shape = selectedShape();
    if (!shape) return;
    event.preventDefault();
    const step = event.shiftKey ? 10 : 1;
    const [dx, dy] = arrows[key];
    const id = shape.id;
    commitChange((d) => {
      const index = d.shapes.findIndex((s) => s.id === id);
      if (index >= 0) d.shapes[index] = translateShape(d.shapes[index], dx * step, dy * step);
    });
    return;
  }
  if (key === '0') fitView();
  else if (key === '1') zoomBy(1 / view.scale);
  else if (key === '+' || key === '=') zoomBy(1.25);
  else if (key === '-') zoomBy(0.8);
  else {
    const tool = key.length === 1 ? toolForKey(key) : undefined;
    if (tool) setTool(tool.id);
  }
}

function onKeyUp(event) {
  if (state.textEdit) return;
  if (event.code === 'Space') {
    event.preventDefault();
    state.space = false;
    stage.style.cursor = '';
  }
}

// ---- frame -------------------------------------------------------------

const popover = () => $('beautify-pop');

function rebuildPopover() {
  setMarkup(popover(), frameMarkup(doc()?.frame ?? null));
}

function setFrame(frame) {
  commitChange((d) => {
    d.frame = frame ? { ...frame } : null;
  });
  if (!popover().hidden) rebuildPopover();
  fitView();
  refreshHeader();
  requestPaint(true);
}

function toggleFrameMenu() {
  const pop = popover();
  const show = pop.hidden;
  pop.hidden = !show;
  $('btn-beautify').setAttribute('aria-expanded', show ? 'true' : 'false');
  if (!show) return;
  rebuildPopover();
  if (state.session && !doc().frame) setFrame(DEFAULT_FRAME);
}

function frameAction(act, value) {
  if (!state.session) return;
  const current = doc().frame ?? DEFAULT_FRAME;
  if (act === 'frame-bg') setFrame(value < 0 ? null : { ...current, bg: value });
  else if (act === 'frame-pad') setFrame({ ...current, pad: value });
  else if (act === 'frame-rounded') setFrame({ ...current, rounded: !current.rounded });
  else if (act === 'frame-shadow') setFrame({ ...current, shadow: !current.shadow });
}

// ---- export ------------------------------------------------------------

const DONE_TOAST = { copy: () => t('preview.copied'), pin: () => t('history.pinned') };

/** Renders and hands the picture to the program; one export at a time. */
function exportImage(action) {
  const run = state.exports.then(() => runExport(action));
  state.exports = run.catch(() => undefined);
  return run;
}

async function runExport(action) {
  if (!state.session || !state.image) return;
  finishTextEdit();
  const session = state.session;
  let path = null;
  if (action === 'saveAs') {
    try {
      path = await saveDialog({ defaultPath: 'Mirvane_edited.png', filters: [{ name: 'PNG', extensions: ['png'] }] });
    } catch (error) {
      toast(errorText(error), 'error');
      return;
    }
    if (!path || session !== state.session) return;
  }
  const counter = session.edits;
  const rendered = cloneDeep(session.doc);
  const baseHistoryId = state.baseHistoryId;
  const headers = exportHeaders({
    action,
    path,
    edits: counter,
    recordedMark: state.recordedMark,
    recordedHistoryId: state.recordedHistoryId,
  });
  const bytes = await encodePng(renderOutput(state.image, rendered));
  if (!bytes) {
    toast(t('error.encode'), 'error');
    return;
  }
  let answer;
  try {
    answer = await invoke(EDITOR_EXPORT, bytes, { headers });
  } catch (error) {
    toast(errorText(error), 'error');
    return;
  }
  // Another image may have opened meanwhile; its marks are its own.
  if (session !== state.session) return;
  if (headers['x-mv-history']) {
    state.recordedMark = counter;
    state.recordedHistoryId = answer?.historyId ?? null;
    if (state.recordedHistoryId !== null && baseHistoryId !== null) {
      commands.historySetEdit(state.recordedHistoryId, baseHistoryId, serializeEditDocument(rendered)).catch(() => null);
    }
  }
  session.markSaved(counter);
  toast(DONE_TOAST[action] ? DONE_TOAST[action]() : t('preview.savedTo', { name: answer?.savedName ?? '' }));
}

// ---- automatic redaction -----------------------------------------------

function setRedactBusy(busy) {
  $('btn-redact').disabled = busy;
}

async function autoRedact() {
  if (state.redaction || !state.session) return;
  const run = { session: state.session };
  state.redaction = run;
  setRedactBusy(true);
  toast(t('redact.working'));
  try {
    let answer = null;
    if (state.source?.capture !== undefined) answer = await commands.ocrCapture(state.source.capture);
    else if (state.baseHistoryId !== null) answer = await commands.ocrHistory(state.baseHistoryId, true);
    // Boxes are pixels of the image they were read from; a newer image drops them.
    if (state.session !== run.session) return;
    const found = redactAreas(answer?.lines);
    const areas = uncoveredAreas(found, run.session.doc.shapes);
    if (areas.length === 0) {
      toast(t(found.length ? 'redact.already' : 'redact.none'));
      return;
    }
    const shapes = areas.map((area) => ({
      id: run.session.takeId(),
      type: 'pixelate',
      color: '#000000',
      width: 2,
      box: area.box,
      cell: cellFor(area.box),
    }));
    commitChange((d) => d.shapes.push(...shapes));
    const detail = countKinds(areas)
      .map(([kind, n]) => `${t(`redact.kind.${kind}`)} ${n}`)
      .join(', ');
    toast(t('redact.done', { n: shapes.length, detail }));
  } catch (error) {
    if (state.session === run.session) toast(errorText(error, 'ocr.failed'), 'error');
  } finally {
    if (state.redaction === run) {
      state.redaction = null;
      setRedactBusy(false);
    }
  }
}

// ---- opening -----------------------------------------------------------

function showMessage(key) {
  const empty = $('empty');
  empty.textContent = key ? t(key) : '';
  empty.hidden = !key;
}

function loadImage(url) {
  return new Promise((resolve) => {
    const image = new Image();
    image.crossOrigin = 'anonymous';
    image.decoding = 'async';
    image.onload = () => resolve(image.naturalWidth > 0 ? image : null);
    image.onerror = () => resolve(null);
    image.src = url;
  });
}

/** Opens the image of an editor query. */
async function openDocument(query) {
  const tag = ++state.openTag;
  const { capture, history } = parseQuery(query);
  let base = null;
  let stored = null;
  let url = null;
  let source = null;
  if (capture !== null) {
    const record = await commands.getCapture(capture).catch(() => null);
    base = record?.historyId ?? record?.duplicateOf ?? null;
    url = captureUrl(capture);
    source = { capture };
  } else if (history !== null) {
    const edit = await commands.historyEditState(history).catch(() => null);
    base = edit ? edit.base : history;
    stored = typeof edit?.doc === 'string' ? edit.doc : null;
    if (typeof base !== 'number') base = history;
    url = historyImageUrl(base);
    source = { history };
  }
  if (tag !== state.openTag) return;
  if (!url) {
    showMessage('editor.loadFailed');
    return;
  }
  const image = await loadImage(url);
  if (tag !== state.openTag) return;
  if (!image) {
    showMessage('editor.loadFailed');
    return;
  }
  // Only a loaded image replaces the open one, so an export can never pair
  // the previous document with the new image's history item.
  showMessage(null);
  finishTextEditSilently();
  const width = image.naturalWidth;
  const height = image.naturalHeight;
  const restored = stored === null ? null : parseEditDocument(stored, width, height);
  state.image = image;
  state.source = source;
  state.baseHistoryId = base;
  state.session = new EditSession(restored ?? createDocument(width, height), { clone: cloneDeep });
  state.recordedMark = -1;
  state.recordedHistoryId = null;
  state.selection = null;
  state.drawing = null;
  state.gesture = null;
  state.dragCrop = null;
  state.redaction = null;
  setRedactBusy(false);
  if (restored) toast(t('editor.resumed'));
  if (!popover().hidden) rebuildPopover();
  rebuildOptions();
  fitView();
  requestPaint(true);
  if (state.autoRedactSwitch && !restored) autoRedact();
}

// A text left open on the previous image is dropped with it.
function finishTextEditSilently() {
  state.textEdit = null;
  state.hiddenId = null;
  textInput.hidden = true;
}

async function askToDiscard() {
  if (!state.session?.hasUnsaved()) return true;
  return confirmDialog(t('editor.unsaved')).catch(() => false);
}

// ---- clicks ------------------------------------------------------------

const ACTIONS = {
  undo,
  redo,
  delete: deleteSelected,
  'zoom-in': () => zoomBy(1.25),
  'zoom-out': () => zoomBy(0.8),
  'zoom-fit': fitView,
  'crop-reset': () => {
    if (!state.session) return;
    commitChange((d) => (d.crop = null));
    rebuildOptions();
  },
  beautify: toggleFrameMenu,
  copy: () => exportImage('copy'),
  save: () => exportImage('save'),
  saveAs: () => exportImage('saveAs'),
  pin: () => exportImage('pin'),
  'auto-redact': autoRedact,
};

// data attribute, option, how its value is read; the first present wins
const VALUE_OPTIONS = [
  ['color', 'color', String],
  ['width', 'width', Number],
  ['tsize', 'textSize', Number],
  ['blur', 'blur', Number],
  ['pixel', 'pixel', Number],
];

function onClick(event) {
  const button = event.target.closest('button');
  if (!button || button.hasAttribute('disabled') || !root.contains(button)) return;
  const data = button.dataset;
  if (data.tool) return setTool(data.tool);
  const valued = VALUE_OPTIONS.find(([attribute]) => data[attribute] !== undefined);
  if (valued) {
    const [attribute, option, read] = valued;
    state.options[option] = read(data[attribute]);
    return applyOption(option);
  }
  if (data.opt && data.opt in state.options) {
    state.options[data.opt] = !state.options[data.opt];
    return applyOption(data.opt);
  }
  if (data.act?.startsWith('frame-')) return frameAction(data.act, Number(data.v));
  return ACTIONS[data.act]?.();
}

// ---- window ------------------------------------------------------------

// The header moves the window, and a double click on it maximises; its
// buttons and the frame pop-over are not part of the drag region. A frame
// that draws the page does both itself, from the regions the page reports.
const HEADER_NO_DRAG = 'button, .ed-pop';
const onDragRegion = (event) => event.target.closest('.ed-top') && !event.target.closest(HEADER_NO_DRAG);

function onHeaderPointerDown(event) {
  if (event.button !== 0 || !onDragRegion(event)) return;
  getCurrentWindow()
    .startDragging()
    .catch(() => null);
}

function onHeaderDoubleClick(event) {
  if (!onDragRegion(event)) return;
  getCurrentWindow()
    .toggleMaximize()
    .catch(() => null);
}

// ---- start -------------------------------------------------------------

function build() {
  document.title = t('editor.title');
  setMarkup(root, skeletonMarkup(state.tool));
  stage = $('stage');
  canvas = $('view');
  textInput = $('text-input');
  rebuildOptions();
  refreshHeader();
  root.addEventListener('click', onClick);
  const header = root.querySelector('.ed-top');
  header.addEventListener('pointerdown', onHeaderPointerDown);
  header.addEventListener('dblclick', onHeaderDoubleClick);
  trackDragRegions([header], { noDrag: HEADER_NO_DRAG });
  window.addEventListener('keydown', onKeyDown);
  window.addEventListener('keyup', onKeyUp);
  stage.addEventListener('pointerdown', onPointerDown);
  stage.addEventListener('pointermove', onPointerMove);
  stage.addEventListener('pointerup', endGesture);
  stage.addEventListener('pointercancel', endGesture);
  stage.addEventListener('dblclick', onDoubleClick);
  stage.addEventListener('wheel', onWheel, { passive: false });
  textInput.addEventListener('input', sizeTextInput);
  textInput.addEventListener('blur', finishTextEdit);
  textInput.addEventListener('keydown', (event) => {
    event.stopPropagation();
    if (event.key === 'Escape' || (event.key === 'Enter' && (event.ctrlKey || event.metaKey))) {
      event.preventDefault();
      textInput.blur();
    }
  });
  textInput.addEventListener('keyup', (event) => event.stopPropagation());
  new ResizeObserver(() => {
    if (view.fit) fitView();
    requestPaint();
  }).observe(stage);
}

async function startEditor() {
  const payload = await startPage();
  state.autoRedactSwitch = payload?.config?.privacy?.autoRedactInEditor === true;
  build();
  listen('editor:open', async ({ payload: query }) => {
    if (!(await askToDiscard())) return;
    const fresh = await commands.bootstrap().catch(() => null);
    if (fresh) state.autoRedactSwitch = fresh?.config?.privacy?.autoRedactInEditor === true;
    await openDocument(typeof query === 'string' ? query : '');
  });
  getCurrentWindow().onCloseRequested(async (request) => {
    if (!(await askToDiscard())) request.preventDefault();
  });
  await openDocument(location.search);
}

try {
  await startEditor();
} catch (error) {
  console.error(error);
}
root.dataset.ready = 'true';
