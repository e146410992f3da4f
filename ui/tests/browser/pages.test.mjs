// The three documents on the fake host: start-up language and theme, the
// German module alone, the toast's time, and no injection from data.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, newPage } from '../support/browser.mjs';
import { startFakeBridge } from '../support/fake-bridge.mjs';
import { bootstrapFixture } from '../support/fixtures.mjs';
import { assertNoInjection, poison, watchInjection } from '../support/injection.mjs';
import { builtSite } from '../support/site.mjs';
import { testPages } from '../support/extra-pages.mjs';

const LOCALE_MODULE = /\/assets\/(ko|ja|zh-CN|zh-TW|es|fr|de|pt-BR|ru|vi|id)-[\w-]{8}\.js$/;
const table = (code) => JSON.parse(readFileSync(new URL(`../../locales/${code}.json`, import.meta.url), 'utf8'));

let browser;
let bridge;

async function open(path, options) {
  const page = await newPage(browser, options);
  await page.goto(`${bridge.url}${path}`);
  return page;
}

describe('pages on the fake host', () => {
  before(async () => {
    const { dir, names } = builtSite();
    bridge = await startFakeBridge({
      site: dir,
      answers: { get_bootstrap: bootstrapFixture() },
      files: testPages(names),
    });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await bridge?.close();
  });

  it('starts each document in the payload language and theme, fetching only that language', async () => {
    const cases = [
      ['/index.html', '#app:not([aria-busy]) #view', 'main', 'de', 'dark'],
      ['/', '#app:not([aria-busy]) #view', 'main', 'en', 'light'],
      ['/editor.html?capture=3', '#editor[data-ready]', 'editor', 'ja', 'system'],
      ['/preview.html?error=error.capture', '#preview[data-ready]', 'preview', 'pt-BR', 'dark'],
    ];
    for (const [path, ready, label, lang, theme] of cases) {
      bridge.answer('get_bootstrap', bootstrapFixture({ lang, theme }));
      const before = bridge.requests.length;
      const calls = bridge.calls.length;
      const page = await open(path);
      await page.waitForSelector(ready);
      const root = await page.evaluate(() => ({
        lang: document.documentElement.lang,
        theme: document.documentElement.getAttribute('data-theme'),
      }));
      assert.deepEqual(root, { lang, theme: theme === 'system' ? null : theme }, path);
      const fetched = bridge.requests.slice(before).filter((p) => LOCALE_MODULE.test(p));
      assert.deepEqual(
        fetched.map((p) => LOCALE_MODULE.exec(p)[1]),
        lang === 'en' ? [] : [lang],
        path,
      );
      assert.deepEqual(
        // Only the first calls: the main page goes on to ask for its home
        // data, and the editor opens the capture of its address.
        bridge.calls
          .slice(calls, calls + (label === 'editor' ? 2 : 1))
          .map((call) => [call.label, call.command, call.args]),
        [[label, 'get_bootstrap', {}], ...(label === 'editor' ? [[label, 'get_capture', { id: 3 }]] : [])],
      );
      if (label === 'main') assert.equal(await page.textContent('.brand-sub'), table(lang)['app.tagline']);
      assert.deepEqual(await page.cspViolations(), []);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    }
    bridge.answer('get_bootstrap', bootstrapFixture());
  });

  it('stays in English when the language module fails to load', async () => {
    bridge.answer('get_bootstrap', bootstrapFixture({ lang: 'fr' }));
    const page = await newPage(browser);
    await page.route(LOCALE_MODULE, (route) => route.abort());
    await page.addInitScript(() => {
      window.__preloadErrors = 0;
      window.addEventListener('mv:preload-error', () => {
        window.__preloadErrors += 1;
      });
    });
    await page.goto(`${bridge.url}/index.html`);
    await page.waitForSelector('#app:not([aria-busy]) #view');
    assert.equal(await page.textContent('.brand-sub'), table('en')['app.tagline']);
    assert.equal(await page.evaluate(() => window.__preloadErrors), 1);
    assert.equal(await page.evaluate(() => document.documentElement.lang), 'fr');
    await page.context().close();
    bridge.answer('get_bootstrap', bootstrapFixture());
  });

  it('keeps a toast 2,200 ms after the latest one', async () => {
    bridge.answer('history_list', { items: [], collection: '', notice: '', ocrText: '', captureId: 1 });
    const page = await newPage(browser);
    await page.clock.install();
    await page.goto(`${bridge.url}/sample.html`);
    await page.waitForSelector('#app[data-ready]');
    // From here on the page's time moves only when the test moves it.
    await page.clock.pauseAt(Date.now() + 60_000);
    const state = () =>
      page.evaluate(() => {
        const element = document.getElementById('toast');
        return [element.textContent, element.classList.contains('show'), element.dataset.kind];
      });
    await page.evaluate(() => window.mvTest.toast('<b>first</b>'));
    assert.deepEqual(await state(), ['<b>first</b>', true, 'ok']);
    await page.clock.runFor(1000);
    await page.evaluate(() => window.mvTest.toast('second', 'error'));
    assert.deepEqual(await state(), ['second', true, 'error']);
    await page.clock.runFor(2199);
    assert.deepEqual(await state(), ['second', true, 'error']);
    await page.clock.runFor(1);
    assert.deepEqual(await state(), ['second', false, 'error']);
    assert.equal(await page.evaluate(() => document.querySelectorAll('#toast').length), 1);
    await page.context().close();
  });

  it('sets the theme and language attributes and draws unknown icons as info', async () => {
    const page = await open('/sample.html');
    await page.waitForFunction(() => window.mvTest);
    const found = await page.evaluate(() => {
      const { applyTheme, setLocale, icon } = window.mvTest;
      const root = document.documentElement;
      const out = [];
      for (const theme of ['dark', 'system', 'light', 'bogus']) {
        applyTheme(theme);
        out.push(root.getAttribute('data-theme'));
      }
      for (const code of ['pt-BR', 'system', 'xx', 'zh-TW']) {
        setLocale(code);
        out.push(root.lang);
      }
      const unknown = String(icon('no-such-icon', 20));
      out.push(unknown === String(icon('info', 20)), unknown.includes('width="20"'));
      return out;
    });
    assert.deepEqual(found, ['dark', null, 'light', null, 'pt-BR', 'en', 'en', 'zh-TW', true, true]);
    await page.context().close();
  });

  it('carries events, dialogs and images the way the host does', async () => {
    const png = Buffer.from(
      'iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mNk+M9QDwADhgGAWjR9awAAAABJRU5ErkJggg==',
      'base64',
    );
    bridge.image('/capture/5.png', png);
    bridge.answer('history_list', { items: [], collection: '', notice: '', ocrText: '', captureId: 5 });
    bridge.shell('dialog.save', (args) => `C:\\out\\${args.defaultPath}`);
    bridge.emit('main', 'nav', 'early');
    const page = await open('/sample.html');
    await page.waitForSelector('#app[data-ready]');
    const seen = await page.evaluate(async () => {
      const payloads = [];
      await window.mvTest.listen('nav', (event) => payloads.push(event.payload));
      window.__payloads = payloads;
      const saved = await window.mvTest.saveDialog({
        defaultPath: 'a.png',
        filters: [{ name: 'PNG', extensions: ['png'] }],
      });
      const image = document.getElementById('capture');
      await image.decode().catch(() => null);
      return { saved, width: image.naturalWidth, src: image.src };
    });
    bridge.emit('main', 'nav', 'history');
    await page.waitForFunction(() => window.__payloads.length === 2);
    assert.deepEqual(await page.evaluate(() => window.__payloads), ['early', 'history']);
    assert.deepEqual(seen, { saved: 'C:\\out\\a.png', width: 1, src: `${bridge.url}/mv/capture/5.png` });
    assert.deepEqual(bridge.shellCalls.at(-1).args, {
      defaultPath: 'a.png',
      filters: [{ name: 'PNG', extensions: ['png'] }],
    });
    await page.context().close();
  });

  it('shows hostile data as text in a sample view', async () => {
    const data = poison(
      {
        items: [
          {
            id: 7,
            windowTitle: 'Report.docx - Word',
            appName: 'WINWORD.EXE',
            savedPath: 'C:\\Users\\me\\a.png',
            tags: ['bug', 'ui'],
          },
          { id: 8, windowTitle: 'Inbox', appName: 'outlook.exe', savedPath: 'D:\\x.png', tags: [] },
        ],
        collection: 'Quick collection',
        notice: '**Note** [link](https://example.com) `code`',
        ocrText: 'recognised text',
        captureId: '1',
      },
      [],
    );
    bridge.answer('history_list', data);
    bridge.fail('history_delete', data.items[1].appName);
    const page = await newPage(browser);
    await watchInjection(page);
    await page.goto(`${bridge.url}/sample.html`);
    await page.waitForSelector('#app[data-ready]');
    await assertNoInjection(page);
    // The texts arrive whole, as text.
    assert.equal(await page.inputValue('#ocr'), data.ocrText);
    assert.equal(await page.inputValue('#name'), data.collection);
    assert.equal(await page.getAttribute('article[data-id="7"]', 'title'), data.items[0].windowTitle);
    assert.ok((await page.textContent('article[data-id="7"] .path')).includes(data.items[0].savedPath));
    assert.ok((await page.textContent('#toast')).endsWith(data.items[1].appName));
    assert.equal(await page.getAttribute('#toast', 'data-kind'), 'error');
    await page.context().close();
  });
});
