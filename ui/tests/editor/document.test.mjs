// The editor's document: its stored form, what a stored document may hold,
// the shape operations, frame geometry, and the undo history with its
// edit counter.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  DEFAULT_FRAME,
  LIMITS,
  createDocument,
  frameLayout,
  isDegenerate,
  moveHandle,
  nextStepNumber,
  parseEditDocument,
  serializeEditDocument,
  shapeBounds,
  translateShape,
} from '../../assets/editor/document.js';
import { EditHistory, EditSession } from '../../assets/editor/history.js';

const arrow = { id: 1, color: '#EF4444', width: 4, type: 'arrow', a: { x: 1.5, y: 2 }, b: { x: 30, y: 40.25 } };
const rect = {
  id: 7,
  color: '#3B82F6',
  width: 2,
  type: 'rect',
  box: { x: 10, y: 10, w: 50, h: 20 },
  rounded: true,
  fill: false,
  extra: 'kept',
};
const text = {
  id: 3,
  type: 'text',
  color: '#FFFFFF',
  width: 2,
  at: { x: 5, y: 5 },
  text: 'a\n\nlonger',
  size: 24,
  bg: true,
};
const pen = {
  id: 4,
  color: '#22C55E',
  width: 4,
  type: 'pen',
  points: [
    { x: 0, y: 0 },
    { x: 10, y: 5 },
  ],
};
const stored = (over = {}) =>
  JSON.stringify({ v: 1, width: 800, height: 600, crop: null, shapes: [arrow], frame: null, ...over });

