// The history list on the fake host: paging, the search box, overlapping
// answers, day groups, empty states, picking and the collection filter.
import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';
import { LOCALE_CODES } from '../../tools/locale-tables.mjs';
import { bootstrapFixture } from '../support/fixtures.mjs';
import { closeBrowser, item, library, openMain, toastText, until } from './support.mjs';

const tiles = (page) => page.$$eval('.h-card', (cards) => cards.map((c) => Number(c.dataset.id)));
const listCalls = (bridge) => bridge.callsOf('history_list').map((c) => c.args.query);

describe('history list', () => {
  after(closeBrowser);

  it('grows by 120 a click until the library answers 500, then offers no more', async () => {
    const lib = library(Array.from({ length: 700 }, (_, i) => item(i + 1)));
    const { page, bridge, close } = await openMain('history', { history_list: (args) => lib.list(args) });
    try {
      const seen = [];
      await page.waitForSelector('.h-card');
      for (;;) {
        seen.push((await tiles(page)).length);
        const more = await page.$('.h-more button');
        if (!more) break;
        const asked = bridge.callsOf('history_list').length;
        await more.click();
        await until(
          async () => bridge.callsOf('history_list').length > asked && (await tiles(page)).length !== seen.at(-1),
        );
      }
      assert.deepEqual(seen, [120, 240, 360, 480, 500]);
      assert.deepEqual(
        listCalls(bridge).map((q) => q.limit),
        [120, 240, 360, 480, 600],
      );
      assert.deepEqual(Object.keys(listCalls(bridge)[0]), ['text', 'app', 'favoritesOnly', 'collection', 'limit']);
    } finally {
      await close();
    }
  });

  it('asks once, 180 ms after the last keystroke, and keeps the caret where it was', async () => {
    const lib = library([item(1, { tags: 'abxc' }), item(2)]);
    const stamps = [];
    const { page, bridge, close } = await openMain('history', {
      history_list: (args) => {
        stamps.push(Date.now());
        return lib.list(args);
      },
    });
    try {
      await page.waitForSelector('.h-card');
      // Typed inside the page, 40 ms apart, so that the machine's load does
      // not stretch the pauses between keys.
      const typedAt = await page.evaluate(async () => {
        const field = document.querySelector('[data-action="h-search"]');
        field.focus();
        const type = async (text) => {
          const at = field.selectionStart;
          field.setRangeText(text, at, at, 'end');
          field.dispatchEvent(new InputEvent('input', { bubbles: true, data: text, inputType: 'insertText' }));
          await new Promise((resolve) => setTimeout(resolve, 40));
        };
        for (const letter of 'abc') await type(letter);
        field.setSelectionRange(2, 2);
        await type('x');
        return Date.now() - 40;
      });
      await until(() => bridge.callsOf('history_list').length === 2);
      await page.waitForTimeout(400);
      assert.equal(bridge.callsOf('history_list').length, 2, 'one request for the whole burst');
      assert.equal(listCalls(bridge)[1].text, 'abxc');
      assert.ok(stamps[1] - typedAt >= 170, `asked ${stamps[1] - typedAt} ms after the last key`);
      assert.deepEqual(await tiles(page), [1]);
      const caret = await page.evaluate(() => [
        document.activeElement.dataset.action,
        document.activeElement.selectionStart,
      ]);
      assert.deepEqual(caret, ['h-search', 3]);
      await page.keyboard.type('!');
      assert.equal(await page.inputValue('[data-action="h-search"]'), 'abx!c');
    } finally {
      await close();
    }
  });

  it("shows the newest request's answer when an older one arrives later", async () => {
    const lib = library([item(1, { favorite: true }), item(2), item(3)]);
    let release;
    const gate = new Promise((resolve) => {
      release = resolve;
    });
    let calls = 0;
    let lateSent = false;
    const { page, close } = await openMain('history', {
      history_list: async (args) => {
        calls += 1;
        if (calls === 1) {
          await gate;
          lateSent = true;
        }
        return lib.list(args);
      },
    });
    try {
      await page.waitForSelector('.h-toolbar');
      await until(() => calls === 1);
      await page.click('[data-action="h-filter"][data-value="fav"]');
      await page.waitForSelector('.h-card');
      assert.deepEqual(await tiles(page), [1]);
      release();
      await until(() => lateSent);
      await page.waitForTimeout(300);
      assert.deepEqual(await tiles(page), [1], 'the older answer replaced the newer one');
    } finally {
      await close();
    }
  });

  it('groups by day with Today and Yesterday, or in collection order without headings', async () => {
    const now = new Date();
    const at = (days, h, m) => new Date(now.getFullYear(), now.getMonth(), now.getDate() + days, h, m).getTime();
    const lib = library(
      [
        item(1, { createdMs: at(0, 0, 1) }),
        item(2, { createdMs: at(-1, 23, 59) }),
        item(3, { createdMs: at(-1, 8, 0) }),
        item(4, { createdMs: at(-3, 9, 0) }),
      ],
      [{ id: 9, name: 'Bugs', members: [3, 1] }],
    );
    const { page, close } = await openMain('history', { history_list: (args) => lib.list(args) });
    try {
      await page.waitForSelector('.h-card');
      const heads = await page.$$eval('.h-day', (hs) => hs.map((h) => h.textContent.replace(/\s+/g, ' ').trim()));
      const day = new Date(at(-3, 9, 0));
      const iso = `${day.getFullYear()}-${String(day.getMonth() + 1).padStart(2, '0')}-${String(day.getDate()).padStart(2, '0')}`;
      assert.deepEqual(heads, ['Today 1 capture', 'Yesterday 2 captures', `${iso} 1 capture`]);
      assert.equal(await page.textContent('.h-card[data-id="2"] .h-sub'), '23:59 · 1280×720');
      await page.selectOption('[data-action="h-collection"]', '9');
      await until(async () => (await tiles(page)).join() === '3,1');
      assert.equal(await page.$('.h-day'), null);
      assert.match(await page.textContent('.h-colbar'), /Bugs\s*2 captures/);
    } finally {
      await close();
    }
  });

  it("counts each day's captures in the plural form of all twelve languages", async () => {
    // Days of 1, 2, 5 and 21 captures: "one" and "other" in most languages,
    // one, few and many in Russian, a single form in the others.
    const expected = {
      en: ['1 capture', '2 captures', '5 captures', '21 captures'],
      de: ['1 Aufnahme', '2 Aufnahmen', '5 Aufnahmen', '21 Aufnahmen'],
      es: ['1 captura', '2 capturas', '5 capturas', '21 capturas'],
      fr: ['1 capture', '2 captures', '5 captures', '21 captures'],
      'pt-BR': ['1 captura', '2 capturas', '5 capturas', '21 capturas'],
      ru: ['1 снимок', '2 снимка', '5 снимков', '21 снимок'],
      ko: ['캡처 1개', '캡처 2개', '캡처 5개', '캡처 21개'],
      ja: ['1 件のキャプチャ', '2 件のキャプチャ', '5 件のキャプチャ', '21 件のキャプチャ'],
      'zh-CN': ['1 张截图', '2 张截图', '5 张截图', '21 张截图'],
      'zh-TW': ['1 張擷取', '2 張擷取', '5 張擷取', '21 張擷取'],
      vi: ['1 ảnh chụp', '2 ảnh chụp', '5 ảnh chụp', '21 ảnh chụp'],
      id: ['1 tangkapan', '2 tangkapan', '5 tangkapan', '21 tangkapan'],
    };
    const now = new Date();
    const at = (days, minute) => new Date(now.getFullYear(), now.getMonth(), now.getDate() - days, 9, minute).getTime();
    const items = [];
    for (const [days, count] of [
      [0, 1],
      [1, 2],
      [3, 5],
      [5, 21],
    ]) {
      for (let i = 0; i < count; i += 1) items.push(item(items.length + 1, { createdMs: at(days, i) }));
    }
    const lib = library(items);
    // Every language a table ships for.
    assert.deepEqual(Object.keys(expected).sort(), [...LOCALE_CODES].sort());
    for (const [lang, counts] of Object.entries(expected)) {
      const { page, close } = await openMain('history', {
        get_bootstrap: bootstrapFixture({ lang }),
        history_list: (args) => lib.list(args),
      });
      try {
        await page.waitForSelector('.h-day');
        assert.deepEqual(
          await page.$$eval('.h-day span', (spans) => spans.map((s) => s.textContent.trim())),
          counts,
          lang,
        );
      } finally {
        await close();
      }
    }
  });

  it('tells an empty library from a search without results', async () => {
    const cases = [
      [[], null, 'No captures yet.'],
      [[item(1)], 'zzz', 'No captures match your search.'],
    ];
    for (const [items, search, text] of cases) {
      const lib = library(items);
      const { page, close } = await openMain('history', { history_list: (args) => lib.list(args) });
      try {
        await page.waitForSelector('.h-view');
        if (search) await page.fill('[data-action="h-search"]', search);
        await page.waitForFunction((t) => document.querySelector('.empty')?.textContent.includes(t), text);
        assert.equal(await page.$('.h-bulk'), null);
      } finally {
        await close();
      }
    }
  });

  it('picks with Shift held and, once picking, with plain clicks too', async () => {
    const lib = library([1, 2, 3, 4, 5].map((id) => item(id)));
    const { page, bridge, close } = await openMain('history', {
      history_list: (args) => lib.list(args),
      collections_of: [],
    });
    try {
      await page.waitForSelector('.h-card');
      await page.click('.h-card[data-id="1"] .h-thumb');
      await page.waitForSelector('.h-detail');
      for (const id of [1, 2, 3]) await page.click(`.h-card[data-id="${id}"] .h-thumb`, { modifiers: ['Shift'] });
      assert.equal(await page.$('.h-detail'), null, 'a pick closes the detail');
      await page.click('.h-card[data-id="4"] .h-thumb');
      const state = await page.$$eval('.h-card', (cards) =>
        cards.map((c) => [Number(c.dataset.id), c.classList.contains('picked')]),
      );
      assert.deepEqual(state, [
        [1, true],
        [2, true],
        [3, true],
        [4, true],
        [5, false],
      ]);
      assert.equal(await page.textContent('.h-bulk strong'), '4 selected');
      await page.click('.h-card[data-id="2"] .h-check');
      assert.equal(await page.textContent('.h-bulk strong'), '3 selected');
      await page.click('[data-action="h-pick-clear"]');
      assert.equal(await page.$('.h-bulk'), null);
      assert.equal(bridge.callsOf('collections_of').length, 1);
    } finally {
      await close();
    }
  });

  it('falls back to all captures when the chosen collection is gone, and keeps the list on a failure', async () => {
    const lib = library([item(1), item(2)], [{ id: 4, name: 'Old', members: [2] }]);
    const { page, bridge, close } = await openMain('history', { history_list: (args) => lib.list(args) });
    try {
      await page.waitForSelector('.h-card');
      await page.selectOption('[data-action="h-collection"]', '4');
      await until(async () => (await tiles(page)).join() === '2');
      lib.collections = [];
      await page.click('[data-action="h-filter"][data-value="all"]');
      await until(async () => (await tiles(page)).join() === '1,2');
      const queries = listCalls(bridge);
      assert.deepEqual([queries.at(-2).collection, 'collection' in queries.at(-1)], [4, false]);
      bridge.fail('history_list', 'error.history');
      await page.click('[data-action="h-filter"][data-value="fav"]');
      assert.equal(await toastText(page), 'The local capture library could not be opened or updated.');
      assert.deepEqual(await tiles(page), [1, 2]);
    } finally {
      await close();
    }
  });

  it('turns history on from the paused banner and lists again', async () => {
    const lib = library([item(1)]);
    lib.enabled = false;
    const { page, bridge, close } = await openMain('history', { history_list: (args) => lib.list(args) });
    try {
      await page.waitForSelector('.banner');
      bridge.answer('save_config', ({ config }) => {
        lib.enabled = config.history.enabled;
        return { ...bootstrapFixture(), config };
      });
      await page.click('[data-action="h-enable"]');
      await until(() => bridge.callsOf('history_list').length === 2);
      assert.equal(bridge.callsOf('save_config')[0].args.config.history.enabled, true);
      await page.waitForFunction(() => !document.querySelector('.banner'));
    } finally {
      await close();
    }
  });
});
