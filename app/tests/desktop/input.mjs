// Input as a user gives it, through xdotool on the X display, and the
// clipboard, which Wine bridges to the X CLIPBOARD selection.
import { run, sleep } from './screen.mjs';

export const xdo = (...args) => run('xdotool', args.map(String));

/** Presses a combination in xdotool's spelling ("Print", "ctrl+Print", "Escape"). */
export const key = (combo) => xdo('key', '--clearmodifiers', combo);

/** Types text one key at a time. */
export const type = (text) => xdo('type', '--delay', '40', text);

export async function moveTo(x, y) {
  await xdo('mousemove', Math.round(x), Math.round(y));
}

export async function click(x, y, button = 1) {
  await moveTo(x, y);
  await sleep(60);
  await xdo('click', button);
}

/** Presses at one point, moves in steps, releases at the other. Resolves with the wall-clock time of the release. */
export async function drag(from, to, { steps = 8 } = {}) {
  await moveTo(from.x, from.y);
  await sleep(80);
  await xdo('mousedown', 1);
  for (let i = 1; i <= steps; i += 1) {
    await moveTo(from.x + ((to.x - from.x) * i) / steps, from.y + ((to.y - from.y) * i) / steps);
    await sleep(25);
  }
  await sleep(80);
  await xdo('mouseup', 1);
  return Date.now();
}

export async function clipboardTargets() {
  try {
    return String(await run('xclip', ['-selection', 'clipboard', '-o', '-t', 'TARGETS'], { timeout: 5000 }))
      .split('\n')
      .filter(Boolean);
  } catch {
    return [];
  }
}

export async function clipboardText() {
  return String(await run('xclip', ['-selection', 'clipboard', '-o', '-t', 'UTF8_STRING'], { timeout: 5000 }));
}

export async function clipboardPng() {
  return run('xclip', ['-selection', 'clipboard', '-o', '-t', 'image/png'], { timeout: 5000 });
}

/** Puts a text on the X clipboard, the way another program would. */
export function setClipboardText(text) {
  return run('xclip', ['-selection', 'clipboard', '-i'], { input: text, timeout: 5000 });
}
