// The main window and the card in another language and theme, as written
// by a user into config.json before the start: the texts are translated
// and the dark theme draws dark.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { crop, drag, endDesktop, grab, key, root, screenshot, sleep, startDesktop, waitFor } from './harness.mjs';
import { showSample, waitForOverlay } from './scenes.mjs';

const table = (language) => JSON.parse(fs.readFileSync(path.join(root, 'ui', 'locales', `${language}.json`), 'utf8'));

/** The mean brightness (0..255) of an area of the screen. */
const brightness = (image) => image.data.reduce((sum, v) => sum + v, 0) / image.data.length;

after(endDesktop);

for (const { language, theme } of [
  { language: 'de', theme: 'dark' },
  { language: 'ko', theme: 'light' },
]) {
  test(
    `in ${language} with the ${theme} theme the home view and the card are translated`,
    { timeout: 240000 },
    async () => {
      const texts = table(language);
      const app = await startDesktop({ language, theme, settings: { capture: { previewSeconds: 0 } } });
      try {
        const main = await app.page('main', { timeout: 60000 });
        await main.locator('.tiles .tile').first().waitFor({ timeout: 30000 });
        assert.equal(await main.locator('#page-title').innerText(), texts['nav.home']);
        assert.equal(
          await main.locator('.tile[data-mode="region"][data-action="capture"] .tile-title').innerText(),
          texts['home.region'],
        );
        // The side bar's empty stretch below its last item, as drawn on the
        // screen. On a busy machine the page's picture can reach the frame a
        // while after the page has drawn it, so the screen is read until it
        // shows the theme.
        const last = await app.rect('main', '.nav-item[data-route="about"]');
        const stretch = { x: last.x, y: last.y + last.height + 16, width: last.width, height: 24 };
        const themed = (light) => (theme === 'dark' ? light < 90 : light > 170);
        let light = null;
        await waitFor(`the ${theme} theme on the screen`, async () => {
          light = brightness(crop(await grab(), stretch));
          return themed(light);
        }).catch(() => {});
        await screenshot(`looks-${language}-${theme}-home`);
        assert.ok(themed(light), `${theme} theme, brightness ${light}`);

        await showSample();
        const before = await screenshot();
        await key('Print');
        await waitForOverlay(before);
        await drag({ x: 40, y: 60 }, { x: 400, y: 260 });
        const card = await app.page('preview');
        await card.locator('#preview[data-view="image"] .pv-act-copy').waitFor({ timeout: 20000 });
        await sleep(1000);
        await screenshot(`looks-${language}-${theme}-card`);
        assert.equal(await card.locator('.pv-actions .pv-act-copy span').innerText(), texts['preview.copy']);
      } finally {
        await app.stop();
      }
    },
  );
}
