// The native dialogs as the program opens them from its windows: the
// folder picker of Settings › Output, the card's save dialog and the yes/no
// questions. Each opens in front of its window, takes typing, Enter and
// Escape, and leaves the program answering its hot keys while it is open
// and after it has gone; a second dialog asked for meanwhile is refused.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import {
  answerQuestion,
  cancelDialog,
  dialogCount,
  findDialog,
  pressEnter,
  pressEscape,
  typePath,
} from './dialogs.mjs';
import {
  click,
  drag,
  endDesktop,
  key,
  paths,
  readSettings,
  savedFiles,
  screenshot,
  sleep,
  startDesktop,
  waitFor,
} from './harness.mjs';
import { waitForChange, waitForOverlay } from './scenes.mjs';

// Folders of the user's profile, as the dialog shows them.
const CHOSEN = path.join(paths.profile, 'Chosen shots');
const OTHER = path.join(paths.profile, 'Not chosen');
const windowsPath = (linux) =>
  `C:\\users\\${os.userInfo().username}\\${path.relative(paths.profile, linux).split(path.sep).join('\\')}`;

// A stretch of bare desktop, away from the windows and their dialogs.
const AREA = { x: 40, y: 60, width: 300, height: 180 };

let app;

before(async () => {
  // Every capture saved, and its card kept until it is closed.
  app = await startDesktop({ settings: { capture: { previewSeconds: 0 }, output: { autoSave: true } } });
  for (const dir of [CHOSEN, OTHER]) {
    fs.rmSync(dir, { recursive: true, force: true });
    fs.mkdirSync(dir, { recursive: true });
  }
  await app.page('main', { timeout: 60000 });
});
after(endDesktop);

async function openRoute(route) {
  await app.click('main', `.nav-item[data-route="${route}"]`);
  const page = await app.page('main');
  await page.locator(`.nav-item[data-route="${route}"][aria-current="page"]`).waitFor({ timeout: 10000 });
  await sleep(300);
  return page;
}

/** Print Screen and a drag over AREA; resolves once the overlay has gone. */
async function captureArea() {
  const before = await screenshot();
  await key('Print');
  await waitForOverlay(before);
  await drag({ x: AREA.x, y: AREA.y }, { x: AREA.x + AREA.width, y: AREA.y + AREA.height });
}

/** Print Screen opens the overlay; Escape takes it away again. */
async function overlayAnswers() {
  const before = await screenshot();
  await key('Print');
  const dimmed = await waitForOverlay(before).then(() => screenshot());
  await key('Escape');
  await waitForChange(dimmed, 'the overlay gone', { least: 6 });
}

// A click on a window that has not the keyboard only activates it: the
// window is clicked first where the click does nothing.
async function browse() {
  await app.click('main', '#page-title');
  await app.click('main', '[data-action="pick-folder"]');
}
const dialogsOpen = (kind) => dialogCount(kind);

test(
  'Browse… takes a typed folder, the next capture is saved there, and Escape changes nothing',
  { timeout: 300000 },
  async (t) => {
    await openRoute('output');
    await app.click('main', '#page-title');
    const button = await app.rect('main', '[data-action="pick-folder"]');
    const asked = Date.now();
    await click(button.x + button.width / 2, button.y + button.height / 2);
    const dialog = await findDialog('folder');
    // How long the dialog took to show, click to found, for the run's reader.
    t.diagnostic(`folder dialog shown ${Date.now() - asked} ms after the click`);
    await typePath(dialog, windowsPath(CHOSEN));
    await pressEnter();
    await waitFor('the folder dialog gone', async () => (await dialogsOpen('folder')) === 0);
    await waitFor('the folder in the settings', () => readSettings().output?.saveDir === windowsPath(CHOSEN));
    const main = await app.page('main');
    await waitFor(
      'the folder shown',
      async () => (await main.locator('.path bdi').first().innerText()) === windowsPath(CHOSEN),
    );

    await captureArea();
    await waitFor('the capture in the chosen folder', () => savedFiles(CHOSEN).length === 1, { timeout: 30000 });
    assert.equal(savedFiles().length, 0, 'nothing in the default folder');

    // A path typed, then Escape: the setting stays, nothing is written.
    await browse();
    const again = await findDialog('folder');
    await typePath(again, windowsPath(OTHER));
    await pressEscape();
    await waitFor('the folder dialog gone', async () => (await dialogsOpen('folder')) === 0);
    await overlayAnswers();
    assert.equal(readSettings().output.saveDir, windowsPath(CHOSEN));
    assert.deepEqual(fs.readdirSync(OTHER), []);
  },
);

