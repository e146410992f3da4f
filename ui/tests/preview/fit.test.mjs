// The card's action row at its real width: every button whole, in every
// language and mode, the labels that do not fit folded into tooltips.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { captureRecord, gifRecord, ocrRecord, startCardHost } from './support.mjs';

const LANGS = ['en', 'ko', 'ja', 'zh-CN', 'zh-TW', 'es', 'fr', 'de', 'pt-BR', 'ru', 'vi', 'id'];

let host;

// Every fault of the row: a clipped label, a button cut or pushed out.
function rowFaults() {
  const row = document.querySelector('.pv-actions');
  const faults = [];
  if (!row) return ['no action row'];
  const box = row.getBoundingClientRect();
  if (row.scrollWidth > row.clientWidth) faults.push(`row overflows: ${row.scrollWidth} > ${row.clientWidth}`);
  if (box.right > window.innerWidth) faults.push('row leaves the window');
  for (const button of row.querySelectorAll('button')) {
    const name = button.dataset.action;
    const at = button.getBoundingClientRect();
    if (at.left < box.left - 0.5 || at.right > box.right + 0.5) faults.push(`${name} sticks out of the row`);
    if (button.scrollWidth > button.clientWidth) faults.push(`${name} overflows its button`);
    const label = button.querySelector(':scope > span');
    const shown = label && getComputedStyle(label).display !== 'none';
    if (shown && label.scrollWidth > label.clientWidth + 0.5)
      faults.push(`${name} label "${label.textContent}" is cut`);
    if (!shown && !button.dataset.tip) faults.push(`${name} shows no label and has no tooltip`);
    if (!button.getAttribute('aria-label')) faults.push(`${name} has no accessible name`);
  }
  return faults;
}

describe('preview card action row', () => {
  before(async () => {
    host = await startCardHost();
    host.bridge.answer('close_preview', null);
    host.bridge.answer('gif_info', gifRecord());
    host.bridge.answer('ocr_capture', ocrRecord());
  });
  after(async () => {
    await host?.close();
  });

  it('shows every button whole at 360 px in all twelve languages', async () => {
    // One card per language, moved through the modes as the native side does.
    const cases = [
      ['eight buttons', '?id=3', captureRecord(), '[data-action="delete"]'],
      ['unsaved', '?id=4', captureRecord({ id: 4, savedPath: null, savedName: null }), '[data-action="save"]'],
      ['text', '?id=3&view=text', captureRecord(), '#pv-text'],
      ['gif', '?gif=7', captureRecord(), '[data-action="gif-copy"]'],
      [
        'error',
        `?error=error.windowGone&mode=${encodeURIComponent('"window"')}`,
        captureRecord(),
        '[data-action="retry"]',
      ],
    ];
    for (const lang of LANGS) {
      host.bridge.answer('get_capture', cases[0][2]);
      const page = await host.open(cases[0][1], { lang });
      assert.equal(await page.evaluate(() => window.innerWidth), 360);
      for (const [name, query, record, ready] of cases) {
        host.bridge.answer('get_capture', record);
        if (name !== cases[0][0]) host.bridge.emit('preview', 'preview:show', query);
        await page.waitForSelector(ready, { timeout: 10000 });
        assert.deepEqual(await page.evaluate(rowFaults), [], `${lang} ${name}`);
      }
      await page.context().close();
    }
  });

  it('folds labels only where they do not fit, the last first', async () => {
    host.bridge.answer('get_capture', captureRecord());
    const folded = async (page) =>
      page.$$eval('.pv-actions .pv-labelled', (list) =>
        list.map((b) => [b.dataset.action, b.classList.contains('pv-folded')]),
      );
    let page = await host.open('?id=3', { lang: 'en' });
    // Eight buttons: "Copy" keeps its label, "Show in folder" gives way.
    assert.deepEqual(await folded(page), [
      ['copy', false],
      ['reveal', true],
    ]);
    await page.setViewportSize({ width: 600, height: 268 });
    await page.waitForFunction(() => !document.querySelector('.pv-folded'), null, { timeout: 5000 });
    assert.deepEqual(await folded(page), [
      ['copy', false],
      ['reveal', false],
    ]);
    await page.context().close();

    host.bridge.answer(
      'get_capture',
      captureRecord({ historyId: null, duplicateOf: null, savedPath: null, savedName: null }),
    );
    page = await host.open('?id=3', { lang: 'en' });
    assert.deepEqual(await folded(page), [
      ['copy', false],
      ['save', false],
    ]);
    await page.context().close();
  });
});
