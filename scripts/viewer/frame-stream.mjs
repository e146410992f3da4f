// A page's pixels, as lossless PNG frames of exactly the frame's client size,
// sent to the program as the page paints them.
import { scalePng } from './png-scale.mjs';

const LIVE_FALLBACK_MS = 100;
// New metrics make Chromium paint the page at its new size, and the
// screencast sends that paint. A screenshot beside it renders and encodes the
// whole page once more and holds up that first frame (to twice as long on a
// busy machine), so the picture is asked for only when no frame of the new
// size has come this long after (a paint may have raced the new metrics),
// then again this often.
const RESIZE_WAIT_MS = 1000;
const RESIZE_RETRY_MS = 400;
const RESIZE_RETRIES = 6;

/** Width and height of a PNG, from its header. */
export function pngSize(png) {
  if (png.length < 24) return null;
  return { width: png.readUInt32BE(16), height: png.readUInt32BE(20) };
}

/**
 * The screencast of one page. Chromium sends a frame after each paint, in CSS
 * pixels: at a device scale of 1 it is sent as it is, at another scale it is
 * scaled to the client size. (A screenshot would give the device pixels,
 * but at an emulated scale it leaves the page's input mapped wrongly.) Until `live()`, frames are held back, so the first frame
 * the program gets shows the page's content, not a blank document.
 *
 * A paused stream (its frame is hidden) sends nothing more, but a document's
 * first frame still goes: the program may wait for it to show the window.
 *
 * `send(png)` posts one frame; at most one post is in flight and at most one
 * waits, the latest: a slow program skips frames and never falls behind.
 */
export class FrameStream {
  constructor({ session, send, log = () => {} }) {
    this.session = session;
    this.send = send;
    this.log = log;
    this.size = null;
    this.isLive = false;
    this.paused = false;
    this.sentOfDocument = 0;
    this.running = false;
    this.sending = false;
    this.waiting = null;
    this.shooting = false;
    this.shootAgain = false;
    this.posted = 0;
    this.sentTimes = []; // when the latest frames reached the program (wall clock)
    this.latest = null;
    this.content = 0; // counts the holds: a picture taken before one is stale
    this.resizeTimer = null;
    this.sentSize = null;
    session.on('Page.screencastFrame', (frame) => this.onFrame(frame));
  }

  /** The frame's client size in device pixels. */
  resize(width, height, scale) {
    this.size = { width, height, scale };
    this.watchResize(RESIZE_RETRIES, RESIZE_WAIT_MS);
  }

  /**
   * Asks again for the picture until one of the current size went out or
   * came from the screencast (its post may still be under way).
   */
  watchResize(retries, wait = RESIZE_RETRY_MS) {
    clearTimeout(this.resizeTimer);
    this.resizeTimer = setTimeout(() => {
      this.resizeTimer = null;
      if (retries <= 0 || this.sentFits() || this.ofCurrentSize(this.latest)) return;
      this.refresh({ restart: true });
      this.watchResize(retries - 1);
    }, wait);
  }

  sentFits() {
    const { width, height } = this.size;
    return this.sentSize?.width === width && this.sentSize?.height === height;
  }

  /** Whether `png` shows the page at the client size: as it is, or in CSS pixels at another scale. */
  ofCurrentSize(png) {
    const size = png && pngSize(png);
    if (!this.size || !size) return false;
    const { width, height, scale } = this.size;
    if (size.width === width && size.height === height) return true;
    const css = [Math.max(1, Math.round(width / scale)), Math.max(1, Math.round(height / scale))];
    return scale !== 1 && size.width === css[0] && size.height === css[1];
  }

  async start() {
    if (this.running) return;
    this.running = true;
    await this.session.send('Page.startScreencast', { format: 'png', everyNthFrame: 1 });
  }

  async stop() {
    clearTimeout(this.resizeTimer);
    if (!this.running) return;
    this.running = false;
    await this.session.send('Page.stopScreencast').catch(() => {});
  }

