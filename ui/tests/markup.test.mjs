import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { describe, it } from 'node:test';
import { fileURLToPath } from 'node:url';
import { escapeHtml, html, renderMarkdown, setMarkup, trusted } from '../assets/markup.js';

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
    const out = html`<p title="${name}">${name}${trusted('<b>ok</b>')}${['<i>', html`<u>${'&'}</u>`]}${null}${false}</p>`;
    assert.equal(
      String(out),
      '<p title="&lt;img src=x onerror=1&gt;">&lt;img src=x onerror=1&gt;<b>ok</b>&lt;i&gt;<u>&amp;</u></p>',
    );
  });
});

describe('setMarkup', () => {
  it('puts the markup in as text, an absent one as nothing', () => {
    const cases = [
      [html`<b>${'<i>'}</b>`, '<b>&lt;i&gt;</b>'],
      ['<p>a</p>', '<p>a</p>'],
      [undefined, ''],
      [null, ''],
    ];
    for (const [markup, expected] of cases) {
      const element = { innerHTML: 'old' };
      setMarkup(element, markup);
      assert.equal(element.innerHTML, expected, String(markup));
    }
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
