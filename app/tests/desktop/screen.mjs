// The private X display the suite runs on and what a user sees on it:
// screenshots, pixels cut, scaled and compared, the pointer's shape; and the
// waits on what the screen comes to show.
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { SHOTS } from './files.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
export const SCREEN = { width: 1920, height: 1080 };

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
export const run = (program, args, { input, ...options } = {}) =>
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
