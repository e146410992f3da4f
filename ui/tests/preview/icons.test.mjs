// The card's icon buttons are told apart by their drawings alone, once their
// labels have folded into tooltips: the icons of one action row, and the
// icon of the button that turns from Save into Show in folder.
import assert from 'node:assert/strict';
import { after, before, describe, it } from 'node:test';
import { newPage } from '../support/browser.mjs';
import { captureRecord, startCardHost } from './support.mjs';

// Two drawings whose strokes overlap more than this, as a share of all the
// pixels either one covers, read as the same icon at 15 px.
const MOST_SHARED = 0.5;

let host;

/** The icons of the card's action row, by action, as drawn. */
async function rowIcons(record) {
  host.bridge.answer('get_capture', record);
  const page = await host.open('?id=3');
  try {
    await page.waitForSelector('.pv-actions [data-action="copy"]');
    return await page.$$eval('.pv-actions button', (buttons) =>
      buttons.map((button) => [button.dataset.action, button.querySelector('svg').outerHTML]),
    );
  } finally {
    await page.context().close();
  }
}

/** The share of covered pixels two drawings have in common, for each pair. */
async function overlaps(pairs) {
  const page = await newPage(host.browser);
  try {
    return await page.evaluate(async (list) => {
      const mask = async (svg) => {
        const image = new Image();
        const source = svg
          .replace('<svg', '<svg xmlns="http://www.w3.org/2000/svg"')
          .replaceAll('currentColor', '#000');
        image.src = `data:image/svg+xml,${encodeURIComponent(source)}`;
        await image.decode();
        const canvas = new OffscreenCanvas(48, 48);
        const context = canvas.getContext('2d');
        context.drawImage(image, 0, 0, 48, 48);
        return context
          .getImageData(0, 0, 48, 48)
          .data.filter((_, i) => i % 4 === 3)
          .map((a) => (a > 80 ? 1 : 0));
      };
      const out = [];
      for (const [a, b] of list) {
        const [ma, mb] = [await mask(a.svg), await mask(b.svg)];
        let both = 0;
        let either = 0;
        ma.forEach((v, i) => {
          both += v & mb[i];
          either += v | mb[i];
        });
        out.push([`${a.name} / ${b.name}`, both / either]);
      }
      return out;
    }, pairs);
  } finally {
    await page.context().close();
  }
}

const pairsOf = (icons) =>
  icons.flatMap(([name, svg], i) =>
    icons.slice(i + 1).map(([other, svg2]) => [
      { name, svg },
      { name: other, svg: svg2 },
    ]),
  );

describe('preview card icons', () => {
  before(async () => {
    host = await startCardHost();
    host.bridge.answer('close_preview', null);
  });
  after(async () => {
    await host?.close();
  });

  it('draws each button of a row, and Save apart from Show in folder, unlike the others', async () => {
    const saved = await rowIcons(captureRecord());
    const unsaved = await rowIcons(captureRecord({ savedPath: null, savedName: null }));
    const icon = (icons, action) => ({ name: action, svg: new Map(icons).get(action) });
    const pairs = [...pairsOf(saved), ...pairsOf(unsaved), [icon(unsaved, 'save'), icon(saved, 'reveal')]];
    const alike = (await overlaps(pairs)).filter(([, share]) => share > MOST_SHARED);
    assert.deepEqual(
      alike.map(([names, share]) => `${names} ${share.toFixed(2)}`),
      [],
    );
  });
});
