// The preview card on the fake host as a window: the error card and its
// retry, new queries, the keys and the drag region.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { bootstrapFixture } from '../support/fixtures.mjs';
import { actions, captureRecord, gifRecord, ocrRecord, status, text, until, useCardHost } from './support.mjs';

describe('preview card', () => {
  const host = useCardHost({ close_preview: null, capture: null });

  it('shows the error card, and retries with the stored mode before closing', async () => {
    const mode = { kind: 'region', rect: { x: 1, y: 2, w: 30, h: 40 } };
    const query = `?error=error.windowGone&mode=${encodeURIComponent(JSON.stringify(mode))}`;
    const page = await host.open(query);
    assert.equal(await text(page, '.pv-title'), 'Capture problem');
    assert.equal(await text(page, '.pv-error'), 'Window capture failed because the target window closed.');
    assert.deepEqual(await actions(page), ['retry', 'close']);
    assert.equal(await page.getAttribute('#preview', 'data-mode'), JSON.stringify(mode));
    assert.equal(await page.$('.pv-progress'), null);
    assert.deepEqual(await host.click(page, 'retry', 2), [
      ['capture', { mode }],
      ['close_preview', {}],
    ]);
    await page.context().close();

    for (const [q, body, buttons] of [
      ['?error=not.a.key', 'Something went wrong. The capture itself is kept.', ['close']],
      [
        '?error=error.capture&mode=%7Bbroken',
        'The screen could not be captured. A secure screen (UAC, lock screen) may be active.',
        ['close'],
      ],
    ]) {
      const card = await host.open(q);
      assert.equal(await text(card, '.pv-error'), body);
      assert.deepEqual(await actions(card), buttons);
      assert.equal(await card.getAttribute('#preview', 'data-mode'), '');
      assert.deepEqual(card.calls(), []);
      await card.context().close();
    }
  });

  it('keeps the card open when a retry cannot start', async () => {
    host.bridge.fail('capture', 'error.capture');
    const page = await host.open('?error=error.capture&mode=%22monitor%22');
    await host.click(page, 'retry', 1);
    assert.deepEqual(host.bridge.callsOf('capture').at(-1).args, { mode: 'monitor' });
    assert.deepEqual(await status(page), [
      'warn',
      'The screen could not be captured. A secure screen (UAC, lock screen) may be active.',
    ]);
    assert.deepEqual(
      page.calls().map(([command]) => command),
      ['capture'],
    );
    host.bridge.answer('capture', null);
    await page.context().close();
  });

  it('closes the card for a query that names nothing, asking nothing', async () => {
    host.bridge.answer('get_capture', null);
    host.bridge.answer('gif_info', null);
    const cases = [
      ['', []],
      ['?view=text', []],
      ['?id=', []],
      ['?id=abc', []],
      ['?gif=', []],
      ['?id=3', [['get_capture', { id: 3 }]]],
      ['?id=3&view=text', [['get_capture', { id: 3 }]]],
      ['?gif=7', [['gif_info', { id: 7 }]]],
    ];
    for (const [query, asked] of cases) {
      const page = await host.open(query);
      assert.deepEqual(page.calls(), [...asked, ['close_preview', {}]], query || '(none)');
      await page.context().close();
    }
  });

  it('moves an open card to the query of each preview:show', async () => {
    host.bridge.answer('get_capture', captureRecord());
    host.bridge.answer('gif_info', gifRecord());
    const page = await host.open('?id=3');
    const steps = [
      ['?gif=7', 'gif', 'GIF · 2.5 s · 640 × 480 · 1 KB'],
      ['?error=error.save', 'error', 'Capture problem'],
      ['?id=3', 'image', '1280 × 720'],
    ];
    for (const [query, view, title] of steps) {
      host.bridge.emit('preview', 'preview:show', query);
      await until(async () => (await page.getAttribute('#preview', 'data-view')) === view, view);
      assert.equal(await text(page, '.pv-title'), title);
    }
    await page.context().close();
  });

  it('takes a new query as a card closed and kept would: settings of now, ready only once the new capture is drawn', async () => {
    const sizes = { 3: [1280, 720], 4: [800, 600] };
    // A slow answer, so that a card marked ready too early would show.
    host.bridge.answer('get_capture', async ({ id }) => {
      await new Promise((resolve) => setTimeout(resolve, 200));
      return captureRecord({ id, width: sizes[id][0], height: sizes[id][1] });
    });
    const page = await host.open('?id=3');
    await page.evaluate(() => {
      window.readyAt = [];
      new MutationObserver(() => {
        if (document.querySelector('#preview[data-ready]'))
          window.readyAt.push([location.search, document.querySelector('.pv-title')?.textContent]);
      }).observe(document.getElementById('preview'), { attributes: true, attributeFilter: ['data-ready'] });
    });
    // The settings changed while the card was away.
    const boot = bootstrapFixture({ lang: 'en', theme: 'dark' });
    boot.config.capture.previewSeconds = 4;
    host.bridge.answer('get_bootstrap', boot);

    host.bridge.emit('preview', 'preview:show', 'id=4');
    await until(async () => (await page.evaluate(() => window.readyAt.length)) > 0, 'ready again');
    assert.deepEqual(await page.evaluate(() => window.readyAt), [['?id=4', '800 × 600']]);
    assert.equal(await page.getAttribute('html', 'data-theme'), 'dark');
    await until(
      async () => /4000ms/.test(await page.$eval('.pv-progress', (bar) => bar.style.transition)),
      'the timer of the new settings',
    );
    await page.context().close();
  });

  it('handles the keys on the window', async () => {
    host.bridge.answer('get_capture', captureRecord({ savedPath: null }));
    host.bridge.answer('capture_copy', captureRecord());
    host.bridge.answer('capture_save', captureRecord());
    host.bridge.answer('ocr_capture', ocrRecord());
    host.bridge.answer('copy_text', null);
    const cases = [
      ['?id=3', null, 'Control+c', [['capture_copy', { id: 3 }]]],
      ['?id=3', null, 'Meta+c', [['capture_copy', { id: 3 }]]],
      ['?id=3', null, 'Control+s', [['capture_save', { id: 3 }]]],
      ['?id=3&view=text', null, 'Control+s', [['capture_save', { id: 3 }]]],
      ['?id=3', null, 'Escape', [['close_preview', {}]]],
      ['?id=3&view=text', null, 'Control+c', [['copy_text', { text: ocrRecord().text }]]],
      ['?id=3&view=text', '#pv-text', 'Escape', [['close_preview', {}]]],
      ['?id=3&view=text', '#pv-text', 'Control+c', []],
      ['?error=error.save', null, 'Control+s', []],
      ['?error=error.save', null, 'Control+c', []],
    ];
    for (const [query, focus, key, expected] of cases) {
      const page = await host.open(query);
      if (query.includes('text')) await page.waitForSelector('#pv-text');
      if (focus) await page.focus(focus);
      const mark = host.bridge.calls.length;
      await page.keyboard.press(key);
      if (expected.length) await until(() => host.since(mark).length >= expected.length, key);
      await page.waitForTimeout(50);
      assert.deepEqual(host.since(mark), expected, `${query} ${focus} ${key}`);
      await page.context().close();
    }
  });

  it('drags by the header and never maximises the card', async () => {
    host.bridge.answer('get_capture', captureRecord());
    const page = await host.open('?id=3');
    const mark = host.bridge.shellCalls.length;
    await page.dblclick('.pv-title');
    await page.click('[data-action="close"]');
    await until(() => host.shellOps(mark).length >= 2, 'drags');
    await page.waitForTimeout(50);
    assert.deepEqual(
      host.shellOps(mark).map((call) => call.command),
      ['window.startDragging', 'window.startDragging'],
    );
    await page.context().close();
  });

  it('tells its window the header less its buttons as where it is moved by, in every mode', async () => {
    host.bridge.answer('get_capture', captureRecord());
    host.bridge.answer('gif_info', gifRecord());
    for (const query of ['?id=3', '?gif=7', '?error=error.capture']) {
      const page = await host.open(query);
      const drawn = await page.evaluate(() => {
        const box = (element) => {
          const r = element.getBoundingClientRect();
          return { x: r.x, y: r.y, width: r.width, height: r.height };
        };
        const header = document.querySelector('.pv-head');
        return { areas: [box(header)], holes: [...header.querySelectorAll('button')].map(box) };
      });
      const reported = () =>
        host.bridge.shellCalls.filter((call) => call.command === 'window.setDragRegions').at(-1)?.args;
      await until(() => JSON.stringify(reported()) === JSON.stringify(drawn), `the header of ${query}`);
      assert.ok(drawn.holes.length >= 1, `${query} has its close button`);
      await page.context().close();
    }
  });
});
