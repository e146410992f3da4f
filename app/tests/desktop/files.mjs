// Where the program and the suite keep their files: the Wine prefix's user
// profile, the program's settings, library, log and captures, and the
// screenshots the tests make.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
export const root = path.resolve(here, '..', '..', '..');
export const EXE = process.env.MV_DESKTOP_EXE || path.join(root, 'build', 'win64', 'app', 'exe', 'Mirvane.exe');
export const SHOTS = process.env.MV_DESKTOP_SHOTS || path.join(root, 'build', 'desktop-shots');
export const WINE_RUN = path.join(root, 'scripts', 'wine-run.sh');

// One prefix for the whole suite: made once (wineboot is slow), and emptied
// of the program's data before every start, so no test sees another's files.
export const PREFIX =
  process.env.MV_DESKTOP_WINEPREFIX || path.join(os.tmpdir(), `mv-desktop-wine-${os.userInfo().username}`);
export const PROFILE = path.join(PREFIX, 'drive_c', 'users', os.userInfo().username);
export const paths = {
  profile: PROFILE,
  settings: path.join(PROFILE, 'AppData', 'Roaming', 'com.korvath.mirvane', 'config.json'),
  roaming: path.join(PROFILE, 'AppData', 'Roaming', 'com.korvath.mirvane'),
  local: path.join(PROFILE, 'AppData', 'Local', 'com.korvath.mirvane'),
  library: path.join(PROFILE, 'AppData', 'Local', 'com.korvath.mirvane', 'library'),
  log: path.join(PROFILE, 'AppData', 'Local', 'com.korvath.mirvane', 'logs', 'mirvane.log'),
  captures: path.join(PROFILE, 'Pictures', 'Screenshots'),
};

/** Removes what the program wrote, so that its next start is a first one. */
export function emptyProgramData() {
  for (const dir of [paths.roaming, paths.local, paths.captures])
    fs.rmSync(dir, { recursive: true, force: true, maxRetries: 10, retryDelay: 200 });
}

/** Writes the settings a user would put in config.json before starting. */
export function writeSettings(settings) {
  fs.mkdirSync(path.dirname(paths.settings), { recursive: true });
  fs.writeFileSync(paths.settings, `${JSON.stringify(settings, null, 2)}\n`);
}

export const readSettings = () => JSON.parse(fs.readFileSync(paths.settings, 'utf8'));

/** The image files in the captures folder (or another), newest last. */
export function savedFiles(dir = paths.captures, pattern = /\.(png|gif|jpe?g)$/i) {
  if (!fs.existsSync(dir)) return [];
  return fs
    .readdirSync(dir)
    .filter((name) => pattern.test(name))
    .map((name) => path.join(dir, name))
    .sort((a, b) => fs.statSync(a).mtimeMs - fs.statSync(b).mtimeMs);
}

/**
 * How many captures the program's library holds, read from its database
 * file: none while the program is still making it (no file, or no table yet).
 */
export function libraryCount() {
  const db = path.join(paths.library, 'library.db');
  const script = [
    'import sqlite3, sys',
    'try:',
    "    print(sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True).execute('SELECT count(*) FROM captures').fetchone()[0])",
    'except sqlite3.OperationalError as error:',
    "    if 'no such table' not in str(error) and 'unable to open' not in str(error): raise",
    '    print(0)',
  ].join('\n');
  return Number(execFileSync('python3', ['-c', script, db], { encoding: 'utf8' }).trim());
}

/** The lines of the program's log (empty before it has one). */
export function logLines() {
  return fs.existsSync(paths.log) ? fs.readFileSync(paths.log, 'utf8').split('\n') : [];
}
