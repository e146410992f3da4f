// The viewer's default mode against a fake of the program: pages rendered
// off-screen come back as PNG frames of the frame's client size, the
// pages report their cursor, stay on the program's origin and close with
// their frame.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { startViewer } from '../../../scripts/viewer/viewer.mjs';
import { readPng, startFakeDriver } from '../support/fake-driver.mjs';
import { mouse, sleep, startViewerFixture, token } from './support.mjs';

const SCREENS = new URL('../../../build/ui-screens/', import.meta.url).pathname;
const RED = [255, 0, 0];
const BLUE = [0, 0, 255];

let bridge;
let driver;
let viewer;
let open;
let frameOfSize;
let pageOf;
let sendInput;
let close;

before(async () => {
  ({ bridge, driver, viewer, open, frameOfSize, pageOf, sendInput, close } = await startViewerFixture());
});
after(async () => close?.());

describe('frames', () => {
  test('arrive as PNG of the client size showing the page, and follow its size and scale', async () => {
    const first = await open('frames', '/viewer/input.html');
    assert.equal(driver.framesOf('frames')[0].type, 'image/png');
    assert.deepEqual([first.width, first.height], [400, 300]);
    assert.deepEqual(first.pixel(10, 10), RED);
    assert.deepEqual(first.pixel(300, 10), BLUE);

    // New bounds at once: a screenshot still under way shows the old size.
    const cases = [
      { width: 500, height: 200, scale: 1, css: [500, 200], redUpTo: 199 },
      { width: 600, height: 450, scale: 1.5, css: [400, 300], redUpTo: 299 },
      { width: 800, height: 600, scale: 2, css: [400, 300], redUpTo: 399 },
    ];
    for (const c of cases) {
      driver.send({ op: 'bounds', label: 'frames', x: 0, y: 0, width: c.width, height: c.height, scale: c.scale });
      const png = await frameOfSize('frames', c.width, c.height);
      assert.deepEqual(png.pixel(c.redUpTo - 2, 5), RED, `scale ${c.scale}`);
      assert.deepEqual(png.pixel(c.redUpTo + 3, 5), BLUE, `scale ${c.scale}`);
      const page = pageOf('frames');
      const metrics = () => page.evaluate(() => [innerWidth, innerHeight, devicePixelRatio]);
      for (let i = 0; i < 40 && (await metrics()).join() !== [...c.css, c.scale].join(); i += 1) await sleep(50);
      assert.deepEqual(await metrics(), [...c.css, c.scale]);
      assert.deepEqual(viewer.pages.get('frames').bounds, {
        x: 0,
        y: 0,
        width: c.width,
        height: c.height,
        scale: c.scale,
      });
    }
  });

  test("wait for the page's content, or for a second at most", async () => {
    // The card's first frame already shows it drawn (it marks itself ready).
    const ready = await open('ready', '/viewer/input.html');
    assert.deepEqual(ready.pixel(10, 10), RED);
    // A page that never says so still gets its frames.
    const started = performance.now();
    await open('never', '/viewer/blank.html');
    assert.ok(performance.now() - started >= 900);
    driver.send({ op: 'close', label: 'never' });
  });

  test('stop while the frame is hidden and come back at once when it is shown', async () => {
    await open('hidden', '/viewer/input.html');
    driver.send({ op: 'visibility', label: 'hidden', shown: false });
    await viewer.until((handled) => handled.some((m) => m.op === 'visibility' && m.label === 'hidden'));
    await sleep(100);
    const seen = driver.framesOf('hidden').length;
    await pageOf('hidden').evaluate(() => {
      document.getElementById('pad').style.background = 'rgb(0, 255, 0)';
    });
    await sleep(300);
    assert.equal(driver.framesOf('hidden').length, seen);
    driver.send({ op: 'visibility', label: 'hidden', shown: true });
    const shown = readPng((await driver.nextFrame('hidden', seen)).png);
    assert.deepEqual(shown.pixel(10, 10), [0, 255, 0]);

    // A frame created hidden still gets its first frame (the card is shown
    // once it has one), and nothing after it.
    driver.send({ op: 'visibility', label: 'created-hidden', shown: false });
    const first = await open('created-hidden', '/viewer/input.html');
    assert.deepEqual(first.pixel(10, 10), RED);
    await pageOf('created-hidden').evaluate(() => {
      document.getElementById('pad').style.background = 'rgb(0, 255, 0)';
    });
    await sleep(300);
    assert.equal(driver.framesOf('created-hidden').length, 1);
  });

  test('a kept page renewed for new content sends none of its old content, and the new once it is drawn', async () => {
    const label = 'renewed';
    await open(label, '/viewer/input.html');
    const handledOf = (op) => viewer.handled.filter((m) => m.op === op && m.label === label).length;
    const send = async (message) => {
      const before = handledOf(message.op);
      driver.send({ label, ...message });
      await viewer.until(() => handledOf(message.op) > before);
    };
    // What the card's page does with a new query: its address names it, and
    // it is ready again once its new content is drawn.
    const change = (query, colour) =>
      pageOf(label).evaluate(
        ([q, c]) => {
          history.replaceState(null, '', `${location.pathname}?${q}`);
          delete document.body.dataset.ready;
          document.getElementById('pad').style.background = c;
          return new Promise((resolve) => setTimeout(() => resolve((document.body.dataset.ready = 'yes')), 150));
        },
        [query, colour],
      );

    // The count of frames once a post under way has arrived, however late.
    const frames = viewer.pages.get(label).view.frames;
    const settled = async () => {
      for (let i = 0; i < 500 && (frames.sending || frames.shooting); i += 1) await sleep(10);
      assert.ok(!frames.sending && !frames.shooting, 'the last post and screenshot done');
      return driver.framesOf(label).length;
    };

    await send({ op: 'visibility', shown: false });
    const hidden = await settled();
    await send({ op: 'renew', address: 'viewer/input.html?id=2' });
    await send({ op: 'visibility', shown: true });
    await sleep(400);
    const seen = driver.framesOf(label).length;
    assert.equal(seen, hidden, 'nothing of the old content after the renewal');
    await change('id=2', 'rgb(0, 255, 0)');
    const renewed = readPng((await driver.nextFrame(label, seen)).png);
    assert.deepEqual(renewed.pixel(10, 10), [0, 255, 0]);

    // A renewal that a later one overtook does not let frames out.
    await send({ op: 'renew', address: 'viewer/input.html?id=3' });
    await send({ op: 'renew', address: 'viewer/input.html?id=4' });
    await change('id=3', 'rgb(255, 255, 0)');
    await sleep(400);
    const held = await settled();
    assert.deepEqual(readPng(driver.framesOf(label).at(-1).png).pixel(10, 10), [0, 255, 0]);
    await change('id=4', 'rgb(0, 255, 255)');
    const latest = readPng((await driver.nextFrame(label, held)).png);
    assert.deepEqual(latest.pixel(10, 10), [0, 255, 255]);
    driver.send({ op: 'close', label });
  });

  test('never wait on more than one post at a time when the program is slow', async () => {
    const slow = await startFakeDriver({ token, frameDelayMs: 150 });
    const slowViewer = await startViewer({ port: slow.port, token });
    try {
      slow.send({ op: 'bounds', label: 'main', x: 0, y: 0, width: 300, height: 200, scale: 1 });
      slow.send({ op: 'open', label: 'main', url: `${bridge.url}/viewer/input.html` });
      await slow.nextFrame('main', 0);
      const page = slowViewer.pages.get('main').page;
      // Twenty changes in quick succession, each painted.
      for (let i = 0; i < 20; i += 1) {
        await page.evaluate((g) => {
          document.getElementById('pad').style.background = `rgb(0, ${g}, 0)`;
        }, i * 10);
        await sleep(16);
      }
      await page.evaluate(() => {
        document.getElementById('pad').style.background = 'rgb(255, 255, 0)';
      });
      const last = await slow.until(() =>
        slow
          .framesOf('main')
          .map((f) => readPng(f.png))
          .find((png) => png.pixel(5, 5)[0] === 255 && png.pixel(5, 5)[1] === 255),
      );
      assert.ok(last);
      assert.equal(slow.maxInFlight.get('main'), 1);
      assert.ok(slow.framesOf('main').length < 21, `${slow.framesOf('main').length} frames`);
    } finally {
      await slowViewer.close();
      await slow.close();
    }
  });
});

