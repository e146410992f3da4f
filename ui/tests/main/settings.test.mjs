// The settings views on the fake host: what they save, the examples and
// notes they show, and the save folder.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { deferred, echoSave, mainPayload, toastText, until, useSavingFixture } from './support.mjs';

describe('settings views', () => {
  const f = useSavingFixture();
  const saved = () => f.bridge.callsOf('save_config').map((call) => call.args.config);

  it('saves the whole settings with only the switched field changed', async () => {
    const cases = [
      ['general', 'general.launchAtStartup'],
      ['capture', 'capture.detectWindows'],
      ['output', 'output.autoSave'],
      ['output', 'history.enabled'],
      ['privacy', 'privacy.storeText'],
    ];
    for (const [route, path] of cases) {
      const page = await f.open(route);
      const count = saved().length;
      await page.click(`[data-action="toggle:${path}"]`);
      await until(async () => saved().length === count + 1, path);
      const expected = structuredClone(mainPayload().config);
      const [section, field] = path.split('.');
      expected[section][field] = !expected[section][field];
      assert.deepEqual(saved().at(-1), expected, path);
      assert.equal(await toastText(page), 'Saved');
      await page.context().close();
    }
  });

  it('saves selects, segments and comma lists as the view shows them', async () => {
    const asked = f.bridge.callsOf('ocr_languages').length;
    const page = await f.open('capture');
    const last = () => saved().at(-1);
    const step = async (act, check) => {
      const count = saved().length;
      await act();
      await until(async () => saved().length === count + 1, 'a save');
      check(last());
    };
    await step(
      () => page.selectOption('[data-action="set-delay"]', '10'),
      (c) => assert.equal(c.capture.delaySeconds, 10),
    );
    await step(
      () => page.selectOption('[data-action="set-preview-seconds"]', '0'),
      (c) => assert.equal(c.capture.previewSeconds, 0),
    );
    await step(
      async () => {
        await page.fill('[data-action="set-fixed-sizes"]', ' 800x600 , bad,, 1024x768 ');
        await page.press('[data-action="set-fixed-sizes"]', 'Enter');
      },
      (c) => assert.deepEqual(c.capture.fixedSizes, ['800x600', 'bad', '1024x768']),
    );
    const labels = await page.$$eval('[data-action="set-ocr-language"] option', (list) =>
      list.map((o) => o.textContent),
    );
    assert.equal(labels[0], 'Automatic (app language)');
    assert.equal(labels.length, 3);
    assert.match(labels[1], /\(en-US\)$/);
    await page.click('.nav-item[data-route="general"]');
    await step(
      () => page.click('[data-action="set-tray-click"][data-value="region"]'),
      (c) => assert.equal(c.general.trayClick, 'region'),
    );
    await page.click('.nav-item[data-route="privacy"]');
    await step(
      async () => {
        await page.fill('[data-action="set-excluded-apps"]', 'KeePass.exe, ,1Password.exe');
        await page.locator('[data-action="set-excluded-apps"]').blur();
      },
      (c) => assert.deepEqual(c.privacy.excludedApps, ['KeePass.exe', '1Password.exe']),
    );
    assert.equal(f.bridge.callsOf('ocr_languages').length, asked + 1, 'the OCR languages are asked once');
    await page.click('.nav-item[data-route="capture"]');
    assert.equal(f.bridge.callsOf('ocr_languages').length, asked + 1);
    await page.context().close();
  });

  it('keeps a configured OCR language that is no longer installed and explains an empty list', async () => {
    const payload = mainPayload();
    payload.config.capture.ocrLanguage = 'ja';
    f.bridge.answer('get_bootstrap', () => structuredClone(payload));
    f.bridge.answer('ocr_languages', { available: [], preferred: '' });
    const page = await f.open('capture');
    await page.waitForSelector('text=No OCR language pack is installed', { exact: false });
    const options = await page.$$eval('[data-action="set-ocr-language"] option', (list) =>
      list.map((o) => [o.value, o.textContent, o.selected]),
    );
    assert.deepEqual(options, [
      ['', 'Automatic (app language)', false],
      ['ja', 'ja', true],
    ]);
    await page.context().close();
    f.bridge.answer('get_bootstrap', () => mainPayload());
    f.bridge.answer('ocr_languages', { available: ['en-US', 'ko'], preferred: 'en-US' });
  });

  it('shows the example of each keystroke, the newest request winning', async () => {
    // Answers are released by the test, newest first, then the oldest late.
    const waits = new Map();
    f.bridge.answer('preview_file_name', async ({ pattern }) => {
      const gate = deferred();
      waits.set(pattern, gate);
      await gate.promise;
      return `${pattern}.png`;
    });
    const page = await f.open('output');
    await until(async () => waits.has('Screenshot_{yyyy}{MM}{dd}'), 'the stored pattern example');
    waits.get('Screenshot_{yyyy}{MM}{dd}').resolve();
    await page.waitForSelector('#pattern-example:has-text("Screenshot_{yyyy}{MM}{dd}.png")');
    const count = saved().length;
    await page.fill('[data-action="set-pattern"]', '');
    await page.type('[data-action="set-pattern"]', 'ab');
    await until(async () => waits.has('a') && waits.has('ab'), 'a request per keystroke');
    waits.get('ab').resolve();
    await page.waitForSelector('#pattern-example:has-text("Example: ab.png")');
    waits.get('a').resolve();
    await new Promise((resolve) => setTimeout(resolve, 150));
    assert.equal(await page.textContent('#pattern-example'), 'Example: ab.png', 'a late older answer is dropped');
    assert.equal(saved().length, count, 'typing saves nothing');
    f.bridge.answer('preview_file_name', ({ pattern }) => `${pattern}.png`);
    await page.press('[data-action="set-pattern"]', 'Enter');
    await until(async () => saved().length === count + 1, 'the pattern save');
    assert.equal(saved().at(-1).output.filePattern, 'ab');
    await page.context().close();
  });

  it('picks, resets and keeps the save folder', async () => {
    f.bridge.shell('dialog.open', null);
    const page = await f.open('output');
    assert.ok(await page.$('text=Default: Pictures\\Screenshots'));
    assert.equal(await page.$('[data-action="reset-folder"]'), null);
    const count = saved().length;
    await page.click('[data-action="pick-folder"]');
    await until(async () => f.bridge.shellCalls.some((c) => c.command === 'dialog.open'), 'the folder dialog');
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.equal(saved().length, count, 'a cancelled dialog saves nothing');
    assert.deepEqual(f.bridge.shellCalls.at(-1).args, {
      directory: true,
      multiple: false,
      defaultPath: 'C:\\Users\\me\\Pictures\\Screenshots',
    });
    f.bridge.shell('dialog.open', 'D:\\Shots');
    f.bridge.answer('save_config', ({ config }) => ({
      ...mainPayload(),
      config,
      saveDir: config.output.saveDir ?? 'C:\\Users\\me\\Pictures\\Screenshots',
    }));
    await page.click('[data-action="pick-folder"]');
    await page.waitForSelector('[data-action="reset-folder"]');
    assert.equal(saved().at(-1).output.saveDir, 'D:\\Shots');
    assert.equal(await page.textContent('.path'), 'D:\\Shots');
    await page.click('[data-action="reset-folder"]');
    await page.waitForSelector('[data-action="reset-folder"]', { state: 'detached' });
    assert.equal(saved().at(-1).output.saveDir, null);
    await page.context().close();
    f.bridge.answer('save_config', echoSave);
  });

  it('clears the stored text after a yes and shows the count', async () => {
    f.bridge.shell('dialog.confirm', true);
    f.bridge.answer('privacy_clear_text', 0);
    const page = await f.open('privacy');
    await page.click('[data-action="privacy-clear-text"]');
    assert.equal(await toastText(page), 'Cleared text from 0 captures');
    f.bridge.fail('privacy_clear_text', 'error.history');
    await page.click('[data-action="privacy-clear-text"]');
    await page.waitForSelector('#toast[data-kind="error"]');
    await page.context().close();
    f.bridge.shell('dialog.confirm', false);
  });
});
