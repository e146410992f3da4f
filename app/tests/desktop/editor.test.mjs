// The editor opened from the card: an arrow, a rectangle and typed text,
// saved, give a file with those marks at the places they were drawn. Its
// header moves and maximises the window, and closing it with marks not yet
// saved asks first.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, test } from 'node:test';
import {
  click,
  crop,
  decodePng,
  drag,
  endDesktop,
  key,
  meanDifference,
  moveTo,
  saveShot,
  savedFiles,
  scale as scaleImage,
  screenshot,
  sleep,
  spread,
  startDesktop,
  type,
  waitFor,
  xdo,
} from './harness.mjs';
import { waitForOverlay } from './scenes.mjs';

let app;

before(async () => {
  app = await startDesktop({ tray: true, settings: { capture: { previewSeconds: 0 } }, sample: true });
});
after(endDesktop);

const AREA = { x: 20, y: 80, width: 600, height: 400 };
const RED = [0xef, 0x44, 0x44];

/** Whether a pixel of the image is the default mark colour. */
function isRed(image, x, y) {
  const i = (Math.round(y) * image.width + Math.round(x)) * 3;
  const [r, g, b] = [image.data[i], image.data[i + 1], image.data[i + 2]];
  return Math.abs(r - RED[0]) < 40 && Math.abs(g - RED[1]) < 40 && Math.abs(b - RED[2]) < 40;
}

/** How many pixels of a box of the image are red. */
function redIn(image, box) {
  let n = 0;
  for (let y = Math.max(0, box.y); y < Math.min(image.height, box.y + box.h); y += 1) {
    for (let x = Math.max(0, box.x); x < Math.min(image.width, box.x + box.w); x += 1) if (isRed(image, x, y)) n += 1;
  }
  return n;
}

test(
  'an arrow, a rectangle and typed text are in the saved file where they were drawn',
  { timeout: 240000 },
  async () => {
    const before = await screenshot();
    await key('Print');
    await waitForOverlay(before);
    await drag({ x: AREA.x, y: AREA.y }, { x: AREA.x + AREA.width, y: AREA.y + AREA.height });
    const card = await app.page('preview');
    await card.locator('#preview[data-view="image"] .pv-act-edit').waitFor({ timeout: 20000 });
    const [w, h] = (await card.locator('.pv-title').innerText()).split('×').map((s) => Number(s.trim()));
    await app.click('preview', '.pv-act-edit');

    const editor = await app.page('editor', { timeout: 30000 });
    await editor
      .locator('body[data-ready="true"], #app[data-ready="true"], [data-ready="true"]')
      .first()
      .waitFor({ state: 'attached', timeout: 20000 });
    await waitFor('the picture in the editor', async () => /×|x/.test(await editor.locator('#ed-size').innerText()));
    await sleep(800);

    // The stage fits the picture at most at 100 %, centred above the tool bar.
    const stage = await app.rect('editor', '#stage');
    const scale = Math.min(1, (stage.width - 64) / w, (stage.height - 76 - 64) / h);
    const ox = stage.x + (stage.width - w * scale) / 2;
    const oy = stage.y + (stage.height - 76 - h * scale) / 2;
    const screenOf = (p) => ({ x: ox + p.x * scale, y: oy + p.y * scale });

    await app.click('editor', '[data-tool="arrow"]');
    await drag(screenOf({ x: 60, y: 300 }), screenOf({ x: 260, y: 300 }));
    await app.click('editor', '[data-tool="rect"]');
    await drag(screenOf({ x: 340, y: 60 }), screenOf({ x: 540, y: 200 }));
    await app.click('editor', '[data-tool="text"]');
    const at = screenOf({ x: 60, y: 60 });
    await click(at.x, at.y);
    await editor.locator('#text-input:not([hidden])').waitFor({ timeout: 5000 });
    await type('HELLO');
    await key('Escape');
    await sleep(400);
    await screenshot('editor-annotated');

    const existing = new Set(savedFiles());
    await app.click('editor', '[data-act="save"]');
    const file = await waitFor('the saved file', () =>
      savedFiles().find((f) => !existing.has(f) && fs.statSync(f).size > 0),
    );
    await sleep(300);
    const image = await decodePng(fs.readFileSync(file));
    await saveShot(image, 'editor-saved');
    assert.equal(image.width, w);
    assert.equal(image.height, h);
    // The arrow's shaft along y = 300, the rectangle's edges, the text's box.
    assert.ok(redIn(image, { x: 80, y: 295, w: 120, h: 10 }) > 200, 'arrow');
    assert.ok(redIn(image, { x: 360, y: 55, w: 160, h: 10 }) > 200, 'rectangle top edge');
    assert.ok(redIn(image, { x: 335, y: 80, w: 10, h: 100 }) > 150, 'rectangle left edge');
    assert.equal(redIn(image, { x: 370, y: 90, w: 140, h: 80 }), 0, 'the rectangle is not filled');
    assert.ok(redIn(image, { x: 60, y: 60, w: 140, h: 40 }) > 150, 'text');
    // Nothing red elsewhere: the capture itself is black text on white.
    assert.equal(redIn(image, { x: 0, y: 340, w: w, h: h - 340 }), 0);
  },
);

