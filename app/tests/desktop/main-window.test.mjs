// The main window as a user meets it: the home view at start, its Region
// tile, the About view's diagnostics, a hot key changed in the hot-key view
// by pressing the new combination, a settings field edited with the keyboard
// and the mouse, Shift+Tab back into it, the hover state and the pointer's
// shape under the pointer, and the window closed to the tray and opened again from its icon.
import assert from 'node:assert/strict';
import { after, before, test } from 'node:test';
import {
  click,
  clipboardPng,
  clipboardTargets,
  clipboardText,
  crop,
  decodePng,
  endDesktop,
  meanDifference,
  spread,
  drag,
  key,
  moveTo,
  pointerShape,
  readSettings,
  screenshot,
  setClipboardText,
  sleep,
  startDesktop,
  type,
  waitFor,
  xdo,
} from './harness.mjs';
import { waitForChange, waitForOverlay } from './scenes.mjs';
import { findTrayIcon } from './tray.mjs';

let app;

before(async () => {
  app = await startDesktop({ settings: { capture: { previewSeconds: 0 } } });
});
after(endDesktop);

async function openRoute(route) {
  await app.click('main', `.nav-item[data-route="${route}"]`);
  const page = await app.page('main');
  await page.locator(`.nav-item[data-route="${route}"][aria-current="page"]`).waitFor({ timeout: 10000 });
  await sleep(300);
  return page;
}

test('the main window opens on the home view with every capture tile', { timeout: 240000 }, async () => {
  const page = await app.page('main');
  await page.locator('.tiles .tile').first().waitFor({ timeout: 30000 });
  await waitFor('the main window on the screen', () => app.viewer.pages.get('main')?.shown !== false);
  await sleep(500);
  await screenshot('main-home');
  assert.equal(await page.locator('.nav-item[aria-current="page"]').getAttribute('data-route'), 'home');
  assert.equal(await page.locator('#page-title').innerText(), 'Capture');
  assert.equal(await page.locator('.tiles .tile').count(), 11);
  assert.match(
    await page.locator('.tile[data-mode="region"][data-action="capture"] .tile-keys').innerText(),
    /Print\s*Screen|PrintScreen|PrtSc/i,
  );
});

test('a capture over the main window holds the page as it was drawn on the screen', { timeout: 240000 }, async () => {
  const area = await app.rect('main', '.tiles');
  const rect = { x: Math.round(area.x), y: Math.round(area.y), width: 400, height: 180 };
  const before = await screenshot();
  await key('Print');
  await waitForOverlay(before);
  await drag({ x: rect.x, y: rect.y }, { x: rect.x + rect.width, y: rect.y + rect.height });
  const card = await app.page('preview');
  await card.locator('#preview[data-view="image"] .pv-title').waitFor({ timeout: 20000 });
  const [w, h] = (await card.locator('.pv-title').innerText()).split('×').map((s) => Number(s.trim()));
  const png = await waitFor('the capture on the clipboard', async () =>
    (await clipboardTargets()).includes('image/png') ? clipboardPng() : null,
  );
  const copied = await decodePng(png);
  assert.deepEqual([copied.width, copied.height], [w, h]);
  const shown = crop(before, { ...rect, width: w, height: h });
  assert.ok(spread(shown) > 10, 'the area holds the page, not a flat colour');
  assert.ok(meanDifference(copied, shown) < 2, `mean difference ${meanDifference(copied, shown)}`);
  await app.click('preview', '.pv-head .pv-act-close');
  await app.closed('preview');
});

test('the Region tile opens the overlay and a drag gives a card with that size', { timeout: 240000 }, async () => {
  const before = await screenshot();
  await app.click('main', '.tile[data-mode="region"][data-action="capture"]');
  await waitForOverlay(before);
  await drag({ x: 700, y: 300 }, { x: 1000, y: 500 });
  const card = await app.page('preview');
  await card.locator('#preview[data-view="image"] .pv-title').waitFor({ timeout: 20000 });
  const [w, h] = (await card.locator('.pv-title').innerText()).split('×').map((s) => Number(s.trim()));
  assert.ok(Math.abs(w - 300) <= 1 && Math.abs(h - 200) <= 1, `${w}×${h}`);
  await sleep(500);
  await screenshot('main-region-card');
  // The capture is listed as the home view's last capture.
  const main = await app.page('main');
  await main.locator('.last .thumb img').waitFor({ timeout: 15000 });
});

test('the About view copies the diagnostics to the clipboard', { timeout: 240000 }, async () => {
  const page = await openRoute('about');
  await screenshot('main-about');
  await app.click('main', '[data-action="copy-diagnostics"]');
  await page.locator('#toast.show').waitFor({ timeout: 10000 });
  const text = await waitFor('the diagnostics on the clipboard', async () => {
    const value = await clipboardText().catch(() => '');
    return value.startsWith('Mirvane ') ? value : null;
  });
  const lines = text.split(/\r?\n/);
  assert.equal(lines[0], 'Mirvane 0.1.0');
  assert.match(lines[1], /^Windows \d+\.\d+\.\d+$/);
  assert.ok(lines.includes('  #1 1920x1080 at (0,0) 100% primary'), text);
  assert.ok(lines.includes('Virtual desktop: 1920x1080 at (0,0)'), text);
  assert.ok(lines.includes('Hotkey Region: Registered'), text);
  assert.match(text, /^Last capture: 30[01]x20[01] grab /m);
  assert.match(await page.locator('#toast').innerText(), /cop/i);
});

