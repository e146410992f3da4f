// The page windows' routes and queries reach their pages: a window made
// anew carries its route or query in its address, an open one gets "nav",
// "editor:open" or "preview:show". The host's fixture program runs the
// page-window operations on frames that are only the viewer's pages.
// With MV_PAGE_HOST_WINE set, the host is the Windows build under Wine.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { after, before, test } from 'node:test';
import { startViewer } from '../../../scripts/viewer/viewer.mjs';
import { startHost } from './harness.mjs';

const token = randomBytes(32).toString('hex');
let host;
let viewer;

before(async () => {
  host = await startHost({ MV_PAGE_HOST_FIXTURE_PAGES: '1', MV_PAGE_HOST_DRIVER_TOKEN: token });
  viewer = await startViewer({ port: host.port, token, headless: true, log: console.error });
});
after(async () => {
  await viewer?.close();
  await host?.stop();
});

const window = (call, extra = {}) => host.call({ op: 'window', call, ...extra });
const opens = (label) => (handled) => handled.filter((m) => m.op === 'open' && m.label === label).length;

async function readyPage(label, count = 1) {
  await viewer.until((handled) => opens(label)(handled) >= count);
  const { page } = viewer.pages.get(label);
  await page.waitForSelector('body[data-ready="yes"]', { state: 'attached', timeout: 10000 });
  await page.evaluate(() => window.mvTest.listenAll(['nav', 'editor:open', 'preview:show']));
  return page;
}

async function received(page, count) {
  await page.waitForFunction((n) => window.mvTest.received.length >= n, count, { timeout: 10000 });
  return page.evaluate(() => window.mvTest.received.map((e) => ({ event: e.event, payload: e.payload })));
}

test('each window opens on its route or query and an open one hears the next', async () => {
  // The main window: made on "history", then brought forward on "general".
  assert.deepEqual((await window('show_main', { route: 'history' })).calls, ['create main index.html#history']);
  const main = await readyPage('main');
  assert.equal(new URL(main.url()).pathname, '/index.html');
  assert.equal(new URL(main.url()).hash, '#history');
  assert.deepEqual((await window('show_main', { route: 'general' })).calls, [
    'unminimize main',
    'show main',
    'focus main',
  ]);
  assert.deepEqual(await received(main, 1), [{ event: 'nav', payload: 'general' }]);

  // The editor: made on its query; the next query goes to it alone.
  await window('open_editor', { query: 'capture=2' });
  const editor = await readyPage('editor');
  assert.equal(new URL(editor.url()).pathname, '/editor.html');
  assert.equal(new URL(editor.url()).search, '?capture=2');
  await window('open_editor', { query: 'history=7' });
  assert.deepEqual(await received(editor, 1), [{ event: 'editor:open', payload: 'history=7' }]);

  // The card: made on its query, then refreshed with the next.
  const failure = 'error=error.emptySelection&mode=%7B%22kind%22%3A%22region%22%7D';
  await window('show_preview', { query: failure });
  const card = await readyPage('preview');
  assert.equal(new URL(card.url()).pathname, '/preview.html');
  assert.equal(new URL(card.url()).search, `?${failure}`);
  await window('show_preview', { query: 'id=3&view=text' });
  assert.deepEqual(await received(card, 1), [{ event: 'preview:show', payload: 'id=3&view=text' }]);

  // "editor:open" reached the editor only; "nav" and "preview:show" every page.
  const mainEvents = await received(main, 2);
  assert.deepEqual(mainEvents, [
    { event: 'nav', payload: 'general' },
    { event: 'preview:show', payload: 'id=3&view=text' },
  ]);

  // Opening the editor closes the card; the next card is a new page on its own query.
  await window('open_editor', { query: 'capture=3' });
  await viewer.until((handled) => handled.some((m) => m.op === 'close' && m.label === 'preview'));
  assert.equal(viewer.pages.has('preview'), false);
  await window('show_preview', { query: 'gif=1' });
  const next = await readyPage('preview', 2);
  assert.equal(new URL(next.url()).search, '?gif=1');
  assert.deepEqual(await next.evaluate(() => window.mvTest.received.length), 0);
});
