// The main window on the fake host: a payload with three monitors, the
// answers every start needs, and a helper that opens the page on a route.
import { launchBrowser, newPage } from '../support/browser.mjs';
import { startFakeBridge } from '../support/fake-bridge.mjs';
import { bootstrapFixture } from '../support/fixtures.mjs';
import { builtSite } from '../support/site.mjs';
import { useHost } from '../support/suite-host.mjs';

export const HOTKEY_ACTIONS = [
  'region',
  'activeWindow',
  'fullscreen',
  'allMonitors',
  'lastRegion',
  'scrolling',
  'text',
  'steps',
  'gif',
];

/** A start-up payload with every hot key and settings section filled in. */
export function mainPayload(over = {}) {
  const payload = bootstrapFixture(over);
  const bindings = {
    region: 'PrintScreen',
    activeWindow: 'Alt+PrintScreen',
    fullscreen: 'Ctrl+PrintScreen',
    allMonitors: 'Ctrl+Shift+PrintScreen',
    lastRegion: 'Shift+PrintScreen',
    scrolling: 'Ctrl+Alt+PrintScreen',
    text: 'Shift+Win+T',
    steps: 'Alt+Shift+PrintScreen',
    gif: 'Ctrl+Alt+Shift+PrintScreen',
  };
  Object.assign(payload.config.capture, {
    includeCursor: false,
    showMagnifier: true,
    showCrosshair: true,
    detectWindows: true,
    confirmRegion: false,
    showPreview: true,
    openEditor: false,
    gifFps: 15,
    gifMaxSecs: 30,
  });
  Object.assign(payload.config.output, { conflict: 'increment', copyPathAfterSave: false });
  payload.config.hotkeys = { ...bindings };
  payload.config.state.onboarding = { captured: false, pinned: false, openedHistory: false, dismissed: false };
  payload.hotkeys = HOTKEY_ACTIONS.map((action) => ({
    action,
    binding: bindings[action],
    status: { state: 'registered', detail: '' },
  }));
  return payload;
}

export const STATS = {
  stats: { today: 3, week: 12, streakDays: 4, pins: 1, total: 57 },
  recent: [
    { id: 41, app: 'C:\\Program Files\\Chrome\\chrome.exe', source: 'window', localTime: '2026-12-16 09:12' },
    { id: 40, app: '', source: 'monitor', localTime: '2026-12-16 09:02' },
  ],
};

/** The answers a started main page asks for, on top of `answers`. */
export function baseAnswers(payload, answers = {}) {
  return {
    get_bootstrap: () => structuredClone(payload),
    save_config: ({ config }) => ({ ...structuredClone(payload), config }),
    history_stats: STATS,
    steps_state: { running: false, session: false, title: '', started: '', steps: [] },
    ocr_languages: { available: ['en-US', 'ko'], preferred: 'en-US' },
    preview_file_name: ({ pattern }) => `${pattern}.png`,
    suspend_hotkeys: null,
    startup_notices: [],
    ...answers,
  };
}

/** One browser and one fake host for a test file. */
export async function mainFixture({ payload = mainPayload(), answers = {}, shell = {} } = {}) {
  const { dir } = builtSite();
  const bridge = await startFakeBridge({ site: dir, answers: baseAnswers(payload, answers), shell });
  const browser = await launchBrowser();
  return {
    bridge,
    browser,
    /** Opens index.html#route and waits for the frame. */
    async open(route = '', { viewport, before, context = {} } = {}) {
      const page = await newPage(browser, { ...(viewport ? { viewport } : {}), ...context });
      if (before) await before(page);
      await page.goto(`${bridge.url}/index.html${route ? `#${route}` : ''}`);
      await page.waitForSelector('#app:not([aria-busy]) #view');
      return page;
    },
    async close() {
      await browser.close();
      await bridge.close();
    },
  };
}

/** The program's answer to a save: the payload with the settings saved. */
export const echoSave = ({ config }) => ({ ...mainPayload(), config });

/** A fixture for the suite whose saves are answered as the program does. */
export const useSavingFixture = () => useHost(() => mainFixture({ answers: { save_config: echoSave } }));

/** Waits until `check()` is true (polling, for answers that arrive later). */
export async function until(check, what = 'the condition', ms = 3000) {
  const end = Date.now() + ms;
  for (;;) {
    if (await check()) return;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

/**
 * Calls `fn(module, arg)` on a built module ("main/palette.js") in a page of
 * its own; the page policy is bypassed there so that the test can run code.
 */
export async function inModule(fixture, name, fn, arg) {
  const page = await fixture.open('about', { context: { bypassCSP: true } });
  const built = builtSite().names.get(name);
  return page
    .evaluate(
      async ({ path, source, value }) => {
        const module = await import(path);
        // eslint-disable-next-line no-new-func
        return new Function('module', 'value', `return (${source})(module, value);`)(module, value);
      },
      { path: `/assets/${built}`, source: fn.toString(), value: arg },
    )
    .finally(() => page.context().close());
}

/** A promise with its resolve, for answers the test releases by hand. */
export function deferred() {
  let resolve;
  const promise = new Promise((r) => {
    resolve = r;
  });
  return { promise, resolve };
}

/** The text of the toast once it shows. */
export async function toastText(page) {
  await page.waitForSelector('#toast.show');
  return page.textContent('#toast');
}
