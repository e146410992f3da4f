// Debian's Chromium through playwright-core, for the page tests. Playwright
// gives every launch a fresh profile folder of its own.
import { chromium } from 'playwright-core';

export const CHROMIUM = process.env.MV_CHROMIUM || '/usr/bin/chromium';
// The switches of every test launch, the page tests', the browser tests'
// and the desktop suite's alike: no sandbox (the tests may run as root), no
// GPU, and nothing fetched from the network on Chromium's own account.
const ARGS = [
  '--no-sandbox',
  '--disable-gpu',
  '--disable-quic',
  '--no-first-run',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
];

/** The options of a headless launch of Debian's Chromium. */
export const launchOptions = () => ({ executablePath: CHROMIUM, headless: true, args: ARGS });

/** A headless browser; close it when done. */
export function launchBrowser() {
  return chromium.launch(launchOptions());
}

/**
 * A new page that records what the content-security policy refused and
 * what the page threw, in `page.cspViolations()` and `page.errors`.
 */
export async function newPage(browser, contextOptions = {}) {
  const context = await browser.newContext({ viewport: { width: 1040, height: 700 }, ...contextOptions });
  await context.addInitScript(() => {
    window.__mvViolations = [];
    document.addEventListener('securitypolicyviolation', (event) => {
      window.__mvViolations.push(`${event.violatedDirective}: ${event.blockedURI || event.sample || ''}`);
    });
  });
  const page = await context.newPage();
  page.errors = [];
  page.on('pageerror', (error) => page.errors.push(String(error)));
  page.cspViolations = () => page.evaluate(() => window.__mvViolations);
  return page;
}
