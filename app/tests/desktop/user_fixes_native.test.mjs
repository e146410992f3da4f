// What a user met on the desktop and should not meet again, in English,
// German and Korean, light and dark: the caption buttons drawn as symbols,
// the magnifier's colour readout whole, no line left where the hint was
// while dragging, P pressed while dragging pinning the dragged region, and
// pins kept above the main window and off the taskbar.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import {
  crop,
  endDesktop,
  moveTo,
  readSettings,
  SCREEN,
  screenshot,
  sleep,
  startDesktop,
  waitFor,
  xdo,
  key,
} from './harness.mjs';
import { waitForOverlay } from './scenes.mjs';

after(endDesktop);

const at = (image, x, y) => {
  const i = (y * image.width + x) * 3;
  return [image.data[i], image.data[i + 1], image.data[i + 2]];
};
const near = (a, b, by) => a.every((v, i) => Math.abs(v - b[i]) <= by);
const dark = (p) => p[0] + p[1] + p[2] < 192;

/**
 * The dark pixels of an area and how many of them have a dark mirror image
 * across the middle of their own extent: a cross (Marlett's close glyph) is
 * symmetric, the letter "r" drawn in its place is not.
 */
function mirrored(image) {
  let left = image.width;
  let right = -1;
  for (let y = 0; y < image.height; y += 1)
    for (let x = 0; x < image.width; x += 1)
      if (dark(at(image, x, y))) {
        left = Math.min(left, x);
        right = Math.max(right, x);
      }
  let count = 0;
  let matched = 0;
  for (let y = 0; y < image.height; y += 1)
    for (let x = left; x <= right; x += 1) {
      if (!dark(at(image, x, y))) continue;
      count += 1;
      if (dark(at(image, left + right - x, y))) matched += 1;
    }
  return { count, matched };
}

/** Print Screen with the pointer at `pointer`; resolves once the overlay shows. */
async function openOverlay(pointer) {
  await moveTo(pointer.x, pointer.y);
  await sleep(200);
  const before = await screenshot();
  await key('Print');
  await waitForOverlay(before);
  await sleep(300);
}

const ACCENT = [0x3b, 0x82, 0xf6]; // the magnifier's frame
const BOX = [0x18, 0x18, 0x1b]; // label, hint and readout boxes

const looks = [
  { language: 'en', theme: 'light' },
  { language: 'de', theme: 'dark' },
  { language: 'ko', theme: 'light' },
];

