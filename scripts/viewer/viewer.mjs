#!/usr/bin/env node
// Shows Mirvane's page windows in Chromium on Linux, where no embedded
// webview exists (Mirvane.exe runs under Wine).
//
//   node scripts/viewer/viewer.mjs [--headless] -- PROGRAM [ARGS...]
//
// Starts PROGRAM with a fresh driver token in MV_PAGE_HOST_DRIVER_TOKEN,
// waits for the JSON line with its page host's "port" on its output, then
// follows the host's driver channel: it opens, sizes, shows and closes one
// browser page per window label, and reports a page the user closed. Each
// label gets a browser context of its own, so one window's cookies are not
// another's.
import { spawn } from 'node:child_process';
import { randomBytes } from 'node:crypto';
import http from 'node:http';
import path from 'node:path';
import readline from 'node:readline';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const requireFromUi = createRequire(path.join(here, '..', '..', 'ui', 'package.json'));

const CHROMIUM_ARGS = [
  '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync',
];

/**
 * A window shows the program's pages and nothing else: a navigation of any
 * frame, or a pop-up, to another origin (scheme, host and port) is refused.
 * The pages open outside links through the program, which hands them to
 * the system's browser.
 */
async function keepOnPages(context, origin, log) {
  await context.route('**/*', (route) => {
    const request = route.request();
    if (request.isNavigationRequest() && new URL(request.url()).origin !== origin) {
      log(`viewer: refused a navigation to ${new URL(request.url()).origin}`);
      return route.abort('aborted');
    }
    return route.continue();
  });
}

function driverRequest(port, token, method, target, headers = {}) {
  return http.request({
    host: '127.0.0.1', port, method, path: target, agent: false,
    headers: { Host: `127.0.0.1:${port}`, Authorization: `Bearer ${token}`, ...headers },
  });
}

/**
 * Follows the driver channel of the host at `port`. Resolves with the
 * viewer: `pages` (label -> { page, bounds, shown }), `events` (an
 * EventEmitter-like log of handled messages) and `close()`.
 */
export async function startViewer({ port, token, headless = false, log = () => {} }) {
  const { chromium } = requireFromUi('playwright-core');
  // Playwright gives the browser a fresh profile of its own.
  const browser = await chromium.launch({
    executablePath: process.env.MV_CHROMIUM || '/usr/bin/chromium',
    headless,
    args: CHROMIUM_ARGS,
  });
  const pages = new Map();
  const handled = [];
  const waiters = new Set();
  let closing = false;
  let lastId = '';
  let stream = null;

  const note = (message) => {
    handled.push(message);
    for (const waiter of [...waiters]) waiter();
  };

  async function reportClosed(label) {
    await new Promise((resolve) => {
      const req = driverRequest(port, token, 'POST', `/driver/closed/${encodeURIComponent(label)}`, { 'Content-Length': 0 });
      req.on('response', (res) => { res.resume(); res.on('end', resolve); });
      req.on('error', resolve);
      req.end();
    });
  }

  async function applyBounds(entry) {
    if (!entry.page || !entry.bounds) return;
    const { x, y, width, height } = entry.bounds;
    if (width > 0 && height > 0) await entry.page.setViewportSize({ width, height });
    if (!headless) {
      const session = await entry.page.context().newCDPSession(entry.page);
      const { windowId } = await session.send('Browser.getWindowForTarget');
      await session.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'normal' } });
      await session.send('Browser.setWindowBounds', { windowId, bounds: { left: x, top: y } });
      if (entry.shown === false) await session.send('Browser.setWindowBounds', { windowId, bounds: { windowState: 'minimized' } });
      await session.detach();
    }
  }

  const entryOf = (label) => {
    if (!pages.has(label)) pages.set(label, { page: null, context: null, bounds: null, shown: true });
    return pages.get(label);
  };

  async function handle(message) {
    const entry = entryOf(message.label);
    switch (message.op) {
      case 'open': {
        if (!entry.page) {
          entry.context = await browser.newContext({ viewport: entry.bounds ? { width: entry.bounds.width, height: entry.bounds.height } : null });
          await keepOnPages(entry.context, new URL(message.url).origin, log);
          entry.page = await entry.context.newPage();
          const page = entry.page;
          page.on('close', () => {
            if (entry.page !== page) return;
            entry.page = null;
            entry.context?.close().catch(() => {});
            entry.context = null;
            if (!closing && !entry.closedByHost) reportClosed(message.label);
          });
        }
        entry.closedByHost = false;
        await entry.page.goto(message.url);
        await applyBounds(entry);
        break;
      }
      case 'bounds':
        entry.bounds = { x: message.x, y: message.y, width: message.width, height: message.height };
        await applyBounds(entry);
        break;
      case 'visibility':
        entry.shown = message.shown;
        await applyBounds(entry);
        break;
      case 'close':
        if (entry.page) {
          entry.closedByHost = true;
          const page = entry.page;
          entry.page = null;
          await page.close().catch(() => {});
          await entry.context?.close().catch(() => {});
          entry.context = null;
        }
        pages.delete(message.label);
        break;
      default:
        log(`viewer: unknown driver message ${message.op}`);
    }
    note(message);
  }

  // One message at a time, in the order the host sent them.
  let queue = Promise.resolve();
  function follow() {
    if (closing) return;
    const req = driverRequest(port, token, 'GET', '/driver/stream', lastId ? { 'Last-Event-ID': lastId } : {});
    stream = req;
    req.on('response', (res) => {
      if (res.statusCode !== 200) {
        log(`viewer: the host refused the driver channel (${res.statusCode})`);
        res.resume();
        return;
      }
      res.setEncoding('utf8');
      let buffer = '';
      res.on('data', (chunk) => {
        buffer += chunk;
        let end;
        while ((end = buffer.indexOf('\n\n')) >= 0) {
          const block = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          let data = '';
          for (const line of block.split('\n')) {
            if (line.startsWith('id: ')) lastId = line.slice(4);
            else if (line.startsWith('data: ')) data += line.slice(6);
          }
          if (!data) continue;
          const message = JSON.parse(data);
          queue = queue.then(() => handle(message)).catch((error) => log(`viewer: ${error.message}`));
        }
      });
      res.on('end', () => setTimeout(follow, 500));
    });
    req.on('error', () => setTimeout(follow, 500));
    req.end();
  }
  follow();

  return {
    pages,
    handled,
    /** Resolves once `predicate(handled)` holds. */
    until(predicate, timeout = 15000) {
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
    },
    async close() {
      closing = true;
      stream?.destroy();
      await queue.catch(() => {});
      await browser.close();
    },
  };
}

async function main(argv) {
  const headless = argv.includes('--headless');
  const split = argv.indexOf('--');
  const command = split >= 0 ? argv.slice(split + 1) : [];
  if (command.length === 0) {
    console.error('usage: viewer.mjs [--headless] -- PROGRAM [ARGS...]');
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
    if (found) viewer = await startViewer({ port: Number(found[1]), token, headless, log: console.error });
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
