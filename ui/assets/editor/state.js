// The editor page's one state object and what every part of the page reads
// from it: the open image's session, the chosen tool and options, the view
// of the stage and the stage's elements once the skeleton is drawn.
import { defaultOptions } from './tools.js';
import { createViewport } from './view.js';

export const root = document.getElementById('editor');
export const $ = (id) => document.getElementById(id);

export const state = {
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
export const view = createViewport();

export let stage;
export let canvas;
export let textInput;

/** Takes the stage, its canvas and the text field from the skeleton just drawn. */
export function bindElements() {
  stage = $('stage');
  canvas = $('view');
  textInput = $('text-input');
}

export const doc = () => state.session?.doc ?? null;
export const selectedShape = () => doc()?.shapes.find((s) => s.id === state.selection) ?? null;

export function setSelection(id) {
  state.selection = id;
}
