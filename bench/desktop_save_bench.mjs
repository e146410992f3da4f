#!/usr/bin/env node
// How long a user waits for the file of a capture: from the mouse release
// that ends a region drag over the whole 1920x1080 screen to the moment the
// PNG is complete in the folder "Save automatically" writes to (its last
// chunk, IEND, in place at its final size). The real Mirvane.exe runs
// under Wine in a fresh prefix; a baseline build runs beside it in the same
// bench run, the two taking turns, so both see the same machine load.
//
//   node bench/desktop_save_bench.mjs [--runs N] [--rounds R] [--exe PATH] [--baseline-exe PATH]
//
// Each round starts every program once, makes one capture to warm it up
// (printed, not counted) and then N timed ones; --rounds R (default 2) and
// --runs N (default 5) give R x N figures per program. Without
// --baseline-exe only the program itself is measured.
//
// Needs Xvfb, xdotool and ImageMagick, like the desktop tests.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { median, option, uptime } from './desktop_bench_support.mjs';

const RUNS = Number(option('--runs', 5));
const ROUNDS = Number(option('--rounds', 2));
const BASELINE = option('--baseline-exe', null);
const TARGET_MS = 30;

// A prefix of the bench's own, made before the harness reads where it is.
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'mv-save-bench-'));
process.env.MV_DESKTOP_WINEPREFIX = path.join(scratch, 'wine');
const harness = await import('../app/tests/desktop/harness.mjs');
const { drag, endWine, key, moveTo, paths, screenshot, sleep, startApp, startDisplay, waitFor } = harness;
const { showSample, waitForOverlay } = await import('../app/tests/desktop/scenes.mjs');
const EXE = path.resolve(option('--exe', harness.EXE));

const SAVE_DIR = path.join(paths.profile, 'bench-saves');
const SAVE_DIR_WINDOWS = `C:\\users\\${os.userInfo().username}\\bench-saves`;
const SETTINGS = { capture: { showPreview: false }, output: { autoSave: true, saveDir: SAVE_DIR_WINDOWS } };

const IEND = Buffer.from([0, 0, 0, 0, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82]);

/**
 * A screen with what screens show, a gradient, a photo-like area and text
 * (notepad comes on top), as the Wine desktop's wallpaper: the program
 * grabs that desktop, not the X root.
 */
function setWallpaper() {
  // Outside the prefix, which is not made yet; Wine sees it through Z:.
  const picture = path.join(scratch, 'wallpaper.bmp');
  const windows = (file) => `Z:${file.replaceAll('/', '\\')}`;
  execFileSync('/usr/bin/convert', [
    '-size',
    '1920x1080',
    'gradient:#dfe6ee-#9fb0c4',
    '(',
    '-size',
    '900x560',
    '-seed',
    '7',
    'plasma:tan-steelblue',
    '-blur',
    '0x1',
    ')',
    '-geometry',
    '+960+380',
    '-composite',
    '(',
    '-size',
    '860x300',
    'xc:white',
    '-font',
    'DejaVu-Sans',
    '-pointsize',
    '22',
    '-fill',
    '#222',
    '-annotate',
    '+20+40',
    'The quick brown fox jumps over the lazy dog 0123456789',
    '-annotate',
    '+20+90',
    'Sphinx of black quartz, judge my vow. PACK MY BOX WITH FIVE',
    ')',
    '-geometry',
    '+60+700',
    '-composite',
    `BMP3:${picture}`,
  ]);
  // REGEDIT4 strings double their backslashes.
  const keys = [
    'REGEDIT4',
    '',
    '[HKEY_CURRENT_USER\\Control Panel\\Desktop]',
    `"Wallpaper"="${windows(picture).replaceAll('\\', '\\\\')}"`,
    '"WallpaperStyle"="0"',
    '"TileWallpaper"="0"',
    '',
  ];
  const reg = path.join(scratch, 'wallpaper.reg');
  fs.writeFileSync(reg, keys.join('\r\n'));
  execFileSync(path.join(harness.root, 'scripts', 'wine-run.sh'), ['regedit', '/S', windows(reg)], {
    env: { ...process.env, MV_WINEPREFIX: process.env.MV_DESKTOP_WINEPREFIX, WINEDEBUG: '-all' },
    stdio: 'ignore',
    timeout: 600000,
  });
  endWine();
}

/** The PNG files of the save folder that end in a whole IEND chunk. */
function completeFiles() {
  const done = [];
  for (const name of fs.existsSync(SAVE_DIR) ? fs.readdirSync(SAVE_DIR) : []) {
    if (!name.toLowerCase().endsWith('.png')) continue;
    const file = path.join(SAVE_DIR, name);
    try {
      const fd = fs.openSync(file, 'r');
      try {
        const size = fs.fstatSync(fd).size;
        const tail = Buffer.alloc(IEND.length);
        if (
          size >= 8 + IEND.length &&
          fs.readSync(fd, tail, 0, tail.length, size - tail.length) === tail.length &&
          tail.equals(IEND)
        ) {
          done.push({ name, size });
        }
      } finally {
        fs.closeSync(fd);
      }
    } catch {
      // made or renamed while looked at: the next look sees it
    }
  }
  return done;
}

/**
 * Resolves with the wall-clock time at which a PNG not in `known` was first
 * seen complete. The folder is watched (inotify) and looked at every 2 ms
 * besides, so the time is that of the write, not of a poll interval.
 */
