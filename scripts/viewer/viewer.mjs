#!/usr/bin/env node
// Shows Mirvane's page windows through Chromium on Linux, where no embedded
// webview exists (Mirvane.exe runs under Wine).
//
//   node scripts/viewer/viewer.mjs [--browser-windows | --headless] -- PROGRAM [ARGS...]
//
// Starts PROGRAM with a fresh driver token in MV_PAGE_HOST_DRIVER_TOKEN,
// waits for the JSON line with its page host's "port" on its output, then
// follows the host's driver channel: it opens, sizes, shows and closes one
// page per window label, and reports a page the user closed. Each label
// gets a browser context of its own, so one window's cookies are not
// another's.
//
// By default headless Chromium renders each page off-screen: its frames go
// to the program, which draws them in the window's own frame and sends the
// frame's input back. --browser-windows shows each page as a Chromium window
// over the frame instead; --headless shows nothing (the page tests).
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import path from 'node:path';
import readline from 'node:readline';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';
import { DriverChannel, labelPath } from './driver-channel.mjs';
import { OffscreenPage } from './offscreen-page.mjs';
import { WarmPool } from './warm-pool.mjs';
import { WindowPage } from './window-page.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const requireFromUi = createRequire(path.join(here, '..', '..', 'ui', 'package.json'));

const CHROMIUM_ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** How pages are shown: drawn in the program's frames, as browser windows, or not at all. */
export const MODES = ['frames', 'browser-windows', 'headless'];

// A view for `label`: a warmed off-screen page in frames mode, else a page
// in a window of its own. A page the user closes is reported to the host.
async function openView(viewer, label, entry) {
  const { browser, channel, log, pool } = viewer;
  const view = pool
    ? (await pool.take()).claim(label, channel)
    : await WindowPage.prepare(browser, { log, headless: viewer.mode === 'headless' });
  entry.view = view;
  entry.page = view.page;
  view.page.on('close', () => {
    if (entry.view !== view) return;
    entry.view = null;
    entry.page = null;
    view.close();
    if (!viewer.closing) channel.post(labelPath('closed', label));
  });
  if (entry.bounds) await view.resize(entry.bounds);
  if (!entry.shown) await view.setShown(false);
  return view;
}

function entryOf(pages, label) {
  if (!pages.has(label)) pages.set(label, { page: null, view: null, bounds: null, shown: true });
  return pages.get(label);
}

async function handle(viewer, message) {
  const entry = entryOf(viewer.pages, message.label);
  switch (message.op) {
    case 'open': {
      const view = entry.view || (await openView(viewer, message.label, entry));
      await view.open(message.url);
      break;
    }
    case 'renew':
      await entry.view?.renew(String(message.address ?? ''));
      break;
    case 'bounds': {
      const { x, y, width, height } = message;
      entry.bounds = { x, y, width, height, scale: message.scale > 0 ? message.scale : 1 };
      await entry.view?.resize(entry.bounds);
      break;
    }
    case 'visibility':
      entry.shown = message.shown !== false;
      await entry.view?.setShown(entry.shown);
      break;
    case 'input':
      await entry.view?.input(message.event);
      break;
    case 'close': {
      const view = entry.view;
      entry.view = null;
      entry.page = null;
      viewer.pages.delete(message.label);
      await view?.close();
      break;
    }
    default:
      viewer.log(`viewer: unknown driver message ${message.op}`);
  }
}

// Each label's messages one at a time, in the order the host sent them;
// one window's slow load does not hold up another's input. `done(message)`
// follows each; the set holds the messages still in hand.
function followInOrder(viewer, done) {
  const queues = new Map();
  const all = new Set();
  viewer.channel.follow((message) => {
    const label = String(message.label ?? '');
    const queued = (queues.get(label) || Promise.resolve())
      .then(() => handle(viewer, message))
      .catch((error) => viewer.log(`viewer: ${message.op} ${label}: ${error.message}`))
      .then(() => done(message));
    queues.set(label, queued);
    all.add(queued);
    queued.finally(() => {
      all.delete(queued);
      if (queues.get(label) === queued) queues.delete(label);
    });
  });
  return all;
}

