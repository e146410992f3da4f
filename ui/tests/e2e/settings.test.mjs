// The settings commands behind the real host: a save round-trips into the
// next start-up payload, the program's own state section stays, a bad
// document applies nothing, and the hot keys reset and suspend.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startBrowser, startHost } from './harness.mjs';

let host;
let browser;
let page;

before(async () => {
  host = await startHost({ MV_PAGE_HOST_FIXTURE_PAGES: '1' });
  browser = await startBrowser();
  page = await browser.context.newPage();
  await page.goto(await host.open('main', 'index.html#general'));
  await page.waitForSelector('body[data-ready="yes"]', { state: 'attached', timeout: 10000 });
});
after(async () => {
  await browser?.close();
  await host?.stop();
});

const invoke = (name, args) =>
  page.evaluate(
    ([n, a]) =>
      window.mvTest.shell.invoke(n, a).then(
        (value) => ({ value }),
        (error) => ({ error }),
      ),
    [name, args],
  );

describe('settings commands behind the host', () => {
  test('a saved document is answered and read back, without the state sent along', async () => {
    const before = (await invoke('get_bootstrap')).value;
    const config = structuredClone(before.config);
    config.general.theme = 'dark';
    config.general.language = 'de';
    config.output.filePattern = 'shot_{yyyy}';
    config.state.firstRunDone = !config.state.firstRunDone;
    config.state.lastRegion = { x: 1, y: 2, w: 3, h: 4 };
    config.unknownSection = { kept: false };
    delete config.workflows;

    const saved = await invoke('save_config', { config });
    assert.equal(saved.error, undefined);
    assert.equal(saved.value.config.general.theme, 'dark');
    assert.equal(saved.value.lang, 'de');
    assert.deepEqual(saved.value.config.state, before.config.state);
    assert.deepEqual(saved.value.config.workflows, []);
    assert.equal('unknownSection' in saved.value.config, false);

    const after = (await invoke('get_bootstrap')).value;
    assert.deepEqual(after.config, saved.value.config);
    assert.equal(after.config.output.filePattern, 'shot_{yyyy}');
  });

  test('a document with a wrong type applies nothing', async () => {
    const before = (await invoke('get_bootstrap')).value;
    const config = structuredClone(before.config);
    config.general.theme = 7;
    config.general.closeToTray = !config.general.closeToTray;
    const saved = await invoke('save_config', { config });
    assert.match(saved.error, /^invalid args `config` for command `save_config`: /);
    assert.deepEqual((await invoke('get_bootstrap')).value.config, before.config);
  });

  test('the hot keys go back to their defaults and suspend without an answer', async () => {
    const before = (await invoke('get_bootstrap')).value;
    const config = structuredClone(before.config);
    config.hotkeys.region = 'Ctrl+F9';
    assert.equal((await invoke('save_config', { config })).value.hotkeys[0].binding, 'Ctrl+F9');
    const reset = await invoke('reset_hotkeys');
    assert.equal(reset.value.hotkeys[0].binding, 'PrintScreen');
    assert.equal(reset.value.config.general.theme, before.config.general.theme);
    assert.deepEqual(await invoke('suspend_hotkeys', { suspend: true }), { value: null });
    assert.deepEqual(await invoke('suspend_hotkeys', { suspend: false }), { value: null });
  });
});
