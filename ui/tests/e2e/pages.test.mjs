// The pages against the real host in Chromium: documents and their policy,
// commands, events, shell operations and an image route.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { startBrowser, startHost } from './harness.mjs';

let host;
let browser;

before(async () => {
  host = await startHost({ MV_PAGE_HOST_FIXTURE_PAGES: '1' });
  browser = await startBrowser();
});
after(async () => {
  await browser?.close();
  await host?.stop();
});

async function openPage(label, address) {
  const page = await browser.context.newPage();
  const documents = [];
  page.on('response', (response) => {
    if (response.request().resourceType() === 'document') documents.push(response);
  });
  await page.goto(await host.open(label, address));
  await page.waitForSelector('body[data-ready="yes"]', { state: 'attached', timeout: 10000 });
  return { page, document: documents[documents.length - 1] };
}

describe('documents', () => {
  for (const [label, address, root] of [
    ['main', 'index.html#general', '#app'],
    ['editor', 'editor.html?capture=1', '#editor'],
    ['preview', 'preview.html?capture=1', '#preview'],
  ]) {
    test(`${label} loads with the policy header, no inline script and the mv image`, async () => {
      const { page, document } = await openPage(label, address);
      const policy = document.headers()['content-security-policy'];
      assert.match(policy, /script-src 'self'/);
      assert.ok(policy.includes(`img-src 'self' data: blob: ${host.origin}/mv/`));
      assert.equal(document.headers()['referrer-policy'], 'no-referrer');
      assert.equal(await page.locator(root).count(), 1);
      assert.equal(await page.evaluate(() => window.inlineRan), undefined);
      assert.equal(await page.evaluate(() => window.mvTest.shell.windowLabel), label);
      const url = new URL(page.url());
      assert.equal(url.origin, host.origin);
      assert.ok(!page.url().includes('code='), 'the launch code leaves the address');
      const size = await page.evaluate(
        (src) =>
          new Promise((resolve) => {
            const img = new Image();
            img.onload = () => resolve(img.naturalWidth);
            img.onerror = () => resolve(-1);
            img.src = src;
          }),
        `${await page.evaluate(() => window.mvTest.shell.mvBase)}capture/1.png`,
      );
      assert.equal(size, 2);
      const cookies = await page.evaluate(() => document.cookie);
      assert.equal(cookies, '', 'the tokens are HttpOnly');
      await page.close();
    });
  }
});

describe('commands', () => {
  test('round-trip JSON, raw bodies, errors and unknown names', async () => {
    const { page } = await openPage('main', 'index.html');
    const results = await page.evaluate(async () => {
      const { invoke } = window.mvTest.shell;
      const settle = (p) =>
        p.then(
          (value) => ({ value }),
          (error) => ({ error }),
        );
      return {
        echo: await settle(invoke('echo', { id: 7, text: 'ä' })),
        main: await settle(invoke('main_echo', {})),
        raw: await settle(
          invoke('raw', new Uint8Array([1, 2, 3, 4, 5]), {
            headers: { 'x-mv-action': 'save', 'x-mv-path': 'C:\\a.png' },
          }),
        ),
        fail: await settle(invoke('fail')),
        unknown: await settle(invoke('Echo')),
      };
    });
    assert.deepEqual(results.echo, { value: { label: 'main', args: { id: 7, text: 'ä' }, main: false } });
    assert.equal(results.main.value.main, true);
    assert.deepEqual(results.raw.value, {
      raw: true,
      size: 5,
      headers: { 'x-mv-action': 'save', 'x-mv-path': 'C:\\a.png' },
    });
    assert.deepEqual(results.fail, { error: 'error.save' });
    assert.deepEqual(results.unknown, { error: 'command Echo not found' });
    await page.close();
  });

  test('answers of pool commands come back in the order they finish', async () => {
    const { page } = await openPage('main', 'index.html');
    const order = await page.evaluate(async () => {
      const { invoke } = window.mvTest.shell;
      const done = [];
      await Promise.all([
        invoke('sleep', { ms: 600 }).then(() => done.push('slow')),
        invoke('sleep', { ms: 10 }).then(() => done.push('fast')),
      ]);
      return done;
    });
    assert.deepEqual(order, ['fast', 'slow']);
    await page.close();
  });
});