// Resolves once `predicate(handled)` holds; `waiters` get a call after each
// message handled.
function waitUntil(handled, waiters, predicate, timeout) {
  return new Promise((resolve, reject) => {
    const check = () => {
      if (predicate(handled)) {
        waiters.delete(check);
        clearTimeout(timer);
        resolve();
      }
    };
    const timer = setTimeout(() => {
      waiters.delete(check);
      reject(new Error('viewer: timed out'));
    }, timeout);
    waiters.add(check);
    check();
  });
}

/**
 * Follows the driver channel of the host at `port`. Resolves with the
 * viewer: `pages` (label -> { page, bounds, shown }: the playwright Page, the
 * last bounds {x, y, width, height, scale} of the frame's client area on
 * screen in physical pixels, and whether it is shown), `handled` (the
 * messages handled so far), `until(predicate)` and `close()`.
 *
 * `mode` is one of MODES; `headless: true` without a mode is "headless".
 */
export async function startViewer({ port, token, mode, headless = false, log = () => {} }) {
  const shownAs = mode || (headless ? 'headless' : 'frames');
  if (!MODES.includes(shownAs)) throw new Error(`viewer: unknown mode ${shownAs}`);
  const { chromium } = requireFromUi('playwright-core');
  // Playwright gives the browser a fresh profile of its own.
  const browser = await chromium.launch({
    executablePath: process.env.MV_CHROMIUM || '/usr/bin/chromium',
    headless: shownAs !== 'browser-windows',
    args: CHROMIUM_ARGS,
  });
  const channel = new DriverChannel({ port, token, log });
  const pool = shownAs === 'frames' ? new WarmPool(() => OffscreenPage.prepare(browser, { log }), log) : null;
  pool?.fill();
  const viewer = { browser, channel, log, pool, mode: shownAs, pages: new Map(), closing: false };
  const handled = [];
  const waiters = new Set();
  const all = followInOrder(viewer, (message) => {
    handled.push(message);
    for (const waiter of [...waiters]) waiter();
  });

  return {
    pages: viewer.pages,
    handled,
    mode: shownAs,
    /** Resolves once `predicate(handled)` holds. */
    until: (predicate, timeout = 15000) => waitUntil(handled, waiters, predicate, timeout),
    async close() {
      viewer.closing = true;
      channel.close();
      await Promise.allSettled([...all]);
      await pool?.close();
      await browser.close();
    },
  };
}

async function main(argv) {
  const split = argv.indexOf('--');
  const flags = split >= 0 ? argv.slice(0, split) : argv;
  const command = split >= 0 ? argv.slice(split + 1) : [];
  const mode = flags.includes('--browser-windows')
    ? 'browser-windows'
    : flags.includes('--headless')
      ? 'headless'
      : 'frames';
  if (command.length === 0) {
    console.error('usage: viewer.mjs [--browser-windows | --headless] -- PROGRAM [ARGS...]');
    process.exit(2);
  }
  const token = randomBytes(32).toString('hex');
  const child = spawn(command[0], command.slice(1), {
    env: { ...process.env, MV_PAGE_HOST_DRIVER_TOKEN: token },
    stdio: ['inherit', 'pipe', 'inherit'],
  });
  let viewer = null;
  const lines = readline.createInterface({ input: child.stdout });
  lines.on('line', async (line) => {
    process.stdout.write(`${line}\n`);
    const found = !viewer && /"port"\s*:\s*(\d+)/.exec(line);
    if (found) viewer = await startViewer({ port: Number(found[1]), token, mode, log: console.error });
  });
  child.on('exit', async (code) => {
    await viewer?.close();
    process.exit(code ?? 1);
  });
  for (const signal of ['SIGINT', 'SIGTERM']) process.on(signal, () => child.kill(signal));
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main(process.argv.slice(2));
}
