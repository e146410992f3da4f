// The preview card on the fake host in image and GIF mode: the buttons and
// status each capture allows, and each action's command and arguments.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { actions, captureRecord, gifRecord, status, text, until, useCardHost } from './support.mjs';

describe('preview card', () => {
  const host = useCardHost({ close_preview: null, capture: null });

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
      host.bridge.answer('get_capture', record);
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
      assert.equal(await page.getAttribute('.pv-thumb img', 'src'), `${host.bridge.url}/mv/capture/3.png`);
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
      host.bridge.answer('get_capture', captureRecord(over));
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
    host.bridge.answer('capture_save', captureRecord({ savedName: name }));
    const cases = [
      ['en', 'open', `Copied to clipboard · Saved · ${name}`],
      ['de', 'open', `In die Zwischenablage kopiert · Gespeichert · ${name}`],
      ['ja', 'open', `クリップボードにコピーしました · 保存しました · ${name}`],
      ['ko', 'save', `저장됨 · ${name}`],
    ];
    for (const [lang, how, full] of cases) {
      host.bridge.answer(
        'get_capture',
        captureRecord(how === 'save' ? { savedPath: null, savedName: null } : { savedName: name }),
      );
      const page = await host.open('?id=3', { lang });
      if (how === 'save') await host.click(page, 'save', 1);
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
    host.bridge.shell('dialog.save', (args) => `D:\\out\\${args.defaultPath}`);
    host.bridge.answer('capture_copy', captureRecord({ copied: true }));
    host.bridge.answer('capture_save', captureRecord({ savedName: 'Saved_1.png' }));
    host.bridge.answer('capture_save_as', (args) =>
      captureRecord({ savedPath: args.path, savedName: 'Screenshot_3.png' }),
    );
    host.bridge.answer('capture_reveal', null);
    host.bridge.answer('editor_open', null);
    host.bridge.answer('capture_pin', null);
    host.bridge.answer('capture_delete_file', captureRecord({ savedPath: null, savedName: null }));
    host.bridge.answer('capture_to_collection', { collectionId: 4, name: 'Quick collection' });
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
      host.bridge.answer('get_capture', captureRecord(over));
      const page = await host.open('?id=3');
      const shellMark = host.bridge.shellCalls.length;
      assert.deepEqual(await host.click(page, action, expected.length), expected, action);
      if (shown) assert.deepEqual(await status(page), ['ok', shown], action);
      if (action === 'save-as') {
        assert.deepEqual(
          host.shellOps(shellMark).map((call) => [call.command, call.args]),
          [['dialog.save', { defaultPath: 'Screenshot_3.png', filters: [{ name: 'PNG', extensions: ['png'] }] }]],
        );
      }
      if (action === 'delete')
        assert.deepEqual(await actions(page), ['copy', 'save', 'text', 'collect', 'edit', 'pin', 'save-as']);
      await page.context().close();
    }
  });

  it('copies on a click on the image, and a cancelled save dialog saves nothing', async () => {
    host.bridge.answer('get_capture', captureRecord());
    const page = await host.open('?id=3');
    assert.deepEqual(await host.click(page, 'copy', 1), [['capture_copy', { id: 3 }]]);
    await page.click('.pv-thumb img');
    await until(() => host.bridge.callsOf('capture_copy').length >= 2, 'image click');
    host.bridge.shell('dialog.save', null);
    const mark = host.bridge.calls.length;
    const shellMark = host.bridge.shellCalls.length;
    await page.click('[data-action="save-as"]');
    await until(() => host.shellOps(shellMark).length > 0, 'dialog');
    await page.waitForTimeout(50);
    assert.deepEqual(host.since(mark), []);
    await page.context().close();
  });

  it('shows a failed action as a warning with its text', async () => {
    for (const [error, shown] of [
      ['error.clipboard', 'Another app is using the clipboard. The capture is kept — try Copy again.'],
      ['bridge: the program did not answer', 'Something went wrong. The capture itself is kept.'],
    ]) {
      host.bridge.answer('get_capture', captureRecord());
      host.bridge.fail('capture_copy', error);
      const page = await host.open('?id=3');
      await host.click(page, 'copy', 1);
      assert.deepEqual(await status(page), ['warn', shown]);
      assert.deepEqual(await actions(page), ['copy', 'reveal', 'text', 'collect', 'edit', 'pin', 'save-as', 'delete']);
      await page.context().close();
    }
  });

  it('shows a GIF with its size and runs only the GIF actions', async () => {
    host.bridge.shell('dialog.save', (args) => `E:\\${args.defaultPath}`);
    host.bridge.answer('gif_copy', null);
    host.bridge.answer('gif_reveal', null);
    host.bridge.answer('gif_save_as', (args) => gifRecord({ savedPath: args.path, savedName: 'Clip.gif' }));
    host.bridge.answer('gif_delete', gifRecord({ savedPath: null, savedName: null }));
    for (const [bytes, size] of [
      [500, '1 KB'],
      [0, '1 KB'],
      [1536, '2 KB'],
      [1048575, '1024 KB'],
      [1048576, '1.0 MB'],
      [5767168, '5.5 MB'],
    ]) {
      host.bridge.answer('gif_info', gifRecord({ bytes }));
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
      host.bridge.answer('gif_info', gifRecord(over));
      const page = await host.open('?gif=7');
      assert.deepEqual(await host.click(page, action, expected.length), expected, action);
      if (shown) assert.deepEqual(await status(page), ['ok', shown], action);
      if (action === 'gif-delete') assert.deepEqual(await actions(page), ['gif-copy', 'gif-save-as']);
      await page.context().close();
    }
    host.bridge.answer('gif_info', gifRecord());
    const page = await host.open('?gif=7');
    assert.deepEqual(await actions(page), ['gif-copy', 'gif-reveal', 'gif-save-as', 'gif-delete']);
    assert.deepEqual(await status(page), ['', 'Copied as a file · paste into chat or mail']);
    const mark = host.bridge.calls.length;
    await page.keyboard.press('Control+s');
    await page.keyboard.press('Control+c');
    await until(() => host.since(mark).length >= 1, 'ctrl+c');
    await page.waitForTimeout(50);
    assert.deepEqual(host.since(mark), [['gif_copy', { id: 7 }]]);
    await page.context().close();
    host.bridge.answer('gif_info', gifRecord({ notice: 'gif.skipped:14' }));
    const skipped = await host.open('?gif=7');
    assert.deepEqual(await status(skipped), ['warn', 'The PC was busy: 14 frames were skipped']);
    await skipped.context().close();
  });
});