test('a hot key recorded in the hot-key view fires, and the old one no longer does', { timeout: 240000 }, async () => {
  const page = await openRoute('hotkeys');
  await app.click('main', '.hotkey-btn[data-hk="fullscreen"]');
  await page.locator('.hotkey-btn[data-hk="fullscreen"].recording').waitFor({ timeout: 10000 });
  // Not Ctrl+Alt+F9: X turns Ctrl+Alt with a function key into a console switch.
  await key('ctrl+shift+F9');
  await waitFor('the new binding in the settings', () => readSettings().hotkeys?.fullscreen === 'Ctrl+Shift+F9');
  await page.locator('.hotkey-btn[data-hk="fullscreen"]:not(.recording)').waitFor({ timeout: 10000 });
  await sleep(800);
  await screenshot('main-hotkeys-recorded');
  assert.match(await page.locator('.hotkey-btn[data-hk="fullscreen"]').innerText(), /F9/);

  // A card is opened, or a closed one kept hidden is renewed, for each capture.
  const cards = () =>
    app.viewer.handled.filter((m) => m.label === 'preview' && (m.op === 'open' || m.op === 'renew')).length;
  const opened = cards();
  // The old combination does nothing now.
  if (app.isOpen('preview')) await app.click('preview', '.pv-head .pv-act-close');
  await app.closed('preview');
  await key('ctrl+Print');
  await sleep(2500);
  assert.equal(cards(), opened, 'Ctrl+Print still captured');

  const before = await screenshot();
  await key('ctrl+shift+F9');
  await waitFor('a card from the new hot key', () => cards() > opened, { timeout: 20000 });
  const card = await app.page('preview');
  await card.locator('#preview[data-view="image"] .pv-title').waitFor({ timeout: 20000 });
  assert.equal((await card.locator('.pv-title').innerText()).replace(/\s/g, ''), '1920×1080');
  await waitForChange(before, 'the card on the screen', { least: 0.5 }).catch(() => {});
});

const PATTERN = '[data-action="set-pattern"]';

/** The pattern field's value and selection, and whether it has the focus. */
const fieldState = (page) =>
  page.locator(PATTERN).evaluate((el) => ({
    value: el.value,
    selection: [el.selectionStart, el.selectionEnd],
    focused: el === document.activeElement,
  }));

/** Waits until the pattern field shows `value` (and the selection, when given). */
async function fieldShows(page, value, selection = null) {
  return waitFor(
    `the field to show ${JSON.stringify(value)}`,
    async () => {
      const now = await fieldState(page);
      return now.value === value && (!selection || now.selection.join() === selection.join()) ? now : null;
    },
    { timeout: 10000 },
  );
}

test(
  'a settings field takes typing, double clicks, cut, undo, paste from the clipboard and Tab',
  { timeout: 240000 },
  async () => {
    const page = await openRoute('output');
    await app.click('main', PATTERN);
    await waitFor('the field focused', async () => (await fieldState(page)).focused);
    await key('ctrl+a');
    await type('alpha beta');
    await fieldShows(page, 'alpha beta');

    // A double click on the second word selects it; Ctrl+X cuts it to the
    // clipboard, and Ctrl+Z puts it back.
    const r = await app.rect('main', PATTERN);
    const scale = app.viewer.pages.get('main').bounds.scale || 1;
    const wordAt = await page.locator(PATTERN).evaluate((el) => {
      const style = getComputedStyle(el);
      const measure = document.createElement('canvas').getContext('2d');
      measure.font = style.font;
      return parseFloat(style.paddingLeft) + parseFloat(style.borderLeftWidth) + measure.measureText('alpha be').width;
    });
    await moveTo(r.x + wordAt * scale, r.y + r.height / 2);
    await sleep(100);
    await xdo('click', '--repeat', 2, '--delay', 60, 1);
    await fieldShows(page, 'alpha beta', [6, 10]);
    await key('ctrl+x');
    await fieldShows(page, 'alpha ');
    assert.equal(
      await waitFor('the cut word on the clipboard', async () =>
        (await clipboardText().catch(() => '')) === 'beta' ? 'beta' : null,
      ),
      'beta',
    );
    await key('ctrl+z');
    await fieldShows(page, 'alpha beta');

    // Text another program put on the clipboard is pasted over the selection.
    await setClipboardText('gamma').catch(() => {});
    await key('ctrl+a');
    await key('ctrl+v');
    await fieldShows(page, 'gamma');
    await screenshot('main-field-edited');

    // Tab goes on to the next control of the page.
    const next = await page.locator(PATTERN).evaluate((el) => {
      const all = [...document.querySelectorAll('a[href], button, input, select, textarea, [tabindex]')].filter(
        (e) => !e.disabled && e.tabIndex >= 0 && e.getClientRects().length > 0,
      );
      return all[all.indexOf(el) + 1]?.outerHTML.slice(0, 120);
    });
    await key('Tab');
    await waitFor(
      'the focus on the next control',
      async () => (await page.evaluate(() => document.activeElement?.outerHTML.slice(0, 120))) === next,
    );
    assert.equal((await fieldState(page)).value, 'gamma');
  },
);

