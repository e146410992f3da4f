#!/usr/bin/env node
// How long a window waits for its page: from the driver's "open" to the first
// frame posted (the default mode), beside the old Chromium windows
// (--browser-windows: "open" to the page's content painted), for the card and
// the main window, on a fake host serving the built pages.
//
//   node bench/viewer_first_frame.mjs [ROUNDS]    (default 10; needs no display)
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import { startViewer } from '../scripts/viewer/viewer.mjs';
import { startFakeBridge } from '../ui/tests/support/fake-bridge.mjs';
import { startFakeDriver } from '../ui/tests/support/fake-driver.mjs';
import { bootstrapFixture } from '../ui/tests/support/fixtures.mjs';
import { builtSite } from '../ui/tests/support/site.mjs';
import { PNG, captureRecord } from '../ui/tests/preview/support.mjs';

const ROUNDS = Number(process.argv[2] || 10);
const WINDOWS = [
  { label: 'preview', address: '/preview.html?id=3', bounds: { x: 1500, y: 800, width: 380, height: 240, scale: 1 } },
  { label: 'main', address: '/index.html#home', bounds: { x: 200, y: 100, width: 1100, height: 720, scale: 1 } },
];
const READY = '[data-ready], #app:not([aria-busy])';

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
};

async function withDisplay(run) {
  if (process.env.DISPLAY) return run();
  const display = ':' + (90 + Math.floor(Math.random() * 9));
  const xvfb = spawn('Xvfb', [display, '-screen', '0', '1920x1080x24'], { stdio: 'ignore' });
  await new Promise((resolve) => setTimeout(resolve, 1000));
  process.env.DISPLAY = display;
  try {
    return await run();
  } finally {
    delete process.env.DISPLAY;
    xvfb.kill();
  }
}

async function measure(mode, bridge) {
  const token = randomBytes(16).toString('hex');
  const driver = await startFakeDriver({ token });
  const viewer = await startViewer({ port: driver.port, token, mode });
  const times = Object.fromEntries(WINDOWS.map((w) => [w.label, []]));
  try {
    await new Promise((resolve) => setTimeout(resolve, 2000)); // the browser and its spare page settle
    for (let round = 0; round < ROUNDS; round += 1) {
      for (const w of WINDOWS) {
        const seen = driver.framesOf(w.label).length;
        const opened = viewer.handled.filter((m) => m.op === 'open' && m.label === w.label).length;
        driver.send({ op: 'bounds', label: w.label, ...w.bounds });
        const start = performance.now();
        driver.send({ op: 'open', label: w.label, url: `${bridge.url}${w.address}` });
        if (mode === 'frames') {
          const frame = await driver.nextFrame(w.label, seen);
          times[w.label].push(frame.at - start);
        } else {
          await viewer.until((h) => h.filter((m) => m.op === 'open' && m.label === w.label).length > opened, 30000);
          const page = viewer.pages.get(w.label).page;
          await page.waitForSelector(READY, { state: 'attached' });
          await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
          times[w.label].push(performance.now() - start);
        }
        const closes = viewer.handled.filter((m) => m.op === 'close').length;
        driver.send({ op: 'close', label: w.label });
        await viewer.until((h) => h.filter((m) => m.op === 'close').length > closes, 30000);
        await new Promise((resolve) => setTimeout(resolve, 300));
      }
    }
  } finally {
    await viewer.close();
    await driver.close();
  }
  return times;
}

const bridge = await startFakeBridge({
  site: builtSite().dir,
  answers: { get_bootstrap: bootstrapFixture(), get_capture: captureRecord() },
});
bridge.image('/capture/3.png', PNG);
try {
  const baseline = await withDisplay(() => measure('browser-windows', bridge));
  const frames = await measure('frames', bridge);
  console.log(`open -> first paint, median of ${ROUNDS} (ms)`);
  console.log('window    browser-windows    frames    ratio');
  for (const { label } of WINDOWS) {
    const [b, f] = [median(baseline[label]), median(frames[label])];
    console.log(
      `${label.padEnd(10)}${b.toFixed(0).padStart(15)}${f.toFixed(0).padStart(10)}${(f / b).toFixed(2).padStart(9)}`,
    );
  }
} finally {
  await bridge.close();
}