function fileCompleteAt(known, timeout = 30000) {
  return new Promise((resolve, reject) => {
    let watcher = null;
    let poll = null;
    const finish = (result, error) => {
      watcher?.close();
      clearInterval(poll);
      clearTimeout(timer);
      if (error) reject(error);
      else resolve(result);
    };
    const look = () => {
      const found = completeFiles().find((file) => !known.has(file.name));
      if (found) finish({ at: Date.now(), ...found });
    };
    const timer = setTimeout(() => finish(null, new Error('no complete PNG in the save folder')), timeout);
    try {
      watcher = fs.watch(SAVE_DIR, look);
    } catch {
      // no watching here: the polls alone
    }
    poll = setInterval(look, 2);
  });
}

/**
 * The program's log lines after the first `seen` that match `pattern`, with
 * their times: counting lines, not times, so that a line of the capture
 * before is never taken for this one's.
 */
function logEntries(seen, pattern) {
  return harness
    .logLines()
    .slice(seen)
    .map((line) => ({ at: Number(line.split(' ', 1)[0]), line }))
    .filter((entry) => pattern.test(entry.line));
}

const perfField = (line, name) => {
  const found = new RegExp(` ${name}=([0-9.]+)`).exec(line);
  return found ? Number(found[1]) : NaN;
};

/** One capture of the whole screen: the file's time after the release, and the program's own stage figures. */
async function oneCapture(index) {
  const known = new Set(completeFiles().map((file) => file.name));
  // The last line may still be being written: it is looked at again.
  const seen = Math.max(0, harness.logLines().length - 1);
  const before = await screenshot();
  await key('Print');
  await waitForOverlay(before);
  await sleep(300);
  const complete = fileCompleteAt(known);
  const released = await drag({ x: 0, y: 0 }, { x: 1919, y: 1079 });
  const file = await complete;
  // The perf line comes once the copy is done, after the file.
  const perf = await waitFor('the capture perf line', () => logEntries(seen, /\] perf mode=/).at(-1), {
    timeout: 20000,
  });
  const saved = logEntries(seen, /\] saved /).at(-1);
  await sleep(700); // the history and the clipboard settle before the next capture
  await moveTo(960 + (index % 3), 540);
  return {
    ms: file.at - released,
    size: file.size,
    savedLogMs: saved ? saved.at - released : NaN,
    crop: perfField(perf.line, 'crop'),
    encode: perfField(perf.line, 'encode'),
    clip: perfField(perf.line, 'clip'),
  };
}

async function round(exe, label, results) {
  fs.rmSync(SAVE_DIR, { recursive: true, force: true });
  fs.mkdirSync(SAVE_DIR, { recursive: true });
  const app = await startApp({ exe, args: ['--tray'], settings: SETTINGS });
  try {
    await showSample();
    const show = (tag, run) =>
      console.log(
        `${label.padEnd(9)} ${tag.padEnd(8)} ${run.ms.toFixed(0).padStart(5)} ms = crop ${run.crop.toFixed(1).padStart(6)} + encode ${run.encode.toFixed(1).padStart(6)} + ` +
          `rest ${(run.ms - run.crop - run.encode).toFixed(1).padStart(6)}   log "saved" ${run.savedLogMs.toFixed(0).padStart(5)} ms  clip ${run.clip.toFixed(1).padStart(6)}  ${run.size} bytes`,
      );
    show('warm-up', await oneCapture(0));
    for (let i = 1; i <= RUNS; i += 1) {
      const run = await oneCapture(i);
      results.push(run);
      show(`run ${results.length}`, run);
    }
  } finally {
    await app.stop();
  }
}

const summary = (runs) => {
  const ms = runs.map((run) => run.ms);
  return {
    median: median(ms),
    min: Math.min(...ms),
    max: Math.max(...ms),
    crop: median(runs.map((r) => r.crop)),
    encode: median(runs.map((r) => r.encode)),
  };
};

const programs = [{ label: 'current', exe: EXE, runs: [] }];
if (BASELINE) programs.push({ label: 'baseline', exe: path.resolve(BASELINE), runs: [] });
for (const program of programs) if (!fs.existsSync(program.exe)) throw new Error(`no ${program.exe}`);

console.log(`release -> PNG complete on disk, 1920x1080 region, ${ROUNDS} rounds x ${RUNS} runs per program`);
for (const program of programs) console.log(`${program.label}: ${program.exe}`);
console.log(`load at start: ${uptime()}`);
const display = await startDisplay();
try {
  setWallpaper();
  for (let r = 0; r < ROUNDS; r += 1) {
    // Taking turns, the first program changing each round.
    const order = r % 2 ? [...programs].reverse() : programs;
    for (const program of order) await round(program.exe, program.label, program.runs);
  }
} finally {
  endWine();
  display.stop();
}
console.log(`load at end:   ${uptime()}`);
const current = summary(programs[0].runs);
const line = (label, s) =>
  console.log(
    `${label.padEnd(9)} median ${s.median.toFixed(1).padStart(6)} ms  range ${s.min.toFixed(0)}-${s.max.toFixed(0)} ms  (median crop ${s.crop.toFixed(1)}, encode ${s.encode.toFixed(1)} ms)`,
  );
line('current', current);
if (BASELINE) {
  const baseline = summary(programs[1].runs);
  line('baseline', baseline);
  console.log(`ratio current / baseline (medians): ${(current.median / baseline.median).toFixed(2)}`);
}
console.log(
  `target ${TARGET_MS} ms: ${current.median <= TARGET_MS ? 'met' : 'missed'} (current median ${current.median.toFixed(1)} ms)`,
);
fs.rmSync(scratch, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
