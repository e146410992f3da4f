// Drives the real Mirvane.exe under Wine the way a user does: a private X
// display, the program started with its page viewer, keys and mouse through
// xdotool, screenshots of the display, the clipboard through xclip and the
// files the program writes under the Wine prefix's user profile.
//
// The pages are only read (text, element boxes) to know where to click and
// what a user sees; every action goes through the X display.
import { execFile, execFileSync, spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { startViewer } from '../../../scripts/viewer/viewer.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '..', '..', '..');
export const EXE = process.env.MV_DESKTOP_EXE || path.join(root, 'build', 'win64', 'app', 'exe', 'Mirvane.exe');
export const SHOTS = process.env.MV_DESKTOP_SHOTS || path.join(root, 'build', 'desktop-shots');
const WINE_RUN = path.join(root, 'scripts', 'wine-run.sh');
export const SCREEN = { width: 1920, height: 1080 };

// One prefix for the whole suite: made once (wineboot is slow), and emptied
// of the program's data before every start, so no test sees another's files.
export const PREFIX =
  process.env.MV_DESKTOP_WINEPREFIX || path.join(os.tmpdir(), `mv-desktop-wine-${os.userInfo().username}`);
const PROFILE = path.join(PREFIX, 'drive_c', 'users', os.userInfo().username);
export const paths = {
  profile: PROFILE,
  settings: path.join(PROFILE, 'AppData', 'Roaming', 'com.korvath.mirvane', 'config.json'),
  roaming: path.join(PROFILE, 'AppData', 'Roaming', 'com.korvath.mirvane'),
  local: path.join(PROFILE, 'AppData', 'Local', 'com.korvath.mirvane'),
  library: path.join(PROFILE, 'AppData', 'Local', 'com.korvath.mirvane', 'library'),
  log: path.join(PROFILE, 'AppData', 'Local', 'com.korvath.mirvane', 'logs', 'mirvane.log'),
  captures: path.join(PROFILE, 'Pictures', 'Screenshots'),
};

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** Polls `probe` until it answers something truthy; throws `what` after `timeout` ms. */
export async function waitFor(what, probe, { timeout = 20000, every = 100 } = {}) {
  const end = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (error) {
      last = error;
    }
    if (Date.now() > end) {
      // What the screen showed when the wait gave up, for the run's reader.
      if (process.env.DISPLAY) await screenshot(`timeout-${what.replace(/[^a-z0-9]+/gi, '-')}`).catch(() => {});
      throw new Error(`timed out waiting for ${what}${last instanceof Error ? `: ${last.message}` : ''}`);
    }
    await sleep(every);
  }
}

/** A private Xvfb of the screen size; its DISPLAY is exported for this process and its children. */
export async function startDisplay() {
  const fdFile = path.join(os.tmpdir(), `mv-desktop-display-${process.pid}-${Date.now()}`);
  const out = fs.openSync(fdFile, 'w');
  const xvfb = spawn(
    'Xvfb',
    ['-displayfd', '3', '-screen', '0', `${SCREEN.width}x${SCREEN.height}x24`, '-nolisten', 'tcp'],
    {
      stdio: ['ignore', 'ignore', 'ignore', out],
    },
  );
  fs.closeSync(out);
  const number = await waitFor('Xvfb', () => fs.readFileSync(fdFile, 'utf8').trim(), { timeout: 10000, every: 50 });
  fs.rmSync(fdFile, { force: true });
  process.env.DISPLAY = `:${number}`;
  return {
    display: process.env.DISPLAY,
    stop() {
      xvfb.kill('SIGTERM');
    },
  };
}

/** Runs a program to its end; `input` (bytes or text) goes to its stdin. Resolves with its stdout. */
const run = (program, args, { input, ...options } = {}) =>
  new Promise((resolve, reject) => {
    const child = execFile(
      program,
      args,
      { encoding: 'buffer', maxBuffer: 256 * 1024 * 1024, ...options },
      (error, stdout, stderr) => {
        if (error) reject(new Error(`${program} ${args.join(' ')}: ${error.message} ${stderr}`));
        else resolve(stdout);
      },
    );
    child.stdin.on('error', () => {});
    child.stdin.end(input);
  });

