// The start-up notices: shown once in the main window, each until dismissed.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { mainFixture, mainPayload, until } from './support.mjs';

const SCREENS = new URL('../../../build/ui-screens/', import.meta.url);

describe('main window start-up notices', () => {
  let f;
  before(async () => {
    f = await mainFixture();
  });
  after(async () => f?.close());

  const texts = (page) => page.$$eval('.notice p', (nodes) => nodes.map((node) => node.textContent));

  it('shows each notice with its kept file once, until it is dismissed', async () => {
    const pending = [
      { key: 'notice.settingsDamaged', file: 'C:\\Users\\Zoë\\AppData\\config.json.corrupt-0' },
      { key: 'notice.libraryDamaged', file: 'C:\\Users\\Zoë\\library\\library.db.damaged-0' },
      { key: 'history.paused', file: 'not a notice key' },
      { key: 'notice.settingsDamaged' },
      { key: '<img src=x onerror=alert(1)>', file: '<b>x</b>' },
    ];
    // Taken once: the native side forgets what it handed out.
    f.bridge.answer('startup_notices', () => pending.splice(0));
    const page = await f.open('general');
    await page.waitForSelector('.notice');
    assert.deepEqual(await texts(page), [
      'The settings file was damaged. It was kept as C:\\Users\\Zoë\\AppData\\config.json.corrupt-0, and the default settings are used.',
      'The capture library was damaged. It was kept as C:\\Users\\Zoë\\library\\library.db.damaged-0, and a new, empty library was started; the stored images are still in the library folder.',
    ]);
    assert.equal(await page.getAttribute('.notice', 'role'), 'alert');

    // Still there after the frame is drawn again, until dismissed.
    await page.click('.nav-item[data-route="output"]');
    await page.waitForSelector('.nav-item[data-route="output"][aria-current="page"]');
    assert.equal((await texts(page)).length, 2);
    await page.click('.notice [data-action="notice-dismiss"]');
    await until(async () => (await texts(page)).length === 1, 'one notice left');
    assert.match((await texts(page))[0], /library\.db\.damaged-0/);
    await page.click('.notice [data-action="notice-dismiss"]');
    await until(async () => (await page.$('.notices')) === null, 'no notices left');
    assert.deepEqual(page.errors, []);
    await page.context().close();

    // A new window asks again and gets nothing more.
    const again = await f.open('general');
    await until(async () => f.bridge.callsOf('startup_notices').length >= 2, 'the second ask');
    assert.equal(await again.$('.notice'), null);
    await again.context().close();
  });

  it('shows a notice found when a view first opens the library', async () => {
    const found = [];
    f.bridge.answer('startup_notices', () => found.splice(0));
    const page = await f.open('general');
    await until(async () => f.bridge.callsOf('startup_notices').length >= 1, 'the first ask');
    assert.equal(await page.$('.notice'), null);
    found.push({ key: 'notice.libraryUnlisted', file: 'C:\\Users\\Zoë\\library\\items' });
    await page.click('.nav-item[data-route="history"]');
    await page.waitForSelector('.notice');
    assert.deepEqual(await texts(page), [
      'The capture library was missing or empty, although its folder holds images. They were kept where they are, in C:\\Users\\Zoë\\library\\items; captures from now on are listed again.',
    ]);
    assert.deepEqual(page.errors, []);
    await page.context().close();
    f.bridge.answer('startup_notices', []);
  });

  it('speaks the page language and fits a long path, in light and dark', async () => {
    mkdirSync(SCREENS, { recursive: true });
    const file = 'C:\\Users\\Zoë\\AppData\\Roaming\\com.mirvane.app\\a-rather-long-folder-name\\config.json.corrupt-3';
    const cases = [
      ['notice-de', { lang: 'de', theme: 'light' }, 'Die Einstellungsdatei war beschädigt.'],
      ['notice-ja', { lang: 'ja', theme: 'dark' }, '設定ファイルが破損していました。'],
    ];
    for (const [name, options, start] of cases) {
      f.bridge.answer('get_bootstrap', () => mainPayload(options));
      f.bridge.answer('startup_notices', () => [{ key: 'notice.settingsDamaged', file }]);
      const page = await f.open('general', { viewport: { width: 900, height: 600 } });
      await page.waitForSelector('.notice');
      const [text] = await texts(page);
      assert.ok(text.startsWith(start), text);
      assert.ok(text.includes(file), text);
      const box = await page.$eval('.notice', (node) => ({ scroll: node.scrollWidth, client: node.clientWidth }));
      assert.ok(box.scroll <= box.client, 'the path wraps inside the notice');
      await page.screenshot({ path: new URL(`${name}.png`, SCREENS).pathname });
      await page.context().close();
    }
    f.bridge.answer('get_bootstrap', () => mainPayload());
    f.bridge.answer('startup_notices', []);
  });
});
