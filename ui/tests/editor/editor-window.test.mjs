// The editor page on the fake host as a window: answers that arrive for an
// image no longer open, saving as, the drag region, outside text, and a
// screenshot of every tool.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { describe, it } from 'node:test';
import { held } from '../support/held.mjs';
import { assertNoInjection, poison, watchInjection } from '../support/injection.mjs';
import { disabled, drag, pagePoint, settle, toastText, tool, until, useEditorHost } from './support.mjs';

describe('editor page', () => {
  const host = useEditorHost();

  it('drops answers that belong to an image no longer open, and exports one at a time', async () => {
    // A redaction still reading the first image never lands on the second.
    const reading = held();
    host.bridge.answer('ocr_capture', () => reading.promise);
    const page = await host.open('?capture=1');
    await page.click('#btn-redact');
    await until(
      () => host.bridge.callsOf('ocr_capture').length > 0 && host.bridge.callsOf('ocr_capture').at(-1).args.id === 1,
      'the reading',
    );
    host.bridge.emit('editor', 'editor:open', 'capture=2');
    await until(async () => (await page.textContent('#ed-size')) === '200 × 200', 'the second image');
    reading.release({ lines: [{ words: [{ text: 'ana@example.com', x: 10, y: 10, w: 100, h: 20 }] }] });
    await new Promise((resolve) => setTimeout(resolve, 100));
    await settle(page);
    assert.equal(await disabled(page, 'btn-undo'), true, 'nothing was added to the second image');
    assert.equal(await disabled(page, 'btn-redact'), false);

    // A failed open keeps the open image with its own history item.
    await drag(page, { x: 20, y: 20 }, { x: 120, y: 20 }, { width: 200, height: 200 });
    host.bridge.shell('dialog.confirm', true);
    host.bridge.answer('get_capture', (args) => ({ id: args.id, historyId: 50 + args.id, duplicateOf: null }));
    host.bridge.emit('editor', 'editor:open', 'capture=9');
    await page.waitForSelector('#empty:not([hidden])');
    assert.equal(await page.textContent('#empty'), 'The image could not be loaded.');
    host.bridge.shell('dialog.confirm', false);

    // Two exports at once: the second waits and names the item the first made.
    const answer = held();
    host.bridge.answer('editor_export', () => answer.promise);
    const mark = host.bridge.callsOf('editor_export').length;
    await page.keyboard.press('Control+c');
    await page.keyboard.press('Control+c');
    await until(() => host.bridge.callsOf('editor_export').length === mark + 1, 'the first export');
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.equal(host.bridge.callsOf('editor_export').length, mark + 1, 'the second export waits');
    answer.release({ savedPath: null, savedName: null, historyId: 91 });
    await until(() => host.bridge.callsOf('editor_export').length === mark + 2, 'the second export');
    const [first, second] = host.bridge.callsOf('editor_export').slice(mark);
    assert.equal(first.headers['x-mv-history'], '1');
    assert.equal(second.headers['x-mv-history'], undefined);
    assert.equal(second.headers['x-mv-history-id'], '91');
    await until(() => host.bridge.callsOf('history_set_edit').at(-1)?.args.id === 91, 'the stored document');
    assert.equal(
      host.bridge.callsOf('history_set_edit').at(-1).args.base,
      52,
      'the base of the image shown, not of the failed open',
    );
    assert.equal(host.bridge.callsOf('history_set_edit').filter((c) => c.args.id === 91).length, 1);
    host.bridge.answer('editor_export', { savedPath: null, savedName: null, historyId: 90 });
    await page.context().close();
  });

  it('saves as the chosen path, sends nothing when the dialog is cancelled, and drags by the header', async () => {
    const page = await host.open('?capture=1');
    await drag(page, { x: 50, y: 50 }, { x: 150, y: 120 });
    const exports = host.bridge.callsOf('editor_export').length;
    host.bridge.shell('dialog.save', null);
    await page.keyboard.press('Control+Shift+s');
    await until(() => host.bridge.shellCalls.some((c) => c.command === 'dialog.save'), 'the dialog');
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.equal(host.bridge.callsOf('editor_export').length, exports, 'cancelled: no request');
    assert.equal(await page.$('#toast'), null, 'cancelled: no toast');
    assert.deepEqual(host.bridge.shellCalls.at(-1).args, {
      defaultPath: 'Mirvane_edited.png',
      filters: [{ name: 'PNG', extensions: ['png'] }],
    });
    host.bridge.shell('dialog.save', 'C:\\Bilder\\Größe 1.png');
    await page.click('[data-act="saveAs"]');
    await until(() => host.bridge.callsOf('editor_export').length > exports, 'the export');
    const headers = host.bridge.callsOf('editor_export').at(-1).headers;
    assert.equal(headers['x-mv-action'], 'saveAs');
    assert.equal(headers['x-mv-path'], 'C%3A%5CBilder%5CGr%C3%B6%C3%9Fe%201.png');
    host.bridge.shell('dialog.save', null);

    const shellOps = () =>
      host.bridge.shellCalls
        .map((c) => c.command)
        .filter((c) => c.startsWith('window.') && c !== 'window.setDragRegions');
    const before = shellOps().length;
    await page.click('.ed-title');
    await page.click('[data-act="zoom-in"]');
    await page.dblclick('.ed-spacer');
    await until(() => shellOps().length >= before + 4, 'the window operations');
    // Each operation is its own request, so they may reach the host.bridge in any order.
    assert.deepEqual(shellOps().slice(before).sort(), [
      'window.startDragging',
      'window.startDragging',
      'window.startDragging',
      'window.toggleMaximize',
    ]);
    await page.context().close();
  });

  it('reports the header less its buttons as the drag region, and again when the layout changes', async () => {
    const page = await host.open('?capture=1');
    const reports = () => host.bridge.shellCalls.filter((c) => c.command === 'window.setDragRegions');
    // Every sampled point of the page's top drags exactly where a press
    // would land on the header and on none of its buttons. Points within
    // 3 px of a control's box are left out: the browser rounds the boxes to
    // pixels and leaves the rounded corners out of the controls.
    const mismatches = () =>
      page.evaluate(
        (regions) => {
          const inside = (list, x, y, margin = 0) =>
            list.some(
              (r) =>
                x >= r.x - margin && y >= r.y - margin && x < r.x + r.width + margin && y < r.y + r.height + margin,
            );
          const edges = [...document.querySelectorAll('.ed-top button, .ed-pop')].map((b) => b.getBoundingClientRect());
          const nearEdge = (x, y) =>
            inside(edges, x, y, 3) &&
            !inside(
              edges.map((r) => ({ x: r.x + 3, y: r.y + 3, width: r.width - 6, height: r.height - 6 })),
              x,
              y,
            );
          const wrong = [];
          for (let y = 0.5; y < 90; y += 3) {
            for (let x = 0.5; x < innerWidth; x += 4) {
              if (nearEdge(x, y)) continue;
              const hit = document.elementFromPoint(x, y);
              const drags = Boolean(hit?.closest('.ed-top') && !hit.closest('button, .ed-pop'));
              const reported = Boolean(regions) && inside(regions.areas, x, y) && !inside(regions.holes, x, y);
              if (drags !== reported) wrong.push({ x, y, drags });
            }
          }
          return wrong;
        },
        reports().at(-1)?.args ?? null,
      );
    const settled = async (what) => {
      await until(async () => (await mismatches()).length === 0, what);
      const count = reports().length;
      await new Promise((resolve) => setTimeout(resolve, 300));
      assert.equal(reports().length, count, `${what}: no further reports`);
      assert.deepEqual(await mismatches(), []);
      return reports().at(-1).args;
    };
    const wide = await settled('the regions of the opened editor');
    assert.equal(wide.areas.length, 1);
    assert.equal(wide.areas[0].width, 1180);
    assert.ok(wide.holes.length >= 10, 'every header button is a hole');

    await page.setViewportSize({ width: 1400, height: 860 });
    const wider = await settled('the regions after a resize');
    assert.equal(wider.areas[0].width, 1400);
    assert.equal(wider.holes.at(-1).x, wide.holes.at(-1).x + 220, 'the last button moved with the edge');
    // A shape makes the header's buttons change, not their places.
    await drag(page, { x: 50, y: 50 }, { x: 150, y: 120 });
    await settled('the regions after an edit');
    await page.click('#btn-beautify');
    await page.waitForSelector('#beautify-pop:not([hidden])');
    const open = await settled('the regions with the frame pop-over open');
    // The pop-over reaches into the header; its own controls need no holes.
    assert.equal(open.holes.length, wider.holes.length + 1);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('shows outside text only as text', async () => {
    host.bridge.answer('get_capture', (args) =>
      poison({ id: args.id, historyId: 51, duplicateOf: null, savedName: 'x' }, []),
    );
    host.bridge.answer('editor_export', poison({ savedPath: 'C:\\a.png', savedName: 'a.png', historyId: 90 }));
    host.bridge.fail('ocr_capture', '<img src=x onerror="window.__mvInjected=1" data-injected>');
    const page = await host.open('?capture=1', { watch: watchInjection });
    await drag(page, { x: 50, y: 50 }, { x: 150, y: 120 });
    await page.keyboard.press('Control+s');
    await until(async () => (await toastText(page)).startsWith('Saved'), 'the save');
    assert.match(await toastText(page), /^Saved · .*data-injected.*a\.png$/);
    await page.click('#btn-redact');
    await until(
      async () => (await toastText(page)) === "Couldn't read the text. Please try again.",
      'the failed reading',
    );
    await assertNoInjection(page);
    assert.deepEqual(page.errors, []);
    host.bridge.answer('get_capture', (args) => ({ id: args.id, historyId: 50 + args.id, duplicateOf: null }));
    host.bridge.answer('editor_export', { savedPath: null, savedName: null, historyId: 90 });
    await page.context().close();
  });

  it('draws with every tool (screenshot)', async () => {
    const size = { width: 640, height: 400 };
    const page = await host.open('?capture=3');
    const at = (x, y) => pagePoint(page, x, y, size);
    const dragOn = async (points) => {
      let p = await at(...points[0]);
      await page.mouse.move(p.x, p.y);
      await page.mouse.down();
      for (const point of points.slice(1)) {
        p = await at(...point);
        await page.mouse.move(p.x, p.y, { steps: 6 });
      }
      await page.mouse.up();
      await settle(page);
    };
    // tool, colour (null: keep), the points dragged through
    const strokes = [
      [
        'arrow',
        null,
        [
          [470, 300],
          [380, 200],
        ],
      ],
      [
        'line',
        '#3B82F6',
        [
          [80, 380],
          [300, 380],
        ],
      ],
      [
        'rect',
        '#22C55E',
        [
          [330, 170],
          [560, 230],
        ],
      ],
      [
        'ellipse',
        '#A855F7',
        [
          [60, 250],
          [200, 340],
        ],
      ],
      [
        'pen',
        '#EF4444',
        [
          [480, 110],
          [500, 90],
          [530, 120],
          [560, 95],
          [580, 115],
        ],
      ],
      [
        'marker',
        '#F59E0B',
        [
          [75, 96],
          [300, 96],
        ],
      ],
      [
        'highlight',
        null,
        [
          [70, 130],
          [260, 150],
        ],
      ],
      [
        'blur',
        null,
        [
          [70, 170],
          [250, 200],
        ],
      ],
      [
        'pixelate',
        null,
        [
          [70, 210],
          [250, 240],
        ],
      ],
    ];
    for (const [id, color, points] of strokes) {
      await tool(page, id);
      if (color) await page.click(`[data-color="${color}"]`);
      await dragOn(points);
    }
    await tool(page, 'step');
    await page.click('[data-color="#3B82F6"]');
    let p;
    for (const [x, y] of [
      [30, 30],
      [620, 30],
    ]) {
      p = await at(x, y);
      await page.mouse.click(p.x, p.y);
    }
    await tool(page, 'text');
    p = await at(330, 250);
    await page.mouse.click(p.x, p.y);
    await page.waitForSelector('#text-input:focus');
    await page.keyboard.type('Click here');
    await page.keyboard.press('Delete');
    await page.keyboard.press('Escape');
    await settle(page);
    await tool(page, 'select');
    p = await at(335, 170);
    await page.mouse.click(p.x, p.y);
    await tool(page, 'crop');
    await dragOn([
      [10, 10],
      [630, 395],
    ]);
    await tool(page, 'select');
    p = await at(335, 170);
    await page.mouse.click(p.x, p.y);
    await settle(page);
    const { doc } = await host.copy(page);
    assert.deepEqual(
      doc.shapes.map((s) => s.type),
      ['arrow', 'line', 'rect', 'ellipse', 'pen', 'marker', 'highlight', 'blur', 'pixelate', 'step', 'step', 'text'],
    );
    assert.equal(doc.shapes.at(-1).text, 'Click here', 'keys in the text field never reach the shortcuts');
    assert.deepEqual(
      doc.shapes.filter((s) => s.type === 'step').map((s) => s.n),
      [1, 2],
    );
    assert.deepEqual(doc.crop, { x: 10, y: 10, w: 620, h: 385 });
    mkdirSync('../build/ui-screens', { recursive: true });
    await page.screenshot({ path: '../build/ui-screens/editor-tools.png' });
    await page.click('[data-act="beautify"]');
    await settle(page);
    await page.screenshot({ path: '../build/ui-screens/editor-frame.png' });
    assert.deepEqual(page.errors, []);
    assert.deepEqual(await page.cspViolations(), []);
    await page.context().close();
  });
});
