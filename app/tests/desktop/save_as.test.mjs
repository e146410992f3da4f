// Save as… of the card, of the editor and of a GIF recording's card,
// answered through the native save dialog: the typed path gets the
// capture's pixels (the edited picture, the recorded frames), the
// overwrite question keeps or replaces the file, and a cancelled dialog
// writes nothing and leaves the program answering Print Screen.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  click,
  crop,
  decodePng,
  drag,
  endDesktop,
  key,
  meanDifference,
  saveShot,
  screenshot,
  sleep,
  spread,
  startDesktop,
  type,
  waitFor,
} from './harness.mjs';
import { dialogOf, exportsFolder, windowsPath } from './choosing.mjs';
import { gifInfo } from './outputs.mjs';
import { showSample, texts, waitForOverlay, waitForSample } from './scenes.mjs';

let app;
const dir = path.join(exportsFolder, 'saved');

before(async () => {
  // No auto-close: the card waits for the dialogs.
  app = await startDesktop({ tray: true, settings: { capture: { previewSeconds: 0 } } });
  fs.rmSync(dir, { recursive: true, force: true });
  fs.mkdirSync(dir, { recursive: true });
  await showSample();
});
after(endDesktop);

const FIRST = { x: 40, y: 60, width: 360, height: 160 };
const SECOND = { x: 20, y: 110, width: 300, height: 140 };

/** Print Screen and a drag over the area; resolves with the captured pixels as the card gives their size. */
async function captureArea(area) {
  if (app.isOpen('preview')) {
    await app.click('preview', '.pv-head .pv-act-close');
    await app.closed('preview');
  }
  await waitForSample();
  const shot = await screenshot();
  await key('Print');
  await waitForOverlay(shot);
  await drag({ x: area.x, y: area.y }, { x: area.x + area.width, y: area.y + area.height });
  const card = await app.page('preview');
  await card.locator('#preview[data-view="image"] .pv-act-save-as').waitFor({ timeout: 20000 });
  const [w, h] = (await card.locator('.pv-title').innerText()).split('×').map((s) => Number(s.trim()));
  return crop(shot, { x: area.x, y: area.y, width: w, height: h });
}

/** What the card's status line says in full (its text may be cut to fit, its tip is not). */
const cardStatus = async () => (await app.page('preview')).locator('.pv-status').first().getAttribute('data-tip');

/** Waits for the card's status line to say `text`. */
const cardSays = (text) => waitFor(`the card saying "${text}"`, async () => (await cardStatus()) === text);

/** The program still answers its hot key: Print Screen dims the screen, Escape ends it. */
async function answersPrintScreen() {
  await sleep(500);
  const calm = await screenshot();
  await key('Print');
  await waitForOverlay(calm);
  await key('Escape');
  await waitFor('the overlay gone', async () => meanDifference(await screenshot(), calm) < 2);
}

const filesIn = (folder) => (fs.existsSync(folder) ? fs.readdirSync(folder).sort() : []);
const decoded = async (file) => decodePng(fs.readFileSync(file));
const CARD_FILE = path.join(dir, 'card.png');

test("the card's Save as writes the capture to the typed path", { timeout: 240000 }, async () => {
  const expected = await captureArea(FIRST);
  assert.ok(spread(expected) > 10, 'the area holds the sample text');
  const dialog = await dialogOf(() => app.click('preview', '.pv-act-save-as'));
  await dialog.choose(windowsPath(CARD_FILE), 'save-as-card-dialog');
  await cardSays(texts['preview.savedTo'].replace('{name}', 'card.png'));
  assert.deepEqual(filesIn(dir), ['card.png']);
  assert.ok(meanDifference(await decoded(CARD_FILE), expected) < 1, 'the file holds the captured pixels');
});

test('the overwrite question answered No keeps the file, and Yes replaces it', { timeout: 240000 }, async () => {
  const kept = fs.readFileSync(CARD_FILE);
  const expected = await captureArea(SECOND);
  const no = await dialogOf(() => app.click('preview', '.pv-act-save-as'));
  await no.chooseExisting(windowsPath(CARD_FILE), 'no', 'save-as-overwrite-question');
  await sleep(1000);
  assert.ok(fs.readFileSync(CARD_FILE).equals(kept), 'No left the file as it was');
  assert.notEqual(await cardStatus(), texts['preview.savedTo'].replace('{name}', 'card.png'));

  const yes = await dialogOf(() => app.click('preview', '.pv-act-save-as'));
  await yes.chooseExisting(windowsPath(CARD_FILE), 'yes');
  await cardSays(texts['preview.savedTo'].replace('{name}', 'card.png'));
  assert.deepEqual(filesIn(dir), ['card.png']);
  const image = await decoded(CARD_FILE);
  assert.deepEqual([image.width, image.height], [expected.width, expected.height]);
  assert.ok(meanDifference(image, expected) < 1, 'Yes put the new capture in the file');
});

