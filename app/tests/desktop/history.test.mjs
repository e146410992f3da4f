// Five hundred real captures in the history view: all listed page by page,
// found and not found by the search field, deleted from the bulk bar,
// compared, and gathered into a collection named in the page's prompt.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  EXE,
  drag,
  endDesktop,
  key,
  libraryCount,
  savedFiles,
  screenshot,
  sleep,
  startDesktop,
  startWineProgram,
  type,
  waitFor,
  xdo,
} from './harness.mjs';
import { waitForOverlay } from './scenes.mjs';

const COUNT = 500;
let app;

before(async () => {
  app = await startDesktop({
    tray: true,
    settings: { capture: { showPreview: false }, output: { autoSave: true }, history: { keep: 1000 } },
    sample: true,
  });
});
after(endDesktop);

/**
 * One region capture by a drag, then the "repeat last region" hot key until
 * COUNT captures are saved. Presses during a capture are dropped by the
 * program, so the presses go in batches and the saved files are counted.
 */
async function makeCaptures() {
  const before = await screenshot();
  await key('Print');
  await waitForOverlay(before);
  await drag({ x: 30, y: 50 }, { x: 190, y: 130 });
  await waitFor('the first capture', () => savedFiles().length === 1);
  for (let round = 0; round < 40 && savedFiles().length < COUNT; round += 1) {
    const missing = COUNT - savedFiles().length;
    const presses = Array(Math.min(missing, 100)).fill('shift+Print');
    await xdo('key', '--delay', '120', ...presses);
    // Let the last saves of the batch land before counting again.
    let last = -1;
    await waitFor(
      'the batch to settle',
      async () => {
        const now = savedFiles().length;
        const settled = now === last || now >= COUNT;
        last = now;
        return settled;
      },
      { every: 700, timeout: 60000 },
    );
  }
  return savedFiles().length;
}

async function openHistory() {
  // Starting the program again shows the running one's main window.
  startWineProgram(EXE, []);
  const main = await app.page('main', { timeout: 60000 });
  await app.click('main', '.nav-item[data-route="history"]');
  await main.locator('.h-grid .h-card').first().waitFor({ timeout: 30000 });
  return main;
}

const tiles = (main) => main.locator('.h-grid .h-card').count();

test('500 captures are all listed, a page at a time', { timeout: 900000 }, async () => {
  assert.equal(await makeCaptures(), COUNT);
  const main = await openHistory();
  for (let page = 0; page < 10 && (await main.locator('[data-action="h-more"]').count()); page += 1) {
    const shown = await tiles(main);
    await app.click('main', '[data-action="h-more"]');
    await waitFor('the next page', async () => (await tiles(main)) > shown);
  }
  await screenshot('history-500');
  assert.equal(await tiles(main), COUNT);
  assert.equal(await main.locator('[data-action="h-more"]').count(), 0);
  assert.match(await main.locator('.h-day span').first().innerText(), /500/);
});

test('the search field narrows the list and gives it back', { timeout: 900000 }, async () => {
  const main = await app.page('main');
  const field = main.locator('[data-action="h-search"]');
  // The list was scrolled to its end: the field may take a second click
  // once the scrolling back up has settled.
  await waitFor(
    'the search field focused',
    async () => {
      await app.click('main', '[data-action="h-search"]');
      await sleep(300);
      const focus = await main.evaluate(() => {
        const el = document.activeElement;
        const at = document.querySelector('[data-action="h-search"]')?.getBoundingClientRect();
        return {
          onField: el?.matches?.('[data-action="h-search"]'),
          el: el?.outerHTML?.slice(0, 80),
          at: at && [at.x, at.y],
          focused: document.hasFocus(),
        };
      });
      if (!focus.onField) throw new Error(`the focus is on ${JSON.stringify(focus)}`);
      return true;
    },
    { timeout: 30000, every: 500 },
  );
  await type('zqxw-nothing');
  await waitFor('the typed search', async () => (await field.inputValue()) === 'zqxw-nothing', { timeout: 15000 });
  await main.locator('.h-view .empty').waitFor({ timeout: 30000 });
  await screenshot('history-search-none');
  assert.equal(await tiles(main), 0);
  for (let i = 0; i < 'zqxw-nothing'.length; i += 1) await key('BackSpace');
  await waitFor('the whole list again', async () => (await tiles(main)) > 0);
  assert.ok((await tiles(main)) >= 120);
});

