// Hit testing, shapes made from a drag, the view's fit and zoom, and what an
// export sends.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import { DEFAULT_FRAME, createDocument } from '../../assets/editor/document.js';
import { exportHeaders, parseQuery } from '../../assets/editor/output.js';
import { defaultOptions, hitTest, newShape, toolForKey } from '../../assets/editor/tools.js';
import { createViewport, fitViewport, toDocument, zoomViewport } from '../../assets/editor/view.js';

const box = { x: 100, y: 100, w: 100, h: 60 };
const shape = (type, over = {}) => ({ id: 1, type, color: '#EF4444', width: 4, box, ...over });

describe('hitTest', () => {
  it('hits outlines near their border and filled shapes anywhere inside', () => {
    // reach = tolerance 4 + half the width 2 = 6
    const cases = [
      ['rect outline, on the border', shape('rect'), { x: 100, y: 130 }, true],
      ['rect outline, 6 outside', shape('rect'), { x: 94, y: 130 }, true],
      ['rect outline, 7 outside', shape('rect'), { x: 93, y: 130 }, false],
      ['rect outline, deep inside', shape('rect'), { x: 150, y: 130 }, false],
      ['rect filled, deep inside', shape('rect', { fill: true }), { x: 150, y: 130 }, true],
      ['ellipse outline, on the rim', shape('ellipse'), { x: 200, y: 130 }, true],
      ['ellipse outline, centre', shape('ellipse'), { x: 150, y: 130 }, false],
      ['ellipse filled, centre', shape('ellipse', { fill: true }), { x: 150, y: 130 }, true],
      ['ellipse outline, corner of its box', shape('ellipse'), { x: 101, y: 101 }, false],
      [
        'arrow, beside the shaft',
        { id: 1, type: 'arrow', width: 4, a: { x: 0, y: 0 }, b: { x: 100, y: 0 } },
        { x: 50, y: 6 },
        true,
      ],
      [
        'arrow, past its end',
        { id: 1, type: 'arrow', width: 4, a: { x: 0, y: 0 }, b: { x: 100, y: 0 } },
        { x: 107, y: 0 },
        false,
      ],
      [
        'marker of width 8, 8 from its path',
        {
          id: 1,
          type: 'marker',
          width: 8,
          points: [
            { x: 0, y: 0 },
            { x: 50, y: 0 },
          ],
        },
        { x: 25, y: 8 },
        true,
      ],
      [
        'marker of width 8, 9 from its path',
        {
          id: 1,
          type: 'marker',
          width: 8,
          points: [
            { x: 0, y: 0 },
            { x: 50, y: 0 },
          ],
        },
        { x: 25, y: 9 },
        false,
      ],
      ['pen dot', { id: 1, type: 'pen', width: 4, points: [{ x: 10, y: 10 }] }, { x: 14, y: 14 }, true],
      ['highlight, 2 outside its box', shape('highlight'), { x: 98, y: 130 }, true],
      ['blur, 3 outside its box', shape('blur'), { x: 97, y: 130 }, false],
    ];
    for (const [name, s, p, expected] of cases) assert.equal(hitTest([s], p, 4) !== null, expected, name);
  });

  it('finds the topmost shape first', () => {
    const below = shape('rect', { id: 1, fill: true });
    const above = shape('rect', { id: 2, fill: true });
    assert.equal(hitTest([below, above], { x: 150, y: 130 }, 4).id, 2);
    assert.equal(hitTest([], { x: 0, y: 0 }, 4), null);
  });
});

describe('newShape', () => {
  const options = defaultOptions();
  it('keeps 15 degree steps for lines and squares for boxes with Shift', () => {
    const start = { x: 100, y: 100 };
    const at50 = { x: 100 + 100 * Math.cos((50 * Math.PI) / 180), y: 100 + 100 * Math.sin((50 * Math.PI) / 180) };
    const arrow = newShape('arrow', 5, options, start, at50, true);
    assert.ok(Math.abs(Math.atan2(arrow.b.y - 100, arrow.b.x - 100) - Math.PI / 4) < 1e-9);
    assert.ok(Math.abs(Math.hypot(arrow.b.x - 100, arrow.b.y - 100) - 100) < 1e-9);
    assert.deepEqual(newShape('rect', 5, options, start, { x: 130, y: 90 }, true).box, { x: 100, y: 70, w: 30, h: 30 });
    assert.deepEqual(newShape('ellipse', 5, options, start, { x: 100, y: 140 }, true).box, {
      x: 100,
      y: 100,
      w: 40,
      h: 40,
    });
    assert.deepEqual(newShape('highlight', 5, options, start, { x: 130, y: 90 }, true).box, {
      x: 100,
      y: 90,
      w: 30,
      h: 10,
    });
  });

  it('takes the options and writes the fields in their stored order', () => {
    assert.deepEqual(Object.keys(newShape('rect', 5, options, { x: 0, y: 0 }, { x: 9, y: 9 }, false)), [
      'id',
      'color',
      'width',
      'type',
      'box',
      'rounded',
      'fill',
    ]);
    assert.equal(newShape('blur', 5, options, { x: 0, y: 0 }, { x: 9, y: 9 }, false).strength, 10);
    assert.equal(newShape('pixelate', 5, options, { x: 0, y: 0 }, { x: 9, y: 9 }, false).cell, 16);
    assert.deepEqual(newShape('pen', 5, options, { x: 1, y: 2 }, { x: 9, y: 9 }, false).points, [{ x: 1, y: 2 }]);
    assert.deepEqual([toolForKey('x')?.id, toolForKey('N')?.id, toolForKey('q')], ['pixelate', 'step', undefined]);
  });
});

