// What the bars choose: the tool, and an option, which also changes the
// selected shape where it has that field.
import { OPTION_FIELDS } from './tools.js';
import { rebuildOptions, rebuildTools } from './bars.js';
import { commitChange } from './changes.js';
import { requestPaint } from './stage-paint.js';
import { finishTextEdit } from './text-edit.js';
import { selectedShape, setSelection, state } from './state.js';

export function applyOption(option) {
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

export function setTool(tool) {
  finishTextEdit();
  state.tool = tool;
  if (tool !== 'select') setSelection(null);
  rebuildTools();
  rebuildOptions();
  requestPaint();
}
