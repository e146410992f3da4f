// The files the program exports, opened with the standard tools a user
// would reach for: unzip, poppler's pdfinfo and pdftoppm, gifsicle, and a
// browser for the HTML galleries.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { launchBrowser } from '../../../ui/tests/support/browser.mjs';
import { SHOTS, decodePng } from './harness.mjs';

const tool = (program, args, options = {}) =>
  execFileSync(program, args, { maxBuffer: 256 * 1024 * 1024, timeout: 60000, ...options });

/**
 * The entries of a ZIP archive once `unzip -t` found every one intact:
 * [{ name, size }] in the archive's order (folders left out).
 */
export function zipEntries(file) {
  const tested = String(tool('unzip', ['-t', file]));
  if (!/No errors detected/.test(tested)) throw new Error(`unzip -t ${file}: ${tested}`);
  // zipinfo's long form: "-rw---- 2.0 fat  1234 b-  1234 stor 26-Dec-18 01:02 name".
  return String(tool('zipinfo', ['-l', file]))
    .split('\n')
    .map((line) => /^[-dl]\S+\s+\S+\s+\S+\s+(\d+)\s+\S+\s+(\d+)\s+\S+\s+\S+\s+\S+\s+(.+)$/.exec(line))
    .filter(Boolean)
    .map(([, size, , name]) => ({ name, size: Number(size) }))
    .filter((entry) => !entry.name.endsWith('/'));
}

/** One entry's bytes. */
export const zipRead = (file, name) => tool('unzip', ['-p', file, name]);

/** Unpacks an archive into a fresh folder; resolves with the folder. */
export function unzipInto(file, dir) {
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  tool('unzip', ['-q', file, '-d', dir]);
  return dir;
}

/** What pdfinfo reads of a PDF: { pages, title, sizes: [{ width, height }] in points }. */
export function pdfInfo(file) {
  const head = String(tool('pdfinfo', [file]));
  const pages = Number(/^Pages:\s+(\d+)/m.exec(head)?.[1]);
  const title = /^Title:\s+(.*)$/m.exec(head)?.[1]?.trim() ?? null;
  const each = String(tool('pdfinfo', ['-f', '1', '-l', String(pages), file]));
  const sizes = [...each.matchAll(/^Page\s+\d+ size:\s+([\d.]+) x ([\d.]+) pts/gm)].map((m) => ({
    width: Number(m[1]),
    height: Number(m[2]),
  }));
  return { pages, title, sizes };
}

/**
 * A page of a PDF as RGB pixels, drawn by pdftoppm at `dpi` (96 dpi gives
 * one pixel per 0.75 point, the size the program writes captures at).
 */
export async function pdfPage(file, number, dpi = 96) {
  const png = tool('pdftoppm', ['-f', String(number), '-l', String(number), '-r', String(dpi), '-png', file]);
  return decodePng(png);
}

/** The image a page of a PDF holds, as pdfimages takes it out (its very pixels). */
export async function pdfImage(file, number) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'mv-pdfimages-'));
  try {
    tool('pdfimages', ['-png', '-f', String(number), '-l', String(number), file, path.join(dir, 'image')]);
    const [first] = fs.readdirSync(dir).sort();
    if (!first) throw new Error(`page ${number} of ${file} holds no image`);
    return await decodePng(fs.readFileSync(path.join(dir, first)));
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

/** What gifsicle reads of a GIF: { frames, width, height }. */
export function gifInfo(file) {
  const info = String(tool('gifsicle', ['--info', file]));
  const frames = Number(/(\d+) images?/.exec(info)?.[1]);
  const [, width, height] = /logical screen (\d+)x(\d+)/.exec(info) ?? [];
  return { frames, width: Number(width), height: Number(height), info };
}

/**
 * Opens an HTML file in headless Chromium as a user opens a downloaded
 * gallery, and reads its images: [{ src, width, height }] of those that
 * loaded (naturalWidth > 0), and `broken`, those that did not. The page
 * is kept as build/desktop-shots/<shot>.png.
 */
export async function openHtml(file, shot) {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage({ viewport: { width: 1000, height: 800 } });
    await page.goto(pathToFileURL(file).href, { waitUntil: 'load' });
    // Scrolled through as a reader does, so that lazy images load too.
    const images = await page.evaluate(async () => {
      for (const img of document.images) {
        img.scrollIntoView();
        await img.decode().catch(() => {});
      }
      scrollTo(0, 0);
      return [...document.images].map((img) => ({
        src: img.getAttribute('src'),
        width: img.naturalWidth,
        height: img.naturalHeight,
        complete: img.complete,
      }));
    });
    fs.mkdirSync(SHOTS, { recursive: true });
    await page.screenshot({ path: path.join(SHOTS, `${shot}.png`), fullPage: true });
    return {
      title: await page.title(),
      text: await page.evaluate(() => document.body.innerText),
      shown: images.filter((img) => img.complete && img.width > 0),
      broken: images.filter((img) => !(img.complete && img.width > 0)),
    };
  } finally {
    await browser.close();
  }
}
