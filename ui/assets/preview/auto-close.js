// The card's auto-close: a timer with its progress bar, twice as long for
// text, waiting while the pointer rests on the card.
import { commands } from '../shared.js';
import { root, state } from './state.js';

const runTime = () => state.seconds * 1000 * (state.mode === 'text' ? 2 : 1);

export function stopTimer() {
  clearTimeout(state.timer);
  cancelAnimationFrame(state.frame);
  state.timer = null;
  const bar = root.querySelector('.pv-progress');
  if (bar) {
    bar.style.transition = 'none';
    bar.style.transform = 'scaleX(1)';
  }
}

export function restartTimer() {
  stopTimer();
  // A card under the pointer waits; leaving it starts the full time.
  if (state.seconds <= 0 || state.hovering) return;
  const ms = runTime();
  state.frame = requestAnimationFrame(() => {
    const bar = root.querySelector('.pv-progress');
    if (!bar) return;
    void bar.offsetWidth;
    bar.style.transition = `transform ${ms}ms linear`;
    bar.style.transform = 'scaleX(0)';
  });
  state.timer = setTimeout(closeCard, ms);
}

export function closeCard() {
  stopTimer();
  // A card kept for the next capture starts that one without the pointer
  // on it: a window that hides under the pointer may never hear it leave.
  state.hovering = false;
  return commands.closePreview().catch(() => null);
}
