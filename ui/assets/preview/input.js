// The card's input: clicks on its actions, its keys, the header's drag, and
// the pointer resting on the card, which holds the auto-close.
import { getCurrentWindow } from '../window.js';
import { runAction } from './actions.js';
import { closeCard, restartTimer, stopTimer } from './auto-close.js';
import { root, state } from './state.js';

export function onClick(event) {
  const element = event.target.closest('[data-action]');
  if (!element || !root.contains(element)) return;
  runAction(element.dataset.action, element);
}

export function onKey(event) {
  const ctrl = event.ctrlKey || event.metaKey;
  const key = event.key.toLowerCase();
  if (event.key === 'Escape') {
    event.preventDefault();
    closeCard();
  } else if (ctrl && key === 'c') {
    if (document.activeElement?.id === 'pv-text') return;
    if (state.mode === 'gif') runAction('gif-copy');
    else if (state.mode === 'text') runAction('copy-text');
    else if (state.mode === 'image') runAction('copy');
  } else if (ctrl && key === 's') {
    event.preventDefault();
    runAction('save');
  }
}

export function onPointerDown(event) {
  // The header drags the window; it never maximises it (no double click).
  if (event.button !== 0 || !event.target.closest('.pv-head') || event.target.closest('button')) return;
  event.preventDefault();
  getCurrentWindow()
    .startDragging()
    .catch(() => null);
}

export function onEnter() {
  state.hovering = true;
  stopTimer();
}

export function onLeave() {
  state.hovering = false;
  if (state.capture || state.gif) restartTimer();
}
