// Drives the real Mirvane.exe under Wine the way a user does: a private X
// display, the program started with its page viewer, keys and mouse through
// xdotool, screenshots of the display, the clipboard through xclip and the
// files the program writes under the Wine prefix's user profile.
//
// The pages are only read (text, element boxes) to know where to click and
// what a user sees; every action goes through the X display.
import { startApp } from './program.mjs';
import { showSample } from './scenes.mjs';
import { startDisplay } from './screen.mjs';

export * from './files.mjs';
export * from './input.mjs';
export * from './program.mjs';
export * from './screen.mjs';

// The display of a test file, made by its first start.
let display = null;
const started = new Set();

/**
 * The start the test files share: the file's display (made by the first call
 * and kept until endDesktop), then Mirvane.exe with `settings` and the
 * `language` and `theme` a user picked, alone in the tray with `tray`, and
 * notepad's sample on the screen with `sample` (true, or showSample's
 * options). Other options go to startApp.
 */
export async function startDesktop({
  language,
  theme,
  tray = false,
  settings = null,
  sample = false,
  args = [],
  ...options
} = {}) {
  display ??= await startDisplay();
  const look = { ...(language && { language }), ...(theme && { theme }) };
  const chosen = Object.keys(look).length ? { ...settings, general: { ...settings?.general, ...look } } : settings;
  const app = await startApp({ ...options, args: tray ? ['--tray', ...args] : args, settings: chosen });
  started.add(app);
  if (sample) await showSample(sample === true ? {} : sample);
  return app;
}

/** Stops every program startDesktop started, then the display. */
export async function endDesktop() {
  for (const app of started) await app.stop();
  started.clear();
  display?.stop();
  display = null;
}
