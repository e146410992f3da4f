// Typing on the stage: the text field over a new or existing text shape,
// sized to what it holds, and the change it makes when it closes.
import { FONT_STACK } from './drawing.js';
import { rebuildOptions } from './bars.js';
import { commitChange } from './changes.js';
import { requestPaint } from './stage-paint.js';
import { setSelection, state, textInput, view } from './state.js';

export function sizeTextInput() {
  textInput.style.height = '0px';
  textInput.style.width = '0px';
  textInput.style.height = `${textInput.scrollHeight}px`;
  textInput.style.width = `${Math.max(60, textInput.scrollWidth + 8)}px`;
}

export function openTextEdit(shape, point) {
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
export function finishTextEdit() {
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

// A text left open on the previous image is dropped with it.
export function finishTextEditSilently() {
  state.textEdit = null;
  state.hiddenId = null;
  textInput.hidden = true;
}
