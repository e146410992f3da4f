// One window's page, rendered off-screen by headless Chromium: its frames go
// to the program, which draws them inside the window's own frame, and the
// frame's input comes back to it.
import { copySelection, pasteText } from './clipboard.mjs';
import { CursorProbe } from './cursor-probe.mjs';
import { labelPath } from './driver-channel.mjs';
import { FrameStream } from './frame-stream.mjs';
import { InputMapper } from './input-dispatch.mjs';
import { keepOnPages } from './page-guard.mjs';

// A page has drawn its content once it marks itself ready (the editor and the
// card) or its frame is no longer busy (the main window).
const PAINTED_BINDING = 'mvViewerPainted';
const WATCH_PAINT = `(() => {
  if (window !== window.top) return;
  const SELECTOR = '[data-ready], #app:not([aria-busy])';
  const tell = () => requestAnimationFrame(() => window.${PAINTED_BINDING}?.(''));
  const observer = new MutationObserver(() => {
    if (!document.querySelector(SELECTOR)) return;
    observer.disconnect();
    tell();
  });
  observer.observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-ready', 'aria-busy'] });
})();`;

// A kept page that changed its content by itself is drawn again once its
// address is the one it was renewed for and it marks itself ready; the
// answer names the renewal, so that an older one's watch cannot answer.
const watchRenewal = (address, renewal) => `(() => {
  const wanted = ${JSON.stringify(address)};
  const drawn = () => location.pathname.replace(/^\\//, '') + location.search === wanted && document.querySelector('[data-ready]');
  const tell = () => requestAnimationFrame(() => window.${PAINTED_BINDING}?.(${JSON.stringify(String(renewal))}));
  if (drawn()) return tell();
  const observer = new MutationObserver(() => {
    if (!drawn()) return;
    observer.disconnect();
    tell();
  });
  observer.observe(document, { subtree: true, childList: true, attributes: true, attributeFilter: ['data-ready'] });
})();`;

// Frames go out this long after the document arrived, even if the page
// never says that it is drawn.
const PAINT_TIMEOUT_MS = 1000;

// After new bounds the page's size is looked at this long later, at most
// this many times, until it is the one asked for.
const METRICS_CHECK_MS = 250;
const METRICS_CHECKS = 8;

/**
 * A prepared page (context, page and DevTools session) that no window uses
 * yet; `claim()` gives it a label. Messages of one label come in order.
 */
export class OffscreenPage {
  static async prepare(browser, { log }) {
    const context = await browser.newContext({ viewport: null });
    const view = new OffscreenPage(context, log);
    await keepOnPages(context, () => view.origin, log);
    view.page = await context.newPage();
    view.session = await context.newCDPSession(view.page);
    await Promise.all([
      view.session.send('Page.enable'),
      view.session.send('Runtime.enable'),
      view.session.send('Emulation.setFocusEmulationEnabled', { enabled: true }),
      view.session.send('Runtime.addBinding', { name: PAINTED_BINDING }),
      view.session.send('Page.addScriptToEvaluateOnNewDocument', { source: WATCH_PAINT }),
    ]);
    // Each window shows one page: a pop-up has no frame to be drawn in.
    context.on('page', (other) => {
      if (other === view.page) return;
      log('viewer: closed a pop-up window');
      other.close().catch(() => {});
    });
    return view;
  }

  constructor(context, log) {
    this.context = context;
    this.log = log;
    this.origin = null;
    this.page = null;
    this.session = null;
    this.label = null;
    this.channel = null;
    this.frames = null;
    this.cursor = null;
    this.mapper = new InputMapper();
    this.scale = 1;
    this.metrics = null;
    this.paintTimer = null;
    this.metricsTimer = null;
    this.shown = true;
    // What the page's next "drawn" must name: '' for a new document, the
    // renewal's number after a renewal.
    this.awaited = '';
    this.renewals = 0;
  }

  claim(label, channel) {
    this.label = label;
    this.channel = channel;
    this.frames = new FrameStream({
      session: this.session,
      send: (png) => channel.post(labelPath('frame', label), png, 'image/png'),
      log: this.log,
    });
    this.cursor = new CursorProbe({
      session: this.session,
      report: (cursor) => channel.postJson(labelPath('cursor', label), { cursor }),
      log: this.log,
    });
    this.page.on('framenavigated', (frame) => {
      if (frame === this.page.mainFrame()) this.applyMetrics().catch(() => {});
    });
    this.session.on('Runtime.bindingCalled', (call) => {
      if (call.name === PAINTED_BINDING) this.painted(call.payload);
    });
    return this;
  }

