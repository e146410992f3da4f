// What the tests put on the screen to capture, and the waits for what the
// program shows in answer (the dimmed overlay).
import { execFile, execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { PREFIX, paths, root } from './files.mjs';
import { startWineProgram } from './program.mjs';
import { crop, meanDifference, scale, screenshot, sleep, waitFor } from './screen.mjs';

/** The English texts of the pages, as the user reads them. */
export const texts = JSON.parse(fs.readFileSync(path.join(root, 'ui', 'locales', 'en.json'), 'utf8'));

export const SENTENCE = 'The quick brown fox jumps over the lazy dog';
const LINES = [
  SENTENCE,
  '',
  'Mirvane 0123456789 PACK MY BOX WITH FIVE DOZEN LIQUOR JUGS',
  'Sphinx of black quartz, judge my vow.',
  '#####  =====  ooooo  |||||  /////  \\\\\\\\\\',
];

const NOTEPAD_KEYS = `REGEDIT4

[HKEY_CURRENT_USER\\Software\\Microsoft\\Notepad]
"iPointSize"=dword:000000dc
"iWindowPosX"=dword:00000000
"iWindowPosY"=dword:00000000
"iWindowPosDX"=dword:00000384
"iWindowPosDY"=dword:00000280
"fWrap"=dword:00000000
"lfFaceName"="Tahoma"
`;

/** Notepad's font and place, imported only when they change (each Wine start is slow). */
async function setNotepadKeys() {
  const mark = path.join(PREFIX, '.mv-desktop-notepad');
  const wanted = NOTEPAD_KEYS;
  if (fs.existsSync(mark) && fs.readFileSync(mark, 'utf8') === wanted) return;
  const file = path.join(paths.profile, 'notepad.reg');
  fs.mkdirSync(paths.profile, { recursive: true });
  fs.writeFileSync(file, wanted.replace(/\n/g, '\r\n'));
  await new Promise((resolve) => {
    execFile(
      'wine',
      ['regedit', '/S', `C:\\users\\${os.userInfo().username}\\notepad.reg`],
      {
        env: { ...process.env, WINEPREFIX: PREFIX, WINEDEBUG: '-all' },
      },
      () => resolve(),
    );
  });
  fs.writeFileSync(mark, wanted);
}

/**
 * Notepad at a known place (0,0, 900x640) with large text: the sample
 * sentence on its first line, then lines of varied shapes. Resolves with
 * the notepad process once its window has drawn the text.
 */
export async function showSample({ text = LINES.join('\r\n') } = {}) {
  const file = path.join(paths.profile, 'sample.txt');
  fs.mkdirSync(paths.profile, { recursive: true });
  fs.writeFileSync(file, text);
  await setNotepadKeys();
  const before = await screenshot();
  const notepad = startWineProgram('notepad', [`C:\\users\\${os.userInfo().username}\\sample.txt`]);
  await waitForChange(before, 'notepad', { timeout: 90000 });
  await sleep(700);
  sampleLook = crop(await screenshot(), SAMPLE_BOUNDS);
  return notepad;
}

// Where notepad's text area shows the sample (not its title bar, which
// follows the focus), and how it looked once drawn.
const SAMPLE_BOUNDS = { x: 10, y: 50, width: 850, height: 530 };
let sampleLook = null;

/**
 * Waits until the sample looks as it did when first drawn. A window that
 * covered it (an overlay, the card) leaves it to be painted again, and a
 * busy machine paints its background well before its text.
 */
export async function waitForSample() {
  if (!sampleLook) return;
  await waitFor(
    'the sample drawn again',
    async () => meanDifference(crop(await screenshot(), SAMPLE_BOUNDS), sampleLook) < 2,
    { timeout: 20000, every: 50 },
  );
}

/** Waits until the screen, seen small, differs from `before` by more than `least`. */
export async function waitForChange(before, what, { least = 4, timeout = 20000 } = {}) {
  const size = { width: 96, height: 54 };
  const small = scale(before, size);
  return waitFor(what, async () => meanDifference(scale(await screenshot(), size), small) > least, {
    timeout,
    every: 50,
  });
}

/** The overlay dims the whole screen: waits for it after a hot key. */
export const waitForOverlay = (before) => waitForChange(before, 'the region overlay', { least: 6 });

/**
 * A small Windows program of app/tests/desktop/win/, built with MinGW on
 * first use (and again when its source changed), started in the program's
 * prefix. Resolves with the process once it printed `ready`.
 */
async function startHelper(name, args, ready) {
  const source = path.join(root, 'app', 'tests', 'desktop', 'win', `${name}.c`);
  const exe = path.join(os.tmpdir(), `mv-desktop-${name}-${process.getuid()}.exe`);
  if (!fs.existsSync(exe) || fs.statSync(exe).mtimeMs < fs.statSync(source).mtimeMs) {
    execFileSync('x86_64-w64-mingw32-gcc', ['-O2', '-o', exe, source]);
  }
  const child = spawn('wine', [exe, ...args.map(String)], {
    env: { ...process.env, WINEPREFIX: PREFIX, WINEDEBUG: '-all' },
    stdio: ['ignore', 'pipe', 'ignore'],
  });
  let out = '';
  child.stdout.on('data', (chunk) => {
    out += chunk;
  });
  await waitFor(
    `${name} ready`,
    () => {
      if (out.includes('failed')) throw new Error(`${name}: ${out}`);
      return out.includes(ready);
    },
    { timeout: 60000 },
  );
  return child;
}

/** Holds the Windows clipboard open for `seconds` from another program; resolves once it is held. */
export const holdClipboard = (seconds) => startHelper('hold_clipboard', [seconds], 'held');

/** Another program's window wholly off the screen, made the active window. */
export const showOffscreenWindow = (place = { x: 2400, y: 200 }) =>
  startHelper('offscreen_window', [place.x, place.y], 'shown');