test('picked captures are deleted from the bulk bar after the confirmation', { timeout: 900000 }, async () => {
  const main = await app.page('main');
  const ids = [];
  for (let i = 0; i < 3; i += 1) {
    const card = main.locator('.h-grid .h-card').nth(i);
    ids.push(await card.getAttribute('data-id'));
    await card.hover().catch(() => {});
    await app.click('main', `.h-card[data-id="${ids[i]}"] [data-action="h-pick"]`);
    await main.locator(`.h-card[data-id="${ids[i]}"].picked`).waitFor({ timeout: 5000 });
  }
  assert.match(await main.locator('.h-bulk strong').innerText(), /3/);
  await app.click('main', '[data-action="h-bulk-delete"]');
  await sleep(1500);
  await screenshot('history-delete-confirm');
  await key('Return');
  await waitFor('the picked captures gone', async () => {
    for (const id of ids) if (await main.locator(`.h-card[data-id="${id}"]`).count()) return false;
    return true;
  });
  await screenshot('history-deleted');
  // The day's heading counts the tiles it shows, and the library lost the three.
  const heading = Number.parseInt(await main.locator('.h-day span').first().innerText(), 10);
  assert.equal(heading, await tiles(main));
  assert.equal(libraryCount(), COUNT - 3);
});

test('two picked captures are compared, and the slider follows a drag of its handle', { timeout: 900000 }, async () => {
  const main = await app.page('main');
  const ids = [];
  for (let i = 0; i < 2; i += 1) {
    const card = main.locator('.h-grid .h-card').nth(i);
    ids.push(await card.getAttribute('data-id'));
    await app.click('main', `.h-card[data-id="${ids[i]}"] [data-action="h-pick"]`);
    await main.locator(`.h-card[data-id="${ids[i]}"].picked`).waitFor({ timeout: 5000 });
  }
  await app.click('main', '[data-action="h-compare"]');
  await main.locator('.cmp #cmp-handle').waitFor({ timeout: 10000 });
  await sleep(500);
  const frame = await app.rect('main', '#cmp-frame');
  const handle = await app.rect('main', '#cmp-handle');
  const y = frame.y + frame.height / 2;
  await drag({ x: handle.x + handle.width / 2, y }, { x: frame.x + frame.width / 4, y }, { steps: 12 });
  // The page takes the drag's moves in order but may still be working
  // through them when the button is let go: read the handle once it rests.
  let previous = null;
  const value = await waitFor(
    'the slider to come to rest',
    async () => {
      const now = Number(await main.locator('#cmp-handle').getAttribute('aria-valuenow'));
      const resting = now === previous && now < 40;
      previous = now;
      return resting ? now : null;
    },
    { every: 400 },
  );
  await screenshot('history-compare');
  assert.ok(Math.abs(value - 25) <= 3, `the slider stands at ${value}`);
  await key('Escape');
  await main.locator('.cmp').waitFor({ state: 'detached', timeout: 10000 });
});

test('the new collection prompt drops its name on Escape and keeps it on Enter', { timeout: 900000 }, async () => {
  const main = await app.page('main');
  const collections = () => main.locator('select[data-action="h-collection"] option').allInnerTexts();
  const prompt = async () => {
    await app.click('main', '[data-action="h-col-new"]');
    await main.locator('.dlg #dlg-input').waitFor({ timeout: 10000 });
    await waitFor('the prompt focused', () => main.evaluate(() => document.activeElement?.id === 'dlg-input'));
  };
  const closed = () => main.locator('.dlg').waitFor({ state: 'detached', timeout: 10000 });

  const typed = (text) =>
    waitFor(`"${text}" in the prompt`, async () => (await main.locator('#dlg-input').inputValue()) === text);

  await prompt();
  await type('Dropped');
  await typed('Dropped');
  await sleep(300);
  await screenshot('history-collection-prompt');
  await key('Escape');
  await closed();
  assert.ok(!(await collections()).some((name) => name.startsWith('Dropped')));

  await prompt();
  await type('Kept');
  await typed('Kept');
  await key('Return');
  await closed();
  const kept = await waitFor('the new collection in the list', async () =>
    (await collections()).find((name) => /^Kept \(\d+\)$/.test(name)),
  );
  const shown = await main.locator('select[data-action="h-collection"]').evaluate((el) => el.selectedOptions[0]?.text);
  assert.equal(shown, kept, 'the view shows the new collection');
  await screenshot('history-collection-kept');
});
