// The step recorder's view on the fake host.
import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';
import { bootstrapFixture } from '../support/fixtures.mjs';
import { closeBrowser, openMain, toastText, until } from './support.mjs';

const step = (uid, over = {}) => ({
  index: uid,
  uid,
  action: { kind: 'click', button: 'left', double: false },
  text: `Step text ${uid}`,
  app: 'notepad.exe',
  title: 'Untitled - Notepad',
  time: '09:05:07',
  width: 800,
  height: 600,
  point: null,
  label: null,
  ...over,
});

const guide = (steps, over = {}) => ({
  running: false,
  session: true,
  title: 'Steps 2026-02-03 09:05',
  started: '2026-02-03 09:05',
  steps,
  ...over,
});
const NONE = { running: false, session: false, title: '', started: '', steps: [] };
const THREE = [
  step(11, { label: 'Save', point: { x: 200, y: 300 } }),
  step(12, { action: { kind: 'key', combo: 'Ctrl+C' }, app: '', title: '  ' }),
  step(13, { action: { kind: 'window' } }),
];

const confirms = (bridge) => bridge.shellCalls.filter((c) => c.command === 'dialog.confirm').map((c) => c.args.message);

describe('steps view', () => {
  after(closeBrowser);

  it('shows the hero alone without a guide, and the guide with its steps after a recording', async () => {
    const { page, bridge, close } = await openMain('steps', { steps_state: NONE });
    try {
      await page.waitForSelector('.st-hero');
      assert.equal(await page.$('.st-doc-head'), null);
      assert.equal((await page.textContent('[data-action="st-start"]')).trim(), 'Start recording');
      bridge.answer('steps_state', guide(THREE));
      bridge.emit('main', 'steps:changed');
      await page.waitForSelector('.st-list');
      const kinds = await page.$$eval('.st-kind', (ks) => ks.map((k) => k.textContent.trim()));
      assert.deepEqual(kinds, ['Click · “Save”', 'Shortcut · Ctrl+C', 'Window change']);
      const metas = await page.$$eval('.st-meta', (ms) => ms.map((m) => m.textContent));
      assert.deepEqual(metas, [
        '09:05:07 · notepad.exe · Untitled - Notepad',
        '09:05:07',
        '09:05:07 · notepad.exe · Untitled - Notepad',
      ]);
      const marker = await page.$eval('.st-step[data-uid="11"] .st-marker', (m) => [m.style.left, m.style.top]);
      assert.deepEqual(marker, ['25%', '50%']);
      assert.equal(await page.$('.st-step[data-uid="12"] .st-marker'), null);
      const disabled = await page.$$eval('.st-tools button', (bs) =>
        bs.map((b) => `${b.dataset.action}:${b.disabled}`),
      );
      assert.deepEqual(
        disabled.filter((d) => d.endsWith('true')),
        ['st-up:true', 'st-down:true'],
      );
      assert.equal(await page.getAttribute('.st-step[data-uid="12"] textarea', 'aria-label'), 'Description of step 2');
      assert.equal((await page.textContent('section [data-action="st-start"]')).trim(), 'Record again');
      await page.click('.st-step[data-uid="12"] [data-action="st-up"]');
      await until(() => bridge.callsOf('steps_move').length === 1);
      assert.deepEqual(bridge.callsOf('steps_move')[0].args, { uid: 12, up: true });
    } finally {
      await close();
    }
  });

  it('asks before replacing recorded steps and starts an empty guide without asking', async () => {
    const { page, bridge, close } = await openMain(
      'steps',
      { steps_state: guide(THREE), steps_start: null },
      { shell: { 'dialog.confirm': false } },
    );
    try {
      await page.waitForSelector('.st-list');
      await page.click('section [data-action="st-start"]');
      await until(() => confirms(bridge).length === 1);
      await page.waitForTimeout(200);
      assert.deepEqual(confirms(bridge), [
        'Recording again replaces the current steps. Continue? (Export first to keep them.)',
      ]);
      assert.equal(bridge.callsOf('steps_start').length, 0);
      bridge.answer('steps_state', guide([]));
      bridge.emit('main', 'steps:changed');
      await page.waitForSelector('.st-view .empty');
      assert.equal(await page.getAttribute('[data-action="st-export"]', 'disabled'), '');
      await page.click('section [data-action="st-start"]');
      await until(() => bridge.callsOf('steps_start').length === 1);
      assert.equal(confirms(bridge).length, 1);
      bridge.fail('steps_start', 'step recorder already running');
      await page.click('section [data-action="st-start"]');
      assert.equal(await toastText(page), 'step recorder already running');
    } finally {
      await close();
    }
  });

  it('proposes the export name from the title', async () => {
    const { page, bridge, close } = await openMain(
      'steps',
      { steps_state: guide(THREE), steps_export: ({ path }) => path },
      { shell: { 'dialog.save': ({ defaultPath }) => `C:\\Users\\me\\${defaultPath}` } },
    );
    try {
      const cases = [
        ['a/b:c', 'html', 'a_b_c.zip', 'ZIP'],
        ['\\/:*?"<>|', 'pdf', '_.pdf', 'PDF'],
        ['', 'images', 'steps.zip', 'ZIP'],
        ['T'.repeat(70), 'md', `${'T'.repeat(60)}.zip`, 'ZIP'],
      ];
      for (const [n, [title, format, name, filter]] of cases.entries()) {
        bridge.answer('steps_state', guide(THREE, { title }));
        bridge.emit('main', 'steps:changed');
        await page.waitForFunction((t) => document.querySelector('.st-title')?.value === t, title);
        await page.click('[data-action="st-export"]');
        const labels = await page.$$eval('.dlg-option strong', (ss) => ss.map((s) => s.textContent));
        assert.deepEqual(labels, ['Web page (ZIP)', 'PDF', 'Markdown (ZIP)', 'Images (ZIP)']);
        await page.click(`.dlg-option[data-value="${format}"]`);
        await until(() => bridge.callsOf('steps_export').length === n + 1);
        const dialog = bridge.shellCalls.filter((c) => c.command === 'dialog.save').at(-1).args;
        assert.deepEqual(dialog, {
          defaultPath: name,
          filters: [{ name: filter, extensions: [filter.toLowerCase()] }],
        });
        assert.deepEqual(bridge.callsOf('steps_export').at(-1).args, { format, path: `C:\\Users\\me\\${name}` });
        assert.equal(await toastText(page), `Exported: ${name}`);
      }
      bridge.fail('steps_export', 'error.save');
      await page.click('[data-action="st-export"]');
      await page.click('.dlg-option[data-value="pdf"]');
      await page.waitForFunction(() => /could not be saved/.test(document.querySelector('#toast')?.textContent));
    } finally {
      await close();
    }
  });

  it('counts live steps, and keeps a description being typed until it is committed', async () => {
    const payload = bootstrapFixture();
    payload.hotkeys.push({ action: 'steps', binding: 'Alt+Shift+PrintScreen', status: { state: 'registered' } });
    const { page, bridge, close } = await openMain('steps', {
      get_bootstrap: payload,
      steps_state: guide(THREE.slice(0, 2), { running: true }),
      steps_set_text: null,
      steps_stop: null,
    });
    try {
      await page.waitForSelector('.st-live');
      assert.match(await page.textContent('.st-live strong'), /^Recording · 2 steps$/);
      assert.deepEqual(await page.$$eval('.st-live kbd', (ks) => ks.map((k) => k.textContent)), [
        'Alt',
        'Shift',
        'PrtSc',
      ]);
      bridge.answer('steps_state', guide(THREE, { running: true }));
      bridge.emit('main', 'steps:changed');
      await page.waitForFunction(
        () => document.querySelector('.st-live strong')?.textContent === 'Recording · 3 steps',
      );
      await page.click('[data-action="st-stop"]');
      await until(() => bridge.callsOf('steps_stop').length === 1);
      bridge.answer('steps_state', guide(THREE));
      bridge.emit('main', 'steps:changed');
      await page.waitForSelector('.st-list');
      await page.fill('.st-step[data-uid="11"] textarea', 'Open the menu');
      bridge.answer('steps_state', guide([{ ...THREE[0], text: 'relabelled' }, ...THREE.slice(1)]));
      bridge.emit('main', 'steps:changed');
      await until(() => bridge.callsOf('steps_state').length >= 4);
      await page.waitForTimeout(200);
      assert.equal(
        await page.inputValue('.st-step[data-uid="11"] textarea'),
        'Open the menu',
        'a redraw replaced the text being typed',
      );
      await page.click('.st-step[data-uid="12"] [data-action="st-down"]');
      await until(() => bridge.callsOf('steps_set_text').length === 1);
      assert.deepEqual(bridge.callsOf('steps_set_text')[0].args, { uid: 11, text: 'Open the menu' });
    } finally {
      await close();
    }
  });

  it('discards only on yes', async () => {
    const { page, bridge, close } = await openMain(
      'steps',
      { steps_state: guide(THREE), steps_discard: null },
      { shell: { 'dialog.confirm': true } },
    );
    try {
      await page.waitForSelector('.st-list');
      await page.click('[data-action="st-discard"]');
      await until(() => bridge.callsOf('steps_discard').length === 1);
      assert.deepEqual(confirms(bridge), ['Discard these recorded steps?']);
    } finally {
      await close();
    }
  });
});
