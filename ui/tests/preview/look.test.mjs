// Hostile data in every mode of the card stays text, and screenshots of the
// four modes in both themes and three languages.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { assertNoInjection, poison, watchInjection } from '../support/injection.mjs';
import { captureRecord, gifRecord, ocrRecord, startCardHost } from './support.mjs';

const SCREENS = new URL('../../../build/ui-screens/', import.meta.url);

let host;
let bridge;

const MODES = [
  ['image', '?id=3', '.pv-thumb img'],
  ['text', '?id=3&view=text', '#pv-text'],
  ['gif', '?gif=7', '.pv-thumb img'],
  ['error', `?error=error.windowGone&mode=${encodeURIComponent('"window"')}`, '.pv-error'],
];

describe('preview card look', () => {
  before(async () => {
    host = await startCardHost();
    bridge = host.bridge;
    bridge.answer('close_preview', null);
  });
  after(async () => {
    await host?.close();
  });

  it('shows hostile data in every mode as text', async () => {
    const keep = ['kind', 'notice'];
    const capture = poison(captureRecord({ notice: 'workflow.done:rule' }), keep);
    const gif = poison(gifRecord(), keep);
    const ocr = poison(ocrRecord(), keep);
    bridge.answer('get_capture', { ...capture, id: 3, width: 1280, height: 720 });
    bridge.answer('gif_info', { ...gif, id: 7 });
    bridge.answer('ocr_capture', ocr);
    bridge.fail('capture_copy', capture.savedName);
    for (const [mode, query, ready] of [
      ...MODES,
      ['error', `?error=${encodeURIComponent(capture.savedPath)}`, '.pv-error'],
    ]) {
      const page = await host.open(query, { seconds: 6, watch: watchInjection });
      await page.waitForSelector(ready);
      if (mode === 'text') {
        assert.equal(await page.inputValue('#pv-text'), ocr.text);
        assert.ok((await page.textContent('.pv-title')).endsWith(ocr.language));
        assert.ok((await page.textContent('.pv-chips')).includes(ocr.actions[0].text));
      }
      if (mode === 'image') {
        await page.click('[data-action="copy"]');
        await page.waitForSelector('.pv-status[data-kind="warn"]');
      }
      await assertNoInjection(page);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    }
  });

  it('draws the four modes in both themes and three languages', async () => {
    mkdirSync(SCREENS, { recursive: true });
    bridge.answer('get_capture', captureRecord({ notice: '' }));
    bridge.answer('gif_info', gifRecord());
    bridge.answer('ocr_capture', ocrRecord());
    for (const lang of ['en', 'de', 'ko']) {
      for (const theme of ['light', 'dark']) {
        for (const [mode, query, ready] of MODES) {
          const page = await host.open(query, { seconds: 6, lang, theme });
          await page.waitForSelector(ready);
          await page.evaluate(() => Promise.all([...document.images].map((image) => image.decode().catch(() => null))));
          const fits = await page.evaluate(() => document.documentElement.scrollHeight <= window.innerHeight);
          assert.ok(fits, `${mode} ${theme} ${lang} fits the card`);
          await page.screenshot({ path: new URL(`preview-${mode}-${theme}-${lang}.png`, SCREENS).pathname });
          assert.deepEqual(await page.cspViolations(), []);
          assert.deepEqual(page.errors, []);
          await page.context().close();
        }
      }
    }
  });
});
