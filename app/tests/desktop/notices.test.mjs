// A damaged settings file at start: the program keeps it aside, starts on
// the default settings, and the main window says so once, naming the kept
// file.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { paths, screenshot, sleep, startApp, startDisplay, waitFor } from './harness.mjs';
import { texts } from './scenes.mjs';

const DAMAGED = '{"general": {"language": "de", "theme": "dark"';

let display;
let app;
before(async () => {
  display = await startDisplay();
});
after(async () => {
  await app?.stop();
  display?.stop();
});

test('a damaged settings file is kept aside and named once in the main window', { timeout: 240000 }, async () => {
  app = await startApp({ settingsText: DAMAGED });
  const main = await app.page('main', { timeout: 60000 });
  const notice = main.locator('.banner.notice p');
  await notice.waitFor({ timeout: 30000 });
  const kept = fs
    .readdirSync(path.dirname(paths.settings))
    .filter((name) => name !== 'config.json' && name.startsWith('config.json'));
  assert.equal(kept.length, 1, `kept files: ${kept}`);
  // Nothing the user had is lost: the kept file holds the damaged bytes.
  assert.equal(fs.readFileSync(path.join(path.dirname(paths.settings), kept[0]), 'utf8'), DAMAGED);
  const shown = await notice.innerText();
  const [lead] = texts['notice.settingsDamaged'].split('{file}');
  assert.ok(shown.startsWith(lead) && shown.includes(kept[0]), shown);
  // The defaults are in use: the page is in English.
  assert.equal(await main.locator('#page-title').innerText(), texts['nav.home']);
  await sleep(500);
  await screenshot('notice-settings-damaged');

  await app.click('main', '.banner.notice [data-action="notice-dismiss"]');
  await waitFor('the notice dismissed', async () => (await notice.count()) === 0);

  // Told once: the next start says nothing.
  await app.stop();
  app = await startApp({ keepData: true });
  const again = await app.page('main', { timeout: 60000 });
  await again.locator('.tiles .tile').first().waitFor({ timeout: 30000 });
  await sleep(2000);
  assert.equal(await again.locator('.banner.notice').count(), 0);
});