// ---- input, as a user gives it -------------------------------------------

export const xdo = (...args) => run('xdotool', args.map(String));

/** Presses a combination in xdotool's spelling ("Print", "ctrl+Print", "Escape"). */
export const key = (combo) => xdo('key', '--clearmodifiers', combo);

/** Types text one key at a time. */
export const type = (text) => xdo('type', '--delay', '40', text);

export async function moveTo(x, y) {
  await xdo('mousemove', Math.round(x), Math.round(y));
}

export async function click(x, y, button = 1) {
  await moveTo(x, y);
  await sleep(60);
  await xdo('click', button);
}

/** Presses at one point, moves in steps, releases at the other. Resolves with the wall-clock time of the release. */
export async function drag(from, to, { steps = 8 } = {}) {
  await moveTo(from.x, from.y);
  await sleep(80);
  await xdo('mousedown', 1);
  for (let i = 1; i <= steps; i += 1) {
    await moveTo(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
    await sleep(25);
  }
  await sleep(80);
  await xdo('mouseup', 1);
  return Date.now();
}

// ---- what the user sees ---------------------------------------------------

/** The whole display now, as RGB pixels { width, height, data }. */
export async function grab() {
  const data = await run('import', ['-silent', '-window', 'root', '-depth', '8', 'rgb:-']);
  if (data.length !== SCREEN.width * SCREEN.height * 3) throw new Error(`import: ${data.length} bytes`);
  return { width: SCREEN.width, height: SCREEN.height, data };
}

// ImageMagick's own convert, whatever else may stand first on the PATH.
const CONVERT = '/usr/bin/convert';

/** Saves pixels as build/desktop-shots/<name>.png. */
export async function saveShot(image, name) {
  fs.mkdirSync(SHOTS, { recursive: true });
  await run(
    CONVERT,
    ['-size', `${image.width}x${image.height}`, '-depth', '8', 'rgb:-', path.join(SHOTS, `${name}.png`)],
    {
      input: image.data,
    },
  );
}

/** The whole display, saved under build/desktop-shots/<name>.png when named. */
export async function screenshot(name = null) {
  const image = await grab();
  if (name) await saveShot(image, name);
  return image;
}

/** The pointer's shape now: { width, height, xhot, yhot, digest } of its image. */
export async function pointerShape() {
  return JSON.parse(String(await run('python3', [path.join(here, 'pointer_shape.py')], { timeout: 5000 })));
}

/** A rectangle {x, y, width, height} of an image, cut to the image. */
export function crop(image, rect) {
  const x0 = Math.max(0, Math.round(rect.x));
  const y0 = Math.max(0, Math.round(rect.y));
  const width = Math.min(image.width - x0, Math.round(rect.width));
  const height = Math.min(image.height - y0, Math.round(rect.height));
  const data = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y += 1) {
    image.data.copy(data, y * width * 3, ((y0 + y) * image.width + x0) * 3, ((y0 + y) * image.width + x0 + width) * 3);
  }
  return { width, height, data };
}

/** The image scaled to {width, height}, each target pixel the mean of the source pixels it covers. */
export function scale(image, size) {
  const width = Math.round(size.width);
  const height = Math.round(size.height);
  const data = Buffer.alloc(width * height * 3);
  for (let ty = 0; ty < height; ty += 1) {
    const y0 = Math.floor((ty * image.height) / height);
    const y1 = Math.max(y0 + 1, Math.floor(((ty + 1) * image.height) / height));
    for (let tx = 0; tx < width; tx += 1) {
      const x0 = Math.floor((tx * image.width) / width);
      const x1 = Math.max(x0 + 1, Math.floor(((tx + 1) * image.width) / width));
      for (let c = 0; c < 3; c += 1) {
        let sum = 0;
        for (let y = y0; y < y1; y += 1)
          for (let x = x0; x < x1; x += 1) sum += image.data[(y * image.width + x) * 3 + c];
        data[(ty * width + tx) * 3 + c] = Math.round(sum / ((y1 - y0) * (x1 - x0)));
      }
    }
  }
  return { width, height, data };
}