  /** Hidden: no frames once this document's first one went; shown: one at once. */
  async pause(paused) {
    this.paused = paused;
    if (!paused) {
      await this.start();
      return this.refresh();
    }
    if (this.sentOfDocument > 0) return this.stop();
    return undefined;
  }

  get quiet() {
    return this.paused && this.sentOfDocument > 0;
  }

  /** From now on frames go to the program; the current picture goes at once. */
  live() {
    if (this.isLive) return;
    this.isLive = true;
    // The frame of the paint that made the page ready is on its way (the one
    // held back may be older); a screenshot only if it does not come.
    const held = this.posted;
    setTimeout(() => {
      if (this.posted === held) this.refresh();
    }, LIVE_FALLBACK_MS);
  }

  /**
   * Holds frames back again (new content is on its way): the last frame, one
   * waiting to go and a screenshot under way all show the earlier content.
   */
  hold() {
    this.isLive = false;
    this.sentOfDocument = 0;
    this.latest = null;
    this.waiting = null;
    this.content += 1;
  }

  onFrame(frame) {
    this.session.send('Page.screencastFrameAck', { sessionId: frame.sessionId }).catch(() => {});
    this.latest = Buffer.from(frame.data, 'base64');
    if (!this.isLive || !this.running || this.quiet) return;
    const png = this.fitted(this.latest);
    if (png) this.offer(png);
  }

  /** `png` at the client size; null for a frame of an earlier size. */
  fitted(png) {
    const size = pngSize(png);
    if (!this.size || !size) return png;
    const { width, height } = this.size;
    if (size.width === width && size.height === height) return png;
    return this.ofCurrentSize(png) ? scalePng(png, width, height) : null;
  }

  /**
   * After new bounds: the latest frame, fitted, when it shows the page at the
   * new client size and none of that size went out yet. A change of scale
   * alone keeps the page's CSS size, and Chromium paints nothing new for it.
   */
  offerLatest() {
    if (!this.isLive || this.quiet || this.sentFits()) return;
    const png = this.latest && this.fitted(this.latest);
    if (png) this.offer(png);
  }

  /**
   * Sends the page as it is now: a screenshot, or at another scale than 1 the
   * latest frame. With `restart`, a latest frame of an earlier size makes the
   * screencast start again, which sends the current picture.
   */
  async refresh({ restart = false } = {}) {
    if (!this.isLive || this.quiet) return;
    if (this.size && this.size.scale !== 1) {
      const png = this.latest && this.fitted(this.latest);
      if (png) this.offer(png);
      else if (restart && this.running) await this.restart();
      return;
    }
    if (this.shooting) {
      this.shootAgain = true;
      return;
    }
    this.shooting = true;
    const content = this.content;
    try {
      const { data } = await this.session.send('Page.captureScreenshot', { format: 'png' });
      // A shot taken before new bounds arrived shows the old size, one
      // taken before a hold the old content: drop it.
      const png = content === this.content && this.fitted(Buffer.from(data, 'base64'));
      if (png) this.offer(png);
    } catch (error) {
      this.log(`viewer: screenshot: ${error.message}`);
    } finally {
      this.shooting = false;
      if (this.shootAgain) {
        this.shootAgain = false;
        this.refresh();
      }
    }
  }

  async restart() {
    await this.session.send('Page.stopScreencast').catch(() => {});
    await this.session.send('Page.startScreencast', { format: 'png', everyNthFrame: 1 }).catch(() => {});
  }

  async offer(png) {
    if (!this.isLive || this.quiet) return;
    if (this.sending) {
      this.waiting = png;
      return;
    }
    this.sending = true;
    try {
      for (let next = png; next; next = this.waiting, this.waiting = null) {
        await this.send(next);
        this.sentTimes = [...this.sentTimes.slice(-19), Date.now()];
        this.sentSize = pngSize(next);
        this.posted += 1;
        this.sentOfDocument += 1;
        if (this.quiet) {
          this.waiting = null;
          await this.stop();
        }
      }
    } finally {
      this.sending = false;
    }
  }
}
