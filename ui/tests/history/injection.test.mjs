// Markup in the library's and the recorder's texts stays text in every
// part of the history, compare and steps views.
import { after, describe, it } from 'node:test';
import { assertNoInjection, poison, watchInjection } from '../support/injection.mjs';
import { closeBrowser, item, library, openMain } from './support.mjs';

const KEEP = ['source', 'kind', 'button'];

describe('history and steps views with hostile texts', () => {
  after(closeBrowser);

  it('injects nothing through the list, detail, OCR panel, bars and compare view', async () => {
    const raw = [
      item(1, { hasText: true, savedPath: 'C:\\a.png', tags: 'x', favorite: true }),
      item(2, { app: '', source: 'window' }),
      item(3),
    ];
    const items = poison(raw, KEEP).map((it, i) => ({ ...it, localTime: raw[i].localTime }));
    const lib = library(
      items,
      poison([{ id: 7, name: 'Bugs', members: [1, 2, 3] }], KEEP).map((c) => ({ ...c, members: [1, 2, 3] })),
    );
    const ocr = poison(
      {
        text: 'Read <b>me</b>',
        lines: [{ text: 'Read', words: [] }],
        language: 'en',
        ms: 1,
        actions: [
          { kind: 'url', text: 'x', value: 'https://x' },
          { kind: 'date', text: 'd', value: 'd' },
        ],
        cached: true,
      },
      KEEP,
    );
    const hostileItems = items.map((it) => ({ ...it, localTime: poison({ t: it.localTime }).t }));
    const { page, close } = await openMain(
      'history',
      { history_list: (args) => lib.list(args), collections_of: [7], ocr_history: ocr },
      {
        before: (p) => watchInjection(p),
      },
    );
    try {
      await page.waitForSelector('.h-card');
      await page.click('.h-card[data-id="1"] .h-thumb');
      await page.waitForSelector('#h-text-area');
      await page.waitForSelector('.h-cols .chip-static');
      await page.click('.h-card[data-id="2"] .h-check');
      await page.click('.h-card[data-id="3"] .h-check');
      await page.selectOption('[data-action="h-collection"]', '7');
      await page.waitForSelector('.h-colbar');
      await page.click('.h-card[data-id="2"] .h-check');
      await page.click('.h-card[data-id="3"] .h-check');
      await page.waitForSelector('.h-bulk');
      // The overlay also shows the whole local time; give it hostile ones.
      lib.items = hostileItems;
      await page.click('[data-action="h-filter"][data-value="all"]');
      await page.waitForTimeout(300);
      await page.click('[data-action="h-compare"]');
      await page.waitForSelector('.cmp');
      await page.click('[data-cmp-mode="side"]');
      await page.waitForSelector('.cmp-side');
      await assertNoInjection(page);
    } finally {
      await close();
    }
  });

  it('injects nothing through the steps view', async () => {
    const steps = poison(
      [
        {
          index: 0,
          uid: 1,
          action: { kind: 'click', button: 'left', double: false },
          text: 't',
          app: 'a',
          title: 'w',
          time: '09:00:00',
          width: 10,
          height: 10,
          point: { x: 1, y: 1 },
          label: 'L',
        },
        {
          index: 1,
          uid: 2,
          action: { kind: 'key', combo: 'Ctrl+C' },
          text: 't',
          app: 'a',
          title: 'w',
          time: '09:00:01',
          width: 10,
          height: 10,
          point: null,
          label: null,
        },
      ],
      KEEP,
    );
    const state = { running: false, session: true, title: poison({ t: 'Guide' }).t, started: '', steps };
    const { page, bridge, close } = await openMain(
      'steps',
      { steps_state: state },
      { before: (p) => watchInjection(p) },
    );
    try {
      await page.waitForSelector('.st-list');
      bridge.answer('steps_state', { ...state, running: true });
      bridge.emit('main', 'steps:changed');
      await page.waitForSelector('.st-live');
      await assertNoInjection(page);
    } finally {
      await close();
    }
  });
});
