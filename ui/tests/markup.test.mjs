import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { escapeHtml, html, renderMarkdown, trusted } from '../assets/markup.js';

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
    ['[site](https://example.com/a?b=1&c=2)', '<p><a href="https://example.com/a?b=1&amp;c=2" data-external>site</a></p>'],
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
