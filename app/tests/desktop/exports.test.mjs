// Three real captures exported from the history view through the native
// dialogs, to a folder, a PDF, a bug report and, gathered into a
// collection, as Markdown and HTML galleries and a PDF, and one saved
// elsewhere from its detail; then a recorded guide of four steps in each
// of its four formats. Every output is opened with a standard tool and
// compared with what was captured; every dialog cancelled writes nothing
// and leaves the program answering Print Screen.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  EXE,
  click,
  crop,
  decodePng,
  drag,
  endDesktop,
  key,
  libraryCount,
  meanDifference,
  paths,
  saveShot,
  scale,
  screenshot,
  sleep,
  spread,
  startDesktop,
  startWineProgram,
  type,
  waitFor,
} from './harness.mjs';
import { dialogOf, exportsFolder, windowsPath } from './choosing.mjs';
import { openHtml, pdfImage, pdfInfo, pdfPage, unzipInto, zipEntries, zipRead } from './outputs.mjs';
import { texts, waitForOverlay, waitForSample } from './scenes.mjs';

let app;
let main;

// Three areas of the sample of different sizes, so that each output's
// images tell which capture they hold.
const AREAS = [
  { x: 30, y: 55, width: 320, height: 90 },
  { x: 20, y: 100, width: 480, height: 150 },
  { x: 60, y: 140, width: 400, height: 120 },
];
// What each area showed when it was captured, oldest first.
const captured = [];

before(async () => {
  app = await startDesktop({ tray: true, settings: { capture: { showPreview: false } }, sample: true });
  for (const area of AREAS) {
    await waitForSample();
    const stored = libraryCount();
    const shot = await screenshot();
    await key('Print');
    await waitForOverlay(shot);
    await drag({ x: area.x, y: area.y }, { x: area.x + area.width, y: area.y + area.height });
    await waitFor('the capture stored', () => libraryCount() === stored + 1, { timeout: 30000 });
    // The overlay may take the end pixel too: the size is the stored one.
    captured.push(crop(shot, { ...area, ...newestSize() }));
  }
  startWineProgram(EXE, []);
  main = await app.page('main', { timeout: 60000 });
  await app.click('main', '.nav-item[data-route="history"]');
  await waitFor('three tiles', async () => (await main.locator('.h-grid .h-card').count()) === 3, { timeout: 30000 });
});
after(endDesktop);

/** The size of the newest capture of the library, read from its database file. */
function newestSize() {
  const script =
    "import sqlite3, sys; print(*sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True).execute('SELECT width, height FROM captures ORDER BY id DESC LIMIT 1').fetchone())";
  const db = path.join(paths.library, 'library.db');
  const [width, height] = execFileSync('python3', ['-c', script, db], { encoding: 'utf8' })
    .trim()
    .split(' ')
    .map(Number);
  return { width, height };
}

/** Which capture a picture is: the index of the one of its size whose pixels it has. */
function matchCapture(image) {
  const index = captured.findIndex((c) => c.width === image.width && c.height === image.height);
  assert.ok(index >= 0, `no capture is ${image.width}×${image.height}`);
  const d = meanDifference(image, captured[index]);
  assert.ok(d < 1, `capture ${index + 1} differs by ${d}`);
  return index;
}

/** Picks every tile of the list (the bulk bar then shows). */
async function pickAll() {
  const ids = await main.locator('.h-grid .h-card').evaluateAll((cards) => cards.map((card) => card.dataset.id));
  for (const id of ids) {
    await app.click('main', `.h-card[data-id="${id}"] [data-action="h-pick"]`);
    await main.locator(`.h-card[data-id="${id}"].picked`).waitFor({ timeout: 5000 });
  }
  await waitFor('the bulk bar for three', async () => /3/.test(await main.locator('.h-bulk strong').innerText()));
}

/** Waits for the toast of the main window to say `text`; fails on an error toast. */
async function toastSays(text) {
  await waitFor(`the notice "${text}"`, async () => {
    const toast = main.locator('#toast');
    if (!(await toast.count())) return false;
    const [shown, kind] = [await toast.textContent(), await toast.getAttribute('data-kind')];
    if (kind === 'error') throw new Error(`the error notice "${shown}"`);
    return shown === text;
  });
}

