// Clicks on the page's buttons: tools, option values and switches, the
// frame's choices and the named actions.
import { rebuildOptions } from './bars.js';
import { autoRedact } from './auto-redact.js';
import { commitChange, deleteSelected, redo, undo } from './changes.js';
import { applyOption, setTool } from './choices.js';
import { exportImage } from './export-image.js';
import { frameAction, toggleFrameMenu } from './frame-menu.js';
import { fitView, zoomBy } from './stage-view.js';
import { root, state } from './state.js';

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

export function onClick(event) {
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
