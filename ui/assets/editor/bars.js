// The header and the bars around the stage: undo, redo and delete as the
// session allows, the zoom and output size, the tool bar and the options of
// the chosen tool or the selected shape.
import { html, setMarkup } from '../shared.js';
import { frameLayout } from './document.js';
import { optionsMarkup, toolsMarkup } from './markup.js';
import { $, doc, root, selectedShape, state, view } from './state.js';

function outputSize(d) {
  const c = d.crop ?? { w: d.width, h: d.height };
  const w = Math.round(c.w);
  const h = Math.round(c.h);
  if (!d.frame) return [w, h];
  const layout = frameLayout(w, h, d.frame);
  return [layout.width, layout.height];
}

export function refreshHeader() {
  const session = state.session;
  $('btn-undo').disabled = !session?.history.canUndo();
  $('btn-redo').disabled = !session?.history.canRedo();
  $('btn-del').disabled = !selectedShape();
  $('zoom-label').textContent = `${Math.round(view.scale * 100)}%`;
  const d = doc();
  $('ed-size').textContent = d ? outputSize(d).join(' × ') : '';
  $('btn-beautify').classList.toggle('active', Boolean(d?.frame));
}

export function rebuildOptions() {
  const selected = selectedShape();
  const kind = selected ? selected.type : state.tool;
  setMarkup($('opts'), optionsMarkup(kind, state.options, Boolean(doc()?.crop)));
}

export function rebuildTools() {
  setMarkup(root.querySelector('.tools'), html`${toolsMarkup(state.tool)}`);
}