test(
  'Shift+Tab after Tab comes back to the settings field, and the window keeps the keyboard',
  { timeout: 240000 },
  async () => {
    const page = await openRoute('output');
    await app.click('main', PATTERN);
    await waitFor('the field focused', async () => (await fieldState(page)).focused);
    await key('Tab');
    await waitFor('the focus off the field', async () => !(await fieldState(page)).focused);
    await key('shift+Tab');
    await waitFor('the focus back on the field', async () => (await fieldState(page)).focused, { timeout: 5000 });
    // End reaches the field: the window still has the keyboard.
    await key('End');
    const { value } = await fieldState(page);
    await fieldShows(page, value, [value.length, value.length]);
  },
);

test('a button under the pointer shows its hover state', { timeout: 240000 }, async () => {
  const page = await openRoute('home');
  const item = '.nav-item[data-route="history"]';
  const r = await app.rect('main', item);
  await moveTo(r.x + r.width + 300, Math.max(10, r.y - 200));
  await sleep(400);
  const box = { x: r.x, y: r.y, width: r.width, height: r.height };
  const before = crop(await screenshot(), box);
  await moveTo(r.x + r.width / 2, r.y + r.height / 2);
  await waitFor('the hover state', () => page.locator(item).evaluate((el) => el.matches(':hover')));
  const hovered = await waitFor('the hover state drawn', async () => {
    const now = crop(await screenshot(), box);
    return meanDifference(now, before) > 1 ? now : null;
  });
  await screenshot('main-hover');
  assert.ok(meanDifference(hovered, before) > 1);
  await moveTo(r.x + r.width + 300, Math.max(10, r.y - 200));
  await waitFor('the hover state gone', () => page.locator(item).evaluate((el) => !el.matches(':hover')));
});

test(
  "the pointer takes the page's shape: a text cursor over a field, a hand over a link",
  { timeout: 240000 },
  async () => {
    const page = await openRoute('output');
    const link = '.nav-item[data-route="history"]';
    // What the page's style sheets ask for: the hand over the navigation.
    assert.equal(await page.locator(link).evaluate((el) => getComputedStyle(el).cursor), 'pointer');
    const over = async (selector, unlike = []) => {
      const r = await app.rect('main', selector);
      await moveTo(r.x + r.width / 2, r.y + r.height / 2);
      const differs = (shape) => unlike.every((other) => other.digest !== shape.digest);
      return waitFor(`the pointer's shape over ${selector}`, async () => {
        const shape = await pointerShape();
        return differs(shape) ? shape : null;
      });
    };
    const arrow = await over('#page-title');
    await sleep(300);
    assert.deepEqual(await pointerShape(), arrow, 'the arrow stays over plain text');
    const caret = await over(PATTERN, [arrow]);
    const hand = await over(link, [arrow, caret]);
    // The text cursor is picked at its middle, the arrow at its tip.
    assert.ok(caret.yhot > arrow.yhot + 2, `text cursor ${JSON.stringify(caret)}, arrow ${JSON.stringify(arrow)}`);
    assert.notEqual(hand.digest, caret.digest);
    const back = await over('#page-title', [hand]);
    assert.deepEqual(back, arrow);
  },
);

test(
  'closed to the tray on another view, it opens again from the tray icon on the home view',
  { timeout: 240000 },
  async () => {
    const page = await openRoute('about');
    await app.click('main', '#page-title');
    await key('alt+F4');
    await app.closed('main');
    const icon = await findTrayIcon();
    await click(icon.x, icon.y);
    const again = await app.page('main');
    assert.equal(again, page, 'the same page, kept while the window was closed');
    await again.locator('.nav-item[data-route="home"][aria-current="page"]').waitFor({ timeout: 10000 });
    assert.equal(await again.locator('#page-title').innerText(), 'Capture');
    // The frame shows the page as it is now, not as it was when closed.
    const { bounds } = app.viewer.pages.get('main');
    const drawn = await decodePng(await again.screenshot());
    await waitFor('the home view in the frame', async () => {
      const shown = crop(await screenshot(), { x: bounds.x, y: bounds.y, width: drawn.width, height: drawn.height });
      return meanDifference(shown, drawn) < 3;
    });
    await screenshot('main-reopened');
  },
);
