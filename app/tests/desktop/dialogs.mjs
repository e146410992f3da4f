// The program's native dialogs as a user meets them: the folder picker,
// the save dialog with its overwrite question, and the yes/no question.
// Each dialog is a window of its own on the display, found by its title;
// it is driven with the keyboard and the mouse only.
import { execFile, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { click, key, PREFIX, root, sleep, type, waitFor, xdo } from './harness.mjs';

// The titles Wine gives its dialogs when the program asks for none.
export const TITLES = {
  folder: /^Select Folder$/,
  save: /^Save( As)?$/,
  // The question's title is the program's name unless the page gives one.
  confirm: /^Mirvane$/,
};

const run = (program, args) =>
  new Promise((resolve, reject) =>
    execFile(program, args, (error, stdout) => (error ? reject(error) : resolve(stdout))),
  );
const xwininfo = (id) => run('xwininfo', ['-id', id]);

const escape = (text) => text.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
const pattern = (title) => (title instanceof RegExp ? title.source : `^${escape(title)}$`);

/** The visible dialog windows whose title matches, each { id, name, x, y, width, height }. */
export async function windowsTitled(title) {
  let ids;
  try {
    ids = String(await xdo('search', '--onlyvisible', '--name', pattern(title)))
      .trim()
      .split('\n')
      .filter(Boolean);
  } catch {
    return []; // xdotool answers no match with an error
  }
  const found = [];
  for (const id of ids) {
    try {
      const name = String(await xdo('getwindowname', id)).trim();
      // xwininfo's absolute corner: xdotool counts a nested window's offset twice.
      const info = String(await xwininfo(id));
      const value = (field) => Number(new RegExp(`${field}:\\s*(-?\\d+)`).exec(info)?.[1]);
      const box = {
        id,
        name,
        x: value('Absolute upper-left X'),
        y: value('Absolute upper-left Y'),
        width: value('Width'),
        height: value('Height'),
      };
      // A dialog, not a frame that has the same title (the question's is
      // the program's name), nor one of Wine's small stand-ins of a window.
      const type = String(await run('xprop', ['-id', id, '_NET_WM_WINDOW_TYPE']));
      if (type.includes('_NET_WM_WINDOW_TYPE_DIALOG') && box.width > 100 && box.height > 60) found.push(box);
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

const titled = (wanted) => (button) => new RegExp(pattern(wanted)).test(button.dialog);
const inside = (box, button) =>
  button.x >= box.x && button.y >= box.y && button.x < box.x + box.width && button.y < box.y + box.height;

/**
 * Waits for the dialog with this title (a kind of TITLES or a title) to
 * show its buttons; resolves with its window's box. (A page window may
 * have the same title: the dialog is the window around the buttons.)
 */
export async function findDialog(title, { timeout = 20000 } = {}) {
  const wanted = TITLES[title] ?? title;
  return waitFor(
    `the dialog ${pattern(wanted)}`,
    async () => {
      const buttons = (await dialogButtons()).filter(titled(wanted));
      if (buttons.length === 0) return null;
      const boxes = await windowsTitled(wanted);
      return boxes.find((box) => buttons.some((button) => inside(box, button))) ?? null;
    },
    { timeout, every: 100 },
  );
}

/** Waits until no dialog with this title is on the screen. */
export async function dialogGone(title, { timeout = 15000 } = {}) {
  const wanted = TITLES[title] ?? title;
  await waitFor(`the dialog ${pattern(wanted)} to close`, async () => !(await dialogButtons()).some(titled(wanted)), {
    timeout,
  });
}

/** How many dialogs with this title are on the screen. */
export async function dialogCount(title) {
  const wanted = TITLES[title] ?? title;
  const buttons = (await dialogButtons()).filter(titled(wanted));
  const boxes = await windowsTitled(wanted);
  return boxes.filter((box) => buttons.some((button) => inside(box, button))).length;
}

/** Gives the dialog the keyboard as a user does: a click on its title bar. */
export async function focusDialog(dialog) {
  await click(dialog.x + dialog.width / 2, dialog.y + 8);
  await sleep(200);
}

// The Windows helper that lists the dialogs' buttons, built with MinGW on
// first use (and again when its source changed).
function buttonLister() {
  const source = path.join(root, 'app', 'tests', 'desktop', 'win', 'dialog_buttons.c');
  const exe = path.join(os.tmpdir(), `mv-desktop-dialog_buttons-${process.getuid()}.exe`);
  if (!fs.existsSync(exe) || fs.statSync(exe).mtimeMs < fs.statSync(source).mtimeMs) {
    execFileSync('x86_64-w64-mingw32-gcc', ['-O2', '-o', exe, source]);
  }
  return exe;
}

/** The buttons of the dialogs on the screen: { dialog, text, x, y, width, height } each. */
export async function dialogButtons() {
  const out = await new Promise((resolve, reject) =>
    execFile(
      'wine',
      [buttonLister()],
      { env: { ...process.env, WINEPREFIX: PREFIX, WINEDEBUG: '-all' }, timeout: 30000 },
      (error, stdout) => (error ? reject(error) : resolve(stdout)),
    ),
  );
  return String(out)
    .split(/\r?\n/)
    .filter(Boolean)
    .map((line) => {
      const [dialog, text, box] = line.split('\t');
      const [x, y, width, height] = box.split(' ').map(Number);
      return { dialog, text: text.replace(/&/g, ''), x, y, width, height };
    });
}

/** Clicks a button (its text without the access key's "&") of the dialog with this title. */
export async function clickButton(title, text) {
  const wanted = TITLES[title] ?? title;
  const button = await waitFor(`the button ${text} of ${pattern(wanted)}`, async () =>
    (await dialogButtons()).find((b) => new RegExp(pattern(wanted)).test(b.dialog) && b.text === text),
  );
  await click(button.x + button.width / 2, button.y + button.height / 2);
}

/**
 * Presses a key in the dialog until it has gone: on a busy display a key
 * can come before the dialog has the keyboard, and the user presses again.
 */
async function pressUntilGone(dialog, combo, gone, { tries = 3 } = {}) {
  for (let attempt = 1; ; attempt += 1) {
    await focusDialog(dialog);
    await key(combo);
    try {
      await waitFor(`${combo} to close the dialog`, gone, { timeout: attempt < tries ? 4000 : 15000 });
      return;
    } catch (error) {
      if (attempt >= tries) throw error;
    }
  }
}

/**
 * Types a path into the dialog's name field: what was there (the page's
 * default name) is cleared first, so the path replaces it.
 */
export async function typePath(dialog, text) {
  await focusDialog(dialog);
  await key('alt+n'); // the "File name" field's access key
  await sleep(150);
  // Wine's name field knows no Ctrl+A: the text is selected from its end.
  await key('End');
  await key('shift+Home');
  await key('BackSpace');
  await type(text);
  await sleep(200);
}

/** Presses Enter in the dialog (Open, Save, or the question's default). */
export const pressEnter = () => key('Return');

/** Presses Escape in the dialog: it closes as its Cancel. */
export const pressEscape = () => key('Escape');

/**
 * Chooses `path` in a folder or save dialog: typed into the name field and
 * confirmed with Enter. Resolves once the dialog has gone.
 */
export async function choosePath(kind, path, { timeout = 20000 } = {}) {
  const dialog = await findDialog(kind, { timeout });
  await typePath(dialog, path);
  await pressEnter();
  await dialogGone(kind);
}

/** Cancels a dialog with Escape; resolves once it has gone. */
export async function cancelDialog(kind, { timeout = 20000 } = {}) {
  const dialog = await findDialog(kind, { timeout });
  await pressUntilGone(dialog, 'Escape', async () => (await dialogCount(kind)) === 0);
}

/**
 * Answers the save dialog's question whether to replace an existing file
 * (a second dialog with the save dialog's title, above it) with a click on
 * Yes or No. Resolves once the question has gone.
 */
export async function answerOverwrite(yes, { title = TITLES.save, timeout = 20000 } = {}) {
  await waitFor('the overwrite question', async () => (await dialogCount(title)) >= 2, { timeout });
  // Of the two windows of that title, only the question has Yes and No.
  await clickButton(title, yes ? 'Yes' : 'No');
  await waitFor('the overwrite question to close', async () => (await dialogCount(title)) < 2, {
    timeout: 15000,
  });
}

/** Answers a yes/no question of the program with a click on its button; resolves once it has gone. */
export async function answerQuestion(yes, { title = TITLES.confirm, timeout = 20000 } = {}) {
  await findDialog(title, { timeout });
  await clickButton(title, yes ? 'Yes' : 'No');
  await dialogGone(title);
}
