// The program's native dialogs as a user meets them: the folder picker,
// the save dialog with its overwrite question, and the yes/no question.
// Each dialog is a window of its own on the display, found by its title;
// it is driven with the keyboard and the mouse only.
import { execFile } from 'node:child_process';
import { click, key, sleep, type, waitFor, xdo } from './harness.mjs';

// The titles Wine gives its dialogs when the program asks for none.
export const TITLES = {
  folder: /^Select Folder$/,
  save: /^Save As$/,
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

/** Waits for the one dialog with this title (a kind of TITLES or a title); resolves with its box. */
export async function findDialog(title, { timeout = 20000 } = {}) {
  const wanted = TITLES[title] ?? title;
  return waitFor(`the dialog ${pattern(wanted)}`, async () => (await windowsTitled(wanted))[0] ?? null, {
    timeout,
    every: 100,
  });
}

/** Waits until no dialog with this title is on the screen. */
export async function dialogGone(title, { timeout = 15000 } = {}) {
  const wanted = TITLES[title] ?? title;
  await waitFor(`the dialog ${pattern(wanted)} to close`, async () => (await windowsTitled(wanted)).length === 0, {
    timeout,
  });
}

/** Gives the dialog the keyboard as a user does: a click on its title bar. */
export async function focusDialog(dialog) {
  await click(dialog.x + dialog.width / 2, dialog.y + 8);
  await sleep(200);
}

/**
 * Types a path into the dialog's name field (which has the keyboard when
 * the dialog opens): what was there is selected first, so the path
 * replaces it.
 */
export async function typePath(dialog, text) {
  await focusDialog(dialog);
  await key('alt+n'); // the "File name" field's access key
  await sleep(150);
  await key('ctrl+a');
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
  await focusDialog(dialog);
  await pressEscape();
  await dialogGone(kind);
}

/**
 * Answers the save dialog's question whether to replace an existing file
 * (a second dialog with the save dialog's title, above it): Yes or No by
 * its access key. Resolves once the question has gone.
 */
export async function answerOverwrite(yes, { title = TITLES.save, timeout = 20000 } = {}) {
  const question = await waitFor(
    'the overwrite question',
    async () => {
      const shown = await windowsTitled(title);
      // The question is the smaller of the two windows of that title.
      return shown.length >= 2 ? shown.sort((a, b) => a.width * a.height - b.width * b.height)[0] : null;
    },
    { timeout },
  );
  await focusDialog(question);
  await key(yes ? 'alt+y' : 'alt+n');
  await waitFor('the overwrite question to close', async () => (await windowsTitled(title)).length < 2, {
    timeout: 15000,
  });
}

/** Answers a yes/no question of the program; resolves once it has gone. */
export async function answerQuestion(yes, { title = TITLES.confirm, timeout = 20000 } = {}) {
  const question = await findDialog(title, { timeout });
  await focusDialog(question);
  await key(yes ? 'alt+y' : 'alt+n');
  await dialogGone(title);
}
