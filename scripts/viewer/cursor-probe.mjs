// Finds the CSS cursor under the pointer, so that the frame can show the
// matching system cursor; reports it only when it changes.

// Walks up from the element under the pointer to the first cursor the page's
// style sheets set; text fields and editable text show the text cursor.
const CURSOR_AT = `((x, y) => {
  const TEXT_TYPES = ['text', 'search', 'url', 'tel', 'email', 'password', 'number'];
  for (let el = document.elementFromPoint(x, y); el; el = el.parentElement) {
    const cursor = getComputedStyle(el).cursor.split(',').pop().trim();
    if (cursor && cursor !== 'auto') return cursor;
    if (el.isContentEditable || el instanceof HTMLTextAreaElement
        || (el instanceof HTMLInputElement && TEXT_TYPES.includes(el.type) && !el.readOnly)) return 'text';
  }
  return 'default';
})`;

export const PROBE_INTERVAL_MS = 50;

/**
 * One frame's cursor probe. `moved()` probes at most every
 * PROBE_INTERVAL_MS (the last position always gets its probe); `pressed()`
 * probes at once. `report(cursor)` is called on each change.
 */
export class CursorProbe {
  constructor({ session, report, log = () => {} }) {
    this.session = session;
    this.report = report;
    this.log = log;
    this.cursor = null;
    this.lastProbe = 0;
    this.timer = null;
    this.point = null;
    this.running = null;
    this.again = false;
  }

  moved(x, y) {
    this.point = { x, y };
    if (this.timer) return;
    const wait = this.lastProbe + PROBE_INTERVAL_MS - Date.now();
    if (wait <= 0) this.probe();
    else
      this.timer = setTimeout(() => {
        this.timer = null;
        this.probe();
      }, wait);
  }

  pressed(x, y) {
    this.point = { x, y };
    clearTimeout(this.timer);
    this.timer = null;
    return this.probe();
  }

  async probe() {
    if (this.running) {
      this.again = true;
      return this.running;
    }
    this.lastProbe = Date.now();
    const { x, y } = this.point;
    this.running = this.cursorAt(x, y)
      .then((cursor) => {
        if (cursor && cursor !== this.cursor) {
          this.cursor = cursor;
          return this.report(cursor);
        }
        return undefined;
      })
      .catch((error) => this.log(`viewer: cursor probe: ${error.message}`))
      .finally(() => {
        this.running = null;
        if (this.again) {
          this.again = false;
          this.probe();
        }
      });
    return this.running;
  }

  async cursorAt(x, y) {
    const { result } = await this.session.send('Runtime.evaluate', {
      expression: `${CURSOR_AT}(${Number(x)}, ${Number(y)})`,
      returnByValue: true,
    });
    return typeof result?.value === 'string' ? result.value : null;
  }

  stop() {
    clearTimeout(this.timer);
    this.timer = null;
  }
}
