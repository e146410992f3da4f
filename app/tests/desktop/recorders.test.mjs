// The two recorders: the GIF hot key pressed twice gives the card in GIF
// mode with a saved GIF, and the steps recorder's clicks appear as steps in
// the steps view.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, test } from 'node:test';
import {
  click,
  drag,
  endDesktop,
  key,
  savedFiles,
  screenshot,
  sleep,
  startDesktop,
  type,
  waitFor,
} from './harness.mjs';
import { waitForOverlay } from './scenes.mjs';

let app;

before(async () => {
  app = await startDesktop({ tray: true, settings: { capture: { previewSeconds: 0 } }, sample: true });
});
after(endDesktop);

test(
  'the GIF hot key starts a recording of the dragged area and stops it the second time',
  { timeout: 240000 },
  async () => {
    const before = await screenshot();
    await key('ctrl+alt+shift+Print');
    await waitForOverlay(before);
    await drag({ x: 40, y: 60 }, { x: 360, y: 260 });
    await sleep(600);
    // Something moves in the recorded area: the caret and typed text.
    await click(200, 160);
    await type('abc');
    await sleep(1500);
    await key('ctrl+alt+shift+Print');
    const card = await app.page('preview', { timeout: 30000 });
    await card.locator('#preview[data-view="gif"] .pv-title').waitFor({ timeout: 30000 });
    await sleep(500);
    await screenshot('card-gif');
    const title = await card.locator('.pv-title').innerText();
    assert.match(title, /\b32[01] × 20[01]\b/, title);
    const gif = await waitFor('the saved GIF', () => savedFiles(undefined, /\.gif$/i)[0]);
    const head = fs.readFileSync(gif).subarray(0, 6).toString('latin1');
    assert.match(head, /^GIF8[79]a$/);
    assert.ok(await card.locator('.pv-thumb img').evaluate((img) => img.complete && img.naturalWidth > 0));
  },
);

test('the steps hot key records clicks, and the steps view lists them when it stops', { timeout: 240000 }, async () => {
  await key('alt+shift+Print');
  await sleep(1500);
  for (const [x, y] of [
    [100, 200],
    [300, 260],
    [500, 320],
  ]) {
    await click(x, y);
    await sleep(700);
  }
  await key('alt+shift+Print');
  const main = await app.page('main', { timeout: 30000 });
  await main.locator('.st-list .st-step').first().waitFor({ timeout: 30000 });
  await sleep(800);
  await screenshot('main-steps');
  const steps = await main.locator('.st-list .st-step').count();
  assert.ok(steps >= 3, `${steps} steps`);
  assert.match(await main.locator('.st-count').innerText(), new RegExp(String(steps)));
  const text = await main.locator('.st-step .st-text').first().inputValue();
  assert.match(text, /click/i, text);
  assert.ok(
    await main
      .locator('.st-step .st-shot img')
      .first()
      .evaluate((img) => img.complete && img.naturalWidth > 0),
  );
});
