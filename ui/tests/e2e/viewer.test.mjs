// The viewer, in the headless mode the page tests use, follows the host's
// driver channel: it opens, sizes, hides and closes pages as the frames
// ask, and reports a page the user closed.
// With MV_PAGE_HOST_WINE set, the host is the Windows build under Wine.
import assert from 'node:assert/strict';
import { randomBytes } from 'node:crypto';
import { after, before, test } from 'node:test';
import { startViewer } from '../../../scripts/viewer/viewer.mjs';
import { request, startHost } from './harness.mjs';

const token = randomBytes(32).toString('hex');
let host;
let viewer;

before(async () => {
  host = await startHost({ MV_PAGE_HOST_FIXTURE_PAGES: '1', MV_PAGE_HOST_DRIVER_TOKEN: token });
  viewer = await startViewer({ port: host.port, token, mode: 'headless', log: console.error });
});
after(async () => {
  await viewer?.close();
  await host?.stop();
});

const handledOp = (op, label) => (handled) => handled.some((m) => m.op === op && m.label === label);

test('the driver channel needs the driver token', async () => {
  for (const authorization of [undefined, 'Bearer wrong', `Basic ${token}`, `Bearer ${token.slice(1)}`]) {
    const headers = authorization ? { Authorization: authorization } : {};
    const answer = await request(host.port, {
      method: 'POST',
      path: '/driver/closed/main',
      headers: { ...headers, 'Content-Length': 0 },
    });
    assert.equal(answer.status, 403, String(authorization));
  }
  const fromPage = await request(host.port, {
    method: 'POST',
    path: '/driver/closed/main',
    headers: { Authorization: `Bearer ${token}`, Origin: host.origin, 'Content-Length': 0 },
  });
  assert.equal(fromPage.status, 403);
});

test('pages open at the frame size, follow new bounds and close with their frame', async () => {
  await host.call({ op: 'bounds', label: 'editor', x: 10, y: 20, width: 900, height: 640 });
  await host.call({ op: 'view', label: 'editor', address: 'editor.html?capture=2' });
  await viewer.until(handledOp('open', 'editor'));
  const page = viewer.pages.get('editor').page;
  await page.waitForSelector('body[data-ready="yes"]', { state: 'attached', timeout: 10000 });
  assert.equal(new URL(page.url()).pathname, '/editor.html');
  assert.equal(new URL(page.url()).search, '?capture=2');
  assert.deepEqual(page.viewportSize(), { width: 900, height: 640 });
  assert.equal(await page.evaluate(() => window.mvTest.shell.windowLabel), 'editor');
  assert.deepEqual(await page.evaluate(() => window.mvTest.shell.invoke('echo', { a: 1 })), {
    label: 'editor',
    args: { a: 1 },
    main: false,
  });

  await host.call({ op: 'bounds', label: 'editor', x: 0, y: 0, width: 760, height: 520 });
  await viewer.until((h) => h.filter((m) => m.op === 'bounds' && m.label === 'editor').length === 2);
  assert.deepEqual(page.viewportSize(), { width: 760, height: 520 });

  await host.call({ op: 'hide', label: 'editor' });
  await viewer.until(handledOp('visibility', 'editor'));
  assert.equal(viewer.pages.get('editor').shown, false);

  await host.call({ op: 'unview', label: 'editor' });
  await viewer.until(handledOp('close', 'editor'));
  assert.ok(page.isClosed());
  assert.equal(viewer.pages.has('editor'), false);
  assert.deepEqual((await host.call({ op: 'closed-requests' })).value, []);
});

test("a page cannot leave the program's origin, not even for another port on loopback", async () => {
  await host.call({ op: 'view', label: 'preview', address: 'preview.html' });
  await viewer.until(handledOp('open', 'preview'));
  const page = viewer.pages.get('preview').page;
  const start = page.url();
  const other = new URL(host.origin);
  other.port = String(Number(other.port) === 65535 ? 65534 : Number(other.port) + 1);
  for (const target of [
    other.origin + '/preview.html',
    'http://localhost:' + new URL(host.origin).port + '/preview.html',
    'https://example.invalid/',
  ]) {
    await page
      .evaluate((url) => {
        location.href = url;
      }, target)
      .catch(() => {});
    await page.waitForTimeout(300);
    assert.equal(page.url(), start, target);
  }
  // The page's own documents still load.
  await page.goto(new URL('editor.html?x=1', start).href);
  assert.equal(new URL(page.url()).pathname, '/editor.html');
  await host.call({ op: 'unview', label: 'preview' });
  await viewer.until(handledOp('close', 'preview'));
});

test('a page the user closes comes back as a close request', async () => {
  await host.call({ op: 'view', label: 'main', address: 'index.html#history' });
  await viewer.until(handledOp('open', 'main'));
  await viewer.pages.get('main').page.close();
  let requests = [];
  for (let i = 0; i < 100 && requests.length === 0; i += 1) {
    await new Promise((resolve) => setTimeout(resolve, 50));
    requests = (await host.call({ op: 'closed-requests' })).value;
  }
  assert.deepEqual(requests, ['main']);
});
