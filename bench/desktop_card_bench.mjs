#!/usr/bin/env node
// How long a user waits for the preview card: from the mouse release that
// ends a region drag to the card's picture on the screen, and from the
// tray click to the main window's first paint (the first window of the
// run, and again after it was closed to the tray). Both viewer modes run side
// by side in one run: the pages drawn inside the program's own frames (the
// default) and the old separate browser windows (the baseline).
//
//   node bench/desktop_card_bench.mjs [--runs N]
//
// Needs the Windows build (build/win64/app/exe/Mirvane.exe), Xvfb, xdotool
// and ImageMagick, like the desktop tests.
import { click, drag, key, moveTo, sleep, startApp, startDisplay, waitFor } from '../app/tests/desktop/harness.mjs';
import { showSample } from '../app/tests/desktop/scenes.mjs';
import { findTrayIcon } from '../app/tests/desktop/tray.mjs';
import { median, numberOption } from './desktop_bench_support.mjs';

const RUNS = numberOption('--runs', 10);
const TARGET_MS = 300;

/** Resolves with the wall-clock time at which the page first painted a loaded picture. */
function paintedAt(page, selector) {
  return page.evaluate(
    (sel) =>
      new Promise((resolve) => {
        const check = () => {
          const img = document.querySelector(sel);
          if (img && img.complete && img.naturalWidth > 0) requestAnimationFrame(() => resolve(Date.now()));
          else requestAnimationFrame(check);
        };
        check();
      }),
    selector,
  );
}

/** When the picture's bytes had arrived in the page (wall clock), once it is decoded. */
function loadedAt(page, selector) {
  return page.evaluate(
    (sel) =>
      new Promise((resolve) => {
        const check = () => {
          const img = document.querySelector(sel);
          const entry = img?.complete && img.naturalWidth > 0 && performance.getEntriesByName(img.currentSrc).at(-1);
          if (entry) resolve(performance.timeOrigin + entry.responseEnd);
          // A full timing buffer keeps no entry: then the time of now.
          else if (img?.complete && img.naturalWidth > 0) resolve(Date.now());
          else requestAnimationFrame(check);
        };
        check();
      }),
    selector,
  );
}

/**
 * When the card's picture reached the screen: in a browser window, the
 * page's own paint of it; drawn in the program's frame, the first frame
 * that reached the program after the picture had arrived in the page.
 * Watched closely, so that the wait adds no time of its own.
 */
async function cardOnScreenAt(app, cards) {
  const entry = await waitFor(
    'the card',
    () => {
      const found = app.viewer.pages.get('preview');
      const handled = cardsHandled(app) > cards && app.viewer.handled.at(-1);
      return handled && found?.page && found.shown && (found.view?.drawn ?? true) ? found : null;
    },
    { timeout: 20000, every: 5 },
  );
  await entry.page.locator('#preview[data-view="image"]').waitFor({ timeout: 20000 });
  const frames = entry.view?.frames;
  if (!frames) return paintedAt(entry.page, '.pv-thumb img');
  const arrived = await loadedAt(entry.page, '.pv-thumb img');
  return waitFor('the picture sent to the program', () => frames.sentTimes.find((t) => t >= arrived), {
    timeout: 10000,
    every: 5,
  });
}

/** The cards the viewer was told to show so far: opened, or kept and renewed. */
const cardsHandled = (app) =>
  app.viewer.handled.filter((m) => m.label === 'preview' && (m.op === 'open' || m.op === 'renew')).length;

/**
 * Closes the card by its button. A separate browser window draws its own
 * tab strip and address bar above the page, and Escape goes to the window
 * that has the keyboard, so there the button is pressed through the page's
 * DevTools session; a card drawn in the program's frame is clicked on the
 * screen.
 */
async function closeCard(app) {
  const entry = app.viewer.pages.get('preview');
  if (!entry?.page) return;
  // Escape may have closed it meanwhile: whether it closed is waited for next.
  if (entry.view?.frames) {
    if (entry.shown) await app.click('preview', '.pv-head .pv-act-close', { timeout: 5000 }).catch(() => {});
    return;
  }
  // A browser window's page goes with its window, however it was hidden.
  const pressed = entry.page
    .click('.pv-head .pv-act-close', { timeout: 5000 })
    .then(() => waitFor('the card window to go', () => !app.viewer.pages.has('preview'), { timeout: 10000 }));
  await pressed.catch(() => {});
}

