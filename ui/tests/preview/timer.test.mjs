// The card's auto-close on the fake clock: the run time by mode, the bar
// that empties with it, and the pause while the pointer rests on the card.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { captureRecord, gifRecord, ocrRecord, until, useCardHost } from './support.mjs';

const host = useCardHost({
  close_preview: null,
  get_capture: captureRecord(),
  gif_info: gifRecord(),
  ocr_capture: ocrRecord(),
});

const closes = () => host.bridge.callsOf('close_preview').length;
const pointer = (page, type) => page.evaluate((t) => document.documentElement.dispatchEvent(new PointerEvent(t)), type);
const bar = (page) =>
  page.evaluate(() => {
    const element = document.querySelector('.pv-progress');
    return element ? [element.style.transform, element.style.transition] : null;
  });

/** Opens the card on a paused fake clock; the timer restarts at that instant. */
async function paused(query, seconds) {
  const page = await host.open(query, { seconds, clock: 'paused' });
  if (query.includes('view=text')) await page.waitForSelector('#pv-text');
  // Entering and leaving restarts the full time on the paused clock.
  await pointer(page, 'pointerenter');
  await pointer(page, 'pointerleave');
  return page;
}

describe('preview card auto-close', () => {
  it('closes after the run time of its mode, the bar emptying over the same time', async () => {
    for (const [query, seconds, ms] of [
      ['?id=3', 6, 6000],
      ['?id=3&view=text', 6, 12000],
      ['?gif=7', 6, 6000],
      ['?id=3', 2, 2000],
    ]) {
      const page = await paused(query, seconds);
      const before = closes();
      await page.clock.runFor(ms - 1);
      assert.deepEqual(await bar(page), ['scaleX(0)', `transform ${ms}ms linear`], query);
      await page.waitForTimeout(50);
      assert.equal(closes(), before, `${query} still open at ${ms - 1} ms`);
      await page.clock.runFor(1);
      await until(() => closes() === before + 1, `${query} closed`);
      await page.context().close();
    }
  });

  it('waits while the pointer rests on the card and restarts in full when it leaves', async () => {
    const page = await paused('?id=3', 6);
    const before = closes();
    await page.clock.runFor(5000);
    await pointer(page, 'pointerenter');
    assert.deepEqual(await bar(page), ['scaleX(1)', 'none']);
    await page.clock.runFor(120_000);
    await page.waitForTimeout(50);
    assert.equal(closes(), before, 'kept open under the pointer');
    await pointer(page, 'pointerleave');
    await page.clock.runFor(5999);
    await page.waitForTimeout(50);
    assert.equal(closes(), before, 'the full time again after leaving');
    await page.clock.runFor(1);
    await until(() => closes() === before + 1, 'closed');
    await page.context().close();
  });

  it('counts down for the next capture of a card closed under the pointer', async () => {
    const page = await paused('?id=3', 6);
    const before = closes();
    await pointer(page, 'pointerenter');
    // Closed by its button, the pointer still on it as the window hides.
    await page.evaluate(() => document.querySelector('.pv-head .pv-act-close').click());
    await until(() => closes() === before + 1, 'closed by its button');
    // Another capture, so that the card is seen to have taken it.
    host.bridge.answer('get_capture', captureRecord({ id: 4 }));
    host.bridge.emit('preview', 'preview:show', 'id=4');
    await until(
      async () =>
        (await page.evaluate(() => location.search)) === '?id=4' && (await page.$('#preview[data-ready]')) !== null,
      'the next capture',
    );
    await page.clock.runFor(6000);
    await until(() => closes() === before + 2, 'closed after its time');
    host.bridge.answer('get_capture', captureRecord());
    await page.context().close();
  });

  it('never closes by itself with a duration of 0, nor in error mode', async () => {
    for (const [query, seconds] of [
      ['?id=3', 0],
      ['?error=error.save', 6],
    ]) {
      const page = await paused(query, seconds);
      const before = closes();
      await page.clock.runFor(120_000);
      await page.waitForTimeout(50);
      assert.equal(closes(), before, query);
      assert.equal(await bar(page), null, query);
      await page.context().close();
    }
  });

  it('leaves nothing of a GIF once an error query arrives', async () => {
    host.bridge.answer('gif_copy', null);
    const page = await paused('?gif=7', 6);
    host.bridge.emit('preview', 'preview:show', '?error=error.capture');
    await until(async () => (await page.getAttribute('#preview', 'data-view')) === 'error', 'error mode');
    const mark = host.bridge.calls.length;
    await pointer(page, 'pointerenter');
    await pointer(page, 'pointerleave');
    await page.keyboard.press('Control+c');
    await page.clock.runFor(120_000);
    await page.waitForTimeout(50);
    assert.deepEqual(host.since(mark), []);
    await page.context().close();
  });
});
