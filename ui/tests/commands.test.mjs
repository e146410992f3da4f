import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { EDITOR_EXPORT, makeCommands } from '../assets/commands.js';

function recording() {
  const sent = [];
  const commands = makeCommands((name, args) => {
    sent.push([name, args]);
    return Promise.resolve(null);
  });
  return { commands, sent };
}

describe('commands', () => {
  it('sends one call of a command name per method, editor_export left to the editor', () => {
    const { commands } = recording();
    assert.ok(Object.isFrozen(commands));
    for (const method of Object.keys(commands)) {
      const { commands: fresh, sent } = recording();
      fresh[method]();
      assert.equal(sent.length, 1, method);
      const [name, args] = sent[0];
      assert.match(name, /^[a-z]+(_[a-z]+)*$/, method);
      assert.notEqual(name, EDITOR_EXPORT, method);
      assert.equal(Object.getPrototypeOf(args), Object.prototype, method);
    }
  });

  it('sends the arguments under their keys and leaves out what is not given', () => {
    const region = { kind: 'region' };
    const cases = [
      [(c) => c.captureDelayed(region), 'capture_delayed', { mode: region }],
      [(c) => c.captureDelayed(region, 5), 'capture_delayed', { mode: region, seconds: 5 }],
      [(c) => c.captureToCollection(3), 'capture_to_collection', { id: 3 }],
      [(c) => c.captureToCollection(3, 'Bugs'), 'capture_to_collection', { id: 3, collection: 'Bugs' }],
      [(c) => c.ocrHistory(7), 'ocr_history', { id: 7, force: false }],
      [(c) => c.ocrHistory(7, true), 'ocr_history', { id: 7, force: true }],
      [
        (c) => c.openTextAction({ kind: 'url', text: 'shown', value: 'https://x' }),
        'open_text_action',
        { kind: 'url', value: 'https://x' },
      ],
      [(c) => c.editCapture(4), 'editor_open', { capture: 4 }],
      [(c) => c.editHistory(5), 'editor_open', { history: 5 }],
      [(c) => c.bootstrap(), 'get_bootstrap', {}],
      [
        (c) => c.collectionExport(1, 'pdf', 'C:\\out.pdf'),
        'collection_export',
        { id: 1, format: 'pdf', path: 'C:\\out.pdf' },
      ],
      [(c) => c.historyClear(false), 'history_clear', { includeFavorites: false }],
      [(c) => c.stepsMove('u1', true), 'steps_move', { uid: 'u1', up: true }],
      [(c) => c.historySetEdit(9, 2, null), 'history_set_edit', { id: 9, base: 2, doc: null }],
    ];
    for (const [call, name, args] of cases) {
      const { commands, sent } = recording();
      call(commands);
      assert.deepEqual(sent, [[name, args]]);
      assert.deepEqual(Object.keys(sent[0][1]), Object.keys(args), `key order of ${name}`);
    }
  });

  it('answers the promise of invoke', async () => {
    const commands = makeCommands(async (name) => {
      if (name === 'capture_copy') throw 'error.clipboard';
      return { name };
    });
    assert.deepEqual(await commands.diagnostics(), { name: 'diagnostics' });
    await assert.rejects(commands.copy(1), (error) => error === 'error.clipboard');
  });
});
