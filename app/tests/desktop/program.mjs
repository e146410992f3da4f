// Mirvane.exe under Wine on the suite's display: the prefix made once and
// kept to itself, the program started with its page viewer, and other
// Windows programs started beside it.
import { execFileSync, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';
import { startViewer } from '../../../scripts/viewer/viewer.mjs';
import { EXE, PREFIX, PROFILE, WINE_RUN, emptyProgramData, paths, writeSettings } from './files.mjs';
import { click, moveTo, xdo } from './input.mjs';
import { sleep, waitFor } from './screen.mjs';

/**
 * Makes the suite's prefix once, and keeps what the program writes inside
 * it: Wine links the profile's Pictures, Documents and the like to the
 * Linux home, where another run of the suite would see the files.
 */
function preparePrefix() {
  if (!fs.existsSync(path.join(PREFIX, '.mirvane-ready'))) {
    execFileSync(WINE_RUN, ['cmd.exe', '/c', 'exit'], { env: wineEnv(), stdio: 'ignore', timeout: 300000 });
  }
  for (const name of fs.existsSync(PROFILE) ? fs.readdirSync(PROFILE) : []) {
    const at = path.join(PROFILE, name);
    if (!fs.lstatSync(at).isSymbolicLink()) continue;
    fs.unlinkSync(at);
    fs.mkdirSync(at);
  }
}

const wineEnv = () => ({
  ...process.env,
  MV_WINEPREFIX: PREFIX,
  MV_WINE_TIMEOUT: process.env.MV_WINE_TIMEOUT || '900',
  WINEDEBUG: '-all',
});

/** Ends every Wine process of the suite's own prefix (never another's). */
export function endWine() {
  try {
    execFileSync('wineserver', ['-k'], {
      env: { ...process.env, WINEPREFIX: PREFIX },
      stdio: 'ignore',
      timeout: 20000,
    });
  } catch {
    // nothing was running
  }
}

/**
 * Starts another Windows program in the running program's prefix and
 * desktop (notepad, a second Mirvane start). wine-run.sh allows one run at
 * a time per prefix, so this goes to wine itself.
 */
export function startWineProgram(program, args = []) {
  const child = spawn('wine', [program, ...args], {
    env: { ...process.env, WINEPREFIX: PREFIX, WINEDEBUG: '-all', WINEDLLOVERRIDES: 'mscoree,mshtml=' },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  child.stdout.resume();
  child.stderr.resume();
  return child;
}

/**
 * Starts Mirvane.exe with its viewer on the current display, with the
 * program's data emptied and `settings` (when given) as its config.json,
 * or `settingsText` as the file's very bytes.
 * `viewer` options go to startViewer (the drawing mode among them); `exe`
 * runs another build of the program (a benchmark's baseline).
 */
export async function startApp({
  settings = null,
  settingsText = null,
  args = [],
  viewer: viewerOptions = {},
  keepData = false,
  exe = EXE,
} = {}) {
  if (!process.env.DISPLAY) throw new Error('startApp needs startDisplay() first');
  endWine();
  preparePrefix();
  if (!keepData) emptyProgramData();
  if (settings) writeSettings(settings);
  if (settingsText !== null) {
    fs.mkdirSync(path.dirname(paths.settings), { recursive: true });
    fs.writeFileSync(paths.settings, settingsText);
  }
  const token = randomBytes(32).toString('hex');
  const child = spawn(WINE_RUN, [exe, ...args], {
    env: { ...wineEnv(), MV_PAGE_HOST_DRIVER_TOKEN: token },
    stdio: ['ignore', 'pipe', 'pipe'],
  });
  const output = [];
  child.stderr.on('data', (chunk) => output.push(String(chunk)));
  const port = await new Promise((resolve, reject) => {
    const lines = readline.createInterface({ input: child.stdout });
    const timer = setTimeout(() => reject(new Error(`no page host port in 300 s: ${output.join('')}`)), 300000);
    lines.on('line', (line) => {
      output.push(`${line}\n`);
      const found = /"port"\s*:\s*(\d+)/.exec(line);
      if (found) {
        clearTimeout(timer);
        resolve(Number(found[1]));
      }
    });
    child.once('exit', (code) =>
      reject(new Error(`Mirvane.exe ended (${code}) before its page host: ${output.join('')}`)),
    );
  });
  const viewer = await startViewer({ port, token, log: (line) => output.push(`${line}\n`), ...viewerOptions });
  return new App(child, viewer, port, output);
}

class App {
  constructor(child, viewer, port, output) {
    this.child = child;
    this.viewer = viewer;
    this.port = port;
    this.output = output;
  }

  /**
   * The viewer's entry of a label once its window is on its way to the
   * screen with its page's current content drawn: { page, bounds, shown }.
   * (A card that was closed and kept hidden counts only once it shows its
   * new content.)
   */
  async entry(label, { timeout = 30000 } = {}) {
    return waitFor(
      `the ${label} page`,
      () => {
        const entry = this.viewer.pages.get(label);
        return entry?.page && entry.bounds && this.isOpen(label) && (entry.view?.drawn ?? true) ? entry : null;
      },
      { timeout },
    );
  }

  /** The playwright Page of a label, to read what the window shows. */
  async page(label, options) {
    return (await this.entry(label, options)).page;
  }

  /** Whether a window of that label is open now: its page there and not hidden. */
  isOpen(label) {
    const entry = this.viewer.pages.get(label);
    return Boolean(entry?.page && entry.shown);
  }

  /** Waits until the label's window has gone. */
  async closed(label, timeout = 15000) {
    await waitFor(`the ${label} window to close`, () => !this.isOpen(label), { timeout });
  }

  /**
   * The screen rectangle (physical px) of an element of a page, in its
   * frame's client area. An element scrolled out of the window is first
   * brought in with the mouse wheel, as a user would.
   */
  async rect(label, selector, { timeout = 15000, attempt = 0 } = {}) {
    const entry = await this.entry(label);
    const locator = entry.page.locator(selector).first();
    await locator.waitFor({ state: 'visible', timeout });
    const scale = entry.bounds.scale || 1;
    const viewport = entry.bounds.height / scale;
    // The band the element can be seen in: its scrolled container's, which
    // may start below a header that stays put (the main window's top bar).
    const band = await locator.evaluate((el) => {
      for (let at = el.parentElement; at; at = at.parentElement) {
        const overflow = getComputedStyle(at).overflowY;
        if ((overflow === 'auto' || overflow === 'scroll') && at.scrollHeight > at.clientHeight) {
          const r = at.getBoundingClientRect();
          return { top: Math.max(0, r.top), bottom: Math.min(innerHeight, r.bottom) };
        }
      }
      return { top: 0, bottom: innerHeight };
    });
    // The point that must be in view: the middle, or the top of an element
    // taller than the window.
    const mark = (b) => b.y + Math.min(b.height / 2, viewport / 4);
    const above = (b) => mark(b) < band.top + 8;
    const below = (b) => mark(b) > band.bottom - 8;
    // A redraw of the page may have the element away for a moment: its box
    // is the one of the element drawn anew.
    const boxNow = () => waitFor(`the box of ${selector}`, () => locator.boundingBox(), { timeout: 5000, every: 50 });
    let box = await boxNow();
    let moved = false;
    for (let turn = 0; turn < 200 && (above(box) || below(box)); turn += 1) {
      // The wheel turns over the middle of the window, where the scrolled
      // content is (a header above it may stay put), in the element's column.
      await moveTo(entry.bounds.x + (box.x + box.width / 2) * scale, entry.bounds.y + (viewport / 2) * scale);
      // Far away, the wheel turns a few notches at once.
      const far = mark(box) < -viewport || mark(box) > 2 * viewport;
      await xdo('click', '--repeat', far ? 5 : 1, '--delay', 15, above(box) ? 4 : 5);
      await sleep(60);
      box = await boxNow();
      moved = true;
    }
    // Scrolling is animated: wait until the element stands still.
    for (let still = 0, turn = 0; moved && still < 3 && turn < 50; turn += 1) {
      await sleep(80);
      const now = await boxNow();
      still = now.y === box.y ? still + 1 : 0;
      box = now;
    }
    // The animation may have carried it out again: once more from there.
    if (moved && (above(box) || below(box)) && attempt < 3)
      return this.rect(label, selector, { timeout, attempt: attempt + 1 });
    const { x, y } = entry.bounds;
    return { x: x + box.x * scale, y: y + box.y * scale, width: box.width * scale, height: box.height * scale };
  }

  /** Clicks the middle of an element on the real screen. */
  async click(label, selector, options) {
    const r = await this.rect(label, selector, options);
    await click(r.x + r.width / 2, r.y + r.height / 2);
    return r;
  }

  /** The text a page shows in an element (what the user reads). */
  async text(label, selector) {
    return (await this.page(label)).locator(selector).first().innerText();
  }

  /** Ends the program and its viewer; a second call waits on the first. */
  stop() {
    this.stopped ??= (async () => {
      endWine();
      await Promise.race([new Promise((resolve) => this.child.once('exit', resolve)), sleep(5000)]);
      this.child.kill('SIGKILL');
      await this.viewer.close().catch(() => {});
    })();
    return this.stopped;
  }
}
