// The design tokens under both themes, more contrast, forced colours and
// reduced motion, and a screenshot of the component sheet in each theme.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { launchBrowser, newPage } from '../support/browser.mjs';
import { startFakeBridge } from '../support/fake-bridge.mjs';
import { bootstrapFixture } from '../support/fixtures.mjs';
import { builtSite } from '../support/site.mjs';
import { testPages } from '../support/extra-pages.mjs';

const SCREENS = new URL('../../../build/ui-screens/', import.meta.url);
const LIGHT = { bg: '#f6f6f7', text: '#18181b', accent: '#2563eb', scheme: 'light', kbd: '#ffffff' };
const DARK = { bg: '#111113', text: '#f4f4f5', accent: '#3b82f6', scheme: 'dark', kbd: '#232327' };

let browser;
let bridge;

function tokens(page) {
  return page.evaluate(() => {
    const style = getComputedStyle(document.documentElement);
    // A colour token as the page resolves it for the current scheme, in hex.
    const probe = document.body.appendChild(document.createElement('i'));
    const token = (name) => {
      probe.style.color = `var(${name})`;
      const [r, g, b] = getComputedStyle(probe).color.match(/\d+/g).map(Number);
      return `#${[r, g, b].map((c) => c.toString(16).padStart(2, '0')).join('')}`;
    };
    const found = {
      bg: token('--bg'),
      text: token('--text'),
      accent: token('--accent'),
      scheme: style.colorScheme,
      kbd: token('--kbd-bg'),
      border: token('--border'),
      borderStrong: token('--border-strong'),
      text2: getComputedStyle(document.querySelector('.row-desc')).color,
      text3: getComputedStyle(document.querySelector('.hint')).color,
      body: getComputedStyle(document.body).color,
    };
    probe.remove();
    return found;
  });
}

async function sheet(theme, media) {
  const page = await newPage(browser);
  await page.emulateMedia(media);
  await page.goto(`${bridge.url}/sheet.html?theme=${theme}`);
  await page.waitForSelector('#app[data-ready]');
  return page;
}