for (const { language, theme } of looks) {
  describe(`in ${language}, ${theme}`, () => {
    let app;
    const name = (what) => `user-native-${what}-${language}-${theme}`;
    before(async () => {
      app = await startDesktop({ language, theme, settings: { capture: { previewSeconds: 0 } } });
      const main = await app.page('main', { timeout: 60000 });
      await main.locator('.tiles .tile').first().waitFor({ timeout: 30000 });
      await waitFor('the main window on the screen', () => app.viewer.pages.get('main')?.shown !== false);
    });
    after(async () => {
      await key('Escape').catch(() => {});
      await app?.stop();
    });

    test('the caption buttons show symbols, not the letters standing for them', { timeout: 120000 }, async () => {
      const { bounds } = await app.entry('main');
      // The close button: the caption's last button, above the client area's right end.
      const button = { x: bounds.x + bounds.width - 22, y: bounds.y - 19, width: 20, height: 17 };
      const glyph = await waitFor('the caption drawn', async () => {
        const found = mirrored(crop(await screenshot(), button));
        return found.count > 8 ? found : null;
      });
      await screenshot(name('caption'));
      assert.ok(glyph.matched >= glyph.count * 0.9, `${glyph.matched} of ${glyph.count} dark pixels mirrored`);
    });

    test('the magnifier shows its colour readout whole', { timeout: 120000 }, async () => {
      // Over the plain desktop left of the main window.
      const pointer = { x: 150, y: 600 };
      await openOverlay(pointer);
      await moveTo(pointer.x + 4, pointer.y + 2);
      await sleep(600);
      const shot = await screenshot(name('magnifier'));
      await key('Escape');
      // The strip's middle row, from inside the box to its right frame.
      const strip = pointer.y + 2 + 24 + 120;
      const row = strip + 20;
      let frame = -1;
      for (let x = pointer.x + 4 + 24 + 60; x < pointer.x + 400 && frame < 0; x += 1)
        if (near(at(shot, x, row), ACCENT, 40)) frame = x;
      assert.ok(frame > 0, 'the magnifier frame was found');
      // The colour line's rightmost lit pixel keeps clear of the frame.
      let text = -1;
      for (let y = strip + 21; y < strip + 38; y += 1)
        for (let x = pointer.x + 4 + 24; x < frame; x += 1) {
          const p = at(shot, x, y);
          if (p[0] + p[1] + p[2] > 250) text = Math.max(text, x);
        }
      assert.ok(text > 0, 'the colour line was found');
      assert.ok(frame - text >= 4, `text ends ${frame - text} px before the frame`);
    });

    test('dragging leaves nothing of the hint box on the screen', { timeout: 120000 }, async () => {
      await openOverlay({ x: 200, y: 700 });
      const shot = await screenshot();
      // The hint box: the dark box centred at the top.
      const middle = Math.round(shot.width / 2);
      let top = -1;
      for (let y = 0; y < 120 && top < 0; y += 1) if (near(at(shot, middle, y), BOX, 6)) top = y;
      assert.ok(top >= 0, 'the hint box was found');
      let bottom = top;
      while (near(at(shot, middle, bottom + 1), BOX, 6)) bottom += 1;
      let left = middle;
      while (near(at(shot, left - 1, top + 4), BOX, 6)) left -= 1;
      const band = { x: left - 3, y: top - 3, width: 2 * (middle - left) + 6, height: bottom - top + 7 };

      await xdo('mousedown', 1);
      for (let i = 1; i <= 6; i += 1) {
        await moveTo(200 + 30 * i, 700 + 20 * i);
        await sleep(30);
      }
      await sleep(500);
      const during = crop(await screenshot(name('dragging')), band);
      await xdo('mouseup', 1);
      // The band lies on the plain desktop: dimmed, it is one colour.
      const ground = at(during, 0, 0);
      let left_over = 0;
      for (let y = 0; y < during.height; y += 1)
        for (let x = 0; x < during.width; x += 1) if (!near(at(during, x, y), ground, 12)) left_over += 1;
      assert.equal(left_over, 0, 'pixels of the hint box left on the screen');
      // The drag itself was captured; its card stays aside, bottom right.
      await app.page('preview', { timeout: 30000 });
    });

    test('P pressed while dragging pins the dragged region', { timeout: 120000 }, async () => {
      const from = { x: 60, y: 300 };
      const to = { x: 360, y: 500 };
      await openOverlay(from);
      await xdo('mousedown', 1);
      for (let i = 1; i <= 8; i += 1) {
        await moveTo(from.x + ((to.x - from.x) * i) / 8, from.y + ((to.y - from.y) * i) / 8);
        await sleep(25);
      }
      await xdo('key', 'p');
      await sleep(150);
      await xdo('mouseup', 1);
      await waitFor('the pin noted in the settings', () => readSettings().state?.onboarding?.pinned === true, {
        timeout: 30000,
      });
      // The pin's one-pixel frame lies just outside the region it shows.
      const edges = await waitFor('the pin on the screen', async () => {
        const shot = await screenshot();
        const frame = (p) => near(p, [160, 160, 160], 24) || near(p, ACCENT, 40);
        let hits = 0;
        let total = 0;
        for (let y = from.y + 4; y < to.y - 4; y += 1) {
          total += 2;
          if (frame(at(shot, from.x - 1, y))) hits += 1;
          if (frame(at(shot, to.x + 1, y))) hits += 1;
        }
        return hits >= total * 0.9 ? { hits, total } : null;
      });
      await screenshot(name('pinned'));
      assert.ok(edges.hits >= edges.total * 0.9);
    });

    test('a pin has no taskbar button and stays above the main window coming back', { timeout: 150000 }, async () => {
      const { bounds } = await app.entry('main');
      // Half on the desktop, half over the main window.
      const from = { x: bounds.x - 120, y: bounds.y + 60 };
      const to = { x: bounds.x + 180, y: bounds.y + 240 };
      const bar = { x: 215, y: SCREEN.height - 18, width: 500, height: 14 }; // right of the main window's button
      const plain = (image) => {
        const ground = at(image, image.width - 1, 0);
        let other = 0;
        for (let y = 0; y < image.height; y += 1)
          for (let x = 0; x < image.width; x += 1) if (!near(at(image, x, y), ground, 12)) other += 1;
        return other;
      };
      assert.equal(plain(crop(await screenshot(), bar)), 0, 'the taskbar holds only the main window');
      await openOverlay(from);
      await xdo('mousedown', 1);
      for (let i = 1; i <= 8; i += 1) {
        await moveTo(from.x + ((to.x - from.x) * i) / 8, from.y + ((to.y - from.y) * i) / 8);
        await sleep(25);
      }
      await xdo('key', 'p');
      await sleep(150);
      await xdo('mouseup', 1);
      // The pin's right frame edge lies over the main window.
      const framed = (shot) => {
        const frame = (p) => near(p, [160, 160, 160], 24) || near(p, ACCENT, 40);
        let hits = 0;
        for (let y = from.y + 4; y < to.y - 4; y += 1) if (frame(at(shot, to.x + 1, y))) hits += 1;
        return hits >= (to.y - from.y - 8) * 0.9;
      };
      await waitFor('the pin over the main window', async () => framed(await screenshot()), { timeout: 30000 });
      await sleep(1000);
      assert.equal(plain(crop(await screenshot(name('pin-taskbar')), bar)), 0, 'a taskbar button for the pin');

      // A capture from the main window hides it; given up, it comes back in front.
      const main = await app.page('main');
      await main.locator('.tiles .tile').first().click();
      await waitFor('the main window hidden', () => app.viewer.pages.get('main')?.shown === false, { timeout: 30000 });
      await sleep(1500);
      await key('Escape');
      await waitFor('the main window back', () => app.viewer.pages.get('main')?.shown !== false, { timeout: 30000 });
      await sleep(1500);
      const back = await screenshot(name('pin-over-main'));
      assert.ok(framed(back), 'the pin stays above the main window');
    });
  });
}
