// The editor's keys: undo and redo, copy and save, delete, escape, moving
// the selected shape, zoom, the tools' letters and the space bar's pan.
import { translateShape } from './document.js';
import { toolForKey } from './tools.js';
import { commitChange, deleteSelected, redo, undo } from './changes.js';
import { setTool } from './choices.js';
import { exportImage } from './export-image.js';
import { abandonGesture } from './gestures.js';
import { fitView, zoomBy } from './stage-view.js';
import { selectedShape, stage, state, view } from './state.js';

export function onKeyDown(event) {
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

export function onKeyUp(event) {
  if (state.textEdit) return;
  if (event.code === 'Space') {
    event.preventDefault();
    state.space = false;
    stage.style.cursor = '';
  }
}
