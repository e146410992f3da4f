// The home view on the fake host: the monitor map, the last capture, the
// banners and the tiles, in both themes and in German and Korean.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { iconMarkup } from '../../assets/icons.js';
import { assertNoInjection, poison, watchInjection } from '../support/injection.mjs';
import { STATS, inModule, mainFixture, mainPayload, until } from './support.mjs';

const SCREENS = new URL('../../../build/ui-screens/', import.meta.url);

const THREE_MONITORS = [
  { index: 0, rect: { x: -1280, y: -200, w: 1280, h: 1024 }, dpi: 96, primary: false },
  { index: 1, rect: { x: 0, y: 0, w: 2560, h: 1440 }, dpi: 144, primary: true },
  { index: 2, rect: { x: 2560, y: 0, w: 1920, h: 1080 }, dpi: 120, primary: false },
];

const lastCapture = {
  id: 7,
  width: 1280,
  height: 720,
  bytes: 1048576,
  savedName: null,
  savedPath: null,
  source: { kind: 'window', title: 'Checkout – Shop' },
  time: '09:41:07',
  notice: 'ocr.copied:42',
  perf: { toOverlayMs: 0, grabMs: 11.6, totalMs: 30.2 },
  encodeMs: 9.4,
};

describe('home view', () => {
  let f;
  before(async () => {
    f = await mainFixture();
    mkdirSync(SCREENS, { recursive: true });
  });
  after(async () => f?.close());

  it('lays out monitors by their offsets from the smallest corner', async () => {
    const page = await f.open('about');
    const layout = await inModule(
      f,
      'main/home.js',
      (m, monitors) => m.monitorLayout(monitors).map((b) => [b.left, b.width, b.top, b.height, b.scale]),
      THREE_MONITORS,
    );
    const expected = [
      [13.06, 15.84, 3.0, 100.15, 100],
      [29.64, 32.42, 23.73, 143.27, 150],
      [62.81, 24.13, 23.73, 105.95, 125],
    ];
    layout.forEach((box, i) =>
      box.forEach((value, j) =>
        assert.ok(Math.abs(value - expected[i][j]) < 0.01, `monitor ${i} value ${j}: ${value}`),
      ),
    );
    const two = await inModule(f, 'main/home.js', (m) =>
      m
        .monitorLayout([
          { index: 0, rect: { x: 0, y: 0, w: 1920, h: 1080 }, dpi: 96 },
          { index: 1, rect: { x: 1920, y: 0, w: 1920, h: 1080 }, dpi: 144 },
        ])
        .map((b) => [b.left, b.width, b.top, b.height, b.scale]),
    );
    const twoExpected = [
      [12.6, 37.03, 3, 164, 100],
      [50.38, 37.03, 3, 164, 150],
    ];
    two.forEach((box, i) =>
      box.forEach((value, j) =>
        assert.ok(Math.abs(value - twoExpected[i][j]) < 0.01, `side by side ${i}/${j}: ${value}`),
      ),
    );
    await page.context().close();
  });

  it('draws the map, the last capture and the stats, and captures a clicked monitor', async () => {
    f.bridge.answer('get_bootstrap', () => ({ ...mainPayload(), monitors: THREE_MONITORS, lastCapture }));
    const page = await f.open('');
    await page.waitForSelector('.stats');
    const boxes = await page.$$eval('.monitor-box', (list) =>
      list.map((b) => [
        b.querySelector('.m-name').textContent,
        b.querySelector('.m-meta').textContent,
        !!b.querySelector('.m-primary'),
      ]),
    );
    assert.deepEqual(boxes, [
      ['Monitor 1', '1280 × 1024 · 100%', false],
      ['Monitor 2', '2560 × 1440 · 150%', true],
      ['Monitor 3', '1920 × 1080 · 125%', false],
    ]);
    const inside = await page.$$eval('.monitor-box', (list) => {
      const map = document.querySelector('.monitor-map').getBoundingClientRect();
      return list.every((b) => {
        const r = b.getBoundingClientRect();
        return r.left >= map.left && r.right <= map.right + 0.5 && r.top >= map.top && r.bottom <= map.bottom + 0.5;
      });
    });
    assert.ok(inside, 'every box stays inside the map');
    await page.click('.monitor-box[data-index="2"]');
    await until(async () => f.bridge.callsOf('capture').length > 0, 'the capture');
    assert.deepEqual(f.bridge.callsOf('capture').at(-1).args, { mode: { kind: 'monitor', index: 2 } });

    const facts = await page.$$eval('.last dd', (list) => list.map((d) => d.textContent));
    assert.deepEqual(facts, [
      '—',
      '1280 × 720 · 1.0 MB',
      'Active window · Checkout – Shop · 09:41:07',
      'Overlay — ms · Capture 12 ms · Total 40 ms',
    ]);
    assert.equal((await page.textContent('.last .row-status')).trim(), 'Copied 42 characters');
    assert.ok(await page.$('.last [data-action="cap-save"]'), 'unsaved: Save, not Show in folder');
    assert.equal(await page.isDisabled('.tile[data-mode="lastRegion"]'), true);
    assert.equal(await page.textContent('.recent-item:first-child span'), 'Chrome');
    await page.context().close();
    f.bridge.answer('get_bootstrap', () => mainPayload());
  });

  it('shows a success notice of the last capture as one, a problem as a warning', async () => {
    const cases = [
      ['ocr.copied:42', 'ok', 'check', 'Copied 42 characters'],
      ['workflow.done:Tag bugs', 'ok', 'check', 'Workflow ran: Tag bugs'],
      [
        'preview.clipboardFallback',
        'warn',
        'alert',
        'The clipboard was busy, so the capture was saved to a file instead.',
      ],
      ['error.save', 'warn', 'alert', 'The file could not be saved. Check the folder exists and you have permission.'],
    ];
    let page = null;
    for (const [notice, kind, iconName, text] of cases) {
      f.bridge.answer('get_bootstrap', () => ({ ...mainPayload(), lastCapture: { ...lastCapture, notice } }));
      if (page) f.bridge.emit('main', 'capture:done', { id: 7 });
      else page = await f.open('');
      await until(async () => (await page.textContent('.last .row-status').catch(() => ''))?.trim() === text, notice);
      const shown = await page.$eval('.last .row-status', (line) => ({
        classes: [...line.classList],
        drawing: line.querySelector('svg path').getAttribute('d'),
      }));
      assert.ok(shown.classes.includes(kind), `${notice}: ${shown.classes}`);
      assert.equal(shown.drawing, iconMarkup(iconName).match(/<path d="([^"]+)"/)[1], notice);
    }
    await page.context().close();
    f.bridge.answer('get_bootstrap', () => mainPayload());
  });

  it('shortens a long saved name of the last capture in its middle, keeping its extension', async () => {
    const cases = [
      ['Screenshot_2026-01-01_09-41-07_Checkout – Shop_region_1280x720.png', true],
      ['Shot_1.png', false],
    ];
    let page = null;
    for (const [savedName, cut] of cases) {
      f.bridge.answer('get_bootstrap', () => ({ ...mainPayload(), lastCapture: { ...lastCapture, savedName } }));
      if (page) f.bridge.emit('main', 'capture:done', { id: 7 });
      else page = await f.open('');
      await until(async () => (await page.textContent('.last .meta-list dd').catch(() => '')) === savedName, savedName);
      const line = await page.$eval('.last .meta-list dd', (dd) => {
        const end = dd.querySelector('.fname-end');
        const start = dd.querySelector('.fname-start');
        return {
          dd: dd.getBoundingClientRect().right,
          endText: end?.textContent ?? null,
          endRight: end?.getBoundingClientRect().right ?? null,
          startCut: start ? start.scrollWidth > start.clientWidth : false,
        };
      });
      assert.equal(line.startCut, cut, savedName);
      if (cut) {
        await page.locator('.last').screenshot({ path: new URL('home-last-long-name.png', SCREENS).pathname });
        assert.ok(line.endText.endsWith('.png'), savedName);
        assert.ok(line.endRight <= line.dd + 0.5, `${savedName}: the end stays in its line`);
      }
    }
    await page.context().close();
    f.bridge.answer('get_bootstrap', () => mainPayload());
  });

  it('formats byte counts at the unit boundaries', async () => {
    const page = await f.open('about');
    const out = await inModule(f, 'main/markup.js', (m) =>
      [0, 1023, 1024, 1536, 1048575, 1048576, 5 * 1048576 + 1].map(m.formatBytes),
    );
    assert.deepEqual(out, ['0 B', '1023 B', '1 KB', '2 KB', '1024 KB', '1.0 MB', '5.0 MB']);
    await page.context().close();
  });

  it('shows one banner: the snipping one before the general hot-key one', async () => {
    const cases = [
      [true, 'inUse', 'PrintScreen', 'open-keyboard-settings'],
      [false, 'inUse', 'PrintScreen', 'nav'],
      [true, 'failed', 'F9', 'nav'],
      [false, 'registered', 'PrintScreen', null],
    ];
    for (const [snipping, state, binding, action] of cases) {
      const payload = mainPayload();
      payload.snippingKey = snipping;
      payload.hotkeys[0] = { action: 'region', binding, status: { state, detail: '' } };
      f.bridge.answer('get_bootstrap', () => structuredClone(payload));
      const page = await f.open('');
      const banners = await page.$$eval('.banner button', (list) => list.map((b) => b.dataset.action));
      assert.deepEqual(banners, action ? [action] : [], `${snipping} ${state}`);
      assert.equal(!!(await page.$('.nav-item[data-route="hotkeys"] .nav-badge')), state !== 'registered');
      await page.context().close();
    }
    f.bridge.answer('get_bootstrap', () => mainPayload());
  });

  it('opens the keyboard settings from the snipping banner on each view that shows it', async () => {
    const payload = mainPayload();
    payload.snippingKey = true;
    payload.hotkeys[0] = { action: 'region', binding: 'PrintScreen', status: { state: 'inUse', detail: '' } };
    f.bridge.answer('get_bootstrap', () => structuredClone(payload));
    for (const route of ['', 'hotkeys']) {
      const count = f.bridge.callsOf('open_external').length;
      const page = await f.open(route);
      await page.click('.banner [data-action="open-keyboard-settings"]');
      await until(
        async () => f.bridge.callsOf('open_external').length === count + 1,
        `the settings from ${route || 'home'}`,
      );
      assert.equal(f.bridge.callsOf('open_external').at(-1).args.target, 'ms-settings:easeofaccess-keyboard');
      await page.context().close();
    }
    f.bridge.answer('get_bootstrap', () => mainPayload());
  });

  it('names PrintScreen when no region key is set and hides a finished list', async () => {
    const payload = mainPayload();
    payload.hotkeys[0].binding = null;
    f.bridge.answer('get_bootstrap', () => structuredClone(payload));
    let page = await f.open('');
    assert.equal(await page.textContent('.onboard-steps li:first-child .kbd'), 'PrtSc');
    assert.equal(await page.textContent('.card .empty p .kbd'), 'PrtSc');
    await page.context().close();

    payload.config.state.onboarding = { captured: true, pinned: true, openedHistory: true, dismissed: false };
    payload.autostart = true;
    page = await f.open('');
    assert.equal(await page.textContent('.onboard-title span'), 'All set — you know every shortcut that matters.');
    assert.equal(await page.$('.onboard-steps'), null);
    assert.equal(await page.getAttribute('.onboard [role="progressbar"]', 'aria-valuenow'), '4');
    f.bridge.answer('onboarding', null);
    payload.config.state.onboarding.dismissed = true;
    await page.click('[data-action="onboard-dismiss"]');
    await page.waitForSelector('.onboard', { state: 'detached' });
    assert.deepEqual(f.bridge.callsOf('onboarding').at(-1).args, { step: 'dismiss' });
    await page.context().close();
    f.bridge.answer('get_bootstrap', () => mainPayload());
  });

  it('asks before a start would replace recorded steps, from the tile and the palette', async () => {
    f.bridge.answer('steps_start', null);
    f.bridge.answer('steps_state', { running: false, session: true, title: 'Steps', started: '', steps: [{ uid: 1 }] });
    f.bridge.shell('dialog.confirm', false);
    const page = await f.open('');
    await page.click('.tile[data-action="st-start"]');
    await until(async () => f.bridge.shellCalls.some((c) => c.command === 'dialog.confirm'), 'the question');
    await page.keyboard.press('Control+k');
    await page.fill('.palette-input input', 'step');
    await page.keyboard.press('Enter');
    await until(
      async () => f.bridge.shellCalls.filter((c) => c.command === 'dialog.confirm').length === 2,
      'the second question',
    );
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.equal(f.bridge.callsOf('steps_start').length, 0, 'no means no start');
    assert.equal(f.bridge.callsOf('steps_state').length >= 2, true, 'the state is asked each time');

    f.bridge.answer('steps_state', { running: false, session: false, title: '', started: '', steps: [] });
    await page.click('.tile[data-action="st-start"]');
    await until(async () => f.bridge.callsOf('steps_start').length === 1, 'a start without a guide');
    assert.equal(
      f.bridge.shellCalls.filter((c) => c.command === 'dialog.confirm').length,
      2,
      'no question without steps',
    );
    await page.context().close();
  });

  it('looks right in both themes and in German and Korean', async () => {
    const shots = [
      ['home-light', { lang: 'en', theme: 'light' }],
      ['home-dark', { lang: 'en', theme: 'dark' }],
      ['home-de', { lang: 'de', theme: 'light' }],
      ['home-ko', { lang: 'ko', theme: 'dark' }],
    ];
    for (const [name, options] of shots) {
      f.bridge.answer('get_bootstrap', () => ({ ...mainPayload(options), monitors: THREE_MONITORS, lastCapture }));
      const page = await f.open('', { viewport: { width: 1100, height: 1500 } });
      await page.waitForSelector('.stats');
      assert.equal(await page.evaluate(() => document.documentElement.lang), options.lang);
      await page.screenshot({ path: new URL(`${name}.png`, SCREENS).pathname });
      assert.deepEqual(page.errors, []);
      await page.context().close();
    }
    f.bridge.answer('get_bootstrap', () => mainPayload());
  });

  it('shows hostile data as text on every view', async () => {
    const payload = poison({ ...mainPayload(), monitors: THREE_MONITORS, lastCapture }, [
      'lang',
      'theme',
      'kind',
      'state',
      'action',
      'language',
      'trayClick',
      'clipboard',
      'conflict',
    ]);
    payload.config.workflows = poison(
      [
        {
          id: 'wf-1',
          name: 'n',
          enabled: true,
          when: { app: 'a', titleContains: 't', textContains: 'x', sources: [] },
          steps: [
            { kind: 'tag', tag: 'x' },
            { kind: 'collection', name: 'c' },
            { kind: 'save', folder: 'C:\\x\\y' },
          ],
        },
      ],
      ['kind', 'id'],
    );
    payload.config.capture.ocrLanguage = 'zz-<b>';
    f.bridge.answer('get_bootstrap', () => structuredClone(payload));
    f.bridge.answer('history_stats', poison(STATS, ['source']));
    f.bridge.answer('preview_file_name', poison('name.png'));
    f.bridge.answer('ocr_languages', { available: poison(['en-US']), preferred: '' });
    const page = await f.open('', { before: watchInjection });
    await page.waitForSelector('.stats');
    for (const route of [
      'history',
      'steps',
      'general',
      'capture',
      'hotkeys',
      'output',
      'workflows',
      'privacy',
      'about',
      'home',
    ]) {
      await page.click(`.nav-item[data-route="${route}"]`);
      await page.waitForSelector(`.nav-item[data-route="${route}"][aria-current="page"]`);
      await new Promise((resolve) => setTimeout(resolve, 60));
    }
    await page.keyboard.press('Control+k');
    await page.waitForSelector('.palette-list li');
    await assertNoInjection(page);
    assert.deepEqual(page.errors, []);
    await page.context().close();
    f.bridge.answer('get_bootstrap', () => mainPayload());
    f.bridge.answer('history_stats', STATS);
  });
});
