// The text hot key over a window showing a known sentence gives the text
// card with that sentence, ready to copy.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import { drag, endDesktop, key, screenshot, startDesktop, waitFor } from './harness.mjs';
import { SENTENCE, waitForOverlay } from './scenes.mjs';

let app;

before(async () => {
  app = await startDesktop({
    tray: true,
    settings: { capture: { previewSeconds: 0 } },
    sample: { text: `${SENTENCE}\r\n` },
  });
});
after(endDesktop);

test('the text hot key and a drag over the sentence show it on the text card', { timeout: 240000 }, async () => {
  const before = await screenshot();
  await key('shift+super+t');
  await waitForOverlay(before);
  // Notepad's first line, at 22 pt, sits in the top band of its client area.
  await drag({ x: 4, y: 40 }, { x: 880, y: 110 });
  const card = await app.page('preview');
  await card.locator('#preview[data-view="text"]').waitFor({ timeout: 20000 });
  const text = await waitFor(
    'the recognised text',
    async () => {
      const area = card.locator('#pv-text');
      return (await area.count()) ? area.inputValue() : null;
    },
    { timeout: 60000 },
  );
  await screenshot('text-card');
  const words = (s) =>
    s
      .toLowerCase()
      .replace(/[^a-z ]/g, ' ')
      .split(/\s+/)
      .filter(Boolean);
  assert.deepEqual(words(text), words(SENTENCE), text);
});