/** The editor frame's bounds as the program last reported them. */
const editorBounds = () => ({ ...app.viewer.pages.get('editor').bounds });

/** A screen point of the header that is no button: the drag region. */
async function headerSpot() {
  const editor = await app.page('editor');
  const spot = await editor.evaluate(() => {
    const top = document.querySelector('.ed-top').getBoundingClientRect();
    const y = top.y + top.height / 2;
    for (let x = top.x + top.width / 2; x < top.right; x += 4) {
      const hit = document.elementFromPoint(x, y);
      if (hit?.closest('.ed-top') && !hit.closest('button, .ed-pop, input, select')) return { x, y };
    }
    return null;
  });
  assert.ok(spot, 'the header has a free spot');
  const b = editorBounds();
  return { x: b.x + spot.x * (b.scale || 1), y: b.y + spot.y * (b.scale || 1) };
}

/** Presses on the header's free spot, moves by (dx, dy) slowly, lets go. */
async function dragHeader(dx, dy) {
  const from = await headerSpot();
  // Held a moment before moving, as a hesitant hand does.
  await moveTo(from.x, from.y);
  await sleep(100);
  await xdo('mousedown', 1);
  await sleep(1000);
  for (let i = 1; i <= 10; i += 1) {
    await moveTo(from.x + (dx * i) / 10, from.y + (dy * i) / 10);
    await sleep(40);
  }
  await sleep(300);
  await xdo('mouseup', 1);
}

/** The screen rectangles of the Save and Copy buttons, at the right end of the header, where the page has them now. */
async function headerEnd() {
  const editor = await app.page('editor');
  const css = await editor.evaluate(() =>
    ['save', 'copy'].map((act) => {
      const r = document.querySelector(`[data-act="${act}"]`).getBoundingClientRect();
      return { x: r.x, y: r.y, width: r.width, height: r.height };
    }),
  );
  const b = editorBounds();
  const scale = b.scale || 1;
  // The inner part: the buttons' rounded borders left out.
  return css.map((r) => ({
    x: b.x + (r.x + 4) * scale,
    y: b.y + (r.y + 4) * scale,
    width: (r.width - 8) * scale,
    height: (r.height - 8) * scale,
  }));
}

/** The mean colour of a rectangle of the image. */
function meanColour(image, rect) {
  const { data } = crop(image, rect);
  const sum = [0, 0, 0];
  for (let i = 0; i < data.length; i += 1) sum[i % 3] += data[i];
  return sum.map((v) => v / (data.length / 3));
}

// The primary button's blue (with its white label) against the light ones.
const isBlue = ([r, , b]) => b > 180 && r < 130;
const isLight = ([r, g, b]) => r > 200 && g > 200 && b > 200;
const isBlack = (colour) => colour.every((channel) => channel < 2);

