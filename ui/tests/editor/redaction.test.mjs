// Personal data in recognised text: each rule with a good and a bad check
// digit, numbers touching other digits, overlapping rules, and the areas
// built from word boxes.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { cellFor, countKinds, findSensitive, redactAreas, uncoveredAreas } from '../../assets/editor/redaction.js';

const kinds = (text) => findSensitive(text).map((f) => [f.kind, text.slice(f.start, f.end)]);

describe('findSensitive', () => {
  it('finds each rule with a good check and misses it with a bad one', () => {
    // [kind, valid text, the same with a broken check (or null: no check)]
    const cases = [
      ['rrn', '900101-1234567', null], // Korea
      ['rrn', '11010519491231002X', '110105194912310021'], // China
      ['rrn', 'A123456789', 'A123456788'], // Taiwan
      ['rrn', '2 55 08 14 168 025 38', '2 55 08 14 168 025 39'], // France
      ['rrn', '2 69 05 2A 123 456 88', '2 69 05 2A 123 456 87'], // France, Corsica
      ['rrn', '111.444.777-35', '111.444.777-36'], // Brazil
      ['rrn', '112-233-445 95', '112-233-445 96'], // Russia
      ['rrn', '12345678Z', '12345678A'], // Spain, DNI
      ['rrn', 'X-1234567-L', 'X-1234567-M'], // Spain, NIE
      ['rrn', 'T220001293', 'T220001294'], // Germany
      ['rrn', '3201011501900001', '3201013501900001'], // Indonesia, day 35
      ['rrn', '001099012345', null], // Viet Nam
      ['rrn', '123456789018', '123456789019'], // Japan
      ['rrn', '123-45-6789', '666-45-6789'], // United States
      ['account', 'DE89 3704 0044 0532 0130 00', 'DE89 3704 0044 0532 0130 01'],
      ['account', 'GB82 WEST 1234 5698 7654 32', 'GB83 WEST 1234 5698 7654 32'],
      ['card', '4111 1111 1111 1111', '4111 1111 1111 1112'],
      ['card', '378282246310005', '378282246310006'],
      ['email', 'Ana.M+x@mail.example.CO', null],
      ['phone', '+82 10-1234-5678', null],
      ['phone', '1588-1234', null],
      ['account', '110-123-456789', '110-12-45'],
      ['ip', '255.255.255.255', '256.1.1.1'],
    ];
    for (const [kind, good, bad] of cases) {
      assert.deepEqual(kinds(`see ${good} here`), [[kind, good]], good);
      if (bad) assert.ok(!kinds(`see ${bad} here`).some(([k, t]) => k === kind && t === bad), bad);
    }
  });

  it('keeps identity numbers out of longer runs of digits', () => {
    const cases = [
      ['4111 1111 1111 1111', [['card', '4111 1111 1111 1111']]], // not Japan's first twelve digits
      ['9001011234567', []], // Korea needs its hyphen
      ['900101 - 1234567', [['rrn', '900101 - 1234567']]],
      ['7 123-45-6789', []], // touches a digit through a space
      ['123-45-6789-1', [['account', '123-45-6789-1']]], // the account rule may still take it
      ['1.123-45-6789', []],
      ['ab 123-45-6789.', [['rrn', '123-45-6789']]], // a full stop without a digit after it
      ['11010519491231002x', [['rrn', '11010519491231002x']]], // lower-case check character
    ];
    for (const [text, expected] of cases) assert.deepEqual(kinds(text), expected, text);
  });

  it('lets earlier rules win overlaps and keeps findings in text order', () => {
    const cases = [
      ['02-1234-5678', [['phone', '02-1234-5678']]], // also an account number
      ['x.02-1234-5678', [['account', '02-1234-5678']]], // a phone may not follow a full stop
      ['502-1234-5678', [['account', '502-1234-5678']]],
      [
        'ip 10.0.0.1 mail a@b.io card 4111-1111-1111-1111',
        [
          ['ip', '10.0.0.1'],
          ['email', 'a@b.io'],
          ['card', '4111-1111-1111-1111'],
        ],
      ],
      [
        '4111 1111 1111 1111 and 123456789018',
        [
          ['card', '4111 1111 1111 1111'],
          ['rrn', '123456789018'],
        ],
      ],
    ];
    for (const [text, expected] of cases) assert.deepEqual(kinds(text), expected, text);
  });
});

const word = (text, x, y, w = 10 * text.length, h = 14) => ({ text, x, y, w, h });

describe('redactAreas', () => {
  it('covers whole words plus a margin, line by line', () => {
    const lines = [
      { words: [] },
      { words: [word('Mail:', 0, 0), word('me@example.com', 60, 0), word('or', 210, 0)] },
      {
        words: [
          word('Card', 0, 30),
          word('4111', 50, 30, 40),
          word('1111', 95, 30, 40),
          word('1111', 140, 30, 40),
          word('1111', 185, 30, 40),
        ],
      },
      { words: [word('ID:900101-1234567', 0, 60)] }, // a label glued to the number
    ];
    assert.deepEqual(redactAreas(lines), [
      { kind: 'email', text: 'me@example.com', box: { x: 57, y: -3, w: 146, h: 20 } },
      { kind: 'card', text: '4111 1111 1111 1111', box: { x: 47, y: 27, w: 181, h: 20 } },
      { kind: 'rrn', text: '900101-1234567', box: { x: -3, y: 57, w: 176, h: 20 } },
    ]);
  });

  it('finds a span across a word without a box and covers the words that have one', () => {
    const lines = [
      {
        words: [
          { text: '4111', x: null, y: 30, w: 40, h: 14 },
          word('1111', 95, 30, 40),
          word('1111', 140, 30, 40),
          word('1111', 185, 30, 40),
        ],
      },
      { words: [{ text: 'me@example.com', x: 0, y: null, w: 140, h: 14 }] },
    ];
    assert.deepEqual(redactAreas(lines), [
      { kind: 'card', text: '4111 1111 1111 1111', box: { x: 92, y: 27, w: 136, h: 20 } },
    ]);
  });

  it('drops areas a blur or mosaic already holds entirely', () => {
    const area = { kind: 'email', text: 'a@b.io', box: { x: 10, y: 10, w: 50, h: 20 } };
    const cases = [
      [[{ type: 'blur', box: { x: 10, y: 10, w: 50, h: 20 } }], []], // edges may coincide
      [[{ type: 'pixelate', box: { x: 0, y: 0, w: 100, h: 100 } }], []],
      [[{ type: 'blur', box: { x: 11, y: 10, w: 60, h: 20 } }], [area]], // partly
      [[{ type: 'rect', box: { x: 0, y: 0, w: 100, h: 100 } }], [area]], // filled boxes do not count
      [[{ type: 'highlight', box: { x: 0, y: 0, w: 100, h: 100 } }], [area]],
    ];
    for (const [shapes, expected] of cases) assert.deepEqual(uncoveredAreas([area], shapes), expected);
  });

  it('sizes cells from the height and counts kinds by first appearance', () => {
    for (const [h, cell] of [
      [20, 8],
      [10, 6],
      [80, 24],
      [40, 16],
    ])
      assert.equal(cellFor({ h }), cell, String(h));
    const areas = [{ kind: 'rrn' }, { kind: 'email' }, { kind: 'rrn' }];
    assert.deepEqual(countKinds(areas), [
      ['rrn', 2],
      ['email', 1],
    ]);
  });
});
