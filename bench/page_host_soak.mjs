// Soaks the loopback page host with hostile local clients and prints what
// they cost it: its resident memory while clients send endless header lines
// or an endless request line, and the share of new page connections that get
// through while slow clients trickle their headers. Loopback only; every
// phase is bounded in time and bytes and ends by itself. Native builds only
// (memory is read from /proc).
//
//   node bench/page_host_soak.mjs [--baseline OTHER-SERVER] [SERVER]
//
// SERVER defaults to build/native/app/mv-page-host-server; with --baseline
// both are measured in one run and printed side by side.
import { spawn } from 'node:child_process';
import { readFileSync } from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const MIB = 1024 * 1024;
const FLOOD_SECONDS = 10;
const FLOOD_BYTES = 1024 * MIB; // per phase, over all its connections
const SLOW_RAMP_MS = 3000;
const PROBE_SECONDS = 20;
const PROBE_EVERY_MS = 100;
const PROBE_TIMEOUT_MS = 3000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function startServer(program) {
  const child = spawn(program, [], {
    env: { ...process.env, MV_PAGE_HOST_FIXTURE_PAGES: '1' },
    stdio: ['pipe', 'pipe', 'ignore'],
  });
  const lines = readline.createInterface({ input: child.stdout });
  const waiting = [];
  lines.on('line', (line) => waiting.shift()?.(JSON.parse(line)));
  const next = () => new Promise((resolve) => waiting.push(resolve));
  const hello = await next();
  const call = (op) => {
    const reply = next();
    child.stdin.write(`${JSON.stringify(op)}\n`);
    return reply;
  };
  const { launch } = await call({ op: 'open', label: 'main', address: 'index.html' });
  const url = new URL(launch);
  const answer = await request(hello.port, { path: url.pathname + url.search, headers: { 'Sec-Fetch-Site': 'none' } });
  const cookie = answer.headers['set-cookie'].map((c) => c.split(';')[0]).join('; ');
  return {
    child,
    port: hello.port,
    origin: hello.origin,
    cookie,
    rssMib: () => {
      const status = readFileSync(`/proc/${child.pid}/status`, 'utf8');
      return Number(status.match(/VmRSS:\s+(\d+)/)[1]) / 1024;
    },
    stop: async () => {
      child.stdin.write('{"op":"quit"}\n');
      const ended = new Promise((resolve) => child.once('exit', resolve));
      if (!(await Promise.race([ended.then(() => true), sleep(5000)]))) child.kill('SIGKILL');
    },
  };
}

function request(port, { method = 'GET', path: target, headers = {}, body, timeout = PROBE_TIMEOUT_MS }) {
  return new Promise((resolve) => {
    const req = http.request(
      {
        host: '127.0.0.1',
        port,
        method,
        path: target,
        agent: false,
        headers: { Host: `127.0.0.1:${port}`, ...headers },
      },
      (res) => {
        let data = '';
        res.on('data', (chunk) => {
          data += chunk;
        });
        res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: data }));
      },
    );
    req.setTimeout(timeout, () => req.destroy());
    req.on('error', () => resolve({ status: 0, headers: {}, body: '' }));
    req.end(body);
  });
}

// Connections that send `head` and then `chunk` without end; the peak
// resident memory while they run, and the bytes sent before the host cut
// each of them off.
async function flood(host, connections, head, chunk) {
  const before = host.rssMib();
  let peak = before;
  const budget = FLOOD_BYTES / connections;
  const ends = Date.now() + FLOOD_SECONDS * 1000;
  const sample = setInterval(() => {
    peak = Math.max(peak, host.rssMib());
  }, 50);
  const sent = await Promise.all(
    Array.from(
      { length: connections },
      () =>
        new Promise((resolve) => {
          let total = 0;
          let done = false;
          const socket = net.connect(host.port, '127.0.0.1');
          const finish = () => {
            if (!done) {
              done = true;
              socket.destroy();
              resolve(total);
            }
          };
          socket.on('error', finish);
          socket.on('close', finish);
          socket.on('data', () => {});
          socket.on('connect', () => {
            socket.write(head);
            const pump = () => {
              while (!done && total < budget && Date.now() < ends) {
                total += chunk.length;
                if (!socket.write(chunk)) return void socket.once('drain', pump);
              }
              finish();
            };
            pump();
          });
        }),
    ),
  );
  clearInterval(sample);
  await sleep(1000);
  return { before, peak: Math.max(peak, host.rssMib()), after: host.rssMib(), sentMib: Math.max(...sent) / MIB };
}

