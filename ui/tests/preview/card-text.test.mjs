// The preview card on the fake host in text mode: the recognition read once
// per capture, its states and language, and the actions on the text.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { ocrToMarkdown } from '../../assets/ocrmd.js';
import { actions, captureRecord, held, ocrRecord, status, text, until, useCardHost } from './support.mjs';

describe('preview card', () => {
  const host = useCardHost({ close_preview: null, capture: null });

  it('reads the text once per capture and acts on it', async () => {
    host.bridge.answer('get_capture', captureRecord());
    host.bridge.answer('ocr_capture', ocrRecord());
    host.bridge.answer('copy_text', null);
    host.bridge.answer('open_text_action', null);
    const page = await host.open('?id=3&view=text');
    await page.waitForSelector('#pv-text');
    assert.equal(await text(page, '.pv-title'), 'Text · English');
    assert.equal(await page.inputValue('#pv-text'), ocrRecord().text);
    assert.deepEqual(await actions(page), ['copy-text', 'copy-md', 'view-image', 'copy', 'pin']);
    assert.deepEqual(page.calls(), [
      ['get_capture', { id: 3 }],
      ['ocr_capture', { id: 3 }],
    ]);
    assert.deepEqual(await page.$$eval('.pv-chip', (list) => list.map((c) => c.dataset.tip)), [
      'Link · Open',
      'Date · Copy',
    ]);

    // The area's own content is what gets copied; characters count as code points.
    await page.fill('#pv-text', 'Tea 🍵 ok');
    assert.deepEqual(await host.click(page, 'copy-text', 1), [['copy_text', { text: 'Tea 🍵 ok' }]]);
    assert.deepEqual(await status(page), ['ok', 'Copied 8 characters']);
    assert.equal(await page.inputValue('#pv-text'), ocrRecord().text, 'each render builds the area from the text');

    // The recognised lines with their words go to the Markdown builder as they are.
    assert.deepEqual(await host.click(page, 'copy-md', 1), [['copy_text', { text: ocrToMarkdown(ocrRecord().lines) }]]);
    assert.deepEqual(await status(page), ['ok', 'Copied as Markdown with headings, lists and paragraphs']);

    const chips = [
      [0, [['open_text_action', { kind: 'url', value: 'https://example.com/pay' }]], null],
      [1, [['copy_text', { text: '2026-01-01' }]], "Copied '2026-01-01'"],
    ];
    for (const [index, expected, shown] of chips) {
      const mark = host.bridge.calls.length;
      await page.click(`[data-action="text-action"][data-index="${index}"]`);
      await until(() => host.since(mark).length >= expected.length, 'chip');
      await page.waitForTimeout(30);
      assert.deepEqual(host.since(mark), expected);
      if (shown) assert.deepEqual(await status(page), ['ok', shown]);
    }

    // Back to the image and to the text again: no second recognition.
    const mark = host.bridge.calls.length;
    await page.click('[data-action="view-image"]');
    await page.waitForSelector('.pv-thumb img');
    await page.click('[data-action="text"]');
    await page.waitForSelector('#pv-text');
    assert.deepEqual(host.since(mark), []);
    await page.context().close();
  });

  it("names the text's language in the card's language, else shows its tag", async () => {
    const cases = [
      ['en', 'en', 'Text · English'],
      ['de', 'en', 'Text · Englisch'],
      ['ja', 'ko', 'テキスト · 韓国語'],
      ['ko', 'ja', '텍스트 · 일본어'],
      ['en', 'pt-BR', 'Text · Brazilian Portuguese'],
      ['en', 'zz', 'Text · zz'],
      ['en', 'not a tag', 'Text · not a tag'],
      ['en', '', 'Text'],
    ];
    host.bridge.answer('get_capture', captureRecord());
    for (const [lang, language, title] of cases) {
      host.bridge.answer('ocr_capture', ocrRecord({ language }));
      const page = await host.open('?id=3&view=text', { lang });
      await page.waitForSelector('#pv-text');
      assert.equal(await text(page, '.pv-title'), title, `${language} in ${lang}`);
      await page.context().close();
    }
  });

  it('builds Markdown from plain text when the result has no lines', async () => {
    host.bridge.answer('get_capture', captureRecord());
    host.bridge.answer(
      'ocr_capture',
      ocrRecord({
        lines: [],
        text: 'one\ntwo',
        actions: Array.from({ length: 8 }, (_, i) => ({ kind: 'code', text: `E${i}`, value: `E${i}` })),
      }),
    );
    const page = await host.open('?id=3&view=text');
    await page.waitForSelector('#pv-text');
    assert.equal(await page.$$eval('.pv-chip', (list) => list.length), 6);
    assert.deepEqual(await host.click(page, 'copy-md', 1), [['copy_text', { text: 'one\n\ntwo\n' }]]);
    await page.context().close();
  });

  it('shows the text box states of recognition', async () => {
    host.bridge.answer('get_capture', captureRecord());
    const waiting = held();
    host.bridge.answer('ocr_capture', () => waiting.promise);
    const page = await host.open('?id=3&view=text');
    await page.waitForSelector('.pv-text-state .spinner');
    assert.equal(await text(page, '.pv-text-state'), 'Reading text…');
    waiting.release(ocrRecord({ text: '' }));
    await page.waitForSelector('.pv-text-state:not(:has(.spinner))');
    assert.equal(await text(page, '.pv-text-state'), 'No text was found in this image.');
    const mark = host.bridge.calls.length;
    await page.click('[data-action="copy-text"]');
    await page.click('[data-action="copy-md"]');
    await page.waitForTimeout(50);
    assert.deepEqual(
      host.since(mark).filter(([command]) => command === 'copy_text'),
      [],
    );
    await page.context().close();

    for (const [error, shown] of [
      [
        'ocr.noLanguage',
        'No OCR language pack is installed. Add Korean or English in Windows Settings › Time & language › Language.',
      ],
      ['engine exploded', "Couldn't read the text. Please try again."],
    ]) {
      host.bridge.fail('ocr_capture', error);
      const failed = await host.open('?id=3&view=text');
      await failed.waitForSelector('.pv-text-state .pv-warn');
      assert.equal(await text(failed, '.pv-text-state'), shown);
      await failed.context().close();
    }
  });

  it('drops a recognition answer for a capture no longer shown', async () => {
    host.bridge.answer('get_capture', (args) => captureRecord({ id: args.id, width: args.id * 100 }));
    const first = held();
    host.bridge.answer('ocr_capture', () => first.promise);
    const page = await host.open('?id=3&view=text');
    await page.waitForSelector('.pv-text-state .spinner');
    host.bridge.emit('preview', 'preview:show', '?id=4');
    await until(async () => (await text(page, '.pv-title')) === '400 × 720', 'capture 4');
    first.release(ocrRecord({ text: 'old text of capture 3' }));
    await page.waitForTimeout(100);
    assert.equal(await page.getAttribute('#preview', 'data-view'), 'image');
    assert.equal(await text(page, '.pv-title'), '400 × 720');

    host.bridge.answer('ocr_capture', (args) => ocrRecord({ text: `text of ${args.id}` }));
    await page.click('[data-action="text"]');
    await page.waitForSelector('#pv-text');
    assert.equal(await page.inputValue('#pv-text'), 'text of 4');
    await page.context().close();
  });

  it('drops an action answer for a capture no longer shown', async () => {
    host.bridge.answer('get_capture', (args) =>
      captureRecord({ id: args.id, width: args.id * 100, copied: false, savedName: null, savedPath: null }),
    );
    const copying = held();
    host.bridge.answer('capture_copy', () => copying.promise);
    const page = await host.open('?id=3');
    await page.click('[data-action="copy"]');
    await until(() => host.bridge.callsOf('capture_copy').length > 0, 'copy');
    host.bridge.emit('preview', 'preview:show', '?id=4');
    await until(async () => (await text(page, '.pv-title')) === '400 × 720', 'capture 4');
    copying.release(captureRecord({ id: 3, width: 300 }));
    await page.waitForTimeout(100);
    assert.equal(await text(page, '.pv-title'), '400 × 720');
    assert.deepEqual(await status(page), ['', '']);
    await page.context().close();
  });
});
