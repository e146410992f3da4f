// The preview card after a region capture: what it shows, its Copy button,
// Esc, and the notices of a failed capture and of a busy clipboard.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  clipboardPng,
  clipboardTargets,
  drag,
  endDesktop,
  key,
  libraryCount,
  meanDifference,
  moveTo,
  savedFiles,
  crop,
  decodePng,
  scale,
  screenshot,
  sleep,
  spread,
  startDesktop,
  waitFor,
  xdo,
} from './harness.mjs';
import { holdClipboard, showOffscreenWindow, texts, waitForOverlay, waitForSample } from './scenes.mjs';

let app;

before(async () => {
  // No auto-close: the card waits for the checks.
  app = await startDesktop({ tray: true, settings: { capture: { previewSeconds: 0 } }, sample: true });
});
after(endDesktop);

const AREA = { x: 40, y: 60, width: 360, height: 200 };
const SMALL = { width: 96, height: 54 };

/** Print Screen and a drag over AREA; resolves with the screen as it was before. */
async function captureArea(area = AREA) {
  await waitForSample();
  const before = await screenshot();
  await key('Print');
  await waitForOverlay(before);
  await drag({ x: area.x, y: area.y }, { x: area.x + area.width, y: area.y + area.height });
  return before;
}

/**
 * The picture on the card's screen is `captured` of the screen `before`,
 * scaled, and not `other`. Both are seen at an eighth of the picture's
 * size, so that the browser's and our resampling of sharp text edges do
 * not count as a difference.
 */
async function cardShows(before, captured, other) {
  const thumb = await app.rect('preview', '.pv-thumb img');
  const inner = {
    x: thumb.x + 1,
    y: thumb.y + 1,
    width: Math.floor(thumb.width) - 2,
    height: Math.floor(thumb.height) - 2,
  };
  const small = { width: Math.floor(inner.width / 8), height: Math.floor(inner.height / 8) };
  const wanted = scale(crop(before, captured), small);
  const elsewhere = scale(crop(before, other), small);
  const differences = await waitFor('the card on the screen', async () => {
    const shown = scale(crop(await screenshot(), inner), small);
    const d = meanDifference(shown, wanted);
    return d < 6 ? { d, control: meanDifference(shown, elsewhere) } : null;
  });
  assert.ok(differences.control > differences.d * 2, `card ${differences.d} vs another area ${differences.control}`);
}

async function shownCard() {
  const page = await app.page('preview');
  await page.locator('#preview[data-view="image"] .pv-thumb img').waitFor({ timeout: 20000 });
  await waitFor('the card image', () =>
    page.locator('.pv-thumb img').evaluate((img) => img.complete && img.naturalWidth > 0),
  );
  return page;
}

test(
  'Print Screen and a drag show the dragged area on the card; Copy puts those pixels on the clipboard',
  { timeout: 240000 },
  async () => {
    const before = await captureArea();
    const expected = crop(before, AREA);
    assert.ok(spread(expected) > 10, 'the captured area holds the sample text, not a flat colour');

    const page = await shownCard();
    // The card says the size the user dragged (the overlay may take the end pixel too).
    const [w, h] = (await page.locator('.pv-title').innerText()).split('×').map((s) => Number(s.trim()));
    assert.ok(Math.abs(w - AREA.width) <= 1 && Math.abs(h - AREA.height) <= 1, `${w}×${h}`);

    const captured = { ...AREA, width: w, height: h };
    await cardShows(before, captured, { ...captured, y: AREA.y + 300 });
    await screenshot('card-image');

    await app.click('preview', '.pv-actions .pv-act-copy');
    await waitFor('the Copied status', async () => /copied/i.test(await app.text('preview', '.pv-status')));
    const png = await waitFor('an image on the clipboard', async () =>
      (await clipboardTargets()).includes('image/png') ? clipboardPng() : null,
    );
    const copied = await decodePng(png);
    assert.equal(copied.width, w);
    assert.equal(copied.height, h);
    const exact = crop(before, { x: AREA.x, y: AREA.y, width: w, height: h });
    assert.ok(meanDifference(copied, exact) < 1, 'the clipboard holds the captured pixels');
  },
);

