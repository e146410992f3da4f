import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { after, before, describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { escapeHtml, html, renderMarkdown, setMarkup, Trusted } from '../assets/markup.js';
import { launchBrowser, newPage } from './support/browser.mjs';
import { assertNoInjection, HOSTILE, watchInjection } from './support/injection.mjs';

const ASSETS = fileURLToPath(new URL('../assets/', import.meta.url));
// Writing markup into the document by any other way than setMarkup.
const MARKUP_WRITE =
  /\b(?:innerHTML|outerHTML)\s*(?:\+|\|\||&&|\?\?)?=(?!=)|\binsertAdjacentHTML\s*\(|\[\s*['"`](?:innerHTML|outerHTML|insertAdjacentHTML)['"`]\s*\]/;

function scriptsUnder(dir) {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const path = join(dir, entry.name);
    if (entry.isDirectory()) return scriptsUnder(path);
    return entry.name.endsWith('.js') ? [path] : [];
  });
}

describe('escapeHtml', () => {
  it('replaces the five markup characters, the ampersand first', () => {
    const cases = [
      ['a < b > c', 'a &lt; b &gt; c'],
      [`"q" 'a'`, '&quot;q&quot; &#39;a&#39;'],
      ['&lt;', '&amp;lt;'],
      ['', ''],
      [null, ''],
      [42, '42'],
    ];
    for (const [input, expected] of cases) assert.equal(escapeHtml(input), expected, String(input));
  });
});

describe('html template', () => {
  it('escapes values, passes trusted fragments and joins arrays', () => {
    const name = '<img src=x onerror=1>';
    const out = html`<p title="${name}">${name}${html`<b>ok</b>`}${['<i>', html`<u>${'&'}</u>`]}${null}${false}</p>`;
    assert.equal(
      String(out),
      '<p title="&lt;img src=x onerror=1&gt;">&lt;img src=x onerror=1&gt;<b>ok</b>&lt;i&gt;<u>&amp;</u></p>',
    );
  });

  it('refuses strings that only look like a template', () => {
    const forged = [JSON.parse('["<b>x</b>"]'), Object.freeze(['<b>x</b>']), 'x', null];
    for (const strings of forged) assert.throws(() => html(strings), TypeError, JSON.stringify(strings));
  });
});

// What a page might pass that did not come from a template: text from data
// above all, and objects made to look like a fragment.
const UNTRUSTED = [
  ['a string', '<p>a</p>'],
  ['a number', 42],
  ['a plain object', { markup: '<b>x</b>', toString: () => '<b>x</b>' }],
  ['an object on the fragment prototype', Object.create(Trusted.prototype, { markup: { value: '<b>x</b>' } })],
];

describe('setMarkup', () => {
  it('puts a template fragment in, an absent one as nothing', () => {
    const cases = [
      [html`<b>${'<i>'}</b>`, '<b>&lt;i&gt;</b>'],
      [renderMarkdown('**a**'), '<p><strong>a</strong></p>'],
      [undefined, ''],
      [null, ''],
    ];
    for (const [markup, expected] of cases) {
      const element = { innerHTML: 'old' };
      setMarkup(element, markup);
      assert.equal(element.innerHTML, expected, String(markup));
    }
  });

  it('refuses anything that is not a fragment of this module, and leaves the element', () => {
    for (const [what, markup] of UNTRUSTED) {
      const element = { innerHTML: 'old' };
      assert.throws(() => setMarkup(element, markup), TypeError, what);
      assert.equal(element.innerHTML, 'old', what);
    }
    assert.throws(() => new Trusted(undefined, '<b>x</b>'), TypeError);
    assert.throws(() => new Trusted(Symbol('markup mint'), '<b>x</b>'), TypeError);
    const fragment = html`<b>ok</b>`;
    assert.throws(() => {
      fragment.markup = '<img src=x>';
    }, TypeError);
  });

  it('is the only code under assets that writes markup into an element', () => {
    const writes = [
      'el.innerHTML = x',
      'el.innerHTML+=x',
      'el.outerHTML = x',
      "el['innerHTML'] = x",
      'el.insertAdjacentHTML("beforeend", x)',
      'el.innerHTML ??= x',
    ];
    for (const line of writes) assert.match(line, MARKUP_WRITE, line);
    for (const line of ['el.textContent = x', "if (el.innerHTML === '') x()", 'setMarkup(el, x)']) {
      assert.doesNotMatch(line, MARKUP_WRITE, line);
    }
    const found = [];
    for (const path of scriptsUnder(ASSETS)) {
      readFileSync(path, 'utf8')
        .split('\n')
        .forEach((line, i) => {
          if (MARKUP_WRITE.test(line)) found.push(`${relative(ASSETS, path)}:${i + 1}`);
        });
    }
    // Only setMarkup's own line, in markup.js.
    assert.equal(found.length, 1, found.join(', '));
    assert.match(found[0], /^markup\.js:\d+$/);
  });
});

describe('renderMarkdown', () => {
  const cases = [
    ['##### Title', '<p>##### Title</p>'],
    ['#Title', '<p>#Title</p>'],
    ['# One', '<h2>One</h2>'],
    ['#### Four', '<h5>Four</h5>'],
    ['- a\n1. b', '<ul>\n<li>a</li>\n</ul>\n<ol>\n<li>b</li>\n</ol>'],
    ['first line\nsecond line', '<p>first line second line</p>'],
    ['- item\ntext after', '<ul>\n<li>item</li>\n</ul>\n<p>text after</p>'],
    ['1) not a list', '<p>1) not a list</p>'],
    ['- a\n   * b', '<ul>\n<li>a</li>\n<li>b</li>\n</ul>'],
    ['para\r\n\r\nnext  ', '<p>para</p>\n<p>next</p>'],
    ['**bold** and `co**de**`', '<p><strong>bold</strong> and <code>co<strong>de</strong></code></p>'],
    [
      '[site](https://example.com/a?b=1&c=2)',
      '<p><a href="https://example.com/a?b=1&amp;c=2" data-external>site</a></p>',
    ],
    ['[mail](mailto:me@example.com)', '<p><a href="mailto:me@example.com" data-external>mail</a></p>'],
    ['[x](http://example.com)', '<p>[x](http://example.com)</p>'],
    ['[x](javascript:alert(1))', '<p>[x](javascript:alert(1))</p>'],
    ['[x](https://a b)', '<p>[x](https://a b)</p>'],
    ['<script>alert(1)</script>', '<p>&lt;script&gt;alert(1)&lt;/script&gt;</p>'],
    ['[a"b](https://x/"onmouseover=1)', '<p><a href="https://x/&quot;onmouseover=1" data-external>a&quot;b</a></p>'],
    ['', ''],
  ];
  for (const [source, expected] of cases) {
    it(JSON.stringify(source), () => assert.equal(String(renderMarkdown(source)), expected));
  }
});

// In a real page: the hostile texts of the injection check stay text when
// they come through the template, and are refused when they come as text.
describe('setMarkup in a page', () => {
  let browser;
  let page;
  const source = readFileSync(new URL('../assets/markup.js', import.meta.url), 'utf8');
  before(async () => {
    browser = await launchBrowser();
    page = await newPage(browser);
    await watchInjection(page);
    await page.goto('data:text/html,<div id="root"></div>');
    await page.addScriptTag({ type: 'module', content: `${source}\nwindow.markup = { html, setMarkup };` });
    await page.waitForFunction(() => window.markup);
  });
  after(() => browser?.close());

  it('shows each hostile text as text and refuses it as markup', async () => {
    const results = await page.evaluate((payloads) => {
      const { html, setMarkup } = window.markup;
      const root = document.getElementById('root');
      return payloads.map((payload) => {
        let refused = false;
        try {
          setMarkup(root, payload);
        } catch (error) {
          refused = error instanceof TypeError;
        }
        setMarkup(root, html`<p title="${payload}">${payload}</p><textarea>${payload}</textarea>`);
        const p = root.querySelector('p');
        return {
          refused,
          text: p.textContent === payload && p.title === payload,
          area: root.querySelector('textarea').value === payload,
        };
      });
    }, HOSTILE);
    for (const [i, result] of results.entries()) {
      assert.deepEqual(result, { refused: true, text: true, area: true }, HOSTILE[i]);
    }
    await assertNoInjection(page);
  });
});
