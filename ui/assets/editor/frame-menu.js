// The frame pop-over: showing it, and setting the frame's background,
// padding, corners and shadow on the open document.
import { setMarkup } from '../shared.js';
import { DEFAULT_FRAME } from './document.js';
import { frameMarkup } from './markup.js';
import { refreshHeader } from './bars.js';
import { commitChange } from './changes.js';
import { requestPaint } from './stage-paint.js';
import { fitView } from './stage-view.js';
import { $, doc, state } from './state.js';

export const popover = () => $('beautify-pop');

export function rebuildPopover() {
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

export function toggleFrameMenu() {
  const pop = popover();
  const show = pop.hidden;
  pop.hidden = !show;
  $('btn-beautify').setAttribute('aria-expanded', show ? 'true' : 'false');
  if (!show) return;
  rebuildPopover();
  if (state.session && !doc().frame) setFrame(DEFAULT_FRAME);
}

export function frameAction(act, value) {
  if (!state.session) return;
  const current = doc().frame ?? DEFAULT_FRAME;
  if (act === 'frame-bg') setFrame(value < 0 ? null : { ...current, bg: value });
  else if (act === 'frame-pad') setFrame({ ...current, pad: value });
  else if (act === 'frame-rounded') setFrame({ ...current, rounded: !current.rounded });
  else if (act === 'frame-shadow') setFrame({ ...current, shadow: !current.shadow });
}