test('a double click on the header maximises the editor, and another restores it', { timeout: 240000 }, async (t) => {
  const start = editorBounds();
  for (const [what, done] of [
    ['maximised', (b) => b.width >= 1900 && b.height > start.height],
    ['restored', (b) => b.width === start.width && b.height === start.height],
  ]) {
    const spot = await headerSpot();
    const was = editorBounds();
    await moveTo(spot.x, spot.y);
    await sleep(100);
    await xdo('click', '--repeat', 2, '--delay', 80, 1);
    await waitFor(`the editor ${what}`, () => done(editorBounds()), { timeout: 5000 });
    // Until the page's picture of the new size comes, the part of the
    // header that was not there before never stands empty: no old, smaller
    // picture in a corner.
    const b = editorBounds();
    const grown = { x: b.x + was.width, y: b.y, width: b.width - was.width, height: 40 * b.scale };
    let empty = null;
    let black = null;
    const look = async () => {
      const image = await screenshot();
      if (grown.width > 0 && spread(crop(image, grown)) <= 4) {
        // A client wholly black for a moment is a known fault under Wine,
        // not yet mended; an empty strip of any other colour is a frame
        // that drew its old picture unstretched.
        if (isBlack(meanColour(image, b))) black ??= image;
        else empty ??= image;
      }
      return image;
    };
    // Seen at once: the page's answer below takes a moment on a busy machine.
    let seen = await look();
    const [save, copy] = await headerEnd();
    // Drawn at the new size: Save light and Copy blue where the page has them
    // (a stretched old picture has them elsewhere).
    await waitFor(
      `the editor ${what} drawn at its new size`,
      async () => {
        seen = await look();
        return isLight(meanColour(seen, save)) && isBlue(meanColour(seen, copy));
      },
      { timeout: 10000 },
    ).catch(async (error) => {
      if (seen) await saveShot(seen, `editor-${what}-not-drawn`);
      throw error;
    });
    await screenshot(`editor-${what}`);
    if (black) {
      await saveShot(black, `editor-${what}-black`);
      t.diagnostic(`the ${what} editor stood black for a moment (the known fault under Wine)`);
    }
    if (empty) await saveShot(empty, `editor-${what}-empty`);
    assert.equal(empty, null, `the ${what} editor's new part stood empty`);
  }
});

test('the header moves the editor by the distance dragged', { timeout: 240000 }, async () => {
  const start = editorBounds();
  await dragHeader(-120, -50);
  // The last move may reach the program a moment after the release.
  const near = (b) => Math.abs(b.x - start.x + 120) <= 3 && Math.abs(b.y - start.y + 50) <= 3;
  const moved = await waitFor('the editor moved', () => (near(editorBounds()) ? editorBounds() : null), {
    timeout: 10000,
  }).catch(() => editorBounds());
  await screenshot('editor-moved');
  assert.ok(near(moved), `moved by ${moved.x - start.x}, ${moved.y - start.y} for -120, -50`);
  assert.deepEqual([moved.width, moved.height], [start.width, start.height]);
});

test('closing the editor with a mark not yet saved asks first, and No keeps it open', { timeout: 240000 }, async () => {
  const stage = await app.rect('editor', '#stage');
  await app.click('editor', '[data-tool="rect"]');
  const mid = { x: stage.x + stage.width / 2, y: stage.y + stage.height / 2 };
  await drag({ x: mid.x - 80, y: mid.y - 60 }, { x: mid.x + 40, y: mid.y + 20 });
  await sleep(400);
  // The middle of the editor, seen small: the question stands over it.
  const b = editorBounds();
  const middle = { x: b.x + b.width / 2 - 250, y: b.y + b.height / 2 - 90, width: 500, height: 180 };
  const seen = (image) => scaleImage(crop(image, middle), { width: 50, height: 18 });
  const before = seen(await screenshot());
  const asked = async () => meanDifference(seen(await screenshot()), before) > 6;
  for (const [answer, stays] of [
    ['n', true],
    ['y', false],
  ]) {
    await key('alt+F4');
    await waitFor('the question', asked, { timeout: 15000 });
    await screenshot(`editor-close-asks-${answer}`);
    await key(answer);
    if (!stays) break;
    await waitFor('the question gone', async () => !(await asked()), { timeout: 15000 });
    assert.ok(app.isOpen('editor'), 'No keeps the editor open');
  }
  await app.closed('editor');
});
