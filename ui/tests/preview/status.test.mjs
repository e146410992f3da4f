// The card's status line at its real width: where a capture was saved stays
// readable in every language, also for a capture equal to an earlier one.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { LANGUAGES } from '../../assets/locale.js';
import { captureRecord, startCardHost } from './support.mjs';

const SCREENS = new URL('../../../build/ui-screens/', import.meta.url);

// A name of the default pattern, and one longer than any line can hold.
const NAME = 'Screenshot_20261216_091233.png';
const LONG = 'Quarterly report for the payments team, second draft 2026-12-16.png';

const saved = (name, over = {}) =>
  captureRecord({ savedName: name, savedPath: `C:\\Users\\me\\Pictures\\Screenshots\\${name}`, ...over });

let host;

// What the status line shows of the file name: whole, or cut in its middle
// with its end kept; and whether the line itself runs out of the card.
function nameShown() {
  const line = document.querySelector('.pv-status');
  const cut = (el) => (el ? el.scrollWidth > el.clientWidth + 0.5 : null);
  const whole = line.querySelector('.fname-whole');
  return {
    start: whole ? cut(whole) : cut(line.querySelector('.fname-start')),
    end: whole ? false : cut(line.querySelector('.fname-end')),
    overflows: line.getBoundingClientRect().right > window.innerWidth,
    tip: line.dataset.tip,
    text: line.textContent,
  };
}

describe('preview card status line', () => {
  before(async () => {
    host = await startCardHost();
    host.bridge.answer('close_preview', null);
  });
  after(async () => {
    await host?.close();
  });

  it('shows a saved file name of the default pattern whole, in all twelve languages', async () => {
    for (const lang of LANGUAGES) {
      host.bridge.answer('get_capture', saved(NAME));
      const page = await host.open('?id=3', { lang });
      try {
        await page.waitForSelector('.pv-status .fname');
        const shown = await page.evaluate(nameShown);
        assert.deepEqual([shown.start, shown.end, shown.overflows], [false, false, false], `${lang}: ${shown.text}`);
        assert.equal(shown.tip, shown.text, lang);
      } finally {
        await page.context().close();
      }
    }
  });

  it('shows the name whole after a save from the card', async () => {
    host.bridge.answer('get_capture', captureRecord({ savedName: null, savedPath: null }));
    host.bridge.answer('capture_save', saved(NAME));
    for (const lang of ['en', 'de', 'ko', 'ru']) {
      const page = await host.open('?id=3', { lang });
      try {
        await page.click('[data-action="save"]');
        await page.waitForSelector('.pv-status[data-kind="ok"] .fname');
        const shown = await page.evaluate(nameShown);
        assert.deepEqual([shown.start, shown.end, shown.overflows], [false, false, false], `${lang}: ${shown.text}`);
      } finally {
        await page.context().close();
      }
    }
  });

  it('cuts a name too long for the line in its middle and keeps its end', async () => {
    for (const lang of ['en', 'de', 'ko', 'ru']) {
      host.bridge.answer('get_capture', saved(LONG));
      const page = await host.open('?id=3', { lang });
      try {
        await page.waitForSelector('.pv-status .fname');
        const shown = await page.evaluate(nameShown);
        assert.deepEqual([shown.start, shown.end, shown.overflows], [true, false, false], `${lang}: ${shown.text}`);
        assert.equal(shown.tip, shown.text, lang);
      } finally {
        await page.context().close();
      }
    }
  });

  it('names an image equal to an earlier one, and tells on hover where this one went', async () => {
    const cases = [
      [{ copied: true }, 'Same image as an earlier capture · Copied to clipboard · Saved · ' + NAME],
      [{ copied: false }, 'Same image as an earlier capture · Saved · ' + NAME],
      [{ copied: true, savedName: null, savedPath: null }, 'Same image as an earlier capture · Copied to clipboard'],
      [{ copied: false, savedName: null, savedPath: null }, 'Same image as an earlier capture'],
    ];
    for (const [over, tip] of cases) {
      host.bridge.answer('get_capture', saved(NAME, { duplicateOf: 9, ...over }));
      const page = await host.open('?id=3', { lang: 'en' });
      try {
        await page.waitForSelector('.pv-thumb img');
        const line = await page.$eval('.pv-status', (el) => [el.dataset.kind, el.textContent, el.dataset.tip]);
        assert.deepEqual(line, ['warn', 'Same image as an earlier capture', tip]);
      } finally {
        await page.context().close();
      }
    }
  });

  it('shows the line in both themes', async () => {
    mkdirSync(SCREENS, { recursive: true });
    for (const lang of ['en', 'de', 'ko']) {
      for (const theme of ['light', 'dark']) {
        host.bridge.answer('get_capture', saved(NAME));
        const page = await host.open('?id=3', { lang, theme });
        try {
          await page.waitForSelector('.pv-status .fname');
          await page.screenshot({ path: new URL(`card-saved-${lang}-${theme}.png`, SCREENS).pathname });
        } finally {
          await page.context().close();
        }
      }
    }
  });
});
