// The one way the main page starts a step recording (the steps view, the
// home tile and the palette): recorded steps are never replaced without
// the question, and the question is decided from a fresh recorder state.
import { commands, t } from '../shared.js';
import { confirm as nativeConfirm } from './dialogs.js';

/**
 * Asks the recorder's state, asks before replacing a guide that has steps,
 * then starts. Resolves true when a start was asked for; a failed start
 * rejects with its error.
 */
export async function startSteps(ctx) {
  let state = ctx?.page?.stepsState ?? null;
  try {
    state = await commands.stepsState();
    if (ctx?.page) ctx.page.stepsState = state;
  } catch {
    // Keep the copy we have; when it is unknown too, ask to be safe.
    if (!state) state = { session: true, steps: [null] };
  }
  if (state?.session && Array.isArray(state.steps) && state.steps.length > 0) {
    const ask = ctx?.confirm ?? nativeConfirm;
    if (!(await ask(t('steps.replaceConfirm')))) return false;
  }
  await commands.stepsStart();
  return true;
}
