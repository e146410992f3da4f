// Running the card's actions: the retry of a failed capture, and the
// capture's or GIF's own actions, whose answers are dropped once the card
// shows something else.
import { commands, errorText } from '../shared.js';
import { closeCard } from './auto-close.js';
import { CAPTURE_ACTIONS } from './capture-actions.js';
import { GIF_ACTIONS } from './gif-actions.js';
import { render } from './render.js';
import { state } from './state.js';

const STALE = Symbol('stale');

/** Runs one action of the card by its name. */
export async function runAction(action, element = null) {
  if (action === 'close') return closeCard();
  if (state.mode === 'error') {
    if (action !== 'retry' || state.retryMode === null) return undefined;
    try {
      // The capture request goes first: closing may end this page at once.
      await commands.capture(state.retryMode);
    } catch (error) {
      state.status = { kind: 'warn', text: errorText(error) };
      render();
      return undefined;
    }
    return closeCard();
  }
  const generation = state.generation;
  let table = null;
  let target = null;
  if (state.mode === 'gif') {
    if (!Object.hasOwn(GIF_ACTIONS, action)) return render();
    table = GIF_ACTIONS;
    target = state.gif;
  } else if (state.capture && Object.hasOwn(CAPTURE_ACTIONS, action)) {
    table = CAPTURE_ACTIONS;
    target = state.capture;
  } else {
    return undefined;
  }
  const live = (value) => {
    if (generation !== state.generation) throw STALE;
    return value;
  };
  let again = true;
  try {
    again = (await table[action](target, live, element)) !== false;
  } catch (error) {
    // An answer for a capture or GIF no longer shown is not applied.
    if (error === STALE || generation !== state.generation) return undefined;
    state.status = { kind: 'warn', text: errorText(error) };
  }
  if (generation !== state.generation) return undefined;
  if (again) render();
  return undefined;
}
