// The hot-key recorder of the keyboard settings on the fake host: the
// binding rules, and the program's hot keys released while it records.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { inModule, mainPayload, toastText, until, useSavingFixture } from './support.mjs';

describe('hot-key recorder', () => {
  const f = useSavingFixture();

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
