// What the buttons of a GIF recording's card do.
import { commands, saveDialog, t } from '../shared.js';
import { stopTimer } from './auto-close.js';
import { ok, state } from './state.js';

export const GIF_ACTIONS = {
  async 'gif-copy'(gif, live) {
    live(await commands.gifCopy(gif.id));
    ok(t('gif.copied'));
  },
  async 'gif-reveal'(gif) {
    await commands.gifReveal(gif.id);
  },
  async 'gif-save-as'(gif, live) {
    stopTimer();
    const path = live(
      await saveDialog({
        defaultPath: gif.savedName || `Recording_${gif.id}.gif`,
        filters: [{ name: 'GIF', extensions: ['gif'] }],
      }),
    );
    if (!path) return true;
    state.gif = live(await commands.gifSaveAs(gif.id, path)) ?? gif;
    const name = state.gif?.savedName ?? '';
    ok(t('preview.savedTo', { name }), name);
  },
  async 'gif-delete'(gif, live) {
    state.gif = live(await commands.gifDelete(gif.id)) ?? gif;
    ok(t('preview.deleted'));
  },
};
