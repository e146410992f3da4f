// The frame on the fake host: routes, saves, dialogs, keys and events.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { deferred, mainFixture, mainPayload, toastText, until } from './support.mjs';

describe('main window frame', () => {
  let f;
  before(async () => {
    f = await mainFixture({ answers: { save_config: undefined } });
  });
  after(async () => f?.close());

  const saved = () => f.bridge.callsOf('save_config').map((call) => call.args.config);

  it('opens the route of the address, home for anything else, and follows nav', async () => {
    const cases = [
      ['', 'home', 'Capture'],
      ['nothing', 'home', 'Capture'],
      ['history', 'history', 'History'],
      ['hotkeys', 'hotkeys', 'Hotkeys'],
      ['about', 'about', 'About'],
    ];
    for (const [hash, route, title] of cases) {
      const page = await f.open(hash);
      assert.equal(await page.textContent('#page-title'), title, hash);
      assert.equal(await page.getAttribute('.nav-item[aria-current="page"]', 'data-route'), route, hash);
      await page.context().close();
    }

    const page = await f.open('general');
    const entries = await page.evaluate(() => history.length);
    await page.click('.nav-item[data-route="output"]');
    await page.waitForSelector('.nav-item[data-route="output"][aria-current="page"]');
    assert.equal(new URL(page.url()).hash, '#output');
    assert.equal(await page.evaluate(() => history.length), entries, 'navigation adds no history entry');

    f.bridge.emit('main', 'nav', 'about');
    await page.waitForSelector('.nav-item[data-route="about"][aria-current="page"]');
    await page.evaluate(() => {
      location.hash = '#privacy';
    });
    await page.waitForSelector('.nav-item[data-route="privacy"][aria-current="page"]');

    // nav to the route shown redraws it and loads its data again
    await page.click('.nav-item[data-route="home"]');
    await until(async () => f.bridge.callsOf('history_stats').length >= 1, 'the home statistics');
    const before = f.bridge.callsOf('history_stats').length;
    f.bridge.emit('main', 'nav', 'home');
    await until(async () => f.bridge.callsOf('history_stats').length === before + 1, 'a second load');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('draws each sidebar entry with an outline of its own, the step recorder alike everywhere', async () => {
    const page = await f.open('');
    const nav = await page.$$eval('.nav-item', (list) =>
      list.map((item) => {
        const svg = item.querySelector('svg');
        return { route: item.dataset.route, outline: svg.firstElementChild.outerHTML, drawing: svg.innerHTML };
      }),
    );
    const seen = new Map();
    for (const { route, outline } of nav) {
      assert.ok(!seen.has(outline), `${route} has the outline of ${seen.get(outline)}`);
      seen.set(outline, route);
    }
    const steps = nav.find((entry) => entry.route === 'steps').drawing;
    const drawing = (selector) => page.$eval(selector, (svg) => svg.innerHTML);
    assert.equal(await drawing('.tile[data-mode="steps"] svg'), steps, 'home tile');
    await page.keyboard.press('Control+k');
    await page.fill('.palette-input input', 'step recording');
    await page.waitForSelector('.palette-list li');
    assert.equal(await drawing('.palette-list li[data-i="0"] svg'), steps, 'palette entry');
    await page.keyboard.press('Escape');
    await page.click('.nav-item[data-route="steps"]');
    await page.waitForSelector('.st-hero-icon svg');
    assert.equal(await drawing('.st-hero-icon svg'), steps, 'step recorder view');
    await page.context().close();
  });

  it('shows the whole tagline under the name in every language', async () => {
    const { LANGUAGES } = await import('../../assets/locale.js');
    for (const lang of LANGUAGES) {
      f.bridge.answer('get_bootstrap', () => mainPayload({ lang }));
      const page = await f.open('');
      await page.waitForFunction((code) => document.documentElement.lang === code, lang);
      const box = await page.$eval('.brand-sub', (line) => {
        const sidebar = line.closest('.sidebar');
        return {
          cut: line.scrollWidth > line.clientWidth + 0.5,
          right: line.getBoundingClientRect().right,
          edge: sidebar.getBoundingClientRect().right,
          lines: Math.round(line.getBoundingClientRect().height / parseFloat(getComputedStyle(line).lineHeight)),
        };
      });
      assert.equal(box.cut, false, `${lang}: the tagline is cut`);
      assert.ok(box.right <= box.edge, `${lang}: the tagline leaves the sidebar`);
      assert.ok(box.lines <= 2, `${lang}: ${box.lines} lines`);
      await page.context().close();
    }
    f.bridge.answer('get_bootstrap', () => mainPayload());
  });

  it('is marked ready once drawn, and a page sent home while hidden shows the home view from the top', async () => {
    // What the program does with a window closed to the tray: the kept page
    // hears "nav" home and is drawn again once it is marked ready.
    const page = await f.open('about', { viewport: { width: 1040, height: 400 } });
    assert.equal(await page.getAttribute('#app', 'data-ready'), 'true');
    // The about view's texts come after the frame is drawn.
    await until(
      async () =>
        page.evaluate(() => {
          const content = document.getElementById('content');
          return content.scrollHeight > content.clientHeight + 300;
        }),
      'the about view taller than the window',
    );
    await page.evaluate(() => {
      document.getElementById('content').scrollTo({ top: 300, behavior: 'instant' });
    });
    assert.ok((await page.evaluate(() => document.getElementById('content').scrollTop)) > 0, 'the about view scrolls');
    f.bridge.emit('main', 'nav', 'home');
    await page.waitForSelector('.nav-item[data-route="home"][aria-current="page"]');
    assert.equal(await page.textContent('#page-title'), 'Capture');
    assert.equal(await page.evaluate(() => document.getElementById('content').scrollTop), 0);
    assert.equal(new URL(page.url()).hash, '#home');
    assert.equal(await page.getAttribute('#app', 'data-ready'), 'true');
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('shows a refused save with its reason and goes back to the stored settings', async () => {
    f.bridge.fail('save_config', 'config error: disk full');
    const page = await f.open('general');
    await page.click('[data-action="toggle:general.closeToTray"]');
    assert.equal(await toastText(page), 'Settings could not be saved. (config error: disk full)');
    assert.equal(await page.getAttribute('#toast', 'data-kind'), 'error');
    await page.waitForSelector('[data-action="toggle:general.closeToTray"][aria-checked="true"]');
    assert.equal(saved().at(-1).general.closeToTray, false, 'the flipped value was sent');
    await page.context().close();
    f.bridge.answer('save_config', ({ config }) => ({ ...mainPayload(), config }));
  });

  it('keeps both of two quick switch changes', async () => {
    // The first answer comes late: the second save must still start from it.
    const first = deferred();
    let n = 0;
    f.bridge.answer('save_config', async ({ config }) => {
      n += 1;
      if (n === 1) await first.promise;
      return { ...mainPayload(), config };
    });
    const page = await f.open('capture');
    const count = saved().length;
    await page.click('[data-action="toggle:capture.includeCursor"]');
    await page.click('[data-action="toggle:capture.openEditor"]');
    await new Promise((resolve) => setTimeout(resolve, 150));
    assert.equal(saved().length, count + 1, 'the second save waits for the first answer');
    first.resolve();
    await until(async () => saved().length === count + 2, 'the second save');
    const last = saved().at(-1).capture;
    assert.deepEqual([last.includeCursor, last.openEditor], [true, true]);
    await page.waitForSelector('[data-action="toggle:capture.includeCursor"][aria-checked="true"]');
    await page.waitForSelector('[data-action="toggle:capture.openEditor"][aria-checked="true"]');
    await page.context().close();
    f.bridge.answer('save_config', ({ config }) => ({ ...mainPayload(), config }));
  });

  it('saves the theme, language and pin quietly and every switch with a toast', async () => {
    const page = await f.open('general');
    await page.click('[data-action="set-theme"][data-value="dark"]');
    await until(async () => saved().at(-1)?.general.theme === 'dark', 'the theme save');
    await page.waitForSelector('html[data-theme="dark"]');
    await page.click('[data-action="toggle-top"]');
    await until(async () => saved().at(-1)?.general.alwaysOnTop === true, 'the pin save');
    assert.equal(await page.$('#toast.show'), null, 'no toast for quiet saves');
    await page.click('[data-action="toggle:general.showInTaskbar"]');
    assert.equal(await toastText(page), 'Saved');
    await page.context().close();
  });

  it('keeps Tab inside a dialog and answers null on Escape, Cancel and the backdrop', async () => {
    const payload = mainPayload();
    payload.config.workflows = [
      {
        id: 'wf-1',
        name: 'Mine',
        enabled: true,
        when: { app: '', titleContains: '', textContains: '', sources: [] },
        steps: [],
      },
    ];
    f.bridge.answer('get_bootstrap', () => structuredClone(payload));
    const page = await f.open('workflows');
    await page.waitForSelector('[data-action="wf-rename"]');

    const open = async () => {
      await page.click('[data-action="wf-rename"]');
      await page.waitForSelector('.dlg #dlg-input');
    };
    await open();
    assert.equal(await page.evaluate(() => document.activeElement.id), 'dlg-input');
    const order = [];
    for (let i = 0; i < 3; i += 1) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.dataset.dlg || document.activeElement.id));
    }
    assert.deepEqual(order, ['cancel', 'ok', 'dlg-input']);
    await page.keyboard.press('Shift+Tab');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.dlg), 'ok');
    // blank text: OK disabled and Enter ignored
    await page.fill('#dlg-input', '   ');
    assert.equal(await page.isDisabled('#dlg-ok'), true);
    await page.press('#dlg-input', 'Enter');
    assert.ok(await page.$('.dlg'), 'Enter with a blank text keeps the dialog');

    const count = saved().length;
    await page.keyboard.press('Escape');
    await open();
    await page.click('[data-dlg="cancel"]');
    await open();
    await page.mouse.click(5, 5);
    await page.waitForSelector('.dlg', { state: 'detached' });
    assert.equal(saved().length, count, 'nothing saved for a cancelled prompt');

    await open();
    await page.fill('#dlg-input', '  Renamed  ');
    await page.press('#dlg-input', 'Enter');
    await until(async () => saved().length === count + 1, 'the rename save');
    assert.equal(saved().at(-1).workflows[0].name, 'Renamed');
    await page.context().close();
    f.bridge.answer('get_bootstrap', () => mainPayload());
  });

  it('calls nothing when a confirmation is answered no', async () => {
    f.bridge.shell('dialog.confirm', false);
    const page = await f.open('output');
    const before = f.bridge.calls.length;
    await page.click('[data-action="h-clear"]');
    await until(async () => f.bridge.shellCalls.some((call) => call.command === 'dialog.confirm'), 'the question');
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.deepEqual(
      f.bridge.calls.slice(before).map((call) => call.command),
      [],
    );
    assert.equal(
      f.bridge.shellCalls.at(-1).args.message,
      'Delete every capture except favorites and captures in a collection? This cannot be undone.',
    );
    await page.context().close();
  });

  it('opens one palette on Ctrl+K and shows a failed capture as a toast', async () => {
    const page = await f.open('');
    await page.keyboard.press('Control+k');
    await page.waitForSelector('.palette-backdrop');
    await page.keyboard.press('Escape');
    await page.waitForSelector('.palette-backdrop', { state: 'detached' });
    await page.keyboard.press('Control+K');
    await page.keyboard.press('Meta+k');
    assert.equal(await page.locator('.palette-backdrop').count(), 1);
    await page.keyboard.press('Escape');
    f.bridge.emit('main', 'capture:failed', { mode: { kind: 'region' }, key: 'error.capture', detail: 'x' });
    assert.equal(
      await toastText(page),
      'The screen could not be captured. A secure screen (UAC, lock screen) may be active.',
    );
    assert.equal(await page.getAttribute('#toast', 'data-kind'), 'error');
    await page.context().close();
  });

  it('reloads the payload and the home data after a capture', async () => {
    const page = await f.open('');
    await until(async () => f.bridge.callsOf('history_stats').length > 0, 'the first statistics');
    await new Promise((resolve) => setTimeout(resolve, 200));
    const boots = f.bridge.callsOf('get_bootstrap').length;
    const stats = f.bridge.callsOf('history_stats').length;
    f.bridge.answer('get_bootstrap', () => ({
      ...mainPayload(),
      lastCapture: {
        id: 9,
        width: 10,
        height: 10,
        bytes: 2048,
        savedName: 'new.png',
        savedPath: null,
        source: { kind: 'region' },
        time: '10:00',
        notice: null,
        perf: { toOverlayMs: 0, grabMs: 4.4, totalMs: 10 },
        encodeMs: 2,
      },
    }));
    f.bridge.emit('main', 'capture:done', { id: 9 });
    await page.waitForSelector('text=new.png');
    // The page's focus, late under load, may load the payload once more.
    assert.ok(f.bridge.callsOf('get_bootstrap').length >= boots + 1);
    await until(async () => f.bridge.callsOf('history_stats').length >= stats + 1, 'new statistics');
    await page.context().close();
    f.bridge.answer('get_bootstrap', () => mainPayload());
  });

  it('shows only the error when the start-up payload fails', async () => {
    f.bridge.fail('get_bootstrap', 'bridge: <b>down</b>');
    const page = await (await f.browser.newContext()).newPage();
    await page.goto(`${f.bridge.url}/index.html`);
    await page.waitForSelector('#app .empty');
    assert.equal(await page.textContent('#app'), 'bridge: <b>down</b>');
    assert.equal(await page.getAttribute('#app', 'aria-busy'), 'true');
    await page.context().close();
    f.bridge.answer('get_bootstrap', () => mainPayload());
  });
});