/** The program still answers its hot key: Print Screen dims the screen, Escape ends it. */
async function answersPrintScreen() {
  await sleep(500);
  const calm = await screenshot();
  await key('Print');
  await waitForOverlay(calm);
  await key('Escape');
  await waitFor('the overlay gone', async () => meanDifference(await screenshot(), calm) < 2);
}

/** Clears a folder of earlier answers; resolves with its Linux path. */
function freshFolder(name) {
  const dir = path.join(exportsFolder, name);
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  return dir;
}

/** The files (not folders) below a Linux folder, as relative paths. */
const filesIn = (dir) =>
  fs.existsSync(dir)
    ? fs.readdirSync(dir, { recursive: true }).filter((f) => fs.statSync(path.join(dir, f)).isFile())
    : [];

test('Export to folder writes each picked capture as its own PNG', { timeout: 300000 }, async () => {
  await pickAll();
  const dir = freshFolder('folder');
  const dialog = await dialogOf(() => app.click('main', '[data-action="h-bulk-folder"]'), 'folder');
  await dialog.choose(windowsPath(dir), 'export-folder-dialog');
  await toastSays(counted('history.exported', 3));
  const files = filesIn(dir).sort();
  assert.equal(files.length, 3, files.join(', '));
  const found = [];
  for (const file of files) {
    // Named for the app, or the program when a region has none, and the time.
    assert.match(file, /^\w+_\d{8}_\d{6}(_\d+)?\.png$/);
    found.push(matchCapture(await decodePng(fs.readFileSync(path.join(dir, file)))));
  }
  assert.deepEqual(found.sort(), [0, 1, 2]);
});

test('Export PDF writes one page per capture, oldest first, each page its capture', { timeout: 300000 }, async () => {
  const dir = freshFolder('pdf');
  const dialog = await dialogOf(() => app.click('main', '[data-action="h-bulk-pdf"]'));
  await dialog.choose(windowsPath(path.join(dir, 'picked.pdf')), 'export-pdf-dialog');
  await toastSays(texts['history.pdfSaved']);
  const file = path.join(dir, 'picked.pdf');
  const info = pdfInfo(file);
  assert.equal(info.pages, 3);
  // Titled with the document's own name.
  assert.equal(info.title, 'picked');
  // 0.75 point per pixel.
  assert.deepEqual(
    info.sizes,
    captured.map((c) => ({ width: c.width * 0.75, height: c.height * 0.75 })),
  );
  const page = await pdfPage(file, 2);
  await saveShot(page, 'export-pdf-page-2');
  drawnAs(page, captured[1], 'page 2');
  // The page holds the capture's very pixels.
  assert.equal(matchCapture(await pdfImage(file, 2)), 1);
});

/**
 * Whether a picture drawn anew by a PDF renderer is `expected`: seen at an
 * eighth of its size, so that the renderer's smoothing of text edges does
 * not count, it is far nearer to it than to a blank page.
 */
function drawnAs(image, expected, what) {
  assert.deepEqual([image.width, image.height], [expected.width, expected.height], `${what}: size`);
  const small = { width: Math.floor(image.width / 8), height: Math.floor(image.height / 8) };
  const seen = scale(image, small);
  const d = meanDifference(seen, scale(expected, small));
  const blank = meanDifference(seen, { ...seen, data: Buffer.alloc(seen.data.length, 255) });
  assert.ok(d < 4 && blank > d * 4, `${what} differs by ${d} (from a blank page: ${blank})`);
}

/** A counted text of the English table ("one:{n} capture …|other:{n} captures …") for n. */
function counted(name, n) {
  const forms = Object.fromEntries(texts[name].split('|').map((form) => form.split(/:(.*)/s).slice(0, 2)));
  return (n === 1 ? forms.one : forms.other).replace('{n}', String(n));
}

