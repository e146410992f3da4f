// The settings views, the hot-key recorder and the workflow editor on the
// fake host.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { deferred, inModule, mainFixture, mainPayload, toastText, until } from './support.mjs';

const echo = ({ config }) => ({ ...mainPayload(), config });
const SCREENS = new URL('../../../build/ui-screens/', import.meta.url);

describe('settings views', () => {
  let f;
  before(async () => {
    f = await mainFixture({ answers: { save_config: echo } });
  });
  after(async () => f?.close());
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
    f.bridge.answer('save_config', echo);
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

describe('hot-key recorder', () => {
  let f;
  before(async () => {
    f = await mainFixture({ answers: { save_config: echo } });
  });
  after(async () => f?.close());

  const order = (from) =>
    f.bridge.calls
      .slice(from)
      .filter((c) => ['suspend_hotkeys', 'save_config', 'get_bootstrap'].includes(c.command))
      .map((c) => (c.command === 'suspend_hotkeys' ? `suspend(${c.args.suspend})` : c.command));

  it('records Ctrl+Shift+S with the hot keys released around the save, refusing Shift+A', async () => {
    const page = await f.open('hotkeys');
    const from = f.bridge.calls.length;
    await page.click('[data-hk="region"]');
    await page.waitForSelector('[data-hk="region"].recording');
    assert.equal(await page.textContent('[data-hk="region"]'), 'Press keys…');
    await page.keyboard.press('Shift+KeyA');
    assert.equal(await toastText(page), 'Invalid — Shift+A');
    assert.ok(await page.$('[data-hk="region"].recording'), 'still recording');
    await page.keyboard.press('Control+K');
    assert.equal(await page.$('.palette-backdrop'), null, 'Ctrl+K is a candidate, not the palette');
    await until(async () => f.bridge.callsOf('save_config').length === 1, 'the Ctrl+K save');
    assert.equal(f.bridge.callsOf('save_config').at(-1).args.config.hotkeys.region, 'Ctrl+K');

    await page.click('[data-hk="region"]');
    await page.waitForSelector('[data-hk="region"].recording');
    await page.keyboard.down('Control');
    await page.keyboard.down('Shift');
    await page.keyboard.press('KeyS');
    await page.keyboard.up('Shift');
    await page.keyboard.up('Control');
    await until(async () => order(from).filter((c) => c === 'suspend(false)').length === 2, 'the second resume');
    assert.deepEqual(order(from), [
      'suspend(true)',
      'save_config',
      'suspend(false)',
      'suspend(true)',
      'save_config',
      'suspend(false)',
    ]);
    const config = f.bridge.callsOf('save_config').at(-1).args.config;
    assert.equal(config.hotkeys.region, 'Ctrl+Shift+S');
    assert.deepEqual(
      { ...config.hotkeys, region: 'PrintScreen' },
      mainPayload().config.hotkeys,
      'only that binding changes',
    );
    await page.context().close();
  });

  it('accepts and refuses key combinations by the binding rules', async () => {
    const cases = [
      ['A', false],
      ['Shift+A', false],
      ['Ctrl+A', true],
      ['Shift+Space', false],
      ['Alt+Comma', true],
      ['F9', true],
      ['PrintScreen', true],
      ['Numpad5', true],
      ['Enter', false],
      ['Tab', false],
      ['Shift+Tab', true],
      ['Ctrl+Enter', true],
      ['Win+7', true],
      ['Up', true],
    ];
    const results = await inModule(
      f,
      'main/hotkeys.js',
      (m, list) => list.map(([combo]) => m.isAcceptedHotkey(combo)),
      cases,
    );
    assert.deepEqual(
      results,
      cases.map((c) => c[1]),
    );
    const names = await inModule(f, 'main/hotkeys.js', (m) =>
      [
        'KeyQ',
        'Digit0',
        'F24',
        'F25',
        'Numpad7',
        'ArrowLeft',
        'Escape',
        'Backspace',
        'CapsLock',
        'NumpadEnter',
        'Slash',
        'ShiftLeft',
      ].map(m.hotkeyKeyName),
    );
    assert.deepEqual(names, ['Q', '0', 'F24', null, 'Numpad7', 'Left', null, null, null, null, 'Slash', null]);
  });

  it('cancels on Escape, blur and navigation, clears on Backspace, and always resumes', async () => {
    const page = await f.open('hotkeys');
    const ways = [
      ['Escape', () => page.keyboard.press('Escape')],
      ['blur', () => page.evaluate(() => window.dispatchEvent(new Event('blur')))],
      ['navigation', () => page.evaluate(() => (location.hash = '#about'))],
    ];
    for (const [name, leave] of ways) {
      if (name === 'navigation') await page.evaluate(() => (location.hash = '#hotkeys'));
      await page.click('[data-hk="gif"]');
      await page.waitForSelector('[data-hk="gif"].recording');
      if (name === 'Escape') {
        await page.keyboard.press('Control+Escape');
        assert.ok(await page.$('[data-hk="gif"].recording'), 'Ctrl+Escape is ignored');
      }
      const from = f.bridge.calls.length;
      const saves = f.bridge.callsOf('save_config').length;
      await leave();
      await until(async () => order(from).includes('suspend(false)'), `${name} resumes`);
      assert.equal(f.bridge.callsOf('save_config').length, saves, `${name} saves nothing`);
      await until(async () => order(from).includes('get_bootstrap'), `${name} reloads`);
    }
    await page.evaluate(() => (location.hash = '#hotkeys'));
    await page.click('[data-hk="text"]');
    await page.waitForSelector('[data-hk="text"].recording');
    await page.keyboard.press('Backspace');
    await until(
      async () => f.bridge.callsOf('save_config').at(-1)?.args.config.hotkeys.text === null,
      'the cleared binding',
    );
    await page.context().close();
  });

  it('brings the hot keys back when the page reloads or closes mid-recording', async () => {
    const page = await f.open('hotkeys');
    await page.click('[data-hk="region"]');
    await page.waitForSelector('[data-hk="region"].recording');
    let from = f.bridge.calls.length;
    await page.reload();
    await page.waitForSelector('#app:not([aria-busy]) #view');
    await until(async () => order(from).includes('suspend(false)'), 'the resume after a reload');

    await page.click('[data-hk="region"]');
    await page.waitForSelector('[data-hk="region"].recording');
    from = f.bridge.calls.length;
    await page.close({ runBeforeUnload: true });
    await until(async () => order(from).includes('suspend(false)'), 'the resume after closing');
  });

  it('shows the states and restores the defaults without asking', async () => {
    const payload = mainPayload();
    payload.hotkeys[1].status = { state: 'inUse', detail: '' };
    payload.hotkeys[2].status = { state: 'invalid', detail: 'duplicate' };
    payload.hotkeys[3].status = { state: 'failed', detail: 'access denied' };
    payload.hotkeys[4] = { action: 'lastRegion', binding: null, status: { state: 'disabled', detail: '' } };
    f.bridge.answer('get_bootstrap', () => structuredClone(payload));
    f.bridge.answer('reset_hotkeys', () => mainPayload());
    const page = await f.open('hotkeys');
    const states = await page.$$eval('.row-status', (list) =>
      list.slice(0, 5).map((s) => [s.className.replace('row-status ', ''), s.textContent.trim()]),
    );
    assert.deepEqual(states, [
      ['ok', 'Active'],
      ['warn', 'Hotkey already in use'],
      ['err', 'Used twice'],
      ['err', 'Failed (access denied)'],
      ['muted', 'Off'],
    ]);
    assert.equal(await page.textContent('[data-hk="lastRegion"]'), 'Not set');
    assert.equal(await page.locator('.banner').count(), 1, 'the in-use help');
    await page.click('[data-action="reset-hotkeys"]');
    assert.equal(await toastText(page), 'Saved');
    await page.waitForSelector('.banner', { state: 'detached' });
    assert.equal(f.bridge.shellCalls.filter((c) => c.command === 'dialog.confirm').length, 0);
    await page.context().close();
    f.bridge.answer('get_bootstrap', () => mainPayload());
  });
});

describe('workflow editor', () => {
  let f;
  let stored;
  before(async () => {
    stored = mainPayload();
    f = await mainFixture({
      answers: {
        get_bootstrap: () => structuredClone(stored),
        save_config: ({ config }) => {
          stored = { ...stored, config };
          return structuredClone(stored);
        },
      },
    });
  });
  after(async () => f?.close());
  const saved = () => f.bridge.callsOf('save_config').map((call) => call.args.config);
  const rule = (id) => ({
    id,
    name: id,
    enabled: true,
    when: { app: '', titleContains: '', textContains: '', sources: ['region'] },
    steps: [],
  });

  it('names the engine that reads the text in the note of a step that needs it', async () => {
    const cases = [
      ['tesseract', 'Steps that need text use Tesseract OCR on this PC (about a second).'],
      ['windows', 'Steps that need text use Windows OCR on this PC (about a second).'],
      [undefined, 'Steps that need text use Windows OCR on this PC (about a second).'],
    ];
    const kept = stored;
    try {
      for (const [engine, note] of cases) {
        stored = mainPayload();
        if (engine === undefined) delete stored.ocrEngine;
        else stored.ocrEngine = engine;
        stored.config.workflows = [{ ...rule('wf-1'), steps: [{ kind: 'ocr' }] }];
        const page = await f.open('workflows');
        try {
          assert.equal(await page.textContent('.wf-note'), note, String(engine));
        } finally {
          await page.context().close();
        }
      }
      mkdirSync(SCREENS, { recursive: true });
      for (const lang of ['en', 'de', 'ko']) {
        for (const theme of ['light', 'dark']) {
          stored = mainPayload({ lang, theme });
          stored.config.workflows = [{ ...rule('wf-1'), steps: [{ kind: 'ocr' }] }];
          const page = await f.open('workflows');
          try {
            const note = page.locator('.wf-note');
            assert.match(await note.textContent(), /Tesseract OCR/, lang);
            await note.scrollIntoViewIfNeeded();
            await page.screenshot({ path: new URL(`workflow-note-${lang}-${theme}.png`, SCREENS).pathname });
          } finally {
            await page.context().close();
          }
        }
      }
    } finally {
      stored = kept;
    }
  });

  it('numbers new workflows with the first free id', async () => {
    const cases = [
      [[], 'wf-1'],
      [['wf-1', 'wf-3'], 'wf-4'],
      [['wf-2'], 'wf-3'],
      [['wf-2', 'wf-3'], 'wf-4'],
      [['a', 'b'], 'wf-3'],
    ];
    const ids = await inModule(
      f,
      'main/workflows.js',
      (m, list) => list.map(([ids_]) => m.nextWorkflowId(ids_.map((id) => ({ id })))),
      cases,
    );
    assert.deepEqual(
      ids,
      cases.map((c) => c[1]),
    );
  });

  it('adds a template as wf-1 with its steps, then wf-4 beside wf-1 and wf-3', async () => {
    const page = await f.open('workflows');
    await page.waitForSelector('.empty');
    await page.click('[data-action="wf-template"][data-index="0"]');
    assert.equal(await toastText(page), 'Saved');
    await page.waitForSelector('.wf-card');
    const first = saved().at(-1).workflows;
    assert.deepEqual(first, [
      {
        id: 'wf-1',
        name: 'Bug capture',
        enabled: true,
        when: { app: '', titleContains: '', textContains: '', sources: [] },
        steps: [
          { kind: 'redact' },
          { kind: 'resize', max: 1920 },
          { kind: 'ocr' },
          { kind: 'tag', tag: 'bug' },
          { kind: 'save', folder: '' },
          { kind: 'copyPath' },
        ],
      },
    ]);
    assert.ok(await page.$('.wf-note'), 'redact and OCR steps show the OCR note');

    stored.config.workflows = [rule('wf-1'), rule('wf-3')];
    await page.reload();
    await page.waitForSelector('.wf-card');
    await page.click('[data-action="wf-new"]');
    await until(async () => saved().at(-1).workflows.length === 3, 'the blank workflow');
    assert.deepEqual(saved().at(-1).workflows[2], {
      id: 'wf-4',
      name: 'New workflow',
      enabled: true,
      when: { app: '', titleContains: '', textContains: '', sources: [] },
      steps: [],
    });
    assert.deepEqual(saved().at(-1).workflows[0].when.sources, ['region'], 'sources stay as they were');
    await page.context().close();
  });

  it('refuses the 21st workflow and the 13th step', async () => {
    stored.config.workflows = Array.from({ length: 20 }, (_, i) => rule(`wf-${i + 1}`));
    stored.config.workflows[0].steps = Array.from({ length: 12 }, () => ({ kind: 'pin' }));
    const page = await f.open('workflows');
    await page.waitForSelector('.wf-card');
    const count = saved().length;
    await page.click('[data-action="wf-template"][data-index="1"]');
    assert.equal(await toastText(page), 'You can create up to 20 workflows.');
    assert.equal(await page.getAttribute('#toast', 'data-kind'), 'error');
    assert.equal(saved().length, count);
    assert.equal(await page.isDisabled('[data-action="wf-add-step"][data-wf="wf-1"]'), true);
    assert.equal(await page.isDisabled('[data-action="wf-add-step"][data-wf="wf-2"]'), false);
    assert.equal(await page.isDisabled('[data-action="wf-up"][data-wf="wf-1"]'), true);
    assert.equal(await page.isDisabled('[data-action="wf-down"][data-wf="wf-20"]'), true);
    await page.context().close();
  });

  it('edits conditions, steps and order, and deletes only after a yes', async () => {
    stored.config.workflows = [
      rule('wf-1'),
      { ...rule('wf-2'), steps: [{ kind: 'tag', tag: 'old' }, { kind: 'copyImage' }] },
    ];
    const page = await f.open('workflows');
    const step = async (act) => {
      const count = saved().length;
      await act();
      await until(async () => saved().length === count + 1, 'a save');
      await page.waitForTimeout(50);
      return saved().at(-1).workflows;
    };
    let list = await step(() => page.selectOption('[data-action="wf-add-step"][data-wf="wf-1"]', 'collection'));
    assert.deepEqual(list[0].steps, [{ kind: 'collection', name: 'Quick collection' }]);
    list = await step(async () => {
      await page.fill('[data-action="wf-when"][data-wf="wf-1"][data-field="textContains"]', '  error, 오류 ');
      await page.press('[data-action="wf-when"][data-wf="wf-1"][data-field="textContains"]', 'Enter');
    });
    assert.equal(list[0].when.textContains, 'error, 오류');
    list = await step(async () => {
      await page.fill('[data-action="wf-step-tag"][data-wf="wf-2"]', '   ');
      await page.press('[data-action="wf-step-tag"][data-wf="wf-2"]', 'Enter');
    });
    assert.equal(list[1].steps[0].tag, 'old', 'an empty tag is not taken');
    assert.equal(await page.inputValue('[data-action="wf-step-tag"][data-wf="wf-2"]'), 'old');
    list = await step(() => page.click('[data-action="wf-step-up"][data-wf="wf-2"][data-index="1"]'));
    assert.deepEqual(
      list[1].steps.map((s) => s.kind),
      ['copyImage', 'tag'],
    );
    list = await step(() => page.click('[data-action="wf-down"][data-wf="wf-1"]'));
    assert.deepEqual(
      list.map((w) => w.id),
      ['wf-2', 'wf-1'],
    );

    f.bridge.shell('dialog.confirm', false);
    const calls = f.bridge.calls.length;
    await page.click('[data-action="wf-delete"][data-wf="wf-1"]');
    await until(async () => f.bridge.shellCalls.some((c) => c.command === 'dialog.confirm'), 'the question');
    await page.waitForTimeout(100);
    assert.equal(f.bridge.calls.length, calls, 'no means no call');
    assert.equal(f.bridge.shellCalls.at(-1).args.message, "Delete the workflow 'wf-1'?");
    f.bridge.shell('dialog.confirm', true);
    list = await step(() => page.click('[data-action="wf-delete"][data-wf="wf-1"]'));
    assert.deepEqual(
      list.map((w) => w.id),
      ['wf-2'],
    );
    await page.context().close();
  });
});