test('Esc closes the card', { timeout: 240000 }, async () => {
  const page = await shownCard();
  assert.ok(!page.isClosed());
  const { bounds } = await app.entry('preview');
  // The card opens without taking the focus: the user clicks it first.
  await app.click('preview', '.pv-status');
  await key('Escape');
  await app.closed('preview');
  // Its place on the screen shows the bare desktop again, as a stretch of
  // the desktop beside it does.
  const bare = { ...bounds, x: bounds.x - 600 };
  await waitFor('the card gone from the screen', async () => {
    const shot = await screenshot();
    return meanDifference(crop(shot, bounds), crop(shot, bare)) < 1;
  });
  await screenshot('card-closed');
});

/** The card frame's bounds as the program last reported them. */
const cardBounds = () => ({ ...app.viewer.pages.get('preview').bounds });

test('the header moves the card by the distance dragged', { timeout: 240000 }, async () => {
  await captureArea();
  const page = await shownCard();
  const spot = await page.evaluate(() => {
    const head = document.querySelector('.pv-head').getBoundingClientRect();
    const y = head.y + head.height / 2;
    for (let x = head.x + 4; x < head.right; x += 4) {
      const hit = document.elementFromPoint(x, y);
      if (hit?.closest('.pv-head') && !hit.closest('button')) return { x, y };
    }
    return null;
  });
  assert.ok(spot, 'the header has a free spot');
  const start = cardBounds();
  const from = { x: start.x + spot.x * (start.scale || 1), y: start.y + spot.y * (start.scale || 1) };
  await moveTo(from.x, from.y);
  await sleep(100);
  await xdo('mousedown', 1);
  for (let i = 1; i <= 10; i += 1) {
    await moveTo(from.x - 30 * i, from.y - 15 * i);
    await sleep(40);
  }
  await sleep(300);
  await xdo('mouseup', 1);
  const near = (b) => Math.abs(b.x - start.x + 300) <= 3 && Math.abs(b.y - start.y + 150) <= 3;
  const moved = await waitFor('the card moved', () => (near(cardBounds()) ? cardBounds() : null), {
    timeout: 10000,
  }).catch(() => cardBounds());
  await screenshot('card-moved');
  assert.ok(near(moved), `moved by ${moved.x - start.x}, ${moved.y - start.y} for -300, -150`);
  assert.deepEqual([moved.width, moved.height], [start.width, start.height]);
  await app.click('preview', '.pv-status');
  await key('Escape');
  await app.closed('preview');
});

test(
  'two captures in a row each show their own picture on the card, from its first sight on',
  { timeout: 240000 },
  async () => {
    const areas = [AREA, { x: 60, y: 330, width: 300, height: 150 }];
    let place = null;
    for (const [i, area] of areas.entries()) {
      if (app.isOpen('preview')) await app.click('preview', '.pv-head .pv-act-close');
      await app.closed('preview');
      const before = await captureArea(area);
      // The card's first sight on the screen (the overlay gone beside it) is
      // never the card of the capture before.
      if (place) {
        const beside = { ...place, x: place.x - 600 };
        const first = await waitFor(
          'the card on the screen',
          async () => {
            const shot = await screenshot();
            const calm = meanDifference(crop(shot, beside), crop(before, beside)) < 2;
            return calm && meanDifference(crop(shot, place), crop(before, place)) > 3 ? shot : null;
          },
          { every: 20 },
        );
        const d = meanDifference(crop(first, place.thumb), crop(place.shot, place.thumb));
        assert.ok(d > 3, `the card first showed the capture before (${d})`);
      }
      const page = await shownCard();
      const [w, h] = (await page.locator('.pv-title').innerText()).split('×').map((s) => Number(s.trim()));
      assert.ok(Math.abs(w - area.width) <= 1 && Math.abs(h - area.height) <= 1, `card ${i + 1}: ${w}×${h}`);
      const other = areas[1 - i];
      await cardShows(before, { ...area, width: w, height: h }, { ...other, width: w, height: h });
      await screenshot(`card-in-a-row-${i + 1}`);
      const { bounds } = await app.entry('preview');
      const thumb = await app.rect('preview', '.pv-thumb');
      place = { x: bounds.x, y: bounds.y, width: bounds.width, height: bounds.height, thumb, shot: await screenshot() };
    }
  },
);

