// The pages' own tooltip, on the preview card (a small window, where the
// placement matters) and on the main window's history (no title left).
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { TIP_DELAY_MS } from '../../assets/tooltip.js';
import { captureRecord, ocrRecord, startCardHost } from '../preview/support.mjs';
import { closeBrowser, item, library, openMain } from '../history/support.mjs';

let host;

// The tooltip as the user meets it: shown, its text, its box, its colours.
const tipState = () => {
  const tip = document.querySelector('[role="tooltip"]');
  if (!tip || tip.hidden) return null;
  const box = tip.getBoundingClientRect();
  const style = getComputedStyle(tip);
  return {
    id: tip.id,
    text: tip.textContent,
    inside: box.left >= 0 && box.top >= 0 && box.right <= innerWidth && box.bottom <= innerHeight,
    top: box.top,
    background: style.backgroundColor,
  };
};

describe('tooltip', () => {
  before(async () => {
    host = await startCardHost();
    host.bridge.answer('close_preview', null);
    host.bridge.answer('get_capture', captureRecord());
    host.bridge.answer('ocr_capture', ocrRecord());
  });
  after(async () => {
    await host?.close();
    await closeBrowser();
  });

  it('shows after a rest of the pointer, inside the window, and goes with the pointer', async () => {
    const page = await host.open('?id=3');
    for (const action of ['text', 'delete', 'close']) {
      const started = Date.now();
      await page.hover(`[data-action="${action}"]`);
      const early = await page.evaluate(tipState);
      // Only a look within the delay can tell it came too soon; a busy
      // machine may take longer than that to hover and look.
      if (Date.now() - started < TIP_DELAY_MS) assert.equal(early, null, `${action}: shown before the delay`);
      await page.waitForFunction(() => document.querySelector('[role="tooltip"]:not([hidden])'), null, {
        timeout: 5000,
      });
      const label = await page.getAttribute(`[data-action="${action}"]`, 'aria-label');
      const state = await page.evaluate(tipState);
      assert.equal(state.text, label);
      assert.ok(state.inside, `${action}: the tip leaves the window`);
      // The action row is at the bottom: its tips stand above it.
      const top = await page.evaluate(
        (a) => document.querySelector(`[data-action="${a}"]`).getBoundingClientRect().top,
        action,
      );
      if (action !== 'close') assert.ok(state.top < top, `${action}: the tip is not above its button`);
      // The header's title is shown whole: no tip there.
      await page.mouse.move(60, 12);
      await page.waitForFunction(() => document.querySelector('[role="tooltip"]').hidden, null, { timeout: 5000 });
    }
    // A label shown whole needs no tip.
    await page.hover('.pv-actions [data-action="copy"]');
    await page.waitForTimeout(900);
    assert.equal(await page.evaluate(tipState), null);
    assert.deepEqual(page.errors, []);
    await page.context().close();
  });

  it('shows at once on keyboard focus, describes its element, and hides on Esc or a redraw', async () => {
    const page = await host.open('?id=3&view=text');
    await page.waitForSelector('.pv-chip');
    await page.focus('#pv-text');
    // Tab onto the first chip: its tip adds to what its text says.
    await page.keyboard.press('Tab');
    assert.equal(await page.evaluate(() => document.activeElement.dataset.action), 'text-action');
    const state = await page.evaluate(tipState);
    assert.equal(state?.text, 'Link · Open');
    assert.ok(state.inside);
    assert.equal(await page.getAttribute('.pv-chip[data-index="0"]', 'aria-describedby'), state.id);

    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(tipState), null);
    assert.equal(await page.getAttribute('.pv-chip[data-index="0"]', 'aria-describedby'), null);

    // A redraw that removes the element takes the tip with it.
    await page.hover('.pv-chip[data-index="1"]');
    await page.waitForFunction(() => document.querySelector('[role="tooltip"]:not([hidden])'), null, { timeout: 5000 });
    await page.evaluate(() => document.querySelector('.pv-chips').remove());
    await page.waitForFunction(() => document.querySelector('[role="tooltip"]').hidden, null, { timeout: 5000 });
    await page.context().close();
  });

  it('shows the whole of a status line cut short', async () => {
    const page = await host.open('?id=3', { lang: 'de' });
    const full = (await page.textContent('.pv-status')).trim();
    assert.ok(
      await page.$$eval('.pv-status span', (list) => list.some((span) => span.scrollWidth > span.clientWidth)),
      'the line is not cut',
    );
    await page.hover('.pv-status');
    await page.waitForFunction(() => document.querySelector('[role="tooltip"]:not([hidden])'), null, { timeout: 5000 });
    const state = await page.evaluate(tipState);
    assert.equal(state.text, full);
    assert.ok(state.inside);
    await page.context().close();
  });

  it('follows the theme', async () => {
    for (const [theme, background] of [
      ['light', 'rgb(255, 255, 255)'],
      ['dark', 'rgb(24, 24, 27)'],
    ]) {
      const page = await host.open('?id=3', { theme, lang: theme === 'dark' ? 'ko' : 'en' });
      await page.focus('[data-action="pin"]');
      await page.keyboard.press('Shift+Tab');
      await page.keyboard.press('Tab');
      const state = await page.evaluate(tipState);
      assert.equal(state?.text, await page.getAttribute('[data-action="pin"]', 'aria-label'));
      assert.equal(state.background, background, theme);
      await page.screenshot({
        path: new URL(`../../../build/ui-screens/tooltip-${theme}.png`, import.meta.url).pathname,
      });
      await page.context().close();
    }
  });

  it('leaves no element of the main window to the browser title tooltip', async () => {
    const lib = library([item(1, { hasText: true }), item(2)]);
    const { page, close } = await openMain('history', { history_list: (args) => lib.list(args), collections_of: [] });
    try {
      await page.waitForSelector('.h-card');
      assert.equal(await page.$$eval('[title]', (list) => list.map((e) => e.outerHTML.slice(0, 80)).join('\n')), '');
      assert.ok((await page.$$('[data-tip]')).length > 0);
    } finally {
      await close();
    }
  });
});