test('Print Screen works while a dialog is open, and again after it closes', { timeout: 300000 }, async () => {
  await openRoute('output');
  await browse();
  await findDialog('folder');
  const count = savedFiles(CHOSEN).length;
  await captureArea();
  await waitFor('the capture made under the dialog', () => savedFiles(CHOSEN).length === count + 1, {
    timeout: 30000,
  });
  assert.equal(await dialogsOpen('folder'), 1, 'the dialog is still open');
  await cancelDialog('folder');
  await captureArea();
  await waitFor('the capture after the dialog', () => savedFiles(CHOSEN).length === count + 2, { timeout: 30000 });
  assert.equal(readSettings().output.saveDir, windowsPath(CHOSEN));
});

test(
  'a second dialog asked for while one is open is refused, and the first still answers',
  { timeout: 300000 },
  async () => {
    // The card of the last capture is on the screen; its window is not the
    // one the folder dialog disables.
    await app.entry('preview');
    await browse();
    await findDialog('folder');
    await app.click('preview', '[data-action="save-as"]');
    await sleep(3000);
    assert.equal(await dialogsOpen('save'), 0, 'no save dialog stacked on the folder dialog');
    assert.equal(await dialogsOpen('folder'), 1);
    await cancelDialog('folder');

    // Once it has gone, the card's Save as opens its dialog; cancelled, it
    // writes nothing.
    const files = fs.readdirSync(CHOSEN).length;
    await app.click('preview', '[data-action="save-as"]');
    await findDialog('save');
    await cancelDialog('save');
    await overlayAnswers();
    assert.equal(fs.readdirSync(CHOSEN).length, files);
  },
);

test("the editor's question about unsaved marks answers No and Yes", { timeout: 300000 }, async () => {
  await app.click('preview', '.pv-act-edit');
  await app.page('editor', { timeout: 30000 });
  const stage = await app.rect('editor', '#stage');
  await app.click('editor', '[data-tool="rect"]');
  const mid = { x: stage.x + stage.width / 2, y: stage.y + stage.height / 2 };
  await drag({ x: mid.x - 80, y: mid.y - 60 }, { x: mid.x + 40, y: mid.y + 20 });
  await sleep(400);
  await key('alt+F4');
  await answerQuestion(false);
  await sleep(1000);
  assert.ok(app.isOpen('editor'), 'No keeps the editor open');
  await app.click('editor', '#stage');
  await key('alt+F4');
  await answerQuestion(true);
  await app.closed('editor');
});

/** Each kind of dialog on the screen, saved as dialog-<kind>-<look>.png. */
async function shootEachDialog(look) {
  await openRoute('output');
  await browse();
  await findDialog('folder');
  await sleep(500);
  await screenshot(`dialog-folder-${look}`);
  await cancelDialog('folder');

  await app.click('main', '#page-title');
  await app.click('main', '[data-action="h-clear"]');
  await findDialog('confirm');
  await sleep(500);
  await screenshot(`dialog-confirm-${look}`);
  await answerQuestion(false);

  await app.click('preview', '[data-action="save-as"]');
  await findDialog('save');
  await sleep(500);
  await screenshot(`dialog-save-${look}`);
  await cancelDialog('save');
}

/** Chooses a language in Settings › General with the keyboard: its place in the list. */
async function chooseLanguage(code, place) {
  await openRoute('general');
  await app.click('main', 'select[data-action="set-language"]');
  await sleep(300);
  await key('Home');
  for (let i = 0; i < place; i += 1) await key('Down');
  await key('Return');
  await waitFor(`the language ${code}`, () => readSettings().general?.language === code);
  await sleep(500);
}

async function chooseTheme(theme) {
  await openRoute('general');
  await app.click('main', `[data-action="set-theme"][data-value="${theme}"]`);
  await waitFor(`the ${theme} theme`, () => readSettings().general?.theme === theme);
  await sleep(500);
}

test('each dialog in light and dark, and in English, German and Korean', { timeout: 600000 }, async () => {
  await captureArea(); // a card for the save dialog
  await app.entry('preview');
  const looks = [
    ['en', 1, 'light'],
    ['en', 1, 'dark'],
    ['de', 8, 'light'],
    ['ko', 2, 'dark'],
  ];
  for (const [code, place, theme] of looks) {
    await chooseTheme(theme);
    if (readSettings().general?.language !== code) await chooseLanguage(code, place);
    await shootEachDialog(`${code}-${theme}`);
  }
});
