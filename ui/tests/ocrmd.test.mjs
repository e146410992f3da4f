import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { ocrToMarkdown } from '../assets/ocrmd.js';

// A recognised line of one word box per blank-separated word.
function line(text, { x = 10, y, h = 16 }) {
  const words = text.split(' ').map((word, i) => ({ text: word, x: x + i * 40, y, w: 30, h }));
  return { text, words };
}

// Lines stacked from the top, each placed `gap` below the previous one.
function stack(...specs) {
  let y = 0;
  return specs.map(([text, { gap = 4, ...rest } = {}]) => {
    const h = rest.h ?? 16;
    const built = line(text, { ...rest, y });
    y += h + gap;
    return built;
  });
}

describe('ocrToMarkdown', () => {
  const cases = [
    [
      'a large line becomes a level-one heading',
      stack(['Title', { h: 30 }], ['body one'], ['body two']),
      '# Title\n\nbody one body two\n',
    ],
    [
      '1.75 times the median, 90 long: level two',
      stack(['a'.repeat(90), { h: 28 }], ['x'], ['y']),
      `## ${'a'.repeat(90)}\n\nx y\n`,
    ],
    [
      '1.75 times the median, 120 long: body text',
      stack(['a'.repeat(120), { h: 28 }], ['x'], ['y']),
      `${'a'.repeat(120)} x y\n`,
    ],
    [
      '1.3 times, 100 long: level two',
      stack(['b'.repeat(100), { h: 20.8 }], ['x', { h: 16 }], ['y']),
      `## ${'b'.repeat(100)}\n\nx y\n`,
    ],
    ['1.3 times, 101 long: body text', stack(['b'.repeat(101), { h: 20.8 }], ['x'], ['y']), `${'b'.repeat(101)} x y\n`],
    ['a hyphen and a number is a bullet item', stack(['-5']), '- 5\n'],
    ['a bullet alone is a plain line', stack(['•']), '•\n'],
    ['a decimal is a plain line', stack(['1.5 litres']), '1.5 litres\n'],
    ['three digits and a full stop are plain', stack(['123. x']), '123. x\n'],
    ['two digits and a parenthesis: numbered', stack(['12) twelve']), '12. twelve\n'],
    [
      'consecutive items, then a paragraph',
      stack(['• one'], ['• two'], ['1. three'], ['after']),
      '- one\n- two\n1. three\n\nafter\n',
    ],
    ['a large gap breaks the paragraph', stack(['one', { gap: 15 }], ['two']), 'one\n\ntwo\n'],
    ['a gap of 0.9 × M joins', stack(['one', { gap: 14.4 }], ['two']), 'one two\n'],
    [
      'an indented bullet gets two blanks',
      stack(['• top'], ['• sub', { x: 40 }], ['1. num', { x: 40 }]),
      '- top\n  - sub\n1. num\n',
    ],
    [
      'markup characters are escaped',
      stack(['# a*b_c|d [e] <f> `g` \\'], ['- [x]']),
      '\\# a\\*b\\_c\\|d \\[e\\] \\<f\\> \\`g\\` \\\\\n\n- \\[x\\]\n',
    ],
    ['escaped inside a heading', stack(['#1_x', { h: 30 }], ['a'], ['b']), '# \\#1\\_x\n\na b\n'],
    ['lines without boxes: one paragraph each', [{ text: ' one ', words: [] }, { text: 'two*' }], 'one\n\ntwo\\*\n'],
    ['all lines empty: the empty text', [{ text: '  ', words: [] }, { text: '' }], ''],
    ['no lines at all', [], ''],
    [
      'a word without a box keeps its text and leaves the geometry to the others',
      (() => {
        const lines = stack(['Title', { h: 30 }], ['body one'], ['body two']);
        lines[0].words.push({ text: 'end', x: null, y: null, w: null, h: null });
        lines[1].words[0] = { ...lines[1].words[0], y: null };
        return lines;
      })(),
      '# Title end\n\nbody one body two\n',
    ],
  ];
  for (const [name, lines, expected] of cases) {
    it(name, () => assert.equal(ocrToMarkdown(lines), expected));
  }
});
