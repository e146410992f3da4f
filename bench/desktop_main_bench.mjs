#!/usr/bin/env node
// How long a user waits for the main window after a click on the tray icon:
// from the click to the window's page painted in its frame. The first click
// of a run (the program started to the tray and left idle), and a click
// after the window was closed to the tray again. Both viewer modes run side
// by side in one run: the pages drawn inside the program's own frames (the
// default) and the old separate browser windows (the baseline).
//
//   node bench/desktop_main_bench.mjs [--runs N] [--again N] [--settle MS] [--frames-only]
//
// Each of the N runs (default 10) starts the program anew: one first click,
// then --again clicks (default 1), each after a close. Before the first
// click the program is left alone for --settle ms (default 3000) once a page
// it prepares by itself is drawn. Needs the Windows build
// (build/win64/app/exe/Mirvane.exe), Xvfb, xdotool and ImageMagick, like the
// desktop tests.
import { click, key, sleep, startApp, startDisplay, waitFor } from '../app/tests/desktop/harness.mjs';
import { findTrayIcon } from '../app/tests/desktop/tray.mjs';
import { median, numberOption, uptime } from './desktop_bench_support.mjs';

const RUNS = numberOption('--runs', 10);
const AGAIN = numberOption('--again', 1);
// How long the program is left alone after its start, as a user would
// before the first click.
const SETTLE_MS = numberOption('--settle', 3000);
const TARGET_MS = 300;

/**
 * When the main window's page reached the screen after `clicked`: drawn in
 * the program's frame, the first picture of its drawn page that reached the
 * program; in a browser window, the page's own next paint. Watched closely,
 * so that the wait adds no time of its own.
 */
async function mainOnScreenAt(app, clicked) {
  const entry = await waitFor(
    'the main window',
    () => {
      const found = app.viewer.pages.get('main');
      return found?.page && found.shown && (found.view?.drawn ?? true) ? found : null;
    },
    { timeout: 30000, every: 5 },
  );
  await entry.page.locator('.tiles .tile').first().waitFor({ timeout: 30000 });
  const frames = entry.view?.frames;
  if (!frames)
    return entry.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => resolve(Date.now()))));
  return waitFor('the main window sent to the program', () => frames.sentTimes.find((t) => t >= clicked), {
    timeout: 10000,
    every: 5,
  });
}

async function mainTime(app, icon) {
  const clicked = Date.now();
  await click(icon.x, icon.y);
  return (await mainOnScreenAt(app, clicked)) - clicked;
}

/**
 * Closed to the tray by the keys, the window first given the focus; tried
 * again where the keys went elsewhere (a browser window that had not yet
 * taken the focus).
 */
async function closeMain(app) {
  for (let attempt = 1; ; attempt += 1) {
    await app.click('main', '#page-title');
    await key('alt+F4');
    try {
      await app.closed('main', 5000);
      break;
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
  await sleep(1000);
}

/** One start of the program: its first click, then AGAIN clicks after a close. */
async function oneRun(mode, times) {
  const viewer = mode === 'browser windows' ? { mode: 'browser-windows' } : {};
  const app = await startApp({ args: ['--tray'], settings: { capture: { previewSeconds: 0 } }, viewer });
  try {
    const icon = await findTrayIcon();
    // A page the program prepares on its own is left to finish first.
    await waitFor(
      'the program at rest',
      () => {
        const prepared = app.viewer.pages.get('main');
        return !prepared?.page || (prepared.view?.drawn ?? true);
      },
      { timeout: 60000 },
    );
    await sleep(SETTLE_MS);
    times.first.push(await mainTime(app, icon));
    for (let i = 0; i < AGAIN; i += 1) {
      await sleep(500);
      await closeMain(app);
      times.again.push(await mainTime(app, icon));
    }
  } finally {
    await app.stop();
  }
}

async function measure(mode) {
  const times = { first: [], again: [], failures: [] };
  for (let run = 0; run < RUNS; run += 1) {
    try {
      await oneRun(mode, times);
      console.error(
        `${mode} ${run + 1}: first ${times.first.at(-1)} ms, again ${times.again.slice(-AGAIN).join(' ')} ms`,
      );
    } catch (error) {
      // A failed run is told and left out; the next starts the program anew.
      times.failures.push(error.message);
      console.error(`${mode} ${run + 1}: failed: ${error.message}`);
    }
  }
  return times;
}

const display = await startDisplay();
try {
  const loadBefore = uptime();
  const skipped = { first: [], again: [], failures: [] };
  const framed = await measure('frames');
  // --frames-only leaves the baseline out, for a quick look at one way.
  const windows = process.argv.includes('--frames-only') ? skipped : await measure('browser windows');
  const loadAfter = uptime();
  for (const [name, run] of [
    ['frames', framed],
    ['windows', windows],
  ]) {
    for (const failure of run.failures) console.log(`${name}: a run failed: ${failure}`);
  }
  const range = (values) => (values.length ? `${Math.min(...values)}-${Math.max(...values)}` : '-');
  const line = (name, a, b) =>
    console.log(
      `${name.padEnd(40)} ${String(median(a).toFixed(0)).padStart(7)} ms ${String(median(b).toFixed(0)).padStart(9)} ms   ratio ${(median(a) / median(b)).toFixed(2)}   range ${range(a)} / ${range(b)}`,
    );
  console.log(`load before: ${loadBefore}`);
  console.log(`load after:  ${loadAfter}`);
  console.log(`${''.padEnd(40)} ${'frames'.padStart(10)} ${'windows'.padStart(12)}   (frames / windows)`);
  line(`tray click -> main painted, first (median ${framed.first.length})`, framed.first, windows.first);
  line(`tray click -> main painted, again (median ${framed.again.length})`, framed.again, windows.again);
  for (const [name, values] of [
    ['first', framed.first],
    ['again', framed.again],
  ]) {
    console.log(`target ${TARGET_MS} ms, ${name}: frames ${median(values) <= TARGET_MS ? 'met' : 'missed'}`);
  }
  for (const [name, run] of [
    ['frames', framed],
    ['windows', windows],
  ]) {
    console.log(`${name} first: ${run.first.join(' ')}`);
    console.log(`${name} again: ${run.again.join(' ')}`);
  }
} finally {
  display.stop();
}
