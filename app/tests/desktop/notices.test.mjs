// A damaged settings file at start: the program keeps it aside, starts on
// the default settings, and the main window says so once, naming the kept
// file. Images whose library database is gone are kept and named once too.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, test } from 'node:test';
import { endDesktop, paths, screenshot, sleep, startDesktop, waitFor } from './harness.mjs';
import { texts } from './scenes.mjs';

const DAMAGED = '{"general": {"language": "de", "theme": "dark"';

let app;
after(endDesktop);

test('a damaged settings file is kept aside and named once in the main window', { timeout: 240000 }, async () => {
  app = await startDesktop({ settingsText: DAMAGED });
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
  app = await startDesktop({ keepData: true });
  const again = await app.page('main', { timeout: 60000 });
  await again.locator('.tiles .tile').first().waitFor({ timeout: 30000 });
  await sleep(2000);
  assert.equal(await again.locator('.banner.notice').count(), 0);
});

test('images without their library database are kept and named once', { timeout: 300000 }, async () => {
  await app?.stop();
  app = await startDesktop();
  await app.page('main', { timeout: 60000 });
  await app.stop();
  // The database deleted by a cleaner; the images stay behind.
  for (const suffix of ['', '-wal', '-shm'])
    fs.rmSync(path.join(paths.library, `library.db${suffix}`), { force: true });
  const folder = path.join(paths.library, 'items', '202403', '20240305');
  fs.mkdirSync(folder, { recursive: true });
  const images = ['1709647629000_ab.png', '1709647629000_ab.thumb.png'].map((name) => path.join(folder, name));
  for (const image of images) fs.writeFileSync(image, Buffer.from('89504e470d0a1a0a', 'hex'));
  const old = new Date(Date.now() - 24 * 3600 * 1000);
  for (const image of images) fs.utimesSync(image, old, old);

  app = await startDesktop({ keepData: true });
  const main = await app.page('main', { timeout: 60000 });
  await app.click('main', '.nav-item[data-route="history"]');
  const notice = main.locator('.banner.notice p');
  await notice.waitFor({ timeout: 30000 });
  const shown = await notice.innerText();
  const [lead] = texts['notice.libraryUnlisted'].split('{file}');
  assert.ok(shown.startsWith(lead) && shown.includes('items'), shown);
  for (const image of images) assert.ok(fs.existsSync(image), `${image} is kept`);
  await sleep(500);
  await screenshot('notice-library-unlisted');

  // Told once: the next start says nothing, and the images are still there.
  await app.stop();
  app = await startDesktop({ keepData: true });
  const again = await app.page('main', { timeout: 60000 });
  await app.click('main', '.nav-item[data-route="history"]');
  await sleep(3000);
  assert.equal(await again.locator('.banner.notice').count(), 0);
  for (const image of images) assert.ok(fs.existsSync(image), `${image} is kept`);
});
