// The command palette on the fake host: how it scores, filters and runs entries.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { inModule, mainFixture, until } from './support.mjs';

describe('command palette', () => {
  let f;
  before(async () => {
    f = await mainFixture();
  });
  after(async () => f?.close());

  it('scores contiguous matches by position and scattered ones by their gaps', async () => {
    const page = await f.open('about');
    const cases = [
      ['', 'History', 0],
      ['   ', 'Capture region', 0],
      ['  HIST  ', 'History', 0],
      ['gif', 'Record GIF', 7],
      ['set hot', 'Settings › Hotkeys', 108],
      ['cr', 'Scrolling capture', 1],
      ['cr', 'Capture full screen', 14],
      ['cr', 'Record GIF', 103],
      ['zq', 'History', -1],
      ['hsy', 'History', 104],
    ];
    const scores = await inModule(
      f,
      'main/palette.js',
      (m, list) => list.map(([q, label]) => m.paletteScore(q, label)),
      cases,
    );
    assert.deepEqual(
      scores,
      cases.map((c) => c[2]),
    );
    await page.context().close();
  });

  it('filters, orders, moves and runs entries from the keyboard', async () => {
    f.bridge.answer('capture', null);
    const page = await f.open('');
    await page.keyboard.press('Control+k');
    const labels = () => page.$$eval('.palette-list li span:not(.kbd-group)', (list) => list.map((s) => s.textContent));
    assert.equal((await labels()).length, 21);
    assert.equal((await labels())[5], 'Capture region in 3s');
    await page.fill('.palette-input input', 'cr');
    const ordered = await labels();
    assert.deepEqual(ordered.slice(0, 4), [
      'Scrolling capture',
      'Scrolling capture (horizontal)',
      'Capture full screen',
      'Record GIF',
    ]);
    await page.keyboard.press('ArrowUp');
    assert.equal(await page.getAttribute('.palette-list li[aria-selected="true"]', 'data-i'), '0');
    for (let i = 0; i < ordered.length + 2; i += 1) await page.keyboard.press('ArrowDown');
    assert.equal(
      await page.getAttribute('.palette-list li[aria-selected="true"]', 'data-i'),
      String(ordered.length - 1),
    );
    await page.fill('.palette-input input', 'qqqq');
    assert.equal(await page.textContent('.palette-empty'), 'No matching command');
    await page.keyboard.press('Enter');
    await page.waitForSelector('.palette-backdrop', { state: 'detached' });

    await page.keyboard.press('Control+k');
    await page.fill('.palette-input input', 'full');
    const before = f.bridge.callsOf('capture').length;
    await page.keyboard.press('Enter');
    await until(async () => f.bridge.callsOf('capture').length === before + 1, 'the capture');
    assert.deepEqual(f.bridge.callsOf('capture').at(-1).args, { mode: { kind: 'fullscreen' } });
    assert.equal(await page.$('.palette-backdrop'), null, 'closed before the capture');

    await page.click('[data-action="palette"]');
    await page.fill('.palette-input input', 'set hot');
    await page.click('.palette-list li[data-i="0"]');
    await page.waitForSelector('.nav-item[data-route="hotkeys"][aria-current="page"]');
    await page.context().close();
  });
});