describe('stored document', () => {
  it('round-trips crop, shapes and frame in a fixed key order', () => {
    const doc = {
      ...createDocument(800, 600),
      crop: { x: 1, y: 2, w: 300.5, h: 200 },
      shapes: [arrow, rect, text, pen],
      frame: { ...DEFAULT_FRAME, bg: 3 },
    };
    const textForm = serializeEditDocument(doc);
    assert.match(
      textForm,
      /^\{"v":1,"width":800,"height":600,"crop":\{"x":1,"y":2,"w":300.5,"h":200\},"shapes":\[\{"id":1,"color"/,
    );
    assert.ok(!/\s"|":\s/.test(textForm.replace(/"text":"[^"]*"/, '')), 'compact');
    assert.deepEqual(parseEditDocument(textForm, 800, 600), doc);
    assert.match(serializeEditDocument(createDocument(10, 10)), /"frame":null\}$/);
  });

  it('refuses documents of another image, version or shape list', () => {
    const cases = [
      ['not json', 'a {'],
      ['an array', '[1]'],
      ['null', 'null'],
      ['version 2', stored({ v: 2 })],
      ['version as text', stored({ v: '1' })],
      ['one pixel wider', stored({ width: 801 })],
      ['one pixel lower', stored({ height: 599 })],
      ['no shapes', JSON.stringify({ v: 1, width: 800, height: 600 })],
      ['shapes not a list', stored({ shapes: {} })],
    ];
    for (const [name, textForm] of cases) assert.equal(parseEditDocument(textForm, 800, 600), null, name);
  });

  it('clips the crop to the image and drops what lies outside', () => {
    const cases = [
      [
        { x: -10, y: 50, w: 100, h: 700 },
        { x: 0, y: 50, w: 90, h: 550 },
      ],
      [
        { x: 700, y: 500, w: 500, h: 500 },
        { x: 700, y: 500, w: 100, h: 100 },
      ],
      [{ x: 900, y: 0, w: 10, h: 10 }, null],
      [{ x: 10, y: 10, w: 0, h: 10 }, null],
      [{ x: 10, y: 10, w: 'wide', h: 10 }, null],
      ['whole', null],
    ];
    for (const [crop, expected] of cases)
      assert.deepEqual(parseEditDocument(stored({ crop }), 800, 600).crop, expected, JSON.stringify(crop));
  });

  it('drops malformed shapes and frames one by one', () => {
    const bad = [
      { ...arrow, type: 'star' },
      { ...arrow, id: '1' },
      { ...arrow, width: null },
      { ...arrow, color: 5 },
      { ...arrow, b: { x: 1 } },
      { ...pen, points: [] },
      {
        ...pen,
        points: [
          { x: 0, y: 0 },
          { x: 'a', y: 0 },
        ],
      },
      { ...text, text: 5 },
      { id: 9, type: 'step', color: '#000000', width: 2, at: { x: 0, y: 0 }, n: 1 },
      { id: 9, type: 'blur', color: '#000000', width: 2, box: { x: 0, y: 0, w: 5, h: 5 } },
      { id: 9, type: 'pixelate', color: '#000000', width: 2, box: { x: 0, y: 0, w: 5 }, cell: 8 },
      { ...rect, box: null },
      'arrow',
    ];
    const parsed = parseEditDocument(stored({ shapes: [arrow, ...bad, rect] }), 800, 600);
    assert.deepEqual(parsed.shapes, [arrow, rect]);
    for (const frame of [
      { ...DEFAULT_FRAME, bg: 6 },
      { ...DEFAULT_FRAME, pad: 1.5 },
      { ...DEFAULT_FRAME, rounded: 1 },
      { bg: 0, pad: 1, rounded: true },
    ]) {
      const result = parseEditDocument(stored({ frame, crop: { x: 0, y: 0, w: 5, h: 5 } }), 800, 600);
      assert.equal(result.frame, null, JSON.stringify(frame));
      assert.deepEqual(result.shapes, [arrow]);
      assert.deepEqual(result.crop, { x: 0, y: 0, w: 5, h: 5 });
    }
  });

  it('clamps sizes that would hang the page and cuts long lists', () => {
    const box = { x: 0, y: 0, w: 50, h: 50 };
    const cases = [
      [{ id: 1, type: 'pixelate', color: '#000000', width: 2, box, cell: 0 }, 'cell', LIMITS.cell[0]],
      [{ id: 1, type: 'pixelate', color: '#000000', width: 2, box, cell: -5 }, 'cell', LIMITS.cell[0]],
      [{ id: 1, type: 'pixelate', color: '#000000', width: 2, box, cell: 16 }, 'cell', 16],
      [{ id: 1, type: 'blur', color: '#000000', width: 2, box, strength: 1e9 }, 'strength', LIMITS.strength[1]],
      [{ ...text, size: 1e7 }, 'size', LIMITS.size[1]],
      [{ ...text, size: 0 }, 'size', LIMITS.size[0]],
      [{ ...arrow, width: 1e6 }, 'width', LIMITS.width[1]],
      [{ ...arrow, width: -3 }, 'width', LIMITS.width[0]],
    ];
    for (const [shape, field, expected] of cases) {
      assert.equal(
        parseEditDocument(stored({ shapes: [shape] }), 800, 600).shapes[0][field],
        expected,
        `${shape.type} ${field}`,
      );
    }
    const points = Array.from({ length: LIMITS.points + 10 }, (_, i) => ({ x: i, y: 0 }));
    const long = parseEditDocument(stored({ shapes: [{ ...pen, points }] }), 800, 600).shapes[0];
    assert.equal(long.points.length, LIMITS.points);
    assert.deepEqual(long.points.at(-1), { x: LIMITS.points - 1, y: 0 });
    const many = Array.from({ length: LIMITS.shapes + 5 }, (_, i) => ({ ...arrow, id: i + 1 }));
    assert.equal(parseEditDocument(stored({ shapes: many }), 800, 600).shapes.length, LIMITS.shapes);
  });
});

describe('shape operations', () => {
  it('moves, resizes and bounds every kind of shape without changing its input', () => {
    const frozen = structuredClone(rect);
    assert.deepEqual(translateShape(rect, 5, -5).box, { x: 15, y: 5, w: 50, h: 20 });
    assert.deepEqual(translateShape(pen, 1, 1).points, [
      { x: 1, y: 1 },
      { x: 11, y: 6 },
    ]);
    assert.deepEqual(translateShape(text, 1, 2).at, { x: 6, y: 7 });
    assert.deepEqual(translateShape(arrow, 1, 0).b, { x: 31, y: 40.25 });
    // Dragging the top-left corner past the bottom-right flips the box.
    assert.deepEqual(moveHandle(rect, 0, { x: 100, y: 50 }).box, { x: 60, y: 30, w: 40, h: 20 });
    assert.deepEqual(moveHandle(rect, 1, { x: 0, y: 0 }).box, { x: 0, y: 0, w: 10, h: 30 });
    assert.deepEqual(moveHandle(arrow, 1, { x: 9, y: 9 }).b, { x: 9, y: 9 });
    assert.equal(moveHandle(text, 0, { x: 9, y: 9 }), text);
    assert.deepEqual(rect, frozen);
    // Three lines, the longest six characters, padded by 0.4 × size with a background.
    const bounds = shapeBounds({ ...text, size: 20 });
    for (const [key, value] of Object.entries({ x: -3, y: -3, w: 6 * 20 * 0.62 + 16, h: 3 * 25 + 16 })) {
      assert.ok(Math.abs(bounds[key] - value) < 1e-9, key);
    }
    assert.deepEqual(shapeBounds({ id: 1, type: 'step', at: { x: 50, y: 50 }, n: 1, size: 24 }), {
      x: 32,
      y: 32,
      w: 36,
      h: 36,
    });
  });

  it('tells shapes too small to keep', () => {
    const cases = [
      [{ ...arrow, a: { x: 0, y: 0 }, b: { x: 3, y: 0 } }, true],
      [{ ...arrow, a: { x: 0, y: 0 }, b: { x: 4, y: 0 } }, false],
      [{ ...pen, points: [{ x: 0, y: 0 }] }, true],
      [pen, false],
      [{ ...text, text: ' \n ' }, true],
      [{ ...rect, box: { x: 0, y: 0, w: 2.9, h: 50 } }, true],
      [{ ...rect, box: { x: 0, y: 0, w: 3, h: 3 } }, false],
      [{ id: 1, type: 'step', at: { x: 0, y: 0 }, n: 1, size: 24 }, false],
    ];
    for (const [shape, expected] of cases) assert.equal(isDegenerate(shape), expected, JSON.stringify(shape));
  });

  it('numbers steps after the largest, never renumbering', () => {
    const step = (n) => ({ id: n, type: 'step', n, size: 24, at: { x: 0, y: 0 } });
    assert.equal(nextStepNumber([]), 1);
    assert.equal(nextStepNumber([step(1), step(2)]), 3); // 3 deleted
    assert.equal(nextStepNumber([step(1), step(3)]), 4); // 2 deleted
    assert.equal(nextStepNumber([arrow, step(5), step(2)]), 6);
  });

  it('lays out frames with padding and corner limits', () => {
    const cases = [
      [100, 50, 0, true, { width: 132, height: 82, pad: 16, radius: 6 }],
      [10000, 8000, 2, true, { width: 10960, height: 8960, pad: 480, radius: 32 }],
      [800, 600, 1, true, { width: 944, height: 744, pad: 72, radius: 12 }],
      [800, 600, 1, false, { width: 944, height: 744, pad: 72, radius: 0 }],
      [800, 600, 7, true, { width: 944, height: 744, pad: 72, radius: 12 }], // unknown padding: M
    ];
    for (const [w, h, pad, rounded, expected] of cases) {
      const layout = frameLayout(w, h, { ...DEFAULT_FRAME, pad, rounded });
      assert.deepEqual(
        { width: layout.width, height: layout.height, pad: layout.pad, radius: layout.radius },
        expected,
      );
      assert.equal(layout.x, expected.pad);
    }
  });
});

describe('history of edits', () => {
  it('keeps at most the limit of undo steps and forgets redo on a new change', () => {
    const history = new EditHistory(100);
    for (let i = 0; i < 101; i += 1) history.push(i);
    assert.equal(history.past.length, 100);
    assert.equal(history.past[0], 1);
    assert.equal(history.undo('now'), 100);
    assert.ok(history.canRedo());
    assert.equal(history.redo(100), 'now');
    history.undo('now');
    history.push('other');
    assert.equal(history.canRedo(), false);
    const empty = new EditHistory();
    assert.equal(empty.undo('x'), null);
    assert.deepEqual([empty.past, empty.future], [[], []]);
  });

  it('counts every change, drag, undo and redo as an edit that only grows', () => {
    const session = new EditSession({
      ...createDocument(100, 100),
      shapes: [
        { ...arrow, id: 1 },
        { ...arrow, id: 7 },
        { ...arrow, id: 3 },
      ],
    });
    assert.equal(session.takeId(), 8);
    assert.equal(session.hasUnsaved(), false);
    session.commitChange((d) => d.shapes.push({ ...rect, id: 8 }));
    session.commitChange((d) => (d.crop = { x: 0, y: 0, w: 10, h: 10 }));
    session.commitChange((d) => (d.frame = { ...DEFAULT_FRAME }));
    assert.equal(session.edits, 3);
    assert.ok(session.undo());
    assert.equal(session.doc.frame, null);
    assert.ok(session.undo());
    assert.equal(session.doc.crop, null);
    assert.ok(session.redo());
    assert.deepEqual(session.doc.crop, { x: 0, y: 0, w: 10, h: 10 });
    assert.equal(session.edits, 6);
    session.markSaved(6);
    assert.equal(session.hasUnsaved(), false);
    const before = structuredClone(session.doc);
    session.doc.shapes[0] = translateShape(session.doc.shapes[0], 5, 5);
    session.recordDrag(before);
    assert.equal(session.edits, 7);
    assert.ok(session.undo() && session.undo() && session.undo());
    assert.equal(session.undo(), false);
    assert.equal(session.edits, 10);
    assert.equal(session.doc.shapes.length, 3);
    assert.ok(session.hasUnsaved(), 'undoing everything still leaves unsaved changes');
    assert.equal(session.takeId(), 9, 'ids are not rolled back');
  });
});
