// The detail panel and its OCR panel on the fake host.
import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';
import { bootstrapFixture } from '../support/fixtures.mjs';
import { closeBrowser, item, library, openMain, toastText, until } from './support.mjs';

const ACTIONS = [
  { kind: 'url', text: 'example.com', value: 'https://example.com' },
  { kind: 'date', text: '2026-02-03', value: '2026-02-03' },
  ...Array.from({ length: 10 }, (_, i) => ({ kind: 'code', text: `E${i}`, value: `E${i}` })),
];

async function openDetail(answers, items = [item(1, { hasText: true }), item(2)], collections = []) {
  const lib = library(items, collections);
  const opened = await openMain('history', { history_list: (args) => lib.list(args), collections_of: [], ...answers });
  await opened.page.click('.h-card[data-id="1"] .h-thumb');
  await opened.page.waitForSelector('.h-detail');
  return { ...opened, lib };
}

const lastToast = async (page, before) => {
  await page.waitForFunction((old) => document.querySelector('#toast.show')?.textContent !== old, before);
  return page.textContent('#toast');
};

describe('history detail', () => {
  after(closeBrowser);

  it('names the engine that reads the text', async () => {
    const cases = [
      ['tesseract', 'Reads the text with Tesseract OCR, on this PC only.'],
      ['windows', 'Reads the text with Windows OCR, on this PC only.'],
      ['constructor', null],
      [undefined, null],
    ];
    for (const [engine, expected] of cases) {
      const boot = bootstrapFixture();
      if (engine === undefined) delete boot.ocrEngine;
      else boot.ocrEngine = engine;
      const { page, close } = await openDetail({ get_bootstrap: boot, ocr_history: null });
      try {
        await page.waitForSelector('[data-action="h-ocr"]');
        const note = await page.$eval('.h-text', (el) => el.querySelector('.h-text-note')?.textContent ?? null);
        if (expected === null) assert.equal(note, null, String(engine));
        else assert.ok(note?.startsWith(expected), `${engine}: ${note}`);
      } finally {
        await close();
      }
    }
  });

  it('shows the stored text at once, eight chips, and copies or opens what they hold', async () => {
    const text = 'Total 😀\nE1\nend';
    const { page, bridge, close } = await openDetail({
      ocr_history: { text, lines: [], language: '', ms: 0, actions: ACTIONS, cached: true },
      copy_text: null,
      open_text_action: null,
    });
    try {
      await page.waitForSelector('#h-text-area');
      assert.deepEqual(
        bridge.callsOf('ocr_history').map((c) => c.args),
        [{ id: 1, force: false }],
      );
      assert.equal(await page.inputValue('#h-text-area'), text);
      assert.equal((await page.$$('[data-action="h-text-action"]')).length, 8);
      await page.click('[data-action="h-text-action"][data-index="1"]');
      assert.equal(await toastText(page), "Copied '2026-02-03'");
      await page.click('[data-action="h-text-action"][data-index="0"]');
      await until(() => bridge.callsOf('open_text_action').length === 1);
      assert.deepEqual(bridge.callsOf('open_text_action')[0].args, { kind: 'url', value: 'https://example.com' });
      await page.click('[data-action="h-ocr-copy"]');
      // Counted in characters, not UTF-16 units: the emoji is one.
      assert.equal(await lastToast(page, "Copied '2026-02-03'"), 'Copied 14 characters');
      await page.click('[data-action="h-ocr-md"]');
      assert.equal(
        await lastToast(page, 'Copied 14 characters'),
        'Copied as Markdown with headings, lists and paragraphs',
      );
      const copied = bridge.callsOf('copy_text').map((c) => c.args.text);
      assert.deepEqual(copied.slice(0, 2), ['2026-02-03', text]);
      assert.match(copied[2], /Total 😀[\s\S]*E1[\s\S]*end/);
    } finally {
      await close();
    }
  });

  it('reads text on request and shows a failure with Retry; re-run forces a new reading', async () => {
    const cases = [
      ['ocr.noLanguage', 'No OCR language pack is installed.'],
      ['engine exploded', "Couldn't read the text. Please try again."],
    ];
    for (const [error, shown] of cases) {
      const { page, bridge, close } = await openDetail({}, [item(1), item(2)]);
      try {
        assert.match(await page.textContent('.h-text'), /Reads the text with Tesseract OCR, on this PC only/);
        bridge.fail('ocr_history', error);
        await page.click('[data-action="h-ocr"]');
        await page.waitForSelector('.h-text-state.warn');
        assert.match(await page.textContent('.h-text-state.warn'), new RegExp(shown.replace(/[.?]/g, '\\$&')));
        bridge.answer('ocr_history', { text: 'first', lines: [], actions: [] });
        await page.click('[data-action="h-ocr"]');
        await page.waitForSelector('#h-text-area');
        bridge.answer('ocr_history', { text: 'second', lines: [], actions: [] });
        await page.click('[data-action="h-ocr-rerun"]');
        await page.waitForFunction(() => document.querySelector('#h-text-area')?.value === 'second');
        assert.deepEqual(
          bridge.callsOf('ocr_history').map((c) => c.args.force),
          [false, false, true],
        );
        assert.equal(
          (await page.$('.h-card[data-id="1"] .h-has-text')) !== null,
          true,
          'the tile shows its text badge',
        );
      } finally {
        await close();
      }
    }
  });

  it('adds to a new collection from the select and shows its chip and count', async () => {
    let memberships = [];
    const opened = await openDetail(
      { collections_of: () => memberships },
      [item(1), item(2)],
      [{ id: 3, name: 'Old', members: [] }],
    );
    const { page, bridge, close, lib } = opened;
    bridge.answer('collection_create', ({ name, ids }) => {
      lib.collections.push({ id: 8, name, members: ids });
      memberships = [8];
      return 8;
    });
    try {
      await page.selectOption('[data-action="h-col-add"]', 'new');
      await page.waitForSelector('#dlg-input');
      await page.fill('#dlg-input', '  Payment bug ');
      await page.click('#dlg-ok');
      assert.equal(await toastText(page), "Added 1 to 'Payment bug'");
      await page.waitForSelector('.h-cols .chip-static');
      assert.equal((await page.textContent('.h-cols .chip-static')).trim(), 'Payment bug');
      assert.deepEqual(bridge.callsOf('collection_create')[0].args, { name: 'Payment bug', ids: [1] });
      const options = await page.$$eval('[data-action="h-collection"] option', (os) => os.map((o) => o.textContent));
      assert.deepEqual(options, ['All captures', 'Old (0)', 'Payment bug (1)']);
      assert.equal(await page.inputValue('[data-action="h-col-add"]'), '');
    } finally {
      await close();
    }
  });

  it('deletes without asking, and a failed delete closes the panel and keeps the capture', async () => {
    const { page, bridge, close } = await openDetail({}, [item(1), item(2)]);
    try {
      bridge.fail('history_delete', 'error.history');
      await page.click('.h-detail [data-action="h-delete"]');
      assert.equal(await toastText(page), 'The local capture library could not be opened or updated.');
      await page.waitForFunction(() => !document.querySelector('.h-detail'));
      assert.ok(await page.$('.h-card[data-id="1"]'));
      assert.equal(bridge.shellCalls.filter((c) => c.command === 'dialog.confirm').length, 0);
    } finally {
      await close();
    }
  });

  it('keeps tags being typed when the list reloads under them, and stores them on Enter', async () => {
    const { page, bridge, close } = await openDetail({ history_tags: null });
    try {
      await page.fill('.h-detail [data-action="h-tags"]', 'bug, pa');
      await page.$eval('.h-detail', (element) => element.setAttribute('data-drawn-before', ''));
      bridge.emit('main', 'capture:done', { id: 3 });
      await page.waitForSelector('.h-detail:not([data-drawn-before])');
      assert.equal(await page.evaluate(() => document.activeElement?.dataset.action), 'h-tags');
      await page.keyboard.type('y');
      await page.keyboard.press('Enter');
      await until(() => bridge.callsOf('history_tags').length > 0);
      assert.deepEqual(
        bridge.callsOf('history_tags').map((call) => call.args),
        [{ id: 1, tags: 'bug, pay' }],
      );
    } finally {
      await close();
    }
  });

  it('saves under Mirvane_<id>.png, stores tags and un-favourites out of the Favorites list', async () => {
    const items = [item(1, { favorite: true }), item(2, { favorite: true })];
    const { page, bridge, close, lib } = await openDetail(
      { history_save_as: null, history_tags: null, history_favorite: null },
      items,
    );
    bridge.shell('dialog.save', () => 'C:\\Users\\me\\x.png');
    try {
      await page.click('.h-detail [data-action="h-save-as"]');
      await until(() => bridge.callsOf('history_save_as').length === 1);
      const dialog = bridge.shellCalls.find((c) => c.command === 'dialog.save').args;
      assert.deepEqual(dialog, { defaultPath: 'Mirvane_1.png', filters: [{ name: 'PNG', extensions: ['png'] }] });
      assert.deepEqual(bridge.callsOf('history_save_as')[0].args, { id: 1, path: 'C:\\Users\\me\\x.png' });
      await page.fill('.h-detail [data-action="h-tags"]', 'bug, pay');
      await page.press('.h-detail [data-action="h-tags"]', 'Enter');
      await until(() => bridge.callsOf('history_tags').length === 1);
      assert.deepEqual(bridge.callsOf('history_tags')[0].args, { id: 1, tags: 'bug, pay' });
      await page.click('[data-action="h-filter"][data-value="fav"]');
      await until(() => bridge.callsOf('history_list').at(-1).args.query.favoritesOnly);
      await page.waitForSelector('.h-detail [data-action="h-fav"][data-fav="0"]');
      lib.items[0].favorite = false;
      await page.click('.h-detail [data-action="h-fav"]');
      await page.waitForFunction(
        () => !document.querySelector('.h-detail') && !document.querySelector('.h-card[data-id="1"]'),
      );
      assert.deepEqual(bridge.callsOf('history_favorite')[0].args, { id: 1, favorite: false });
    } finally {
      await close();
    }
  });
});
