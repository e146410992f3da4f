// The editor on the fake host: test images, a helper that opens the editor
// on a query, and the mapping from image pixels to the page's pixels.
import { launchBrowser, newPage } from '../support/browser.mjs';
import { startFakeBridge } from '../support/fake-bridge.mjs';
import { bootstrapFixture } from '../support/fixtures.mjs';
import { makePng } from '../support/png.mjs';
import { builtSite } from '../support/site.mjs';
import { useHost } from '../support/suite-host.mjs';

/** A plain light-grey image. */
export const PLAIN = makePng(400, 300, () => [230, 230, 230]);
/** Stripes of black and white, two pixels each, for the mosaic's averages. */
export const STRIPES = makePng(200, 200, (x) => (x % 4 < 2 ? [0, 0, 0] : [255, 255, 255]));
/** A screenshot-like picture: a window with text lines on a blue desk. */
export const SCENE = makePng(640, 400, (x, y) => {
  if (x > 40 && x < 600 && y > 40 && y < 360) {
    if (y < 70) return [60, 64, 72];
    if ((y - 90) % 40 < 12 && x > 70 && x < 70 + ((y * 7) % 380) + 120) return [70, 70, 80];
    return [250, 250, 252];
  }
  return [30 + Math.round(x / 10), 90 + Math.round(y / 8), 200];
});

/** Polls until `test()` is true (3 s at most). */
export async function until(test, what = 'condition') {
  for (let i = 0; i < 300; i += 1) {
    if (await test()) return;
    await new Promise((resolve) => setTimeout(resolve, 10));
  }
  throw new Error(`timed out waiting for ${what}`);
}

/** Two animation frames: the paint that a change asked for has landed. */
export const settle = (page) =>
  page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));

export const tool = (page, id) => page.click(`[data-tool="${id}"]`);
export const disabled = (page, id) => page.$eval(`#${id}`, (b) => b.disabled);
// Empty until the page has made its toast, so that waits can poll it.
export const toastText = (page) => page.evaluate(() => document.querySelector('#toast')?.textContent ?? '');

export async function startEditorHost() {
  const { dir, names } = builtSite();
  const bridge = await startFakeBridge({ site: dir, answers: { get_bootstrap: bootstrapFixture() } });
  bridge.answer('get_capture', (args) => ({
    id: args.id,
    width: 400,
    height: 300,
    historyId: 50 + args.id,
    duplicateOf: null,
  }));
  bridge.answer('history_edit_state', null);
  bridge.answer('history_set_edit', null);
  bridge.answer('editor_export', { savedPath: null, savedName: null, historyId: 90 });
  bridge.image('/capture/1.png', PLAIN);
  bridge.image('/capture/2.png', STRIPES);
  bridge.image('/capture/3.png', SCENE);
  const browser = await launchBrowser();

  /** Opens the editor on a query; `boot` changes the start-up payload. */
  async function open(query, { boot = (b) => b, watch = null, viewport = { width: 1180, height: 800 } } = {}) {
    bridge.answer('get_bootstrap', boot(bootstrapFixture({ theme: 'dark' })));
    const page = await newPage(browser, { viewport, reducedMotion: 'reduce' });
    if (watch) await watch(page);
    page.mark = bridge.calls.length;
    await page.goto(`${bridge.url}/editor.html${query}`);
    await page.waitForSelector('#editor[data-ready]');
    await settle(page);
    return page;
  }

  /** Presses Ctrl+C and gives the export call and the document stored with it. */
  async function copy(page) {
    const exports = bridge.callsOf('editor_export').length;
    const stored = bridge.callsOf('history_set_edit').length;
    await page.keyboard.press('Control+c');
    await until(() => bridge.callsOf('editor_export').length > exports, 'the export');
    const call = bridge.callsOf('editor_export').at(-1);
    if (call.headers['x-mv-history'])
      await until(() => bridge.callsOf('history_set_edit').length > stored, 'the stored document');
    const doc = call.headers['x-mv-history'] ? JSON.parse(bridge.callsOf('history_set_edit').at(-1).args.doc) : null;
    return { call, doc };
  }

  return {
    bridge,
    browser,
    names,
    open,
    copy,
    async close() {
      await browser.close();
      await bridge.close();
    },
  };
}

/**
 * The page point of an image pixel while the view is fitted and the image
 * is at 100 % (a small image, no frame): centred above the tool bar band.
 */
export async function pagePoint(page, x, y, { width = 400, height = 300 } = {}) {
  const stage = await page.$eval('#stage', (s) => {
    const r = s.getBoundingClientRect();
    return { left: r.left, top: r.top, w: r.width, h: r.height };
  });
  const ox = (stage.w - width) / 2;
  const oy = (stage.h - 76 - height) / 2;
  return { x: stage.left + ox + x, y: stage.top + oy + y };
}

/** Drags with the mouse between two image pixels, in a few steps. */
export async function drag(
  page,
  from,
  to,
  { shift = false, steps = 6, release = true, width = 400, height = 300 } = {},
) {
  const a = await pagePoint(page, from.x, from.y, { width, height });
  const b = await pagePoint(page, to.x, to.y, { width, height });
  if (shift) await page.keyboard.down('Shift');
  await page.mouse.move(a.x, a.y);
  await page.mouse.down();
  await page.mouse.move(b.x, b.y, { steps });
  if (release) await page.mouse.up();
  if (shift) await page.keyboard.up('Shift');
  await settle(page);
}

/** Pixels [r, g, b, a] of a PNG's bytes at image points, decoded in the page. */
export function probePng(page, bytes, points) {
  return page.evaluate(
    async ({ data, points: list }) => {
      const binary = Uint8Array.from(atob(data), (c) => c.charCodeAt(0));
      const bitmap = await createImageBitmap(new Blob([binary], { type: 'image/png' }));
      const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
      const ctx = canvas.getContext('2d');
      ctx.drawImage(bitmap, 0, 0);
      return {
        width: bitmap.width,
        height: bitmap.height,
        pixels: list.map(([x, y]) => [...ctx.getImageData(x, y, 1, 1).data]),
      };
    },
    { data: Buffer.from(bytes).toString('base64'), points },
  );
}

/** The editor host for a suite. */
export const useEditorHost = () => useHost(startEditorHost);

export { makePng, newPage };