/** RGB pixels of a PNG file's bytes. */
export async function decodePng(png) {
  const info = String(await run(CONVERT, ['png:-', '-format', '%w %h', 'info:-'], { input: png }));
  const [width, height] = info.trim().split(/\s+/).map(Number);
  const data = await run(CONVERT, ['png:-', '-depth', '8', 'rgb:-'], { input: png });
  return { width, height, data };
}

/** Mean absolute difference per channel (0..255) of two same-sized pixel sets. */
export function meanDifference(a, b) {
  if (a.width !== b.width || a.height !== b.height)
    throw new Error(`sizes differ: ${a.width}x${a.height} vs ${b.width}x${b.height}`);
  let sum = 0;
  for (let i = 0; i < a.data.length; i += 1) sum += Math.abs(a.data[i] - b.data[i]);
  return sum / a.data.length;
}

/** The spread of the values (a flat area has none): the standard deviation over all channels. */
export function spread(image) {
  let sum = 0;
  let squares = 0;
  for (const v of image.data) {
    sum += v;
    squares += v * v;
  }
  const mean = sum / image.data.length;
  return Math.sqrt(squares / image.data.length - mean * mean);
}

// ---- the clipboard (Wine bridges the Windows clipboard to CLIPBOARD) -------

export async function clipboardTargets() {
  try {
    return String(await run('xclip', ['-selection', 'clipboard', '-o', '-t', 'TARGETS'], { timeout: 5000 }))
      .split('\n')
      .filter(Boolean);
  } catch {
    return [];
  }
}

export async function clipboardText() {
  return String(await run('xclip', ['-selection', 'clipboard', '-o', '-t', 'UTF8_STRING'], { timeout: 5000 }));
}

export async function clipboardPng() {
  return run('xclip', ['-selection', 'clipboard', '-o', '-t', 'image/png'], { timeout: 5000 });
}

/** Puts a text on the X clipboard, the way another program would. */
export function setClipboardText(text) {
  return run('xclip', ['-selection', 'clipboard', '-i'], { input: text, timeout: 5000 });
}

// ---- the program ------------------------------------------------------------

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

function emptyProgramData() {
  for (const dir of [paths.roaming, paths.local, paths.captures])
    fs.rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}

/** Writes the settings a user would put in config.json before starting. */
export function writeSettings(settings) {
  fs.mkdirSync(path.dirname(paths.settings), { recursive: true });
  fs.writeFileSync(paths.settings, `${JSON.stringify(settings, null, 2)}\n`);
}

export const readSettings = () => JSON.parse(fs.readFileSync(paths.settings, 'utf8'));

/** The image files in the captures folder (or another), newest last. */
export function savedFiles(dir = paths.captures, pattern = /\.(png|gif|jpe?g)$/i) {
  if (!fs.existsSync(dir)) return [];
  return fs
    .readdirSync(dir)
    .filter((name) => pattern.test(name))
    .map((name) => path.join(dir, name))
    .sort((a, b) => fs.statSync(a).mtimeMs - fs.statSync(b).mtimeMs);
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

  async stop() {
    endWine();
    await Promise.race([new Promise((resolve) => this.child.once('exit', resolve)), sleep(5000)]);
    this.child.kill('SIGKILL');
    await this.viewer.close().catch(() => {});
  }
}

/** How many captures the program's library holds, read from its database file. */
export function libraryCount() {
  const db = path.join(paths.library, 'library.db');
  const script =
    "import sqlite3, sys; print(sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True).execute('SELECT count(*) FROM captures').fetchone()[0])";
  return Number(execFileSync('python3', ['-c', script, db], { encoding: 'utf8' }).trim());
}

/** The lines of the program's log (empty before it has one). */
export function logLines() {
  return fs.existsSync(paths.log) ? fs.readFileSync(paths.log, 'utf8').split('\n') : [];
}
