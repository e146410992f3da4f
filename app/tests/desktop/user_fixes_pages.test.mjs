// What a user reads on the card and in the history at the main window's
// own size, in three languages and both themes: where a capture was saved,
// also when it repeats an earlier one, the whole search placeholder, and
// the history's detail panel beside a long list down to its last button,
// which deletes the capture.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  EXE,
  drag,
  endDesktop,
  key,
  libraryCount,
  root,
  screenshot,
  sleep,
  startDesktop,
  startWineProgram,
  waitFor,
  xdo,
} from './harness.mjs';
import { showSample, waitForOverlay } from './scenes.mjs';

const table = (language) => JSON.parse(fs.readFileSync(path.join(root, 'ui', 'locales', `${language}.json`), 'utf8'));

// Lines of the sample's text below the first, where notepad's caret
// blinks and would make two captures of them differ.
const REGION = [
  { x: 20, y: 110 },
  { x: 560, y: 260 },
];

after(endDesktop);

/** The card's status line: its text, its tip, and whether the file name shows whole. */
const statusOf = (card) =>
  card.locator('.pv-status').evaluate((line) => {
    const parts = [...line.querySelectorAll('.fname-whole, .fname-start, .fname-end')];
    return {
      text: line.textContent,
      tip: line.dataset.tip,
      nameWhole: parts.length > 0 && parts.every((part) => part.scrollWidth <= part.clientWidth + 0.5),
    };
  });

/** Why an element of the main page cannot be seen where it is, or null. */
const unseen = (main, selector) =>
  main.locator(selector).evaluate((element) => {
    const box = element.getBoundingClientRect();
    const shown = document.getElementById('content').getBoundingClientRect();
    if (box.top < shown.top - 0.5 || box.bottom > shown.bottom + 0.5) return `at ${box.top}..${box.bottom}`;
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
    return element.contains(hit) ? null : `under ${hit?.className}`;
  });

for (const { language, theme } of [
  { language: 'en', theme: 'light' },
  { language: 'de', theme: 'dark' },
  { language: 'ko', theme: 'light' },
]) {
  test(
    `in ${language} with the ${theme} theme the saved name and the whole detail panel show`,
    { timeout: 420000 },
    async () => {
      const texts = table(language);
      const shot = (name) => screenshot(`user-pages-${language}-${theme}-${name}`);
      // Kept in the tray until asked for, the main window comes up over the
      // sample when the history is opened.
      const app = await startDesktop({
        tray: true,
        settings: {
          general: { language, theme },
          capture: { previewSeconds: 0, includeCursor: false },
          output: { autoSave: true },
        },
      });
      try {
        await showSample();

        // A region capture, copied and saved: the card names the file whole.
        const before = await screenshot();
        await key('Print');
        await waitForOverlay(before);
        await drag(...REGION);
        const card = await app.page('preview');
        await card.locator('#preview[data-view="image"] .pv-status .fname').waitFor({ timeout: 30000 });
        await sleep(1000);
        await shot('card-saved');
        const first = await statusOf(card);
        assert.ok(first.nameWhole, `the saved name is cut: ${first.text}`);
        const name = first.tip.split(' · ').at(-1);
        assert.match(name, /\.png$/, first.tip);

        // The same region again: the line names the repeat, its tip where the
        // new file went.
        await key('shift+Print');
        const repeated = await waitFor(
          'the card of the repeated capture',
          async () => {
            const now = await statusOf(card).catch(() => null);
            return now?.text === texts['history.duplicate'] ? now : null;
          },
          { timeout: 30000 },
        );
        await sleep(500);
        await shot('card-repeat');
        assert.ok(repeated.tip.startsWith(`${texts['history.duplicate']} · `), repeated.tip);
        assert.match(repeated.tip, /\.png$/);
        assert.notEqual(repeated.tip.split(' · ').at(-1), name, 'the repeat is saved as a file of its own');

        // A list taller than the detail panel, which stays at the top while
        // the list scrolls.
        await xdo('key', '--delay', '400', ...Array(8).fill('shift+Print'));
        await waitFor('ten captures in the library', () => libraryCount() >= 10, { timeout: 60000, every: 500 });

        // The history at the window's first size: the detail panel of the
        // newest capture, scrolled with the wheel down to Delete from history.
        startWineProgram(EXE, []);
        const main = await app.page('main', { timeout: 60000 });
        await app.click('main', '.nav-item[data-route="history"]');
        await main.locator('.h-grid .h-card').first().waitFor({ timeout: 30000 });
        await app.click('main', '.h-grid .h-card .h-thumb');
        await main.locator('.h-detail [data-action="h-delete"]').waitFor({ timeout: 15000 });
        const placeholder = await main.locator('[data-action="h-search"]').evaluate((field) => {
          const style = getComputedStyle(field);
          const context = document.createElement('canvas').getContext('2d');
          context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
          const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
          return { need: context.measureText(field.placeholder).width, room };
        });
        assert.ok(placeholder.need <= placeholder.room, `search placeholder ${JSON.stringify(placeholder)}`);
        const count = libraryCount();
        await app.rect('main', '.h-detail [data-action="h-delete"]');
        assert.equal(await unseen(main, '.h-detail [data-action="h-delete"]'), null);
        await sleep(500);
        await shot('history-detail-end');
        await app.click('main', '.h-detail [data-action="h-delete"]');
        await waitFor('the capture deleted', () => libraryCount() === count - 1, { timeout: 15000 });
        await main.locator('.h-detail').waitFor({ state: 'detached', timeout: 15000 });
      } finally {
        await app.stop();
      }
    },
  );
}