/** The card's time after each release, over RUNS region captures. */
async function cardTimes(app) {
  const times = [];
  for (let i = 0; i < RUNS; i += 1) {
    // The keys go to the program's desktop, not to a browser window that
    // kept the keyboard after its card was closed.
    await click(500, 400);
    await key('Print');
    await sleep(1500);
    const x = 60 + (i % 5) * 20;
    await moveTo(x, 80);
    const cards = cardsHandled(app);
    const released = await drag({ x, y: 80 }, { x: x + 300, y: 280 });
    times.push((await cardOnScreenAt(app, cards)) - released);
    console.error(`card ${i + 1}: ${times.at(-1).toFixed(0)} ms`);
    await key('Escape');
    await closeCard(app);
    // A card still open would take the next capture in place: no card to time.
    await app.closed('preview', 10000);
    await sleep(500);
  }
  return times;
}

/** The main window's first paint after a click on the tray icon at `icon`. */
async function mainTime(app, icon) {
  const clicked = Date.now();
  await click(icon.x, icon.y);
  const page = await app.page('main', { timeout: 30000 });
  await page.locator('.tiles .tile').first().waitFor({ timeout: 30000 });
  const painted = await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve(Date.now()))));
  return painted - clicked;
}

/**
 * The tray click's time, twice: the first window of the run, then again
 * after it was closed to the tray. A failed step gives its reason instead.
 */
async function mainTimes(app, icon) {
  const times = [];
  for (let i = 0; i < 2; i += 1) {
    try {
      times.push(await mainTime(app, icon));
      await sleep(500);
      // Closed to the tray by the keys, the window first given the focus.
      await app.click('main', '#page-title');
      await key('alt+F4');
      await app.closed('main', 15000);
      await sleep(1000);
    } catch (error) {
      times.push(error);
      break;
    }
  }
  return times;
}

async function measure(mode) {
  console.error(`${mode}:`);
  const viewer = mode === 'browser windows' ? { mode: 'browser-windows' } : {};
  const app = await startApp({ args: ['--tray'], settings: { capture: { previewSeconds: 0 } }, viewer });
  try {
    // Found on the bare desktop: the sample text's window may cover the
    // colour the search takes for the desktop's.
    const icon = await findTrayIcon();
    await showSample();
    const card = await cardTimes(app);
    const main = await mainTimes(app, icon);
    return { card, main };
  } finally {
    await app.stop();
  }
}

const display = await startDisplay();
try {
  // A way that fails still lets the other's figures print, with the reason.
  const measured = (mode) => measure(mode).catch((error) => ({ card: [], main: [], error }));
  const framed = await measured('frames');
  const windows = await measured('browser windows');
  for (const [name, run] of [
    ['frames', framed],
    ['windows', windows],
  ]) {
    if (run.error) console.log(`${name}: stopped after ${run.card.length} cards: ${run.error.message}`);
  }
  const line = (name, a, b) =>
    console.log(
      `${name.padEnd(34)} ${String(a.toFixed(0)).padStart(7)} ms ${String(b.toFixed(0)).padStart(9)} ms   ratio ${(a / b).toFixed(2)}`,
    );
  console.log(`${''.padEnd(34)} ${'frames'.padStart(10)} ${'windows'.padStart(12)}   (frames / windows)`);
  line(`release -> card painted (median ${RUNS})`, median(framed.card), median(windows.card));
  const figure = (t) => (typeof t === 'number' ? `${t.toFixed(0)} ms` : `none (${t?.message ?? 'not reached'})`);
  for (const [i, name] of [
    'tray click -> main window painted (first)',
    'tray click -> main window painted (again)',
  ].entries()) {
    const [a, b] = [framed.main[i], windows.main[i]];
    if (typeof a === 'number' && typeof b === 'number') line(name, a, b);
    else console.log(`${name}: frames ${figure(a)}, windows ${figure(b)}`);
  }
  console.log(
    `card target ${TARGET_MS} ms: frames ${median(framed.card) <= TARGET_MS ? 'met' : 'missed'}, windows ${median(windows.card) <= TARGET_MS ? 'met' : 'missed'}`,
  );
  const again = framed.main[1];
  console.log(
    `main window target ${TARGET_MS} ms (again): frames ${typeof again === 'number' ? (again <= TARGET_MS ? 'met' : 'missed') : 'not measured'}`,
  );
  console.log(`card times, frames:  ${framed.card.map((t) => t.toFixed(0)).join(' ')}`);
  console.log(`card times, windows: ${windows.card.map((t) => t.toFixed(0)).join(' ')}`);
} finally {
  display.stop();
}