// `count` clients that trickle headers, each starting again when cut off,
// while a page opens a new connection every PROBE_EVERY_MS for one command.
async function slowClients(host, count) {
  let running = true;
  const sockets = new Set();
  const attack = () => {
    if (!running) return;
    const socket = net.connect(host.port, '127.0.0.1');
    sockets.add(socket);
    const drip = setInterval(() => socket.writable && socket.write('X-Drip: 1\r\n'), 500);
    socket.on('error', () => {});
    socket.on('connect', () => socket.write(`POST /ipc/main/echo HTTP/1.1\r\nHost: 127.0.0.1:${host.port}\r\n`));
    socket.on('close', () => {
      clearInterval(drip);
      sockets.delete(socket);
      setTimeout(attack, 10);
    });
  };
  for (let i = 0; i < count; i += 1) attack();
  await sleep(SLOW_RAMP_MS);
  const probes = [];
  const ends = Date.now() + PROBE_SECONDS * 1000;
  while (Date.now() < ends) {
    probes.push(
      request(host.port, {
        method: 'POST',
        path: '/ipc/main/echo',
        headers: { Origin: host.origin, Cookie: host.cookie, 'Content-Type': 'application/json' },
        body: '{}',
      }),
    );
    await sleep(PROBE_EVERY_MS);
  }
  const answers = await Promise.all(probes);
  running = false;
  for (const socket of sockets) socket.destroy();
  const ok = answers.filter((a) => a.status === 200).length;
  return { ok, total: answers.length, percent: (100 * ok) / answers.length };
}

async function measure(program) {
  const results = {};
  const phases = [
    [
      'memory, 1 connection of 8 KiB header lines',
      (h) => flood(h, 1, `GET / HTTP/1.1\r\nHost: 127.0.0.1:${h.port}\r\n`, `X-Fill: ${'a'.repeat(8180)}\r\n`),
    ],
    [
      'memory, 2 connections of 8 KiB header lines',
      (h) => flood(h, 2, `GET / HTTP/1.1\r\nHost: 127.0.0.1:${h.port}\r\n`, `X-Fill: ${'a'.repeat(8180)}\r\n`),
    ],
    ['memory, 1 endless request line', (h) => flood(h, 1, 'GET /', 'a'.repeat(8192))],
    ['page connections, 50 slow clients', (h) => slowClients(h, 50)],
    ['page connections, 200 slow clients', (h) => slowClients(h, 200)],
  ];
  for (const [name, run] of phases) {
    // A fresh host for each phase: memory that was never given back does
    // not count twice.
    const host = await startServer(program);
    try {
      results[name] = await run(host);
    } finally {
      await host.stop();
    }
  }
  return results;
}

function describe(result) {
  if (!result) return '-';
  if ('percent' in result) return `${result.percent.toFixed(1)} % (${result.ok}/${result.total})`;
  return `peak ${result.peak.toFixed(0)} MiB (from ${result.before.toFixed(0)}, after ${result.after.toFixed(0)}), ${result.sentMib.toFixed(1)} MiB sent before the host closed`;
}

const args = process.argv.slice(2);
const at = args.indexOf('--baseline');
const baseline = at >= 0 ? args.splice(at, 2)[1] : null;
const program = args[0] || path.join(root, 'build', 'native', 'app', 'mv-page-host-server');
const current = await measure(program);
const old = baseline ? await measure(baseline) : null;
for (const name of Object.keys(current)) {
  console.log(name);
  if (old) console.log(`  baseline: ${describe(old[name])}`);
  console.log(`  this:     ${describe(current[name])}`);
  if (old && 'percent' in current[name] && old[name].percent > 0) {
    console.log(`  ratio:    ${(current[name].percent / old[name].percent).toFixed(1)}x the baseline's success`);
  } else if (old && 'peak' in current[name]) {
    const grow = (r) => Math.max(r.peak - r.before, 0.1);
    console.log(`  ratio:    ${(grow(current[name]) / grow(old[name])).toFixed(4)}x the baseline's growth`);
  }
}
