// The about view on the fake host: the diagnostics text and the legal texts.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { inModule, mainFixture, mainPayload, toastText, until } from './support.mjs';

describe('about view', () => {
  let f;
  before(async () => {
    f = await mainFixture({
      answers: { diagnostics: 'Mirvane 0.1.0\nWindows 10.0.22631', copy_text: null, open_external: null },
    });
  });
  after(async () => f?.close());

  it('copies exactly the diagnostics text and keeps the chosen legal tab', async () => {
    const page = await f.open('about');
    assert.equal(await page.textContent('.about-hero .row-desc'), 'Version 0.1.0 · Windows 10.0.22631');
    assert.match(await page.textContent('article.doc h2'), /Privacy Policy/);
    await page.click('[data-action="copy-diagnostics"]');
    assert.equal(await toastText(page), 'Diagnostics copied (no personal data).');
    assert.deepEqual(f.bridge.callsOf('copy_text').at(-1).args, { text: 'Mirvane 0.1.0\nWindows 10.0.22631' });

    await page.click('[data-action="doc"][data-doc="terms"]');
    await page.click('.nav-item[data-route="home"]');
    await page.click('.nav-item[data-route="about"]');
    assert.equal(await page.getAttribute('[data-doc="terms"]', 'aria-selected'), 'true');
    assert.match(await page.textContent('article.doc h2'), /Terms of Use/);

    // a mail link in the text opens a new mail and the window stays
    await page.click('article.doc a[href^="mailto:"]');
    await until(async () => f.bridge.callsOf('open_external').length === 1, 'the mail');
    assert.match(f.bridge.callsOf('open_external')[0].args.target, /^mailto:[^@\s]+@[^@\s]+$/);
    assert.match(page.url(), /#about$/);
    await page.click('[data-action="mail"]');
    await until(async () => f.bridge.callsOf('open_external').length === 2, 'the contact button');
    assert.equal(f.bridge.callsOf('open_external')[1].args.target, f.bridge.callsOf('open_external')[0].args.target);
    await page.context().close();
  });

  it('loads the legal texts only once the about view opens', async () => {
    const page = await f.open('');
    const legalLoads = () =>
      page.evaluate(
        () =>
          performance.getEntriesByType('resource').filter((entry) => /\/main-legal-texts-[\w-]+\.js$/.test(entry.name))
            .length,
      );
    await page.waitForSelector('.tile');
    assert.equal(await legalLoads(), 0);
    await page.click('.nav-item[data-route="about"]');
    assert.match(await page.textContent('article.doc h2'), /Privacy Policy/);
    await page.click('.nav-item[data-route="home"]');
    await page.click('.nav-item[data-route="about"]');
    assert.match(await page.textContent('article.doc h2'), /Privacy Policy/);
    assert.equal(await legalLoads(), 1);
    await page.context().close();
  });

  it('shows the legal texts of the page language', async () => {
    for (const [lang, heading] of [
      ['ko', '개인정보 처리방침'],
      ['de', 'Datenschutzerklärung'],
      ['ja', 'プライバシーポリシー'],
    ]) {
      f.bridge.answer('get_bootstrap', () => mainPayload({ lang }));
      const page = await f.open('about');
      await page.waitForFunction((lang_) => document.documentElement.lang === lang_, lang);
      assert.match(await page.textContent('article.doc h2'), new RegExp(heading));
      await page.context().close();
    }
    const page = await f.open('about');
    const fallback = await inModule(f, 'main/legal.js', async (m) => {
      await m.loadLegalTexts();
      return [
        m.legalText('privacy', 'xx').split('\n')[0],
        m.legalText('terms', 'ko').split('\n')[0],
        m.legalText('terms', 'zh-TW').split('\n')[0],
      ];
    });
    assert.deepEqual(fallback, ['# Mirvane Privacy Policy', '# Mirvane 이용약관', '# Mirvane 使用條款']);
    await page.context().close();
    f.bridge.answer('get_bootstrap', () => mainPayload());
  });
});
