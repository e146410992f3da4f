// The program's own commands and image routes behind the real
// host: the start-up payload, capture and library images with their exact
// headers, climbing paths refused, and the cross-origin echo kept to the
// host's own origin.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { launchCookies, request, startBrowser, startHost } from './harness.mjs';

let host;
let browser;
let main;

before(async () => {
  host = await startHost({ MV_PAGE_HOST_FIXTURE_PAGES: '1' });
  browser = await startBrowser();
  main = await launchCookies(host, 'main', 'index.html');
});
after(async () => {
  await browser?.close();
  await host?.stop();
});

async function openMain() {
  const page = await browser.context.newPage();
  await page.goto(await host.open('main', 'index.html'));
  await page.waitForSelector('body[data-ready="yes"]', { state: 'attached', timeout: 10000 });
  return page;
}

const image = (path, headers = {}) =>
  request(host.port, { path, headers: { Cookie: main.header, 'Sec-Fetch-Site': 'same-origin', ...headers } });

describe('commands behind the host', () => {
  test('get_bootstrap answers the payload with its keys in order', async () => {
    const page = await openMain();
    const payload = await page.evaluate(() => window.mvTest.shell.invoke('get_bootstrap'));
    assert.deepEqual(Object.keys(payload), [
      'version',
      'config',
      'lang',
      'monitors',
      'hotkeys',
      'snippingKey',
      'autostart',
      'lastCapture',
      'defaultSaveDir',
      'saveDir',
      'os',
      'pins',
      'ocrEngine',
    ]);
    assert.equal(payload.ocrEngine, 'tesseract');
    assert.equal(payload.version, '0.1.0');
    assert.equal(payload.os, '10.0.19045');
    // A state for each hot key of the settings, in their order.
    assert.deepEqual(
      payload.hotkeys.map((entry) => entry.action),
      Object.keys(payload.config.hotkeys),
    );
    assert.deepEqual(payload.hotkeys[0], { action: 'region', binding: 'PrintScreen', status: { state: 'disabled' } });
    assert.deepEqual(payload.monitors[0].rect, { x: 0, y: 0, w: 1920, h: 1080 });
    assert.equal(payload.lastCapture, null);
    assert.equal(payload.saveDir, payload.defaultSaveDir);
    const errors = await page.evaluate(async () => {
      const { invoke } = window.mvTest.shell;
      const settle = (p) =>
        p.then(
          (value) => ({ value }),
          (error) => ({ error }),
        );
      return {
        unknown: await settle(invoke('Get_bootstrap')),
        missing: await settle(invoke('open_folder', {})),
        folder: await settle(invoke('open_folder', { kind: 'Logs' })),
        notBuilt: await settle(invoke('history_list', { query: {} })),
        diagnostics: await settle(invoke('diagnostics')),
      };
    });
    assert.deepEqual(errors.unknown, { error: 'command Get_bootstrap not found' });
    assert.match(errors.missing.error, /^invalid args `kind` for command `open_folder`/);
    assert.deepEqual(errors.folder, { error: 'unknown folder' });
    assert.deepEqual(errors.notBuilt, { error: 'error.unavailable' });
    assert.match(
      errors.diagnostics.value,
      /^Mirvane 0\.1\.0\nWindows 10\.0\.19045\nMonitors: 1\n {2}#1 1920x1080 at \(0,0\) 100% primary\n/,
    );
    await page.close();
  });

  test('a capture image and a library thumbnail load with their exact headers', async () => {
    const page = await openMain();
    const loaded = await page.evaluate(async () => {
      const base = window.mvTest.shell.mvBase;
      const one = async (path) => {
        const answer = await fetch(base + path);
        const size = await new Promise((resolve) => {
          const img = new Image();
          img.onload = () => resolve(img.naturalWidth);
          img.onerror = () => resolve(-1);
          img.src = base + path;
        });
        return {
          status: answer.status,
          type: answer.headers.get('content-type'),
          cache: answer.headers.get('cache-control'),
          size,
        };
      };
      return {
        capture: await one('capture/1.png'),
        thumb: await one('history/12/thumb.png'),
        image: await one('history/12/image.png'),
      };
    });
    assert.deepEqual(loaded.capture, { status: 200, type: 'image/png', cache: 'no-store', size: 2 });
    assert.deepEqual(loaded.thumb, { status: 200, type: 'image/png', cache: 'private, max-age=86400', size: 2 });
    assert.deepEqual(loaded.image, { status: 200, type: 'image/png', cache: 'private, max-age=86400', size: 2 });

    const own = await image('/mv/history/12/thumb.png', { Origin: host.origin });
    assert.equal(own.status, 200);
    assert.equal(own.headers['content-type'], 'image/png');
    assert.equal(own.headers['cache-control'], 'private, max-age=86400');
    assert.equal(own.headers['access-control-allow-origin'], host.origin);
    assert.equal(own.headers.vary, 'Origin');
    const missing = await image('/mv/capture/2.png', { Origin: host.origin });
    assert.equal(missing.status, 404);
    assert.equal(missing.body, '');
    assert.equal(missing.headers['content-type'], undefined);
    assert.equal(missing.headers['cache-control'], undefined);
    assert.equal(missing.headers['access-control-allow-origin'], host.origin);
    await page.close();
  });

  test('a path that climbs out is refused', async () => {
    for (const path of [
      '/mv/history/12/../thumb.png',
      '/mv/history/12/..',
      '/mv/history/../12/thumb.png',
      '/mv/history/12/%2e%2e/thumb.png',
      '/mv/history/12/thumb.png/../../..',
      '/mv/capture/../capture/1.png',
      '/mv/../mv/capture/1.png',
      '/mv/history/13/image.png',
      '/mv/capture/%31.png',
      '/mv/history/%31%32/thumb.png',
      '/mv/%68istory/12/thumb.png',
    ]) {
      const answer = await image(path);
      assert.ok(answer.status === 404 || answer.status === 400 || answer.status === 403, `${path}: ${answer.status}`);
      assert.equal(answer.body.includes('PNG'), false, path);
    }
    assert.equal((await image('/mv/history/12/thumb.png')).status, 200);
  });

  test("another port's origin gets no cross-origin echo", async () => {
    for (const origin of [
      `http://127.0.0.1:${host.port + 1}`,
      `http://localhost:${host.port}`,
      host.origin.toUpperCase(),
      'null',
    ]) {
      const answer = await image('/mv/capture/1.png', { Origin: origin });
      assert.equal(answer.headers['access-control-allow-origin'], undefined, origin);
      assert.notEqual(answer.status, 200, origin);
    }
    const plain = await image('/mv/capture/1.png');
    assert.equal(plain.status, 200);
    assert.equal(plain.headers['access-control-allow-origin'], undefined);
  });
});
