// Answering the program's file and folder dialogs as a user does, on the
// dialog helpers: the dialog asked for by a click, a path typed and Enter,
// Escape to cancel, the overwrite question answered. The paths live in the
// prefix's profile, where the tests read what was written.
import assert from 'node:assert/strict';
import os from 'node:os';
import path from 'node:path';
import { paths, screenshot, sleep } from './harness.mjs';
import {
  TITLES,
  answerOverwrite,
  cancelDialog,
  dialogCount,
  dialogGone,
  findDialog,
  pressEnter,
  typePath,
} from './dialogs.mjs';

/** Where the tests have the program export to (made by each test). */
export const exportsFolder = path.join(paths.profile, 'Exports');

/** The Windows form of a Linux path inside the prefix's profile. */
export function windowsPath(linux) {
  const relative = path.relative(paths.profile, linux);
  if (relative.startsWith('..')) throw new Error(`${linux} is outside the profile`);
  return `C:\\users\\${os.userInfo().username}\\${relative.split(path.sep).join('\\')}`;
}

/**
 * Runs `action` (a click on a button that asks for a dialog) and resolves
 * with the dialog of that kind ("save" or "folder") that opened in answer.
 */
export async function dialogOf(action, kind = 'save') {
  const title = TITLES[kind];
  assert.equal(await dialogCount(title), 0, `a ${kind} dialog stands open already`);
  await action();
  const box = await findDialog(title, { timeout: 30000 });
  // Drawn and taking keys.
  await sleep(500);
  return new Dialog(title, box);
}

class Dialog {
  constructor(title, box) {
    this.title = title;
    this.box = box;
  }

  /** Answers with a path (a file or a folder); `shot` names the screenshot of the dialog. */
  async choose(windows, shot) {
    await typePath(this.box, windows);
    if (shot) await screenshot(shot);
    await pressEnter();
    await dialogGone(this.title, { timeout: 30000 });
  }

  /**
   * Answers with a file that exists: the overwrite question comes and is
   * answered Yes or No. After No the dialog stays, and is then cancelled.
   */
  async chooseExisting(windows, answer, shot) {
    await typePath(this.box, windows);
    await pressEnter();
    if (shot) {
      await sleep(1000);
      await screenshot(shot);
    }
    await answerOverwrite(answer === 'yes', { title: this.title });
    if (answer === 'no') {
      await sleep(300);
      assert.equal(await dialogCount(this.title), 1, 'after No the dialog stays open');
      await this.cancel();
    } else {
      await dialogGone(this.title, { timeout: 30000 });
    }
  }

  /** Cancels with Escape. */
  async cancel(shot) {
    if (shot) await screenshot(shot);
    await cancelDialog(this.title);
  }
}
