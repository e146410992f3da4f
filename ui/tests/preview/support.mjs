// The card on the fake host: records of a capture, a GIF and a recognition,
// and a helper that opens the card with a given query and start-up payload.
import { launchBrowser, newPage } from '../support/browser.mjs';
import { startFakeBridge } from '../support/fake-bridge.mjs';
import { bootstrapFixture } from '../support/fixtures.mjs';
import { makePng } from '../support/png.mjs';
import { builtSite } from '../support/site.mjs';
import { useHost } from '../support/suite-host.mjs';

export { held } from '../support/held.mjs';

/** A small PNG of a blue-to-orange gradient with a white bar, to look at. */
function gradientPng(width, height) {
  return makePng(width, height, (x, y) => {
    const bar = y > height * 0.4 && y < height * 0.55 && x > width * 0.1 && x < width * 0.7;
    const f = x / width;
    return bar
      ? [255, 255, 255]
      : [Math.round(40 + 200 * f), Math.round(90 + 60 * (y / height)), Math.round(220 - 180 * f)];
  });
}

export const PNG = gradientPng(320, 180);

export const captureRecord = (over = {}) => ({
  id: 3,
  width: 1280,
  height: 720,
  savedPath: 'C:\\Users\\me\\Pictures\\Screenshots\\Screenshot_20260101.png',
  savedName: 'Screenshot_20260101.png',
  copied: true,
  notice: '',
  historyId: 12,
  duplicateOf: null,
  ...over,
});

export const gifRecord = (over = {}) => ({
  id: 7,
  width: 640,
  height: 480,
  durationMs: 2460,
  bytes: 500,
  savedPath: 'C:\\Users\\me\\Videos\\Recording_1.gif',
  savedName: 'Recording_1.gif',
  copied: true,
  notice: '',
  ...over,
});

const word = (text, x, y) => ({ text, x, y, w: 10 * text.length, h: 14 });
export const ocrRecord = (over = {}) => ({
  text: 'Invoice 2041\nPay at https://example.com/pay',
  lines: [
    { text: 'Invoice 2041', words: [word('Invoice', 0, 0), word('2041', 80, 0)] },
    { text: 'Pay at https://example.com/pay', words: [word('Pay', 0, 20), word('at', 40, 20)] },
  ],
  language: 'en',
  actions: [
    { kind: 'url', text: 'example.com/pay', value: 'https://example.com/pay' },
    { kind: 'date', text: '2026-01-01', value: '2026-01-01' },
  ],
  ...over,
});

/** Polls until `test()` is true (3 s at most). */
export async function until(test, what = 'condition') {
  for (let i = 0; i < 300; i += 1) {
    if (await test()) return;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  throw new Error(`timed out waiting for ${what}`);
}

/** What a card page shows: an element's text, the action buttons, the status line as [kind, text]. */
export const text = (page, selector) => page.$eval(selector, (element) => element.textContent.trim());
export const actions = (page) => page.$$eval('.pv-actions [data-action]', (list) => list.map((b) => b.dataset.action));
export const status = (page) => page.$eval('.pv-status', (s) => [s.dataset.kind, s.textContent.trim()]);

export async function startCardHost() {
  const { dir } = builtSite();
  const bridge = await startFakeBridge({ site: dir, answers: { get_bootstrap: bootstrapFixture() } });
  bridge.image('/capture/3.png', PNG);
  bridge.image('/capture/4.png', PNG);
  bridge.image('/gif/7.gif', PNG, 'image/png');
  const browser = await launchBrowser();

  /** Commands called from `mark` on, without the start-up payload. */
  const since = (mark) =>
    bridge.calls
      .slice(mark)
      .filter((call) => call.command !== 'get_bootstrap')
      .map((call) => [call.command, call.args]);

  /**
   * Opens the card (without auto-close unless `seconds` is given). `clock` installs the fake clock before the page loads ("paused" also stops it there);
   * `watch` runs on the page before it loads (the injection watcher).
   */
  async function open(query, { seconds = 0, lang = 'en', theme = 'light', clock = false, watch = null } = {}) {
    const boot = bootstrapFixture({ lang, theme });
    boot.config.capture.previewSeconds = seconds;
    bridge.answer('get_bootstrap', boot);
    const page = await newPage(browser, { viewport: { width: 360, height: 268 }, reducedMotion: 'reduce' });
    if (clock) await page.clock.install();
    // A paused clock from before the page loads: on a loaded machine a
    // running one could let a short auto-close fire before the test holds it.
    if (clock === 'paused') await page.clock.pauseAt(Date.now() + 1000);
    if (watch) await watch(page);
    page.mark = bridge.calls.length;
    await page.goto(`${bridge.url}/preview.html${query}`);
    await page.waitForSelector('#preview[data-ready]');
    page.calls = () => since(page.mark);
    return page;
  }

  /** Clicks an action and resolves with the commands, once `count` of them have come. */
  async function click(page, action, count) {
    const mark = bridge.calls.length;
    await page.click(`[data-action="${action}"]`);
    await until(() => since(mark).length >= count, `${action} calls`);
    // Let the render that follows the answer land.
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 30)));
    return since(mark);
  }

  /** The shell's calls since `mark`, less the drag-region reports that go out whenever the header is drawn. */
  const shellOps = (mark) => bridge.shellCalls.slice(mark).filter((call) => call.command !== 'window.setDragRegions');

  return {
    bridge,
    browser,
    open,
    since,
    click,
    shellOps,
    async close() {
      await browser.close();
      await bridge.close();
    },
  };
}

/** The card host for a suite, with `answers` set on its bridge. */
export const useCardHost = (answers) => useHost(startCardHost, answers);
