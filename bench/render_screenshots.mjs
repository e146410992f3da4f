// Renders local pages at 3840x2160 in Debian's Chromium, as screenshots for
// the PNG encoder benchmark (no network: file URLs only).
//   node bench/render_screenshots.mjs OUT_DIR [page.html...]
// Without pages it takes a few of Debian's HTML documents (the
// application's own pages stay blank without the native side). Needs the
// pages' npm packages (scripts/setup.sh).
import { existsSync, mkdirSync } from 'node:fs';
import { createRequire } from 'node:module';
import { basename, dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const require = createRequire(join(root, 'ui', 'package.json'));
const { chromium } = require('playwright-core');

const [out, ...given] = process.argv.slice(2);
if (!out) {
  console.error('usage: render_screenshots.mjs OUT_DIR [page.html...]');
  process.exit(2);
}
const pages =
  given.length > 0
    ? given
    : [
        '/usr/share/doc/python3/python-policy.html',
        '/usr/share/doc/zlib1g-dev/examples/zlib_how.html',
        '/usr/share/doc/libspng-dev/site/decode/index.html',
        '/usr/share/doc/libspng-dev/site/migrate-libpng/index.html',
        '/usr/share/doc/libjs-underscore/index.html',
        '/usr/share/doc/liblqr-1-0-dev/html/energy.html',
      ].filter((page) => existsSync(page));

mkdirSync(out, { recursive: true });
const browser = await chromium.launch({
  executablePath: process.env.MV_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--disable-gpu', '--no-first-run', '--disable-background-networking'],
});
try {
  // 1920x1080 CSS pixels at scale 2: a 4K screen as Windows scales it.
  const context = await browser.newContext({ viewport: { width: 1920, height: 1080 }, deviceScaleFactor: 2 });
  // Nothing leaves the machine.
  await context.route(/^(?!file:)/, (route) => route.abort());
  for (const [i, page] of pages.entries()) {
    const tab = await context.newPage();
    await tab.goto(pathToFileURL(resolve(page)).href, { waitUntil: 'load' }).catch(() => {});
    await tab.waitForTimeout(300);
    const file = join(out, `${String(i + 1).padStart(2, '0')}-${basename(page, '.html')}.png`);
    await tab.screenshot({ path: file });
    console.log(file);
    await tab.close();
  }
} finally {
  await browser.close();
}
