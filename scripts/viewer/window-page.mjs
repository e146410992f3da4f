// One window's page as a browser page of its own: a Chromium window placed
// over the program's frame (the old way, kept as the latency baseline), or a
// headless page (for the page tests on the real host). No input is passed:
// the browser takes its own.
import { keepOnPages } from './page-guard.mjs';

export class WindowPage {
  static async prepare(browser, { log, headless }) {
    const context = await browser.newContext({ viewport: null });
    const view = new WindowPage(context, headless);
    await keepOnPages(context, () => view.origin, log);
    view.page = await context.newPage();
    return view;
  }

  constructor(context, headless) {
    this.context = context;
    this.headless = headless;
    this.origin = null;
    this.page = null;
    this.bounds = null;
    this.shown = true;
  }

  claim() {
    return this;
  }

  async open(url) {
    this.origin = new URL(url).origin;
    await this.page.goto(url);
    await this.place();
  }

  /**
   * A kept page given a new address: loaded anew, as each page of this way
   * was, before its window shows again.
   */
  async renew(address) {
    await this.page.goto(new URL(address, `${this.origin}/`).href, { waitUntil: 'commit' });
  }

  async resize(bounds) {
    this.bounds = bounds;
    await this.place();
  }

  async setShown(shown) {
    this.shown = shown;
    await this.place();
  }

  async input() {}

  async place() {
    if (!this.bounds || this.page.url() === 'about:blank') return;
    const { x, y, width, height } = this.bounds;
    if (width > 0 && height > 0) await this.page.setViewportSize({ width, height });
    if (this.headless) return;
    const session = await this.context.newCDPSession(this.page);
    const { windowId } = await session.send('Browser.getWindowForTarget');
    await session.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'normal' } });
    await session.send('Browser.setWindowBounds', { windowId, bounds: { left: x, top: y } });
    // Hidden: minimised, and off the screen where no window manager hides it.
    if (!this.shown) await session.send('Browser.setWindowBounds', { windowId, bounds: { left: -32000, top: -32000 } });
    if (!this.shown) await session.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'minimized' } });
    await session.detach();
  }

  async close() {
    await this.context.close().catch(() => {});
  }
}