test('the bug report bundles the report, the metadata and the three screenshots', { timeout: 300000 }, async () => {
  const dir = freshFolder('report');
  const dialog = await dialogOf(() => app.click('main', '[data-action="h-bulk-bug"]'));
  await dialog.choose(windowsPath(path.join(dir, 'report.zip')), 'export-bug-report-dialog');
  await toastSays(texts['history.bugReportSaved'].replace('{name}', 'report.zip'));
  const file = path.join(dir, 'report.zip');
  const entries = zipEntries(file);
  const names = entries.map((e) => e.name);
  for (const name of ['report.md', 'metadata.json', 'screenshots/01.png', 'screenshots/02.png', 'screenshots/03.png'])
    assert.ok(names.includes(name), `${name} in ${names.join(', ')}`);
  assert.ok(
    entries.every((e) => e.size > 0),
    'no empty entry',
  );
  const metadata = JSON.parse(String(zipRead(file, 'metadata.json')));
  assert.equal(metadata.format, 'mirvane-bug-report/1');
  assert.deepEqual(
    metadata.screenshots.map((s) => [s.file, s.width, s.height]),
    captured.map((c, i) => [`screenshots/0${i + 1}.png`, c.width, c.height]),
  );
  for (const [i, shot] of metadata.screenshots.entries())
    assert.equal(matchCapture(await decodePng(zipRead(file, shot.file))), i);
  const report = String(zipRead(file, 'report.md'));
  assert.match(report, /^# /m, 'a Markdown heading');
  for (const shot of metadata.screenshots) assert.ok(report.includes(shot.file), `the report shows ${shot.file}`);
});

test('every dialog of the bulk bar, cancelled, writes nothing', { timeout: 300000 }, async () => {
  const before = filesIn(exportsFolder).length;
  for (const [action, kind] of [
    ['h-bulk-folder', 'folder'],
    ['h-bulk-pdf', 'save'],
    ['h-bulk-bug', 'save'],
  ]) {
    const dialog = await dialogOf(() => app.click('main', `[data-action="${action}"]`), kind);
    await dialog.cancel(`export-cancel-${action}`);
    await answersPrintScreen();
  }
  assert.equal(filesIn(exportsFolder).length, before);
});

test('a collection of the three exports as Markdown and HTML galleries and a PDF', { timeout: 300000 }, async () => {
  await app.click('main', '[data-action="h-col-new"]');
  await main.locator('.dlg #dlg-input').waitFor({ timeout: 10000 });
  await waitFor('the prompt focused', () => main.evaluate(() => document.activeElement?.id === 'dlg-input'));
  await type('Gathered');
  await key('Return');
  await main.locator('[data-action="h-col-export"]').waitFor({ timeout: 15000 });
  const dir = freshFolder('collection');
  const exportAs = async (format, name) => {
    await app.click('main', '[data-action="h-col-export"]');
    const dialog = await dialogOf(() => app.click('main', `.dlg-option[data-value="${format}"]`));
    await dialog.choose(windowsPath(path.join(dir, name)), `export-collection-${format}-dialog`);
    await toastSays(texts['collections.exported'].replace('{name}', name));
    return path.join(dir, name);
  };

  for (const format of ['md', 'html']) {
    const file = await exportAs(format, `gathered-${format}.zip`);
    const entries = zipEntries(file);
    const index = format === 'md' ? 'index.md' : 'index.html';
    assert.deepEqual(
      entries.map((e) => e.name),
      [index, 'images/001.png', 'images/002.png', 'images/003.png'],
    );
    const found = [];
    for (const entry of entries.slice(1)) found.push(matchCapture(await decodePng(zipRead(file, entry.name))));
    assert.deepEqual(found.sort(), [0, 1, 2]);
    const document = String(zipRead(file, index));
    assert.ok(document.includes('Gathered'), `${index} is headed by the collection's name`);
    if (format === 'md') {
      for (const entry of entries.slice(1)) assert.ok(document.includes(`(${entry.name})`), `${entry.name} shown`);
    } else {
      const shown = await openHtml(
        path.join(unzipInto(file, path.join(dir, 'web')), 'index.html'),
        'export-gallery-html',
      );
      assert.equal(shown.broken.length, 0, JSON.stringify(shown.broken));
      assert.deepEqual(
        shown.shown.map((img) => `${img.width}×${img.height}`).sort(),
        captured.map((c) => `${c.width}×${c.height}`).sort(),
      );
      assert.match(shown.text, /Gathered/);
    }
  }

  const pdf = await exportAs('pdf', 'gathered.pdf');
  const info = pdfInfo(pdf);
  assert.equal(info.pages, 3);
  assert.equal(info.title, 'Gathered');

  const written = filesIn(dir).length;
  await app.click('main', '[data-action="h-col-export"]');
  const cancelled = await dialogOf(() => app.click('main', '.dlg-option[data-value="pdf"]'));
  await cancelled.cancel('export-collection-cancel');
  await answersPrintScreen();
  assert.equal(filesIn(dir).length, written, 'the cancelled export wrote nothing');
});

test("a capture's Save as in its detail writes its picture", { timeout: 300000 }, async () => {
  const id = await main.locator('.h-grid .h-card').first().getAttribute('data-id');
  await app.click('main', `.h-thumb[data-id="${id}"]`);
  const dir = freshFolder('item');
  const dialog = await dialogOf(() => app.click('main', '[data-action="h-save-as"]'));
  await dialog.choose(windowsPath(path.join(dir, 'item.png')), 'export-item-dialog');
  await toastSays(texts['common.saved']);
  assert.deepEqual(filesIn(dir), ['item.png']);
  matchCapture(await decodePng(fs.readFileSync(path.join(dir, 'item.png'))));
});

// ---- the step recorder -------------------------------------------------------

// In the sample's window, left of where the main window stands.
const CLICKS = [
  [60, 200],
  [150, 260],
  [240, 320],
  [100, 400],
];

test('four recorded steps export as HTML, PDF, Markdown and images, each opened', { timeout: 300000 }, async () => {
  await key('alt+shift+Print');
  await sleep(1500);
  for (const [x, y] of CLICKS) {
    await click(x, y);
    await sleep(700);
  }
  await key('alt+shift+Print');
  await waitFor('four steps listed', async () => (await main.locator('.st-list .st-step').count()) === 4, {
    timeout: 30000,
  });
  // The clicks raised the sample's window over the main window: a click
  // on the main window's empty side bar brings it to the front again.
  const { bounds } = await app.entry('main');
  await click(bounds.x + 80 * bounds.scale, bounds.y + bounds.height - 130 * bounds.scale);
  await sleep(500);
  await screenshot('export-steps-listed');
  const dir = freshFolder('steps');
  const exportAs = async (format, name) => {
    await app.click('main', '[data-action="st-export"]');
    const dialog = await dialogOf(() => app.click('main', `.dlg-option[data-value="${format}"]`));
    await dialog.choose(windowsPath(path.join(dir, name)), `export-steps-${format}-dialog`);
    await toastSays(texts['collections.exported'].replace('{name}', name));
    return path.join(dir, name);
  };
  const images = ['images/step-01.png', 'images/step-02.png', 'images/step-03.png', 'images/step-04.png'];
  const guides = { html: 'index.html', md: 'steps.md', images: 'steps.txt' };
  const pictures = {};
  for (const format of ['html', 'md', 'images']) {
    const file = await exportAs(format, `guide-${format}.zip`);
    assert.deepEqual(
      zipEntries(file).map((e) => e.name),
      [guides[format], ...images],
    );
    const guide = String(zipRead(file, guides[format]));
    if (format === 'images') {
      assert.equal(guide.trim().split('\n').length, 4, guide);
      assert.match(guide, /^1\. .*\n2\. .*\n3\. .*\n4\. /);
    } else if (format === 'md') {
      for (const image of images) assert.ok(guide.includes(`(${image})`), `${image} shown`);
    } else {
      const shown = await openHtml(
        path.join(unzipInto(file, path.join(dir, 'web')), 'index.html'),
        'export-steps-html',
      );
      assert.equal(shown.broken.length, 0, JSON.stringify(shown.broken));
      assert.equal(shown.shown.length, 4);
    }
    for (const image of images) {
      const png = zipRead(file, image);
      pictures[image] ??= await decodePng(png);
      assert.ok(spread(pictures[image]) > 10, `${image} shows the screen`);
    }
  }
  const pdf = await exportAs('pdf', 'guide.pdf');
  const info = pdfInfo(pdf);
  assert.equal(info.pages, 4);
  const first = pictures[images[0]];
  assert.deepEqual(info.sizes[0], { width: first.width * 0.75, height: first.height * 0.75 });
  const page = await pdfPage(pdf, 1);
  await saveShot(page, 'export-steps-pdf-page-1');
  drawnAs(page, first, 'the first page');
  assert.equal(meanDifference(await pdfImage(pdf, 1), first), 0, 'the first page holds the first step');
});

test('the steps export cancelled writes nothing', { timeout: 300000 }, async () => {
  const dir = path.join(exportsFolder, 'steps');
  const before = filesIn(dir).length;
  await app.click('main', '[data-action="st-export"]');
  const dialog = await dialogOf(() => app.click('main', '.dlg-option[data-value="pdf"]'));
  await dialog.cancel('export-steps-cancel');
  await answersPrintScreen();
  assert.equal(filesIn(dir).length, before);
});
