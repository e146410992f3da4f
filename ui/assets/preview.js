// Preview card: the small page shown after a capture, a GIF recording or a
// failed capture. Four modes (image, text, GIF, error), the actions that
// matter right after capturing, and an auto-close that waits while the
// pointer rests on the card. This module wires the parts under preview/ to
// the page and shows the first query.
import { listen, startPage } from './shared.js';
import { fitActions } from './preview/fit-actions.js';
import { onClick, onEnter, onKey, onLeave, onPointerDown } from './preview/input.js';
import { handleQuery, showQuery, takeSeconds } from './preview/query.js';
import { root } from './preview/state.js';

async function start() {
  takeSeconds(await startPage().catch(() => null));
  root.addEventListener('click', onClick);
  root.addEventListener('pointerdown', onPointerDown);
  document.documentElement.addEventListener('pointerenter', onEnter);
  document.documentElement.addEventListener('pointerleave', onLeave);
  window.addEventListener('keydown', onKey);
  window.addEventListener('resize', fitActions);
  await listen('preview:show', (event) => {
    showQuery(event.payload);
  }).catch(() => null);
  await handleQuery(location.search);
  root.dataset.ready = 'true';
}

start();
