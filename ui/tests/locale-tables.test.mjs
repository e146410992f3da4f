import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, it } from 'node:test';
import { compareTable, LOCALE_CODES, parseTable, pluralFaults, readTables } from '../tools/locale-tables.mjs';

const bytes = (text) => Buffer.from(text, 'utf8');

describe('locale table checks', () => {
  it('reads a flat object of strings in order', () => {
    assert.deepEqual(parseTable(bytes('{\r\n  "b": "1",\r\n  "a": "\\u00e9\\n"\r\n}\r\n')), [
      ['b', '1'],
      ['a', 'é\n'],
    ]);
    assert.deepEqual(parseTable(bytes(' {} ')), []);
  });

  it('refuses what the native reader refuses', () => {
    const cases = [
      [Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), bytes('{}')]), /byte-order mark/],
      [Buffer.from([0x7b, 0x22, 0x61, 0x22, 0x3a, 0x22, 0xc3, 0x28, 0x22, 0x7d]), /UTF-8/],
      [bytes('{"a": {"b": "c"}}'), /a string for "a"/],
      [bytes('{"a": 1}'), /a string for "a"/],
      [bytes('["a"]'), /an object/],
      [bytes('{"a": "x", "a": "y"}'), /appears twice/],
      [bytes('{"a": "x",}'), /a key/],
      [bytes('{"a": "x"} {}'), /text after/],
      [bytes('{"a": "tab\there"}'), /a string/],
      [bytes('{"a": "x"'), /, or \}/],
    ];
    for (const [input, pattern] of cases) assert.throws(() => parseTable(input), pattern, input.toString());
  });

  it('holds every language to the English keys, order and placeholders', () => {
    const english = [
      ['a.one', 'One {n}'],
      ['a.two', 'Two'],
    ];
    const cases = [
      [
        [
          ['a.one', 'Eins {n}'],
          ['a.two', 'Zwei'],
        ],
        [],
      ],
      [[['a.one', 'Eins {n}']], ['1 keys where English has 2']],
      [
        [
          ['a.two', 'Zwei'],
          ['a.one', 'Eins {n}'],
        ],
        ['key 1 is "a.two" where English has "a.one"'],
      ],
      [
        [
          ['a.one', 'Eins {n}'],
          ['a.two', ''],
        ],
        ['"a.two" is empty'],
      ],
      [
        [
          ['a.one', 'Eins {name}'],
          ['a.two', 'Zwei'],
        ],
        ['"a.one" has placeholders {{name}} where English has {{n}}'],
      ],
      [
        [
          ['a.one', 'Eins {n} {n}'],
          ['a.two', 'Zwei'],
        ],
        [],
      ],
    ];
    for (const [members, faults] of cases) assert.deepEqual(compareTable(members, english), faults);
  });

  it('holds plural forms to the categories of their language', () => {
    const cases = [
      ['en', 'one:{n} a|other:{n} b', []],
      ['en', 'plain: text | with a bar', []],
      ['ru', 'one:{n} a|few:{n} b|many:{n} c|other:{n} d', []],
      ['ko', 'one:{n} a|other:{n} b', ['plural form "one" does not exist in ko']],
      ['en', 'one:{n} a', ['plural forms lack "other"']],
      ['en', 'one:{n} a|other:{n} b|other:{n} c', ['plural form "other" appears twice']],
      ['en', 'one:{n} a|{n} b', ['form "{n} b" names no plural category', 'plural forms lack "other"']],
      ['en', 'one:|other:{n} b', ['plural form "one" is empty']],
    ];
    for (const [code, text, faults] of cases) assert.deepEqual(pluralFaults(text, code), faults, `${code} ${text}`);
    assert.deepEqual(compareTable([['a.one', 'one:{n}|other:{n}']], [['a.one', '{n}']], 'ja'), [
      '"a.one": plural form "one" does not exist in ja',
    ]);
  });

  it('passes the tables of the repository and fails a folder with a broken one', () => {
    const tables = readTables(new URL('../locales', import.meta.url).pathname);
    assert.deepEqual([...tables.keys()], LOCALE_CODES);
    const folder = mkdtempSync(join(tmpdir(), 'mv-locales-'));
    try {
      for (const code of LOCALE_CODES) {
        writeFileSync(join(folder, `${code}.json`), readFileSync(new URL(`../locales/${code}.json`, import.meta.url)));
      }
      const de = JSON.parse(readFileSync(join(folder, 'de.json'), 'utf8'));
      de['history.count'] = 'Aufnahmen';
      writeFileSync(join(folder, 'de.json'), JSON.stringify(de));
      assert.throws(() => readTables(folder), /de\.json: "history\.count" has placeholders/);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });
});
