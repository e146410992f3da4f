// The history and steps views on the fake host: library records, PNG
// fixtures, and a main page opened on a route with a given library.
import { launchBrowser, newPage } from '../support/browser.mjs';
import { startFakeBridge } from '../support/fake-bridge.mjs';
import { bootstrapFixture } from '../support/fixtures.mjs';
import { builtSite } from '../support/site.mjs';

/** A PNG of the given size whose pixel (x, y) is colour(x, y) = [r, g, b]. */
export { makePng as png } from '../support/png.mjs';

const pad = (n) => String(n).padStart(2, '0');
const localTime = (ms) => {
  const d = new Date(ms);
  return `${d.getFullYear()}-${pad(d.getMonth() + 1)}-${pad(d.getDate())} ${pad(d.getHours())}:${pad(d.getMinutes())}:${pad(d.getSeconds())}`;
};

/** One library capture; `ago` minutes before now unless createdMs is given. */
export function item(id, over = {}) {
  const createdMs = over.createdMs ?? Date.now() - (over.ago ?? id) * 60_000;
  return {
    id,
    createdMs,
    localTime: localTime(createdMs),
    width: 1280,
    height: 720,
    source: 'region',
    app: 'C:\\Tools\\notepad.exe',
    title: `Window ${id}`,
    monitor: 0,
    bytes: 204_800,
    sha256: 'ab'.repeat(32),
    savedPath: null,
    favorite: false,
    tags: '',
    pinned: 0,
    copied: 0,
    hasText: false,
    editable: false,
    ...over,
  };
}

/**
 * A library that answers `history_list` as the native side does: newest
 * first or in collection order, limited (0 → 120, at most 500), filtered.
 */
export function library(items, collections = []) {
  const record = (c) => ({
    id: c.id,
    name: c.name,
    createdMs: 1,
    usedMs: 1,
    count: (c.members ?? []).length,
    cover: null,
  });
  const lib = {
    items,
    collections,
    enabled: true,
    list({ query = {} } = {}) {
      let found = [...lib.items].sort((a, b) => b.createdMs - a.createdMs || b.id - a.id);
      const text = String(query.text ?? '')
        .trim()
        .toLowerCase();
      if (text)
        found = found.filter((i) => `${i.app} ${i.title} ${i.tags} ${i.localTime}`.toLowerCase().includes(text));
      if (query.app) found = found.filter((i) => i.app === query.app);
      if (query.favoritesOnly) found = found.filter((i) => i.favorite);
      if (query.collection !== null && query.collection !== undefined) {
        const ids = lib.collections.find((c) => c.id === query.collection)?.members ?? [];
        found = ids.map((id) => lib.items.find((i) => i.id === id)).filter(Boolean);
      }
      const limit = !query.limit ? 120 : Math.min(query.limit, 500);
      const apps = new Map();
      for (const i of lib.items) if (i.app) apps.set(i.app, (apps.get(i.app) ?? 0) + 1);
      return {
        items: found.slice(0, limit),
        apps: [...apps].map(([app, count]) => ({ app, count })),
        collections: lib.collections.map(record),
        enabled: lib.enabled,
      };
    },
  };
  return lib;
}

let browser = null;

/** The one browser of this test file. */
export async function sharedBrowser() {
  if (!browser) browser = await launchBrowser();
  return browser;
}

export async function closeBrowser() {
  await browser?.close();
  browser = null;
}

/**
 * A fake host with the built site and the given answers, and a main page
 * on `route`. Answers {bridge, page, close}.
 */
export async function openMain(route, answers = {}, { shell = {}, before = null, viewport } = {}) {
  const { dir } = builtSite();
  const bridge = await startFakeBridge({
    site: dir,
    answers: { get_bootstrap: bootstrapFixture(), ...answers },
    shell,
  });
  const page = await newPage(await sharedBrowser(), viewport ? { viewport } : {});
  if (before) await before(page, bridge);
  await page.goto(`${bridge.url}/index.html#${route}`);
  await page.waitForSelector('#app:not([aria-busy])');
  const close = async () => {
    await page.context().close();
    await bridge.close();
  };
  return { bridge, page, close };
}

/** Polls `check` until it answers something true, and answers that. */
export async function until(check, timeout = 10000) {
  const end = Date.now() + timeout;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error('timed out waiting');
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
}

/** The text of the toast, once one shows. */
export const toastText = (page) => page.waitForSelector('#toast.show').then((el) => el.textContent());
