// The preview card on the fake host: its four modes, each action's command
// and arguments, the queries, keys and the drag region.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { ocrToMarkdown } from '../../assets/ocrmd.js';
import { bootstrapFixture } from '../support/fixtures.mjs';
import { captureRecord, gifRecord, held, ocrRecord, startCardHost, until } from './support.mjs';

let host;
let bridge;

const text = (page, selector) => page.$eval(selector, (element) => element.textContent.trim());
const actions = (page) => page.$$eval('.pv-actions [data-action]', (list) => list.map((b) => b.dataset.action));
const status = (page) => page.$eval('.pv-status', (s) => [s.dataset.kind, s.textContent.trim()]);

async function click(page, action, count) {
  const mark = bridge.calls.length;
  await page.click(`[data-action="${action}"]`);
  await until(() => host.since(mark).length >= count, `${action} calls`);
  // Let the render that follows the answer land.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 30)));
  return host.since(mark);
}

describe('preview card', () => {
  before(async () => {
    host = await startCardHost();
    bridge = host.bridge;
    bridge.answer('close_preview', null);
    bridge.answer('capture', null);
  });
  after(async () => {
    await host?.close();
  });

  // The shell's calls since `mark`, less the drag-region reports that go out whenever the header is drawn.
  const shellOps = (mark) => bridge.shellCalls.slice(mark).filter((call) => call.command !== 'window.setDragRegions');

  it('shows image mode with the buttons its capture allows', async () => {
    const cases = [
      [captureRecord(), ['copy', 'reveal', 'text', 'collect', 'edit', 'pin', 'save-as', 'delete']],
      [
        captureRecord({ savedPath: null, savedName: null }),
        ['copy', 'save', 'text', 'collect', 'edit', 'pin', 'save-as'],
      ],
      [
        captureRecord({ historyId: null, duplicateOf: 9 }),
        ['copy', 'reveal', 'text', 'collect', 'edit', 'pin', 'save-as', 'delete'],
      ],
      [
        captureRecord({ historyId: null, duplicateOf: null, savedPath: null }),
        ['copy', 'save', 'text', 'edit', 'pin', 'save-as'],
      ],
    ];
    for (const [record, expected] of cases) {
      bridge.answer('get_capture', record);
      const page = await host.open('?id=3', { seconds: 6 });
      assert.deepEqual(await actions(page), expected);
      assert.equal(await text(page, '.pv-title'), '1280 × 720');
      assert.deepEqual(page.calls(), [['get_capture', { id: 3 }]]);
      const labelled = await page.$$eval('.pv-actions button', (list) =>
        list.map((b) => [
          b.dataset.action,
          b.classList.contains('pv-labelled'),
          b.dataset.tip === b.getAttribute('aria-label'),
        ]),
      );
      for (const [action, withLabel, same] of labelled) {
        assert.equal(withLabel, ['copy', 'save', 'reveal'].includes(action), action);
        assert.ok(same, action);
      }
      assert.equal(await page.getAttribute('.pv-thumb img', 'src'), `${bridge.url}/mv/capture/3.png`);
      assert.ok(await page.$('.pv-progress'));
      await page.context().close();
    }
  });

  it('puts the first status that applies on the status line', async () => {
    const cases = [
      [{ notice: 'workflow.done:Tag bugs, Save' }, ['ok', 'Workflow ran: Tag bugs, Save']],
      [{ notice: 'ocr.copied:12' }, ['ok', 'Copied 12 characters']],
      [
        { notice: 'preview.clipboardFallback' },
        ['warn', 'The clipboard was busy, so the capture was saved to a file instead.'],
      ],
      [{ notice: 'scroll.partial:4', duplicateOf: 2 }, ['warn', 'scroll.partial']],
      [{ duplicateOf: 2 }, ['warn', 'Same image as an earlier capture']],
      [{}, ['', 'Copied to clipboard · Saved · Screenshot_20260101.png']],
      [{ copied: false }, ['', 'Saved · Screenshot_20260101.png']],
      [{ copied: false, savedName: null, savedPath: null }, ['', '']],
    ];
    for (const [over, expected] of cases) {
      bridge.answer('get_capture', captureRecord(over));
      const page = await host.open('?id=3');
      const [kind, shown] = await status(page);
      assert.equal(kind, expected[0], JSON.stringify(over));
      // A notice whose key has no text here shows its key.
      if (expected[1] === 'scroll.partial') assert.ok(shown.length > 0);
      else assert.equal(shown, expected[1], JSON.stringify(over));
      await page.context().close();
    }
  });

  it('shortens a long file name in its middle, its start and extension staying, the whole on hover', async () => {
    const name = 'Screenshot_2026-01-01_09-41-07_Checkout – Shop_region_1280x720.png';
    bridge.answer('capture_save', captureRecord({ savedName: name }));
    const cases = [
      ['en', 'open', `Copied to clipboard · Saved · ${name}`],
      ['de', 'open', `In die Zwischenablage kopiert · Gespeichert · ${name}`],
      ['ja', 'open', `クリップボードにコピーしました · 保存しました · ${name}`],
      ['ko', 'save', `저장됨 · ${name}`],
    ];
    for (const [lang, how, full] of cases) {
      bridge.answer(
        'get_capture',
        captureRecord(how === 'save' ? { savedPath: null, savedName: null } : { savedName: name }),
      );
      const page = await host.open('?id=3', { lang });
      if (how === 'save') await click(page, 'save', 1);
      assert.equal((await status(page))[1], full, lang);
      const line = await page.$eval('.pv-status', (status) => {
        const box = (selector) => status.querySelector(selector)?.getBoundingClientRect() ?? null;
        const end = status.querySelector('.fname-end');
        return {
          tip: status.dataset.tip,
          line: status.getBoundingClientRect(),
          start: box('.fname-start'),
          end: box('.fname-end'),
          endText: end?.textContent ?? '',
          endCut: end ? end.scrollWidth > end.clientWidth : true,
          pageWide: document.documentElement.scrollWidth > window.innerWidth,
        };
      });
      assert.equal(line.tip, full, `${lang}: the whole text on hover`);
      assert.ok(line.end, `${lang}: the name keeps its end`);
      assert.ok(line.endText.endsWith('.png') && !line.endCut, `${lang}: the extension shows whole`);
      assert.ok(line.end.right <= line.line.right + 0.5, `${lang}: the end stays on the card`);
      assert.ok(line.start.width >= 40, `${lang}: the start of the name shows (${line.start.width} px)`);
      assert.equal(line.pageWide, false, `${lang}: the card keeps its size`);
      await page.context().close();
    }
  });

  it('sends each image action with its arguments and reports it', async () => {
    bridge.shell('dialog.save', (args) => `D:\\out\\${args.defaultPath}`);
    bridge.answer('capture_copy', captureRecord({ copied: true }));
    bridge.answer('capture_save', captureRecord({ savedName: 'Saved_1.png' }));
    bridge.answer('capture_save_as', (args) => captureRecord({ savedPath: args.path, savedName: 'Screenshot_3.png' }));
    bridge.answer('capture_reveal', null);
    bridge.answer('editor_open', null);
    bridge.answer('capture_pin', null);
    bridge.answer('capture_delete_file', captureRecord({ savedPath: null, savedName: null }));
    bridge.answer('capture_to_collection', { collectionId: 4, name: 'Quick collection' });
    const cases = [
      ['copy', [['capture_copy', { id: 3 }]], 'Copied to clipboard'],
      ['save', [['capture_save', { id: 3 }]], 'Saved · Saved_1.png', { savedPath: null }],
      ['save-as', [['capture_save_as', { id: 3, path: 'D:\\out\\Screenshot_3.png' }]], 'Saved · Screenshot_3.png'],
      ['reveal', [['capture_reveal', { id: 3 }]], null],
      ['edit', [['editor_open', { capture: 3 }]], null],
      [
        'pin',
        [
          ['capture_pin', { id: 3 }],
          ['close_preview', {}],
        ],
        null,
      ],
      ['delete', [['capture_delete_file', { id: 3 }]], 'File deleted'],
      ['collect', [['capture_to_collection', { id: 3 }]], "Added to 'Quick collection'"],
      ['close', [['close_preview', {}]], null],
    ];
    for (const [action, expected, shown, over] of cases) {
      bridge.answer('get_capture', captureRecord(over));
      const page = await host.open('?id=3');
      const shellMark = bridge.shellCalls.length;
      assert.deepEqual(await click(page, action, expected.length), expected, action);
      if (shown) assert.deepEqual(await status(page), ['ok', shown], action);
      if (action === 'save-as') {
        assert.deepEqual(
          shellOps(shellMark).map((call) => [call.command, call.args]),
          [['dialog.save', { defaultPath: 'Screenshot_3.png', filters: [{ name: 'PNG', extensions: ['png'] }] }]],
        );
      }
      if (action === 'delete')
        assert.deepEqual(await actions(page), ['copy', 'save', 'text', 'collect', 'edit', 'pin', 'save-as']);
      await page.context().close();
    }
  });

  it('copies on a click on the image, and a cancelled save dialog saves nothing', async () => {
    bridge.answer('get_capture', captureRecord());
    const page = await host.open('?id=3');
    assert.deepEqual(await click(page, 'copy', 1), [['capture_copy', { id: 3 }]]);
    await page.click('.pv-thumb img');
    await until(() => bridge.callsOf('capture_copy').length >= 2, 'image click');
    bridge.shell('dialog.save', null);
    const mark = bridge.calls.length;
    const shellMark = bridge.shellCalls.length;
    await page.click('[data-action="save-as"]');
    await until(() => shellOps(shellMark).length > 0, 'dialog');
    await page.waitForTimeout(50);
    assert.deepEqual(host.since(mark), []);
    await page.context().close();
  });

  it('shows a failed action as a warning with its text', async () => {
    for (const [error, shown] of [
      ['error.clipboard', 'Another app is using the clipboard. The capture is kept — try Copy again.'],
      ['bridge: the program did not answer', 'Something went wrong. The capture itself is kept.'],
    ]) {
      bridge.answer('get_capture', captureRecord());
      bridge.fail('capture_copy', error);
      const page = await host.open('?id=3');
      await click(page, 'copy', 1);
      assert.deepEqual(await status(page), ['warn', shown]);
      assert.deepEqual(await actions(page), ['copy', 'reveal', 'text', 'collect', 'edit', 'pin', 'save-as', 'delete']);
      await page.context().close();
    }
  });

  it('reads the text once per capture and acts on it', async () => {
    bridge.answer('get_capture', captureRecord());
    bridge.answer('ocr_capture', ocrRecord());
    bridge.answer('copy_text', null);
    bridge.answer('open_text_action', null);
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
    assert.deepEqual(await click(page, 'copy-text', 1), [['copy_text', { text: 'Tea 🍵 ok' }]]);
    assert.deepEqual(await status(page), ['ok', 'Copied 8 characters']);
    assert.equal(await page.inputValue('#pv-text'), ocrRecord().text, 'each render builds the area from the text');

    // The recognised lines with their words go to the Markdown builder as they are.
    assert.deepEqual(await click(page, 'copy-md', 1), [['copy_text', { text: ocrToMarkdown(ocrRecord().lines) }]]);
    assert.deepEqual(await status(page), ['ok', 'Copied as Markdown with headings, lists and paragraphs']);

    const chips = [
      [0, [['open_text_action', { kind: 'url', value: 'https://example.com/pay' }]], null],
      [1, [['copy_text', { text: '2026-01-01' }]], "Copied '2026-01-01'"],
    ];
    for (const [index, expected, shown] of chips) {
      const mark = bridge.calls.length;
      await page.click(`[data-action="text-action"][data-index="${index}"]`);
      await until(() => host.since(mark).length >= expected.length, 'chip');
      await page.waitForTimeout(30);
      assert.deepEqual(host.since(mark), expected);
      if (shown) assert.deepEqual(await status(page), ['ok', shown]);
    }

    // Back to the image and to the text again: no second recognition.
    const mark = bridge.calls.length;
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
    bridge.answer('get_capture', captureRecord());
    for (const [lang, language, title] of cases) {
      bridge.answer('ocr_capture', ocrRecord({ language }));
      const page = await host.open('?id=3&view=text', { lang });
      await page.waitForSelector('#pv-text');
      assert.equal(await text(page, '.pv-title'), title, `${language} in ${lang}`);
      await page.context().close();
    }
  });

  it('builds Markdown from plain text when the result has no lines', async () => {
    bridge.answer('get_capture', captureRecord());
    bridge.answer(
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
    assert.deepEqual(await click(page, 'copy-md', 1), [['copy_text', { text: 'one\n\ntwo\n' }]]);
    await page.context().close();
  });

  it('shows the text box states of recognition', async () => {
    bridge.answer('get_capture', captureRecord());
    const waiting = held();
    bridge.answer('ocr_capture', () => waiting.promise);
    const page = await host.open('?id=3&view=text');
    await page.waitForSelector('.pv-text-state .spinner');
    assert.equal(await text(page, '.pv-text-state'), 'Reading text…');
    waiting.release(ocrRecord({ text: '' }));
    await page.waitForSelector('.pv-text-state:not(:has(.spinner))');
    assert.equal(await text(page, '.pv-text-state'), 'No text was found in this image.');
    const mark = bridge.calls.length;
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
      bridge.fail('ocr_capture', error);
      const failed = await host.open('?id=3&view=text');
      await failed.waitForSelector('.pv-text-state .pv-warn');
      assert.equal(await text(failed, '.pv-text-state'), shown);
      await failed.context().close();
    }
  });

  it('drops a recognition answer for a capture no longer shown', async () => {
    bridge.answer('get_capture', (args) => captureRecord({ id: args.id, width: args.id * 100 }));
    const first = held();
    bridge.answer('ocr_capture', () => first.promise);
    const page = await host.open('?id=3&view=text');
    await page.waitForSelector('.pv-text-state .spinner');
    bridge.emit('preview', 'preview:show', '?id=4');
    await until(async () => (await text(page, '.pv-title')) === '400 × 720', 'capture 4');
    first.release(ocrRecord({ text: 'old text of capture 3' }));
    await page.waitForTimeout(100);
    assert.equal(await page.getAttribute('#preview', 'data-view'), 'image');
    assert.equal(await text(page, '.pv-title'), '400 × 720');

    bridge.answer('ocr_capture', (args) => ocrRecord({ text: `text of ${args.id}` }));
    await page.click('[data-action="text"]');
    await page.waitForSelector('#pv-text');
    assert.equal(await page.inputValue('#pv-text'), 'text of 4');
    await page.context().close();
  });

  it('drops an action answer for a capture no longer shown', async () => {
    bridge.answer('get_capture', (args) =>
      captureRecord({ id: args.id, width: args.id * 100, copied: false, savedName: null, savedPath: null }),
    );
    const copying = held();
    bridge.answer('capture_copy', () => copying.promise);
    const page = await host.open('?id=3');
    await page.click('[data-action="copy"]');
    await until(() => bridge.callsOf('capture_copy').length > 0, 'copy');
    bridge.emit('preview', 'preview:show', '?id=4');
    await until(async () => (await text(page, '.pv-title')) === '400 × 720', 'capture 4');
    copying.release(captureRecord({ id: 3, width: 300 }));
    await page.waitForTimeout(100);
    assert.equal(await text(page, '.pv-title'), '400 × 720');
    assert.deepEqual(await status(page), ['', '']);
    await page.context().close();
  });

  it('shows a GIF with its size and runs only the GIF actions', async () => {
    bridge.shell('dialog.save', (args) => `E:\\${args.defaultPath}`);
    bridge.answer('gif_copy', null);
    bridge.answer('gif_reveal', null);
    bridge.answer('gif_save_as', (args) => gifRecord({ savedPath: args.path, savedName: 'Clip.gif' }));
    bridge.answer('gif_delete', gifRecord({ savedPath: null, savedName: null }));
    for (const [bytes, size] of [
      [500, '1 KB'],
      [0, '1 KB'],
      [1536, '2 KB'],
      [1048575, '1024 KB'],
      [1048576, '1.0 MB'],
      [5767168, '5.5 MB'],
    ]) {
      bridge.answer('gif_info', gifRecord({ bytes }));
      const page = await host.open('?gif=7');
      assert.equal(await text(page, '.pv-title'), `GIF · 2.5 s · 640 × 480 · ${size}`);
      assert.deepEqual(page.calls(), [['gif_info', { id: 7 }]]);
      await page.context().close();
    }
    const cases = [
      ['gif-copy', [['gif_copy', { id: 7 }]], 'Copied as a file · paste into chat or mail', {}],
      ['gif-reveal', [['gif_reveal', { id: 7 }]], null, {}],
      ['gif-save-as', [['gif_save_as', { id: 7, path: 'E:\\Recording_1.gif' }]], 'Saved · Clip.gif', {}],
      [
        'gif-save-as',
        [['gif_save_as', { id: 7, path: 'E:\\Recording_7.gif' }]],
        'Saved · Clip.gif',
        { savedName: null, savedPath: null },
      ],
      ['gif-delete', [['gif_delete', { id: 7 }]], 'File deleted', {}],
    ];
    for (const [action, expected, shown, over] of cases) {
      bridge.answer('gif_info', gifRecord(over));
      const page = await host.open('?gif=7');
      assert.deepEqual(await click(page, action, expected.length), expected, action);
      if (shown) assert.deepEqual(await status(page), ['ok', shown], action);
      if (action === 'gif-delete') assert.deepEqual(await actions(page), ['gif-copy', 'gif-save-as']);
      await page.context().close();
    }
    bridge.answer('gif_info', gifRecord());
    const page = await host.open('?gif=7');
    assert.deepEqual(await actions(page), ['gif-copy', 'gif-reveal', 'gif-save-as', 'gif-delete']);
    assert.deepEqual(await status(page), ['', 'Copied as a file · paste into chat or mail']);
    const mark = bridge.calls.length;
    await page.keyboard.press('Control+s');
    await page.keyboard.press('Control+c');
    await until(() => host.since(mark).length >= 1, 'ctrl+c');
    await page.waitForTimeout(50);
    assert.deepEqual(host.since(mark), [['gif_copy', { id: 7 }]]);
    await page.context().close();
    bridge.answer('gif_info', gifRecord({ notice: 'gif.skipped:14' }));
    const skipped = await host.open('?gif=7');
    assert.deepEqual(await status(skipped), ['warn', 'The PC was busy: 14 frames were skipped']);
    await skipped.context().close();
  });

  it('shows the error card, and retries with the stored mode before closing', async () => {
    const mode = { kind: 'region', rect: { x: 1, y: 2, w: 30, h: 40 } };
    const query = `?error=error.windowGone&mode=${encodeURIComponent(JSON.stringify(mode))}`;
    const page = await host.open(query);
    assert.equal(await text(page, '.pv-title'), 'Capture problem');
    assert.equal(await text(page, '.pv-error'), 'Window capture failed because the target window closed.');
    assert.deepEqual(await actions(page), ['retry', 'close']);
    assert.equal(await page.getAttribute('#preview', 'data-mode'), JSON.stringify(mode));
    assert.equal(await page.$('.pv-progress'), null);
    assert.deepEqual(await click(page, 'retry', 2), [
      ['capture', { mode }],
      ['close_preview', {}],
    ]);
    await page.context().close();

    for (const [q, body, buttons] of [
      ['?error=not.a.key', 'Something went wrong. The capture itself is kept.', ['close']],
      [
        '?error=error.capture&mode=%7Bbroken',
        'The screen could not be captured. A secure screen (UAC, lock screen) may be active.',
        ['close'],
      ],
    ]) {
      const card = await host.open(q);
      assert.equal(await text(card, '.pv-error'), body);
      assert.deepEqual(await actions(card), buttons);
      assert.equal(await card.getAttribute('#preview', 'data-mode'), '');
      assert.deepEqual(card.calls(), []);
      await card.context().close();
    }
  });

  it('keeps the card open when a retry cannot start', async () => {
    bridge.fail('capture', 'error.capture');
    const page = await host.open('?error=error.capture&mode=%22monitor%22');
    await click(page, 'retry', 1);
    assert.deepEqual(bridge.callsOf('capture').at(-1).args, { mode: 'monitor' });
    assert.deepEqual(await status(page), [
      'warn',
      'The screen could not be captured. A secure screen (UAC, lock screen) may be active.',
    ]);
    assert.deepEqual(
      page.calls().map(([command]) => command),
      ['capture'],
    );
    bridge.answer('capture', null);
    await page.context().close();
  });

  it('closes the card for a query that names nothing, asking nothing', async () => {
    bridge.answer('get_capture', null);
    bridge.answer('gif_info', null);
    const cases = [
      ['', []],
      ['?view=text', []],
      ['?id=', []],
      ['?id=abc', []],
      ['?gif=', []],
      ['?id=3', [['get_capture', { id: 3 }]]],
      ['?id=3&view=text', [['get_capture', { id: 3 }]]],
      ['?gif=7', [['gif_info', { id: 7 }]]],
    ];
    for (const [query, asked] of cases) {
      const page = await host.open(query);
      assert.deepEqual(page.calls(), [...asked, ['close_preview', {}]], query || '(none)');
      await page.context().close();
    }
  });

  it('moves an open card to the query of each preview:show', async () => {
    bridge.answer('get_capture', captureRecord());
    bridge.answer('gif_info', gifRecord());
    const page = await host.open('?id=3');
    const steps = [
      ['?gif=7', 'gif', 'GIF · 2.5 s · 640 × 480 · 1 KB'],
      ['?error=error.save', 'error', 'Capture problem'],
      ['?id=3', 'image', '1280 × 720'],
    ];
    for (const [query, view, title] of steps) {
      bridge.emit('preview', 'preview:show', query);
      await until(async () => (await page.getAttribute('#preview', 'data-view')) === view, view);
      assert.equal(await text(page, '.pv-title'), title);
    }
    await page.context().close();
  });

  it('takes a new query as a card closed and kept would: settings of now, ready only once the new capture is drawn', async () => {
    const sizes = { 3: [1280, 720], 4: [800, 600] };
    // A slow answer, so that a card marked ready too early would show.
    bridge.answer('get_capture', async ({ id }) => {
      await new Promise((resolve) => setTimeout(resolve, 200));
      return captureRecord({ id, width: sizes[id][0], height: sizes[id][1] });
    });
    const page = await host.open('?id=3');
    await page.evaluate(() => {
      window.readyAt = [];
      new MutationObserver(() => {
        if (document.querySelector('#preview[data-ready]'))
          window.readyAt.push([location.search, document.querySelector('.pv-title')?.textContent]);
      }).observe(document.getElementById('preview'), { attributes: true, attributeFilter: ['data-ready'] });
    });
    // The settings changed while the card was away.
    const boot = bootstrapFixture({ lang: 'en', theme: 'dark' });
    boot.config.capture.previewSeconds = 4;
    bridge.answer('get_bootstrap', boot);

    bridge.emit('preview', 'preview:show', 'id=4');
    await until(async () => (await page.evaluate(() => window.readyAt.length)) > 0, 'ready again');
    assert.deepEqual(await page.evaluate(() => window.readyAt), [['?id=4', '800 × 600']]);
    assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
    await until(
      async () => /4000ms/.test(await page.$eval('.pv-progress', (bar) => bar.style.transition)),
      'the timer of the new settings',
    );
    await page.context().close();
  });

  it('handles the keys on the window', async () => {
    bridge.answer('get_capture', captureRecord({ savedPath: null }));
    bridge.answer('capture_copy', captureRecord());
    bridge.answer('capture_save', captureRecord());
    bridge.answer('ocr_capture', ocrRecord());
    bridge.answer('copy_text', null);
    const cases = [
      ['?id=3', null, 'Control+c', [['capture_copy', { id: 3 }]]],
      ['?id=3', null, 'Meta+c', [['capture_copy', { id: 3 }]]],
      ['?id=3', null, 'Control+s', [['capture_save', { id: 3 }]]],
      ['?id=3&view=text', null, 'Control+s', [['capture_save', { id: 3 }]]],
      ['?id=3', null, 'Escape', [['close_preview', {}]]],
      ['?id=3&view=text', null, 'Control+c', [['copy_text', { text: ocrRecord().text }]]],
      ['?id=3&view=text', '#pv-text', 'Escape', [['close_preview', {}]]],
      ['?id=3&view=text', '#pv-text', 'Control+c', []],
      ['?error=error.save', null, 'Control+s', []],
      ['?error=error.save', null, 'Control+c', []],
    ];
    for (const [query, focus, key, expected] of cases) {
      const page = await host.open(query);
      if (query.includes('text')) await page.waitForSelector('#pv-text');
      if (focus) await page.focus(focus);
      const mark = bridge.calls.length;
      await page.keyboard.press(key);
      if (expected.length) await until(() => host.since(mark).length >= expected.length, key);
      await page.waitForTimeout(50);
      assert.deepEqual(host.since(mark), expected, `${query} ${focus} ${key}`);
      await page.context().close();
    }
  });

  it('drags by the header and never maximises the card', async () => {
    bridge.answer('get_capture', captureRecord());
    const page = await host.open('?id=3');
    const mark = bridge.shellCalls.length;
    await page.dblclick('.pv-title');
    await page.click('[data-action="close"]');
    await until(() => shellOps(mark).length >= 2, 'drags');
    await page.waitForTimeout(50);
    assert.deepEqual(
      shellOps(mark).map((call) => call.command),
      ['window.startDragging', 'window.startDragging'],
    );
    await page.context().close();
  });

  it('tells its window the header less its buttons as where it is moved by, in every mode', async () => {
    bridge.answer('get_capture', captureRecord());
    bridge.answer('gif_info', gifRecord());
    for (const query of ['?id=3', '?gif=7', '?error=error.capture']) {
      const page = await host.open(query);
      const drawn = await page.evaluate(() => {
        const box = (element) => {
          const r = element.getBoundingClientRect();
          return { x: r.x, y: r.y, width: r.width, height: r.height };
        };
        const header = document.querySelector('.pv-head');
        return { areas: [box(header)], holes: [...header.querySelectorAll('button')].map(box) };
      });
      const reported = () => bridge.shellCalls.filter((call) => call.command === 'window.setDragRegions').at(-1)?.args;
      await until(() => JSON.stringify(reported()) === JSON.stringify(drawn), `the header of ${query}`);
      assert.ok(drawn.holes.length >= 1, `${query} has its close button`);
      await page.context().close();
    }
  });
});
