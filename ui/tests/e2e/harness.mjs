// Starts the real page host (the fixture server built with the native tree)
// and Debian's Chromium for the browser tests.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';
import { createRequire } from 'node:module';
import { launchOptions } from '../support/browser.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '..', '..', '..');
const require = createRequire(path.join(root, 'ui', 'package.json'));
const { chromium } = require('playwright-core');

export const SERVER =
  process.env.MV_PAGE_HOST_SERVER || path.join(root, 'build', 'native', 'app', 'mv-page-host-server');

/**
 * A running host; `call(op)` sends one line and resolves with its reply.
 * With MV_PAGE_HOST_WINE (the path of scripts/wine-run.sh) the server is the
 * Windows build, run under Wine.
 */
export async function startHost(env = {}) {
  const wine = process.env.MV_PAGE_HOST_WINE;
  const [program, args] = wine ? [wine, [SERVER]] : [SERVER, []];
  // The fixture's documents (which expose the page side to the tests) go
  // before the built pages, which now have documents of their own.
  const fixture = { MV_PAGE_HOST_FIXTURE_PAGES: '1', ...env };
  // Wine hands the program only the variables it is told to pass on.
  const passed = wine ? { WINEDEBUG: '-all', ...fixture } : fixture;
  const child = spawn(program, args, { env: { ...process.env, ...passed }, stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: child.stdout });
  const waiting = [];
  const early = [];
  lines.on('line', (line) => {
    if (!line.trim().startsWith('{')) return;
    const value = JSON.parse(line);
    const next = waiting.shift();
    if (next) next(value);
    else early.push(value);
  });
  const read = () => (early.length ? Promise.resolve(early.shift()) : new Promise((resolve) => waiting.push(resolve)));
  const hello = await read();
  const host = {
    port: hello.port,
    origin: hello.origin,
    child,
    call(message) {
      child.stdin.write(`${JSON.stringify(message)}\n`);
      return read();
    },
    async open(label, address) {
      return (await host.call({ op: 'open', label, address })).launch;
    },
    emit(event, payload, target = null) {
      return host.call({ op: 'emit', event, payload, target });
    },
    async stop() {
      if (child.exitCode !== null) return;
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.stdin.write('{"op":"quit"}\n');
      const timer = setTimeout(() => child.kill('SIGKILL'), 15000);
      await exited;
      clearTimeout(timer);
    },
  };
  return host;
}

export async function startBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'mv-e2e-'));
  const context = await chromium.launchPersistentContext(profile, launchOptions());
  return {
    context,
    async close() {
      await context.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

/** One raw HTTP exchange, with full control of the headers. */
export function request(port, { method = 'GET', path: target = '/', headers = {}, body } = {}) {
  return new Promise((resolve) => {
    const req = http.request(
      {
        host: '127.0.0.1',
        port,
        method,
        path: target,
        headers: { Host: `127.0.0.1:${port}`, ...headers },
        agent: false,
      },
      (res) => {
        const chunks = [];
        res.on('data', (chunk) => chunks.push(chunk));
        res.on('end', () =>
          resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(chunks).toString() }),
        );
        res.on('error', () => resolve({ status: 0, headers: {}, body: '' }));
      },
    );
    req.on('error', (error) => resolve({ status: 0, headers: {}, body: '', error }));
    if (body !== undefined) req.end(body);
    else req.end();
  });
}

/** The run's and a window's cookies, got the way the browser gets them. */
export async function launchCookies(host, label, address) {
  const url = new URL(await host.open(label, address));
  const answer = await request(host.port, { path: url.pathname + url.search, headers: { 'Sec-Fetch-Site': 'none' } });
  const cookies = (answer.headers['set-cookie'] || []).map((c) => c.split(';')[0]);
  return { header: cookies.join('; '), cookies, answer };
}