describe('view', () => {
  it('fits without enlarging and centres above the tool bar', () => {
    const view = createViewport();
    fitViewport(view, createDocument(4000, 3000), 1180, 748);
    assert.ok(Math.abs(view.scale - Math.min(1116 / 4000, 608 / 3000)) < 1e-12);
    fitViewport(view, createDocument(200, 100), 1180, 748);
    assert.deepEqual(view, { scale: 1, ox: 490, oy: 286, fit: true });
    // With a frame the framed crop is what fits.
    const framed = { ...createDocument(800, 600), crop: { x: 100, y: 100, w: 400, h: 300 }, frame: DEFAULT_FRAME };
    fitViewport(view, framed, 1180, 748);
    assert.equal(view.scale, 1);
    assert.deepEqual(toDocument(view, (1180 - 472) / 2, (672 - 372) / 2), { x: 64, y: 64 });
  });

  it('zooms about a point between 5 % and 1600 %', () => {
    const view = { scale: 1, ox: 10, oy: 20, fit: true };
    const under = toDocument(view, 300, 200);
    zoomViewport(view, 1.25, 300, 200);
    assert.deepEqual(toDocument(view, 300, 200), under);
    assert.equal(view.fit, false);
    for (let i = 0; i < 40; i += 1) zoomViewport(view, 1.25, 300, 200);
    assert.equal(view.scale, 16);
    for (let i = 0; i < 80; i += 1) zoomViewport(view, 0.8, 300, 200);
    assert.equal(view.scale, 0.05);
  });
});

describe('export request', () => {
  it('asks the history to take new edits once and names the item after', () => {
    const cases = [
      ['no edits', { action: 'copy', edits: 0, recordedMark: -1, recordedHistoryId: null }, { 'x-mv-action': 'copy' }],
      [
        'new edits',
        { action: 'copy', edits: 2, recordedMark: -1, recordedHistoryId: null },
        { 'x-mv-action': 'copy', 'x-mv-history': '1' },
      ],
      [
        'recorded',
        { action: 'save', edits: 2, recordedMark: 2, recordedHistoryId: 90 },
        { 'x-mv-action': 'save', 'x-mv-history-id': '90' },
      ],
      [
        'recorded, not taken',
        { action: 'pin', edits: 2, recordedMark: 2, recordedHistoryId: null },
        { 'x-mv-action': 'pin' },
      ],
      [
        'edited again',
        { action: 'copy', edits: 3, recordedMark: 2, recordedHistoryId: 90 },
        { 'x-mv-action': 'copy', 'x-mv-history': '1' },
      ],
      [
        'save as',
        {
          action: 'saveAs',
          path: "C:\\Users\\Jürgen\\ドキュメ (1)\\a b-c_d.e!~*'.png",
          edits: 0,
          recordedMark: -1,
          recordedHistoryId: null,
        },
        {
          'x-mv-action': 'saveAs',
          'x-mv-path': "C%3A%5CUsers%5CJ%C3%BCrgen%5C%E3%83%89%E3%82%AD%E3%83%A5%E3%83%A1%20(1)%5Ca%20b-c_d.e!~*'.png",
        },
      ],
      [
        'lone surrogate',
        { action: 'saveAs', path: 'a\uD800.png', edits: 0, recordedMark: -1, recordedHistoryId: null },
        { 'x-mv-action': 'saveAs', 'x-mv-path': 'a%EF%BF%BD.png' },
      ],
    ];
    for (const [name, input, expected] of cases) assert.deepEqual(exportHeaders(input), expected, name);
  });

  it('reads the query, capture first', () => {
    const cases = [
      ['?capture=3', { capture: 3, history: null }],
      ['history=12', { capture: null, history: 12 }],
      ['capture=3&history=12', { capture: 3, history: null }],
      ['capture=x&history=4', { capture: null, history: 4 }],
      ['capture=-1', { capture: null, history: null }],
      ['capture=99999999999999999999', { capture: null, history: null }],
      ['', { capture: null, history: null }],
    ];
    for (const [query, expected] of cases) assert.deepEqual(parseQuery(query), expected, query);
  });
});