test(
  'a window capture of a window off the screen fails with the empty-selection notice',
  { timeout: 240000 },
  async () => {
    const offscreen = await showOffscreenWindow();
    try {
      await sleep(500);
      await key('alt+Print');
      const card = await app.page('preview', { timeout: 30000 });
      await card.locator('#preview[data-view="error"]').waitFor({ timeout: 30000 });
      await sleep(500);
      await screenshot('card-error');
      assert.equal(await card.locator('.pv-error p').innerText(), texts['error.emptySelection']);
      // The card offers to try the same capture again.
      assert.equal(await card.locator('#preview').getAttribute('data-mode'), '{"kind":"activeWindow"}');
      await card.locator('.pv-act-retry').waitFor({ timeout: 5000 });
    } finally {
      offscreen.kill();
    }
  },
);

test('a copy that meets a busy clipboard saves a file and says so on the card', { timeout: 240000 }, async () => {
  // Held for longer than the test may take under load; let go at its end.
  const holder = await holdClipboard(240);
  try {
    await captureArea();
    const card = await app.page('preview');
    await card.locator('#preview[data-view="image"] .pv-status').waitFor({ timeout: 30000 });
    await waitFor(
      'the fallback notice',
      async () => (await card.locator('.pv-status').innerText()) === texts['preview.clipboardFallback'],
    );
    await screenshot('card-clipboard-busy');
    assert.equal(await card.locator('.pv-status').getAttribute('data-kind'), 'warn');
    const saved = savedFiles();
    assert.equal(saved.length, 1, 'the capture went to a file');
    // The card now offers the folder instead of Save.
    assert.equal(await card.locator('.pv-act-reveal').count(), 1);
  } finally {
    holder.kill();
  }
});

// What the screen showed right after the rapid presses, and once Escape
// was pressed after them.
const rapid = {};

test(
  'rapid full-screen presses each capture or are refused, and Escape closes any overlay they leave',
  { timeout: 240000 },
  async () => {
    const stored = libraryCount();
    await xdo('key', '--delay', '800', ...Array(15).fill('ctrl+Print'));
    await sleep(4000);
    const captured = libraryCount() - stored;
    assert.ok(captured >= 1 && captured <= 15, `${captured} captures`);
    rapid.pressed = await screenshot('card-after-rapid-presses');
    await key('Escape');
    // The card of the capture that went through may show once the overlay is gone.
    await sleep(3000);
    // The program still answers: the region overlay opens, and Escape closes it.
    const calm = await screenshot('card-after-rapid-presses-and-escape');
    rapid.calm = calm;
    await key('Print');
    await waitForOverlay(calm);
    await key('Escape');
    await waitFor(
      'the overlay closed',
      async () => meanDifference(scale(await screenshot(), SMALL), scale(calm, SMALL)) < 2,
    );
  },
);

// xdotool lets Ctrl go before Print Screen, and the held Print Screen
// auto-repeats; Wine fires a hot key on each repeat, which then matched
// plain Print Screen and opened the region overlay.
test('no rapid Ctrl+Print Screen press opens the region overlay', () => {
  assert.ok(rapid.pressed && rapid.calm, 'the presses ran');
  assert.ok(
    meanDifference(scale(rapid.pressed, SMALL), scale(rapid.calm, SMALL)) < 2,
    'an overlay dimmed the screen after the presses',
  );
});