test("the card's Save as cancelled writes nothing", { timeout: 240000 }, async () => {
  const before = filesIn(dir);
  const dialog = await dialogOf(() => app.click('preview', '.pv-act-save-as'));
  await dialog.cancel('save-as-card-cancel');
  await sleep(1000);
  assert.deepEqual(filesIn(dir), before);
  assert.ok(app.isOpen('preview'), 'the card stays');
  await answersPrintScreen();
});

const RED = [0xef, 0x44, 0x44];
const isRed = (image, x, y) => {
  const i = (y * image.width + x) * 3;
  return RED.every((v, c) => Math.abs(image.data[i + c] - v) < 40);
};

test("the editor's Save as writes the edited picture, and cancelled writes nothing", { timeout: 240000 }, async () => {
  const expected = await captureArea(FIRST);
  await app.click('preview', '.pv-act-edit');
  const editor = await app.page('editor', { timeout: 30000 });
  await waitFor('the picture in the editor', async () => /×|x/.test(await editor.locator('#ed-size').innerText()));
  await sleep(800);
  // The stage fits the picture at most at 100 %, centred above the tool bar.
  const { width: w, height: h } = expected;
  const stage = await app.rect('editor', '#stage');
  const scale = Math.min(1, (stage.width - 64) / w, (stage.height - 76 - 64) / h);
  const ox = stage.x + (stage.width - w * scale) / 2;
  const oy = stage.y + (stage.height - 76 - h * scale) / 2;
  const screenOf = (p) => ({ x: ox + p.x * scale, y: oy + p.y * scale });
  await app.click('editor', '[data-tool="rect"]');
  await drag(screenOf({ x: 200, y: 40 }), screenOf({ x: 320, y: 120 }));
  await sleep(400);

  const cancelled = await dialogOf(() => app.click('editor', '[data-act="saveAs"]'));
  await cancelled.cancel('save-as-editor-cancel');
  await sleep(1000);
  assert.deepEqual(filesIn(dir), ['card.png']);

  const dialog = await dialogOf(() => app.click('editor', '[data-act="saveAs"]'));
  await dialog.choose(windowsPath(path.join(dir, 'edited.png')), 'save-as-editor-dialog');
  const file = path.join(dir, 'edited.png');
  await waitFor('the edited file', () => fs.existsSync(file) && fs.statSync(file).size > 0);
  await sleep(300);
  const image = await decoded(file);
  await saveShot(image, 'save-as-editor-file');
  assert.deepEqual([image.width, image.height], [w, h]);
  // The rectangle's top edge is red; left of it the picture is the capture's.
  let red = 0;
  for (let x = 220; x < 300; x += 1) for (let y = 36; y < 44; y += 1) red += isRed(image, x, y) ? 1 : 0;
  assert.ok(red > 200, `the rectangle's edge (${red} red pixels)`);
  const left = { x: 0, y: 0, width: 180, height: h };
  assert.ok(meanDifference(crop(image, left), crop(expected, left)) < 1, 'the rest is the capture');
  // Saved: closing asks nothing.
  await app.click('editor', '#stage');
  await key('alt+F4');
  await app.closed('editor');
  await answersPrintScreen();
});

test(
  "the GIF card's Save as writes the recording, which gifsicle reads with its frames",
  { timeout: 240000 },
  async () => {
    if (app.isOpen('preview')) {
      await app.click('preview', '.pv-head .pv-act-close');
      await app.closed('preview');
    }
    await waitForSample();
    const shot = await screenshot();
    await key('ctrl+alt+shift+Print');
    await waitForOverlay(shot);
    await drag({ x: 40, y: 60 }, { x: 360, y: 260 });
    await sleep(600);
    // Something moves in the recorded area: the caret and typed text.
    await click(200, 160);
    await type('abc');
    await sleep(1500);
    await key('ctrl+alt+shift+Print');
    const card = await app.page('preview', { timeout: 30000 });
    await card.locator('#preview[data-view="gif"] .pv-act-gif-save-as').waitFor({ timeout: 30000 });
    const [w, h] = /(\d+) × (\d+)/
      .exec(await card.locator('.pv-title').innerText())
      .slice(1)
      .map(Number);

    const cancelled = await dialogOf(() => app.click('preview', '.pv-act-gif-save-as'));
    await cancelled.cancel('save-as-gif-cancel');
    await sleep(1000);
    assert.ok(!filesIn(dir).some((name) => name.endsWith('.gif')), 'cancelled wrote no GIF');

    const dialog = await dialogOf(() => app.click('preview', '.pv-act-gif-save-as'));
    await dialog.choose(windowsPath(path.join(dir, 'recording.gif')), 'save-as-gif-dialog');
    await cardSays(texts['preview.savedTo'].replace('{name}', 'recording.gif'));
    const info = gifInfo(path.join(dir, 'recording.gif'));
    assert.ok(info.frames >= 2, info.info);
    assert.deepEqual([info.width, info.height], [w, h]);
    await answersPrintScreen();
  },
);
