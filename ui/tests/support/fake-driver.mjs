// A fake of the program's side of the viewer's driver channel: it streams
// driver messages and records the frames, cursors, clipboard texts and
// close reports the viewer sends back.
import { createServer } from 'node:http';
import { decodePng } from '../../../scripts/viewer/png-scale.mjs';

const readBody = (request) =>
  new Promise((resolve, reject) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => resolve(Buffer.concat(chunks)));
    request.on('error', reject);
  });

/**
 * Starts the fake on 127.0.0.1. `token` is the driver token it accepts;
 * `frameDelayMs` makes each frame's answer wait (a slow program).
 */
export async function startFakeDriver({ token, frameDelayMs = 0 }) {
  const sent = [];
  const streams = new Set();
  const frames = [];
  const cursors = [];
  const clipboard = [];
  const closed = [];
  const refused = [];
  const inFlight = new Map();
  const maxInFlight = new Map();
  const waiters = new Set();
  const changed = () => {
    for (const waiter of [...waiters]) waiter();
  };
  const write = (response, index) => response.write(`id: ${index + 1}\ndata: ${JSON.stringify(sent[index])}\n\n`);

  const server = createServer(async (request, response) => {
    const url = new URL(request.url, 'http://127.0.0.1');
    const [, root, route, label] = url.pathname.split('/').map(decodeURIComponent);
    if (root !== 'driver' || request.headers.authorization !== `Bearer ${token}` || request.headers.origin) {
      refused.push(url.pathname);
      response.writeHead(403).end();
      return;
    }
    if (request.method === 'GET' && route === 'stream') {
      response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store' });
      const from = Number(request.headers['last-event-id'] || 0);
      for (let i = from; i < sent.length; i += 1) write(response, i);
      streams.add(response);
      request.on('close', () => streams.delete(response));
      return;
    }
    const body = await readBody(request);
    if (route === 'frame') {
      inFlight.set(label, (inFlight.get(label) || 0) + 1);
      maxInFlight.set(label, Math.max(maxInFlight.get(label) || 0, inFlight.get(label)));
      if (frameDelayMs) await new Promise((resolve) => setTimeout(resolve, frameDelayMs));
      inFlight.set(label, inFlight.get(label) - 1);
      frames.push({ label, type: request.headers['content-type'], png: body, at: performance.now() });
    } else if (route === 'cursor') {
      cursors.push({ label, ...JSON.parse(body.toString('utf8')) });
    } else if (route === 'clipboard') {
      clipboard.push(JSON.parse(body.toString('utf8')).text);
    } else if (route === 'closed') {
      closed.push(label);
    } else {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(204).end();
    changed();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));

  const fake = {
    port: server.address().port,
    frames,
    cursors,
    clipboard,
    closed,
    refused,
    maxInFlight,
    /** Sends one driver message. */
    send(message) {
      sent.push(message);
      for (const response of streams) write(response, sent.length - 1);
    },
    input(label, event) {
      fake.send({ op: 'input', label, event });
    },
    framesOf(label) {
      return frames.filter((frame) => frame.label === label);
    },
    /** Resolves with `probe()`'s first truthy value. */
    until(probe, timeout = 30000) {
      return new Promise((resolve, reject) => {
        const check = () => {
          const value = probe();
          if (!value) return;
          waiters.delete(check);
          clearTimeout(timer);
          resolve(value);
        };
        const timer = setTimeout(() => {
          waiters.delete(check);
          reject(new Error('fake driver: timed out'));
        }, timeout);
        waiters.add(check);
        check();
      });
    },
    /** The next frame of `label` after the `after` frames seen so far. */
    nextFrame(label, after = fake.framesOf(label).length) {
      return fake.until(() => fake.framesOf(label)[after]);
    },
    async close() {
      for (const response of streams) response.end();
      server.closeAllConnections?.();
      await new Promise((resolve) => server.close(resolve));
    },
  };
  return fake;
}

/** Decodes an 8-bit RGB or RGBA PNG into { width, height, pixel(x, y) -> [r, g, b] }. */
export function readPng(png) {
  const image = decodePng(png);
  if (!image) throw new Error('readPng: only 8-bit, non-interlaced RGB or RGBA');
  const { width, height, channels, pixels } = image;
  return {
    width,
    height,
    pixel(x, y) {
      const at = (y * width + x) * channels;
      return [pixels[at], pixels[at + 1], pixels[at + 2]];
    },
  };
}