describe('visual design', () => {
  before(async () => {
    const { dir, names } = builtSite();
    bridge = await startFakeBridge({
      site: dir,
      answers: { get_bootstrap: bootstrapFixture() },
      files: testPages(names),
    });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await bridge?.close();
  });

  it('resolves the theme from data-theme and the system preference', async () => {
    const cases = [
      ['system', 'light', LIGHT],
      ['system', 'dark', DARK],
      ['light', 'dark', LIGHT],
      ['dark', 'light', DARK],
    ];
    for (const [theme, colorScheme, expected] of cases) {
      const page = await sheet(theme, { colorScheme });
      const found = await tokens(page);
      const attribute = await page.evaluate(() => document.documentElement.getAttribute('data-theme'));
      assert.equal(attribute, theme === 'system' ? null : theme);
      for (const key of Object.keys(expected))
        assert.equal(found[key], expected[key], `${theme}/${colorScheme}: ${key}`);
      await page.context().close();
    }
  });

  it('follows a change of the system preference at once, unless a theme is set', async () => {
    const page = await sheet('system', { colorScheme: 'light' });
    await page.emulateMedia({ colorScheme: 'dark' });
    assert.equal((await tokens(page)).bg, DARK.bg);
    await page.evaluate(() => window.document.documentElement.setAttribute('data-theme', 'light'));
    assert.equal((await tokens(page)).bg, LIGHT.bg);
    await page.context().close();
  });

  it('draws all text in the primary colour and darker borders with more contrast, in light only', async () => {
    const light = await sheet('light', { colorScheme: 'light', contrast: 'more' });
    const l = await tokens(light);
    assert.equal(l.border, '#71717a');
    assert.equal(l.borderStrong, '#52525b');
    assert.equal(l.text2, l.body);
    assert.equal(l.text3, l.body);
    await light.context().close();
    for (const contrast of ['more', 'no-preference']) {
      const dark = await sheet('dark', { colorScheme: 'light', contrast });
      const d = await tokens(dark);
      assert.equal(d.border, '#2a2a2f', contrast);
      assert.equal(d.text3, 'rgb(139, 139, 147)', contrast);
      await dark.context().close();
    }
  });

  it('keeps a visible focus mark under forced colours', async () => {
    const page = await sheet('light', { forcedColors: 'active' });
    await page.keyboard.press('Tab');
    const focus = await page.evaluate(() => {
      const style = getComputedStyle(document.activeElement);
      return {
        tag: document.activeElement.tagName,
        style: style.outlineStyle,
        width: style.outlineWidth,
        color: style.outlineColor,
      };
    });
    assert.equal(focus.tag, 'BUTTON');
    assert.equal(focus.style, 'solid');
    assert.equal(focus.width, '2px');
    assert.notEqual(focus.color, 'rgba(0, 0, 0, 0)');
    await page.context().close();
  });

  it('cuts motion when asked, but the preview spinner still turns slowly', async () => {
    const durations = async (page, selector) =>
      page.evaluate((s) => {
        const style = getComputedStyle(document.querySelector(s));
        return { transition: style.transitionDuration, animation: style.animationDuration };
      }, selector);
    for (const [reducedMotion, toast, spinner] of [
      ['reduce', '1e-05s', '1e-05s'],
      ['no-preference', '0.18s, 0.18s', '0.8s'],
    ]) {
      const page = await sheet('light', { reducedMotion });
      assert.equal((await durations(page, '.toast')).transition, toast, reducedMotion);
      assert.equal(
        (await durations(page, '.switch')).transition.split(',')[0],
        reducedMotion === 'reduce' ? '1e-05s' : '0.16s',
      );
      assert.equal((await durations(page, '.spinner')).animation, spinner, reducedMotion);
      await page.context().close();
    }
    const preview = await newPage(browser);
    await preview.emulateMedia({ reducedMotion: 'reduce' });
    await preview.goto(`${bridge.url}/preview.html?capture=1`);
    await preview.waitForSelector('#preview[data-ready]');
    await preview.evaluate(() => {
      document.getElementById('preview').innerHTML = '<span class="spinner"></span>';
    });
    assert.equal((await durations(preview, '.spinner')).animation, '2.4s');
    await preview.context().close();
  });

  it('cuts a long path at its start so that its end stays visible', async () => {
    const page = await sheet('light', { colorScheme: 'light' });
    const edges = await page.evaluate(() => {
      const box = document.querySelector('.path').getBoundingClientRect();
      const text = document.querySelector('.path bdi').firstChild;
      const at = (i) => {
        const range = document.createRange();
        range.setStart(text, i);
        range.setEnd(text, i + 1);
        return range.getBoundingClientRect();
      };
      const first = at(0);
      const last = at(text.length - 1);
      return { firstInside: first.left >= box.left, lastInside: last.right <= box.right + 0.5 };
    });
    assert.deepEqual(edges, { firstInside: false, lastInside: true });
    await page.context().close();
  });

  it('shows the component sheet in both themes', async () => {
    mkdirSync(SCREENS, { recursive: true });
    for (const theme of ['light', 'dark']) {
      const page = await sheet(theme, { colorScheme: 'light', reducedMotion: 'reduce' });
      const toast = await page.evaluate(() => {
        const style = getComputedStyle(document.getElementById('toast'));
        return [style.backgroundColor, style.color, style.opacity];
      });
      assert.deepEqual(toast, ['rgb(24, 24, 27)', 'rgb(250, 250, 250)', '1'], theme);
      await page.screenshot({ path: new URL(`component-sheet-${theme}.png`, SCREENS).pathname, fullPage: true });
      assert.deepEqual(await page.cspViolations(), []);
      assert.deepEqual(page.errors, []);
      await page.context().close();
    }
  });
});
