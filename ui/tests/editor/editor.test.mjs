// The editor page on the fake host: painting by pixel probes, gestures and
// undo, the export request and its picture, crop and frame, the close
// guard and automatic redaction.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { DEFAULT_FRAME, serializeEditDocument } from '../../assets/editor/document.js';
import { disabled, drag, makePng, probePng, settle, toastText, tool, until, useEditorHost } from './support.mjs';

const RED = [239, 68, 68, 255];
const GREY = [230, 230, 230, 255];

describe('editor page', () => {
  const host = useEditorHost();

  it('paints arrow heads by width and mosaics in whole cells', async () => {
    const page = await host.open('?capture=1');
    const drawing = `/assets/${host.names.get('editor/drawing.js')}`;
    const probes = await page.evaluate(async (url) => {
      const { drawShape } = await import(url);
      const canvas = new OffscreenCanvas(200, 100);
      const ctx = canvas.getContext('2d');
      const at = (x, y) => [...ctx.getImageData(Math.round(x), Math.round(y), 1, 1).data];
      const out = {};
      for (const width of [2, 4, 8]) {
        ctx.fillStyle = '#fff';
        ctx.fillRect(0, 0, 200, 100);
        drawShape(ctx, { id: 1, color: '#3B82F6', width, type: 'arrow', a: { x: 20, y: 50 }, b: { x: 180, y: 50 } });
        const length = Math.max(14, 5 * width + 4);
        const base = 180 - length * Math.cos(Math.PI / 7);
        const side = 0.5 * length * Math.sin(Math.PI / 7);
        out[width] = {
          inside: at(base + 2, 50 + side),
          outside: at(base - 2, 50 + side),
          tip: at(172, 50),
          shaft: at(60, 50),
        };
      }
      const stripes = new OffscreenCanvas(200, 200);
      const sctx = stripes.getContext('2d');
      for (let x = 0; x < 200; x += 4) {
        sctx.fillStyle = '#000';
        sctx.fillRect(x, 0, 2, 200);
        sctx.fillStyle = '#fff';
        sctx.fillRect(x + 2, 0, 2, 200);
      }
      drawShape(sctx, {
        id: 2,
        color: '#000000',
        width: 2,
        type: 'pixelate',
        box: { x: 10, y: 10, w: 50, h: 50 },
        cell: 16,
      });
      const s = (x, y) => [...sctx.getImageData(x, y, 1, 1).data];
      out.mosaic = {
        first: s(10, 10),
        sameCell: s(25, 25),
        farCorner: s(73, 73),
        right: s(75, 40),
        below: s(40, 75),
        left: s(8, 40),
      };
      return out;
    }, drawing);
    const BLUE = [59, 130, 246, 255];
    const WHITE = [255, 255, 255, 255];
    for (const width of [2, 4, 8]) {
      assert.deepEqual(probes[width].inside, BLUE, `width ${width}: inside the head`);
      assert.deepEqual(probes[width].outside, WHITE, `width ${width}: behind the head`);
      assert.deepEqual(probes[width].tip, BLUE);
      assert.deepEqual(probes[width].shaft, BLUE);
    }
    const m = probes.mosaic;
    const grey = (p) => p[0] > 60 && p[0] < 200 && p[0] === p[1] && p[1] === p[2];
    assert.ok(grey(m.first) && grey(m.farCorner), `cells are averages: ${m.first} ${m.farCorner}`);
    assert.deepEqual(m.sameCell, m.first, 'one cell, one colour');
    for (const key of ['right', 'below', 'left'])
      assert.ok([0, 255].includes(m[key][0]), `${key} of the 64 × 64 cells stays sharp`);
    await page.context().close();
  });

  it('makes a drag one shape and one undo step, with Shift and Esc', async () => {
    const page = await host.open('?capture=1');
    assert.equal(await disabled(page, 'btn-undo'), true);
    await tool(page, 'rect');
    await drag(page, { x: 50, y: 50 }, { x: 150, y: 120 });
    assert.equal(await disabled(page, 'btn-undo'), false);
    let { doc } = await host.copy(page);
    assert.deepEqual(doc.shapes, [
      {
        id: 1,
        color: '#EF4444',
        width: 4,
        type: 'rect',
        box: { x: 50, y: 50, w: 100, h: 70 },
        rounded: true,
        fill: false,
      },
    ]);
    await page.keyboard.press('Control+z');
    await settle(page);
    assert.equal(await disabled(page, 'btn-undo'), true, 'one step undid the whole drag');
    assert.equal(await disabled(page, 'btn-redo'), false);

    // Shift: a square above the start; an arrow at 50° snaps to 45°.
    await drag(page, { x: 200, y: 200 }, { x: 230, y: 190 }, { shift: true });
    await tool(page, 'arrow');
    await drag(
      page,
      { x: 100, y: 250 },
      { x: 100 + 60 * Math.cos(0.8727), y: 250 - 60 * Math.sin(0.8727) },
      { shift: true },
    );
    // Esc with nothing under way clears the selection.
    assert.equal(await disabled(page, 'btn-del'), false);
    await page.keyboard.press('Escape');
    await settle(page);
    assert.equal(await disabled(page, 'btn-del'), true);
    // Esc during a drag discards the shape.
    await tool(page, 'ellipse');
    await drag(page, { x: 300, y: 50 }, { x: 380, y: 120 }, { release: false });
    await page.keyboard.press('Escape');
    await page.mouse.up();
    await settle(page);
    ({ doc } = await host.copy(page));
    assert.deepEqual(
      doc.shapes.map((s) => s.type),
      ['rect', 'arrow'],
    );
    assert.deepEqual(doc.shapes[0].box, { x: 200, y: 170, w: 30, h: 30 });
    const [a, b] = [doc.shapes[1].a, doc.shapes[1].b];
    assert.ok(Math.abs(Math.atan2(a.y - b.y, b.x - a.x) - Math.PI / 4) < 0.02, 'arrow at 45°');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('moves the selected shape with any drawing tool and puts an abandoned drag back', async () => {
    const page = await host.open('?capture=1');
    await tool(page, 'rect');
    await drag(page, { x: 100, y: 100 }, { x: 200, y: 160 });
    // The new rectangle is selected: a press on its outline moves it, one
    // deep inside draws another.
    await drag(page, { x: 100, y: 130 }, { x: 110, y: 140 });
    await drag(page, { x: 160, y: 140 }, { x: 180, y: 150 });
    // v keeps the selection; arrow keys move by 1, with Shift by 10.
    await page.keyboard.press('v');
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Shift+ArrowDown');
    // Esc in the middle of a move puts the shape back and records nothing.
    await drag(page, { x: 110, y: 140 }, { x: 250, y: 250 }, { release: false });
    await page.keyboard.press('Escape');
    await page.mouse.up();
    await settle(page);
    const { doc } = await host.copy(page);
    assert.deepEqual(
      doc.shapes.map((s) => s.box),
      [
        { x: 110, y: 110, w: 100, h: 60 },
        { x: 161, y: 150, w: 20, h: 10 },
      ],
    );
    // Draw, move, draw, two key moves: five steps to undo.
    for (let i = 0; i < 5; i += 1) await page.keyboard.press('Control+z');
    await settle(page);
    assert.equal(await disabled(page, 'btn-undo'), true);
    await page.context().close();
  });

  it('copies a PNG of the arrow and records it in the history once', async () => {
    const page = await host.open('?capture=1');
    const clean = await host.copy(page);
    assert.deepEqual(clean.call.headers['x-mv-action'], 'copy');
    assert.equal(clean.call.headers['x-mv-history'], undefined, 'an unedited image records nothing');
    await drag(page, { x: 50, y: 150 }, { x: 300, y: 150 });
    const { call, doc } = await host.copy(page);
    assert.equal(call.headers['x-mv-history'], '1');
    assert.equal(call.headers['content-type'], 'application/octet-stream');
    const png = await probePng(page, call.body, [
      [150, 150],
      [150, 151],
      [150, 160],
      [295, 150],
      [40, 150],
    ]);
    assert.equal(png.width, 400);
    assert.equal(png.height, 300);
    assert.deepEqual(png.pixels, [RED, RED, GREY, RED, GREY]);
    assert.deepEqual(host.bridge.callsOf('history_set_edit').at(-1).args, {
      id: 90,
      base: 51,
      doc: JSON.stringify({ v: 1, width: 400, height: 300, crop: null, shapes: doc.shapes, frame: null }),
    });
    assert.equal(await toastText(page), 'Copied to clipboard');
    // Nothing new since: the next export names the recorded item.
    await page.keyboard.press('Control+s');
    await until(() => host.bridge.callsOf('editor_export').at(-1).headers['x-mv-action'] === 'save', 'the save');
    assert.equal(host.bridge.callsOf('editor_export').at(-1).headers['x-mv-history-id'], '90');
    await page.context().close();
  });

  it('exports a cropped, framed picture at the framed size', async () => {
    const base = makePng(1000, 800, (x, y) => [x % 256, y % 256, 100]);
    host.bridge.image('/history/7/image.png', base);
    const stored = {
      width: 1000,
      height: 800,
      crop: { x: 100, y: 100, w: 800, h: 600 },
      shapes: [],
      frame: { ...DEFAULT_FRAME },
    };
    host.bridge.answer('history_edit_state', { base: 7, doc: serializeEditDocument(stored) });
    const page = await host.open('?history=21');
    assert.equal(await toastText(page), 'Previous edit restored · shapes are still editable');
    assert.equal(await page.textContent('#ed-size'), '944 × 744');
    const { call } = await host.copy(page);
    assert.equal(call.headers['x-mv-history'], undefined, 'a restored document is already recorded');
    const png = await probePng(page, call.body, [
      [0, 0],
      [943, 743],
      [472, 372],
    ]);
    assert.deepEqual([png.width, png.height], [944, 744]);
    assert.deepEqual(
      png.pixels[2].slice(0, 3),
      [(100 + 400) % 256, (100 + 300) % 256, 100],
      'the crop sits inside the frame',
    );
    // The gradient's two corners.
    assert.ok(
      Math.abs(png.pixels[0][0] - 0x63) < 6 && Math.abs(png.pixels[1][0] - 0xec) < 6,
      `${png.pixels[0]} ${png.pixels[1]}`,
    );
    assert.deepEqual(
      host.bridge.requests.filter((p) => p.startsWith('/mv/history/')),
      ['/mv/history/7/image.png'],
    );
    // The base image is the one read for redaction, and read anew.
    host.bridge.answer('ocr_history', { text: 'stored', lines: [], language: '', actions: [] });
    await page.click('#btn-redact');
    await until(async () => (await toastText(page)) === 'No personal data found to redact.', 'the empty redaction');
    assert.deepEqual(host.bridge.callsOf('ocr_history').at(-1).args, { id: 7, force: true });
    host.bridge.answer('history_edit_state', null);
    await page.context().close();

    // A crop drawn with the tool, cut to the image, then framed at M.
    const drawn = await host.open('?capture=1');
    await tool(drawn, 'crop');
    await drag(drawn, { x: -30, y: 100 }, { x: 200, y: 200 });
    await drawn.click('[data-act="beautify"]');
    await settle(drawn);
    assert.equal(await drawn.textContent('#ed-size'), '236 × 136'); // pad 18 = 0.09 × 200
    const framed = await host.copy(drawn);
    assert.deepEqual(framed.doc.crop, { x: 0, y: 100, w: 200, h: 100 });
    assert.deepEqual(framed.doc.frame, DEFAULT_FRAME);
    const out = await probePng(drawn, framed.call.body, [[0, 0]]);
    assert.deepEqual([out.width, out.height], [236, 136]);
    await drawn.context().close();
  });

  it('keeps the window on unsaved work unless the answer is yes', async () => {
    const page = await host.open('?capture=1');
    const closes = () => host.bridge.shellCalls.filter((c) => c.command === 'window.destroy').length;
    const asks = () => host.bridge.shellCalls.filter((c) => c.command === 'dialog.confirm').length;
    // Nothing edited: closes without asking.
    let before = [closes(), asks()];
    host.bridge.emit('editor', 'mv-window:close-requested');
    await until(() => closes() > before[0], 'the close');
    assert.equal(asks(), before[1]);
    await drag(page, { x: 50, y: 50 }, { x: 150, y: 120 });
    host.bridge.shell('dialog.confirm', false);
    before = [closes(), asks()];
    host.bridge.emit('editor', 'mv-window:close-requested');
    await until(() => asks() > before[1], 'the question');
    await settle(page);
    assert.equal(closes(), before[0], 'answered no: the window stays');
    assert.equal(
      host.bridge.shellCalls.at(-1).args.message,
      'You have changes that were not copied or saved. Discard them?',
    );
    host.bridge.shell('dialog.confirm', true);
    host.bridge.emit('editor', 'mv-window:close-requested');
    await until(() => closes() > before[0], 'the close after yes');
    host.bridge.shell('dialog.confirm', false);
    await page.context().close();
  });

  it('covers an e-mail address and a card number in one undo step', async () => {
    const word = (text, x, y, w) => ({ text, x, y, w, h: 20 });
    host.bridge.answer('ocr_capture', {
      text: '',
      lines: [
        { text: '', words: [word('Mail', 20, 40, 40), word('ana@example.com', 70, 40, 150)] },
        {
          text: '',
          words: [
            word('Card', 20, 80, 40),
            word('4111', 70, 80, 40),
            word('1111', 115, 80, 40),
            word('1111', 160, 80, 40),
            word('1111', 205, 80, 40),
          ],
        },
        { text: '', words: [word('Nothing', 20, 120, 70), word('here', 95, 120, 40)] },
      ],
      language: 'en',
      actions: [],
    });
    const page = await host.open('?capture=1', {
      boot: (b) => ({ ...b, config: { ...b.config, privacy: { ...b.config.privacy, autoRedactInEditor: true } } }),
    });
    await until(async () => (await toastText(page).catch(() => '')).startsWith('Covered'), 'the redaction');
    assert.equal(await toastText(page), 'Covered 2 (e-mail 1, card 1) · Undo with Ctrl+Z');
    assert.deepEqual(host.bridge.callsOf('ocr_capture').at(-1).args, { id: 1 });
    let { doc } = await host.copy(page);
    assert.deepEqual(doc.shapes, [
      { id: 1, type: 'pixelate', color: '#000000', width: 2, box: { x: 67, y: 37, w: 156, h: 26 }, cell: 10 },
      { id: 2, type: 'pixelate', color: '#000000', width: 2, box: { x: 67, y: 77, w: 181, h: 26 }, cell: 10 },
    ]);
    // A second run finds everything covered.
    await page.click('#btn-redact');
    await until(async () => (await toastText(page)) === 'Everything found is already covered.', 'the second run');
    await page.keyboard.press('Control+z');
    ({ doc } = await host.copy(page));
    assert.deepEqual(doc.shapes, []);
    assert.equal(await disabled(page, 'btn-undo'), true);
    await page.context().close();
  });
});