describe('pages', () => {
  test('report the cursor under the pointer when it changes', async () => {
    const label = 'cursor';
    await open(label, '/viewer/input.html');
    const cursorsOf = () => driver.cursors.filter((c) => c.label === label).map((c) => c.cursor);
    const cases = [
      { name: 'text field', x: 50, y: 175, cursor: 'text' },
      { name: 'button with a pointer', x: 235, y: 172, cursor: 'pointer' },
      { name: 'plain box', x: 50, y: 50, cursor: 'default' },
      { name: 'text area', x: 50, y: 215, cursor: 'text' },
    ];
    for (const c of cases) {
      await sendInput(label, [mouse('move', c.x, c.y)]);
      await driver.until(() => cursorsOf().at(-1) === c.cursor).catch(() => {});
      assert.equal(cursorsOf().at(-1), c.cursor, c.name);
    }
    // The same cursor again is not sent again.
    const sent = cursorsOf().length;
    await sendInput(label, [mouse('move', 60, 220), mouse('down', 60, 220), mouse('up', 60, 220)]);
    await sleep(200);
    assert.equal(cursorsOf().length, sent);
  });

  test("stay on the program's origin: navigations elsewhere and pop-ups are refused", async () => {
    const label = 'guard';
    await open(label, '/viewer/input.html');
    const page = pageOf(label);
    const start = page.url();
    const other = new URL(bridge.url);
    other.port = String(Number(other.port) === 65535 ? 65534 : Number(other.port) + 1);
    for (const target of [
      `${other.origin}/viewer/input.html`,
      `http://localhost:${new URL(bridge.url).port}/viewer/input.html`,
      'https://example.invalid/',
    ]) {
      await page
        .evaluate((url) => {
          location.href = url;
        }, target)
        .catch(() => {});
      await sleep(300);
      assert.equal(page.url(), start, target);
    }
    // The pop-up may show for a moment; it is closed as soon as it appears.
    const popup = page.context().waitForEvent('page', { timeout: 15000 });
    await page.evaluate(() => {
      window.open('/viewer/input.html');
    });
    const opened = await popup;
    if (!opened.isClosed()) await opened.waitForEvent('close', { timeout: 15000 });
    assert.deepEqual(page.context().pages(), [page]);
  });

  test('draw an open select list inside the frame', async () => {
    const label = 'select';
    await open(label, '/viewer/input.html', { width: 400, height: 400, scale: 1 });
    const page = pageOf(label);
    const box = await page.locator('#choice').boundingBox();
    const before = readPng((await driver.nextFrame(label, 0)).png);
    const seen = driver.framesOf(label).length;
    await sendInput(label, [mouse('down', box.x + 10, box.y + 10), mouse('up', box.x + 10, box.y + 10)]);
    assert.equal(await page.evaluate(() => document.getElementById('choice').matches(':open')), true);
    // The list's options, in CSS pixels (the scale is 1).
    const list = await page.evaluate(() => {
      const rect = (el) => {
        const r = el.getBoundingClientRect();
        return { x: r.x, y: r.y, width: r.width, height: r.height };
      };
      return [...document.querySelectorAll('#choice option')].map(rect);
    });
    const area = {
      x: Math.round(list[0].x),
      y: Math.round(list[0].y),
      width: Math.round(list[0].width),
      height: Math.round(list[2].y + list[2].height - list[0].y),
    };
    assert.ok(
      area.y >= box.y + box.height || area.y + area.height <= box.y,
      'the list is beside the select, not over it',
    );
    const changed = (png) => {
      let count = 0;
      for (let y = area.y; y < area.y + area.height; y += 2) {
        for (let x = area.x; x < area.x + area.width; x += 2)
          if (png.pixel(x, y).join() !== before.pixel(x, y).join()) count += 1;
      }
      return count / ((area.width * area.height) / 4);
    };
    const frame = await driver.until(() =>
      driver
        .framesOf(label)
        .slice(seen)
        .find((f) => changed(readPng(f.png)) > 0.3),
    );
    mkdirSync(SCREENS, { recursive: true });
    writeFileSync(join(SCREENS, 'viewer-open-select.png'), frame.png);
    const third = { x: Math.round(list[2].x + 20), y: Math.round(list[2].y + list[2].height / 2) };
    // Picking an option with the mouse closes the list and sets the value.
    await sendInput(label, [
      mouse('move', third.x, third.y),
      mouse('down', third.x, third.y),
      mouse('up', third.x, third.y),
    ]);
    assert.equal(await page.evaluate(() => document.getElementById('choice').value), 'Third option');
  });

  test('close with their frame, and a page that goes away is reported', async () => {
    await open('closing', '/viewer/input.html');
    const page = pageOf('closing');
    driver.send({ op: 'close', label: 'closing' });
    await viewer.until((handled) => handled.some((m) => m.op === 'close' && m.label === 'closing'));
    assert.ok(page.isClosed());
    assert.equal(viewer.pages.has('closing'), false);
    assert.deepEqual(driver.closed, []);

    await open('lost', '/viewer/input.html');
    await pageOf('lost').close();
    await driver.until(() => driver.closed.length > 0);
    assert.deepEqual(driver.closed, ['lost']);
  });
});
