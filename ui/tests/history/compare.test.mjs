// The compare overlay on the fake host, with small PNG fixtures whose
// changed pixels are known.
import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';
import { closeBrowser, item, library, openMain, png } from './support.mjs';

const WHITE = [255, 255, 255];
const RED = [200, 0, 0];

/** A white PNG with the listed pixels red. */
const marked = (width, height, points) => {
  const set = new Set(points.map(([x, y]) => `${x},${y}`));
  return png(width, height, (x, y) => (set.has(`${x},${y}`) ? RED : WHITE));
};

// Records the frames drawn around changed areas.
const recordStrokes = (page) =>
  page.addInitScript(() => {
    window.__strokes = [];
    const stroke = CanvasRenderingContext2D.prototype.strokeRect;
    CanvasRenderingContext2D.prototype.strokeRect = function record(...args) {
      window.__strokes.push(args);
      return stroke.apply(this, args);
    };
  });

/** Opens the overlay on captures 1 (newer) and 2 (older) with the given images. */
async function openCompare({
  before,
  after,
  sizes = [
    [100, 100],
    [100, 100],
  ],
}) {
  const items = [
    item(1, { width: sizes[1][0], height: sizes[1][1] }),
    item(2, { width: sizes[0][0], height: sizes[0][1] }),
  ];
  const lib = library(items);
  const opened = await openMain('history', { history_list: (args) => lib.list(args) }, { before: recordStrokes });
  opened.bridge.image('/history/2/image.png', before);
  opened.bridge.image('/history/1/image.png', after);
  const { page } = opened;
  await page.waitForSelector('.h-card');
  // The newer one is picked first; the older one must still be Before.
  await page.click('.h-card[data-id="1"] .h-check');
  await page.click('.h-card[data-id="2"] .h-check');
  await page.click('[data-action="h-compare"]');
  await page.waitForSelector('.cmp #cmp-handle');
  return opened;
}

const stats = (page) => page.textContent('#cmp-stats');
const toDiff = async (page) => {
  await page.click('[data-cmp-mode="diff"]');
  await page.waitForFunction(() => !/Calculating/.test(document.querySelector('#cmp-stats').textContent));
};

describe('compare view', () => {
  after(closeBrowser);

  it('frames diagonal neighbours as one area and counts what it frames', async () => {
    const cases = [
      // (0,0) and (16,16) touch through their cells: one box (0,0,32,32).
      [
        100,
        100,
        [
          [0, 0],
          [16, 16],
        ],
        '<0.1% changed · 1 changed areas',
        [[-2, -2, 36, 36]],
      ],
      [20, 20, [[19, 19]], '0.3% changed · 1 changed areas', [[14, 14, 8, 8]]],
    ];
    for (const [w, h, points, text, strokes] of cases) {
      const { page, close } = await openCompare({
        before: marked(w, h, []),
        after: marked(w, h, points),
        sizes: [
          [w, h],
          [w, h],
        ],
      });
      try {
        await toDiff(page);
        assert.equal(await stats(page), text);
        assert.deepEqual(await page.evaluate(() => window.__strokes), strokes);
        const red = await page.evaluate(
          ([x, y]) => [...document.querySelector('#cmp-canvas').getContext('2d').getImageData(x, y, 1, 1).data],
          points[0],
        );
        assert.deepEqual(red, [239, 68, 68, 255]);
      } finally {
        await close();
      }
    }
  });

  it('counts 60 areas and frames only the 50 largest', async () => {
    const points = [];
    for (let i = 0; i < 60; i += 1) points.push([(i % 10) * 32, Math.floor(i / 10) * 32]);
    const { page, close } = await openCompare({
      before: marked(320, 192, []),
      after: marked(320, 192, points),
      sizes: [
        [320, 192],
        [320, 192],
      ],
    });
    try {
      await toDiff(page);
      assert.equal(await stats(page), '<0.1% changed · 60 changed areas');
      assert.equal(await page.evaluate(() => window.__strokes.length), 50);
    } finally {
      await close();
    }
  });

  it('calls identical captures identical and notes differing sizes', async () => {
    const { page, close } = await openCompare({
      before: marked(64, 48, []),
      after: marked(40, 30, []),
      sizes: [
        [64, 48],
        [40, 30],
      ],
    });
    try {
      assert.equal(
        await page.textContent('.cmp-note'),
        'Sizes differ: compared from the top-left corner (64×48 → 40×30)',
      );
      await toDiff(page);
      assert.equal((await stats(page)).trim(), 'The two captures are identical');
      const size = await page.evaluate(() => [
        document.querySelector('#cmp-canvas').width,
        document.querySelector('#cmp-canvas').height,
      ]);
      assert.deepEqual(size, [40, 30]);
      assert.deepEqual(await page.evaluate(() => window.__strokes), []);
    } finally {
      await close();
    }
  });

  it('moves the slider by keys within its ends, Before on the left, and closes on Escape', async () => {
    const { page, close } = await openCompare({ before: marked(10, 10, []), after: marked(10, 10, [[1, 1]]) });
    try {
      assert.match(await page.getAttribute('#cmp-clip img', 'src'), /\/history\/2\/image\.png$/);
      assert.match(await stats(page), /^Before \d\d-\d\d \d\d:\d\d → After \d\d-\d\d \d\d:\d\d$/);
      const now = () => page.getAttribute('#cmp-handle', 'aria-valuenow');
      const seen = [await now()];
      for (const key of ['Shift+ArrowRight', 'Shift+ArrowRight', 'Shift+ArrowRight', 'Shift+ArrowRight', 'ArrowLeft']) {
        await page.keyboard.press(key);
        seen.push(await now());
      }
      assert.deepEqual(seen, ['50', '70', '90', '100', '100', '95']);
      assert.equal(
        await page.evaluate(() => document.querySelector('#cmp-clip').style.clipPath),
        'inset(0px 5% 0px 0px)',
      );
      await page.click('[data-cmp-mode="side"]');
      assert.equal((await page.$$('.cmp-side figure')).length, 2);
      await page.click('[data-cmp-mode="slider"]');
      assert.equal(await now(), '95', 'the position survives a mode switch');
      await page.keyboard.press('Escape');
      assert.equal(await page.$('.cmp'), null);
      assert.equal(await page.evaluate(() => document.activeElement?.dataset.action), 'h-compare');
    } finally {
      await close();
    }
  });

  it('says the images could not be loaded, and tries again on return', async () => {
    const items = [item(1), item(2)];
    const lib = library(items);
    const { page, bridge, close } = await openMain('history', { history_list: (args) => lib.list(args) });
    try {
      await page.waitForSelector('.h-card');
      await page.click('.h-card[data-id="1"] .h-check');
      await page.click('.h-card[data-id="2"] .h-check');
      await page.click('[data-action="h-compare"]');
      await toDiff(page);
      assert.equal(await stats(page), 'The image could not be loaded.');
      bridge.image('/history/1/image.png', marked(100, 100, [[5, 5]]));
      bridge.image('/history/2/image.png', marked(100, 100, []));
      await page.click('[data-cmp-mode="side"]');
      await toDiff(page);
      assert.equal(await stats(page), '<0.1% changed · 1 changed areas');
      await page.mouse.click(5, 5); // the dim backdrop
      assert.equal(await page.$('.cmp'), null);
    } finally {
      await close();
    }
  });
});