  /** Whether the page's current content has been drawn and its frames go out. */
  get drawn() {
    return Boolean(this.frames?.isLive);
  }

  painted(answer = this.awaited) {
    if (answer !== this.awaited) return;
    clearTimeout(this.paintTimer);
    this.paintTimer = null;
    this.frames.live();
  }

  /** Loads `url`; its frames start as soon as its content is drawn. */
  async open(url) {
    this.origin = new URL(url).origin;
    this.frames.hold();
    this.awaited = '';
    clearTimeout(this.paintTimer);
    await this.frames.start();
    await this.page.goto(url, { waitUntil: 'commit' });
    await this.applyMetrics();
    if (!this.frames.isLive) this.paintTimer = setTimeout(() => this.painted(), PAINT_TIMEOUT_MS);
  }

  /**
   * The kept page now shows `address` ("preview.html?id=2"), changed by its
   * own event: no frame goes out until it has drawn that content, and never
   * one of its earlier content.
   */
  async renew(address) {
    clearTimeout(this.paintTimer);
    this.paintTimer = null;
    this.frames.hold();
    this.renewals += 1;
    this.awaited = String(this.renewals);
    const { exceptionDetails } = await this.session.send('Runtime.evaluate', {
      expression: watchRenewal(address, this.renewals),
    });
    if (exceptionDetails) this.log(`viewer: renewal watch: ${exceptionDetails.text}`);
  }

  /** The frame's client size (device pixels) and its device scale. */
  async resize({ width, height, scale }) {
    if (!(width > 0 && height > 0)) return;
    this.scale = scale > 0 ? scale : 1;
    this.metrics = {
      width: Math.max(1, Math.round(width / this.scale)),
      height: Math.max(1, Math.round(height / this.scale)),
      deviceScaleFactor: this.scale,
      mobile: false,
    };
    this.frames.resize(width, height, this.scale);
    // The paint that follows goes out through the screencast.
    await this.applyMetrics();
    this.frames.offerLatest();
    this.watchMetrics(METRICS_CHECKS);
  }

  // Chromium may put an older size back after new metrics (a screenshot or
  // a commit under way when they came): look again and set them anew.
  watchMetrics(checks) {
    clearTimeout(this.metricsTimer);
    if (checks <= 0) return;
    this.metricsTimer = setTimeout(async () => {
      const want = this.metrics;
      const seen = await this.page.evaluate(() => [innerWidth, innerHeight]).catch(() => null);
      if (!seen || this.metrics !== want) return;
      if (seen[0] !== want.width || seen[1] !== want.height) {
        this.log(
          `viewer: ${this.label} shows ${seen.join('×')} instead of ${want.width}×${want.height}; setting its size again`,
        );
        await this.applyMetrics().catch(() => {});
        await this.frames.refresh({ restart: true });
      }
      this.watchMetrics(checks - 1);
    }, METRICS_CHECK_MS);
  }

  // Set again on each new document: after a navigation to another renderer
  // Chromium keeps the emulated size but maps input as if it were unscaled.
  async applyMetrics() {
    if (!this.metrics) return;
    await this.session.send('Emulation.setDeviceMetricsOverride', this.metrics);
  }

  /** A hidden frame gets no more frames; shown again, it gets one at once. */
  async setShown(shown) {
    this.shown = shown;
    return this.frames.pause(!shown);
  }

  async input(event) {
    switch (event?.type) {
      case 'paste':
        return pasteText(this.session, event.text);
      case 'copy':
      case 'cut':
        return copySelection(this.session, event.type, (text) => this.channel.postJson('/driver/clipboard', { text }));
      case 'focus':
        return this.session.send('Emulation.setFocusEmulationEnabled', { enabled: !!event.focused });
      default:
        break;
    }
    for (const [method, params] of this.mapper.calls(event, this.scale)) await this.session.send(method, params);
    if (event.type === 'mouse') this.probeCursor(event);
    return undefined;
  }

  probeCursor(event) {
    if (event.action === 'leave') return;
    const [x, y] = [event.x / this.scale, event.y / this.scale];
    if (event.action === 'move') this.cursor.moved(x, y);
    else this.cursor.pressed(x, y);
  }

  async close() {
    clearTimeout(this.paintTimer);
    clearTimeout(this.metricsTimer);
    this.cursor?.stop();
    await this.frames?.stop();
    await this.context.close().catch(() => {});
  }
}
