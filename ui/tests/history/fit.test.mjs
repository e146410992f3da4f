// The history view at the main window's own size and at its smallest, in
// every language: each control of the detail panel can be scrolled into
// view, and the search field shows its whole placeholder.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, describe, it } from 'node:test';
import { LANGUAGES } from '../../assets/locale.js';
import { bootstrapFixture } from '../support/fixtures.mjs';
import { closeBrowser, item, library, openMain } from './support.mjs';

const SCREENS = new URL('../../../build/ui-screens/', import.meta.url);

// The window's first size, the smallest that keeps the panel beside the
// list, and the smallest the window allows (the panel below the list).
const SIZES = [
  { width: 1040, height: 700 },
  { width: 860, height: 560 },
  { width: 820, height: 560 },
];

// The panel's controls from its head to its last row.
const CONTROLS = [
  '.h-detail [data-action="h-close"]',
  '.h-detail [data-action="h-copy"].btn',
  '.h-detail [data-action="h-col-add"]',
  '#h-text-area',
  '.h-detail [data-action="h-ocr-md"]',
  '.h-detail .meta-list',
  '.h-detail [data-action="h-tags"]',
  '.h-detail [data-action="h-save-as"]',
  '.h-detail [data-action="h-reveal"]',
  '.h-detail [data-action="h-bug"]',
  '.h-detail [data-action="h-delete"]',
];

// The tallest panel: collections, a read text with its chips, every fact.
const OCR = {
  text: 'Invoice 2041\nTotal 120.00 EUR\nPay by 2026-02-03 at https://example.com/pay',
  lines: [],
  language: 'en',
  ms: 0,
  cached: true,
  actions: [
    { kind: 'url', text: 'example.com/pay', value: 'https://example.com/pay' },
    { kind: 'date', text: '2026-02-03', value: '2026-02-03' },
    { kind: 'price', text: '120.00 EUR', value: '120.00 EUR' },
    { kind: 'code', text: 'E2041', value: 'E2041' },
  ],
};

function libraryOf() {
  const items = Array.from({ length: 40 }, (_, i) =>
    item(i + 1, {
      hasText: i === 0,
      title: `Quarterly report — draft ${i + 1} — Microsoft Word`,
      savedPath: `C:\\Users\\me\\Pictures\\Screenshots\\Screenshot_20260101_1010${String(i).padStart(2, '0')}.png`,
      tags: 'bug, payment',
    }),
  );
  return library(items, [
    { id: 1, name: 'Project A', members: [1] },
    { id: 2, name: 'Payment bug', members: [1] },
  ]);
}

async function openDetail(lang, viewport, theme = 'light') {
  const lib = libraryOf();
  const opened = await openMain(
    'history',
    {
      get_bootstrap: bootstrapFixture({ lang, theme }),
      history_list: (args) => lib.list(args),
      collections_of: [1, 2],
      ocr_history: OCR,
    },
    { viewport },
  );
  await opened.page.click('.h-card[data-id="1"] .h-thumb');
  await opened.page.waitForSelector('#h-text-area');
  return opened;
}

// Brings a control into view as far as scrolling can, and answers why it
// still cannot be seen, or null. A sticky panel moves less than the view
// scrolls, so the scrolling repeats until the control stands still.
const unseen = (page, selector) =>
  page.$eval(selector, (control) => {
    let box = null;
    for (let turn = 0; turn < 6; turn += 1) {
      control.scrollIntoView({ block: 'nearest', inline: 'nearest', behavior: 'instant' });
      const now = control.getBoundingClientRect();
      if (box && now.top === box.top) break;
      box = now;
    }
    const content = document.getElementById('content').getBoundingClientRect();
    if (box.top < content.top - 0.5 || box.bottom > content.bottom + 0.5)
      return `at ${Math.round(box.top)}..${Math.round(box.bottom)}, shown ${content.top}..${content.bottom}`;
    const hit = document.elementFromPoint(box.left + box.width / 2, box.top + Math.min(box.height / 2, 10));
    return control.contains(hit) ? null : `covered by ${hit?.className}`;
  });

// The search field's placeholder against the room its text has.
const placeholderFit = (page) =>
  page.$eval('[data-action="h-search"]', (field) => {
    const style = getComputedStyle(field);
    const context = document.createElement('canvas').getContext('2d');
    context.font = `${style.fontWeight} ${style.fontSize} ${style.fontFamily}`;
    const room = field.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    return { need: context.measureText(field.placeholder).width, room };
  });

describe('history view fit', () => {
  after(closeBrowser);

  it('lets every control of the detail panel be scrolled into view, in all twelve languages', async () => {
    for (const lang of LANGUAGES) {
      for (const viewport of SIZES) {
        const { page, close } = await openDetail(lang, viewport);
        try {
          const faults = [];
          // From the last control back to the first: the panel must give
          // its head back once its end was in view.
          for (const selector of [...CONTROLS, ...CONTROLS.slice(0, -1).reverse()]) {
            const why = await unseen(page, selector);
            if (why) faults.push(`${selector} ${why}`);
          }
          assert.deepEqual(faults, [], `${lang} at ${viewport.width} × ${viewport.height}`);
        } finally {
          await close();
        }
      }
    }
  });

  it('shows the whole search placeholder, in all twelve languages', async () => {
    for (const lang of LANGUAGES) {
      for (const viewport of SIZES) {
        const { page, close } = await openDetail(lang, viewport);
        try {
          const { need, room } = await placeholderFit(page);
          assert.ok(need <= room, `${lang} at ${viewport.width}: ${Math.ceil(need)} px in ${Math.floor(room)}`);
        } finally {
          await close();
        }
      }
    }
  });

  it('shows the panel scrolled to its end in both themes', async () => {
    mkdirSync(SCREENS, { recursive: true });
    for (const lang of ['en', 'de', 'ko']) {
      for (const theme of ['light', 'dark']) {
        const { page, close } = await openDetail(lang, SIZES[0], theme);
        try {
          // The list scrolled on a little, as a user reaches the panel's end.
          await page.$eval('#content', (content) => content.scrollTo({ top: 200, behavior: 'instant' }));
          assert.equal(await unseen(page, '.h-detail [data-action="h-delete"]'), null);
          await page.screenshot({ path: new URL(`history-detail-end-${lang}-${theme}.png`, SCREENS).pathname });
        } finally {
          await close();
        }
      }
    }
  });
});