describe('events', () => {
  test('20 events arrive in order, once each, also those sent before the page was ready', async () => {
    await host.open('editor', 'editor.html');
    for (let i = 0; i < 10; i += 1) await host.emit('tick', i, 'editor');
    await host.emit('tick', 'not for the editor', 'preview');
    const page = await browser.context.newPage();
    await page.goto(await host.open('editor', 'editor.html'));
    await page.waitForSelector('body[data-ready="yes"]', { state: 'attached', timeout: 10000 });
    await page.evaluate(() => window.mvTest.listenAll(['tick']));
    await page.waitForFunction(() => window.mvTest.received.length >= 10);
    for (let i = 10; i < 15; i += 1) await host.emit('tick', i, 'editor');
    for (let i = 15; i < 20; i += 1) await host.emit('tick', i);
    await page.waitForFunction(() => window.mvTest.received.length >= 20);
    await page.waitForTimeout(400);
    const got = await page.evaluate(() => window.mvTest.received.map((e) => e.payload));
    assert.deepEqual(
      got,
      Array.from({ length: 20 }, (_, i) => i),
    );
    await page.close();
  });

  test('window events reach the page, and a close that goes on destroys the window', async () => {
    const { page } = await openPage('preview', 'preview.html');
    await page.evaluate(() => {
      window.focusSeen = [];
      window.mvTest.window.onFocusChanged(({ payload }) => window.focusSeen.push(payload));
      window.mvTest.window.onCloseRequested(() => {});
    });
    await host.emit('mv-window:focus', true, 'preview');
    await host.emit('mv-window:close-requested', null, 'preview');
    await page.waitForFunction(() => window.focusSeen.length === 1);
    let calls = [];
    for (let i = 0; i < 50 && !calls.some((c) => c.operation === 'window.destroy'); i += 1) {
      await page.waitForTimeout(50);
      calls = (await host.call({ op: 'shell-calls' })).value;
    }
    assert.ok(calls.some((c) => c.operation === 'window.destroy' && c.label === 'preview'));
    await page.close();
  });
});

describe('shell operations', () => {
  test('dialogs and window actions reach the native side with the label', async () => {
    const { page } = await openPage('main', 'index.html');
    const answers = await page.evaluate(async () => {
      const { ask, open, save } = window.mvTest.shell;
      return {
        ask: await ask('Delete?', { kind: 'warning' }),
        open: await open({ directory: true }),
        save: await save({ defaultPath: 'a.png' }),
        drag: await window.mvTest.window.startDragging(),
        regions: await window.mvTest.window.setDragRegions({
          areas: [{ x: 0, y: 0, width: 400, height: 48 }],
          holes: [],
        }),
        bad: await window.mvTest.shell.shellCall('window.show').catch((error) => `rejected: ${error}`),
      };
    });
    assert.equal(answers.ask, true);
    assert.equal(answers.open, 'C:\\Users\\me\\Pictures\\picked.png');
    assert.equal(answers.drag, null);
    assert.equal(answers.bad, 'rejected: shell operation window.show is not allowed for window main');
    const calls = (await host.call({ op: 'shell-calls' })).value.filter((c) => c.label === 'main');
    assert.deepEqual(
      calls.map((c) => c.operation),
      ['dialog.confirm', 'dialog.open', 'dialog.save', 'window.startDragging', 'window.setDragRegions'],
    );
    assert.equal(calls[0].args.message, 'Delete?');
    assert.deepEqual(calls[4].args, { areas: [{ x: 0, y: 0, width: 400, height: 48 }], holes: [] });
    await page.close();
  });
});
