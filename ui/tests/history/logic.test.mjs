// The history view's pure rules: names, groups, paging, picking, the
// proposed file names and the image difference.
import assert from 'node:assert/strict';
import { describe, it } from 'node:test';
import {
  appDisplayName,
  clickTile,
  createHistoryState,
  dayGroups,
  dayLabel,
  historyQuery,
  pruneToPage,
  showsLoadMore,
} from '../../assets/main/history/state.js';
import {
  bugReportName,
  bulkPdfName,
  collectionExportName,
  fileBase,
  lastPathPart,
  stepsExportName,
} from '../../assets/main/history/names.js';
import { changedAreas, compareOrder, diffImages, frameWidth, percentText } from '../../assets/main/history/diff.js';

describe('history view state', () => {
  it('names apps by their executable without path or extension', () => {
    const cases = [
      ['C:\\Tools\\notepad.EXE', 'Notepad'],
      ['/usr/bin/code', 'Code'],
      ['chrome.exe', 'Chrome'],
      ['setup.exe.bak', 'Setup.exe.bak'],
      ['', ''],
      ['C:\\dir\\', ''],
    ];
    for (const [app, name] of cases) assert.equal(appDisplayName(app), name, app);
  });

  it('sends the five query keys, an empty app as null, and can drop the collection', () => {
    const state = createHistoryState();
    state.text = ' a ';
    assert.deepEqual(historyQuery(state), {
      text: ' a ',
      app: null,
      favoritesOnly: false,
      collection: null,
      limit: 120,
    });
    state.app = 'x.exe';
    state.collection = 7;
    assert.deepEqual(Object.keys(historyQuery(state, { withCollection: false })), [
      'text',
      'app',
      'favoritesOnly',
      'limit',
    ]);
    assert.equal(historyQuery(state).app, 'x.exe');
  });

  it('groups consecutive days and labels today and yesterday at render time', () => {
    const items = ['2026-03-01 23:59:00', '2026-03-01 00:01:00', '2026-02-28 23:59:59', '2026-03-01 10:00:00'].map(
      (localTime, id) => ({ id, localTime }),
    );
    assert.deepEqual(
      dayGroups(items).map((g) => [g.day, g.items.map((i) => i.id)]),
      [
        ['2026-03-01', [0, 1]],
        ['2026-02-28', [2]],
        ['2026-03-01', [3]],
      ],
    );
    const cases = [
      [new Date(2026, 2, 1, 23, 59), ['history.today', 'history.yesterday']],
      [new Date(2026, 2, 2, 0, 0), ['history.yesterday', '2026-02-28']],
      [new Date(2026, 0, 1, 9), ['2026-03-01', '2026-02-28']],
    ];
    for (const [now, labels] of cases) {
      const got = ['2026-03-01', '2026-02-28'].map((day) => dayLabel(day, now));
      // The source module has no English table, so a label is its key.
      assert.deepEqual(got, labels, now.toString());
    }
    assert.equal(dayLabel('2025-12-31', new Date(2026, 0, 1)), 'history.yesterday');
  });

  it('offers more only while the page is full', () => {
    const state = createHistoryState();
    assert.equal(showsLoadMore(state), false);
    const page = (n) => ({ items: Array.from({ length: n }, (_, id) => ({ id })) });
    const cases = [
      [120, 120, true],
      [120, 119, false],
      [240, 240, true],
      [480, 480, true],
      [600, 500, false],
    ];
    for (const [limit, count, shown] of cases) {
      state.limit = limit;
      state.page = page(count);
      assert.equal(showsLoadMore(state), shown, `${limit}/${count}`);
    }
  });

  it('opens the detail on a plain click and picks with keys or while picking', () => {
    const state = createHistoryState();
    assert.equal(clickTile(state, 1, false), true);
    assert.equal(state.selected, 1);
    assert.equal(clickTile(state, 1, false), false);
    assert.equal(state.selected, null);
    clickTile(state, 1, false);
    clickTile(state, 2, true);
    assert.deepEqual([state.selected, [...state.picked]], [null, [2]]);
    clickTile(state, 3, true);
    clickTile(state, 4, true);
    clickTile(state, 5, false); // a plain click while picking picks too
    assert.deepEqual([...state.picked], [2, 3, 4, 5]);
    clickTile(state, 3, false);
    assert.deepEqual([...state.picked], [2, 4, 5]);
  });

  it('keeps only the selection and picks that the new page still holds', () => {
    const state = createHistoryState();
    state.picked = new Set([3, 1, 9]);
    state.selected = 9;
    state.page = { items: [{ id: 1 }, { id: 3 }] };
    pruneToPage(state);
    assert.deepEqual([state.selected, [...state.picked]], [null, [3, 1]]);
  });
});

describe('proposed file names', () => {
  it('replaces each run of forbidden characters by one underscore and cuts at 60', () => {
    const long = 'x'.repeat(70);
    const cases = [
      ['a/b:c', 'md', 'a_b_c_markdown.zip', 'a_b_c.zip'],
      ['a/b:c', 'pdf', 'a_b_c.pdf', 'a_b_c.pdf'],
      ['x??y', 'html', 'x_y_web.zip', 'x_y.zip'],
      ['\\/:*?"<>|', 'pdf', '_.pdf', '_.pdf'],
      ['', 'pdf', 'collection.pdf', 'steps.pdf'],
      ['', 'images', 'collection.zip', 'steps.zip'],
      [long, 'html', `${'x'.repeat(60)}_web.zip`, `${'x'.repeat(60)}.zip`],
    ];
    for (const [name, format, collection, steps] of cases) {
      assert.equal(collectionExportName(name, format), collection, `${name} ${format}`);
      assert.equal(stepsExportName(name, format), steps, `${name} ${format}`);
    }
  });

  it('never cuts a character in half', () => {
    const name = `${'a'.repeat(59)}😀tail`;
    assert.equal(fileBase(name, 'x'), 'a'.repeat(59));
    assert.equal(fileBase(`${'a'.repeat(58)}😀tail`, 'x'), `${'a'.repeat(58)}😀`);
  });

  it('proposes dated bug reports, counted PDFs and path tails', () => {
    assert.equal(bugReportName(new Date(2026, 1, 3, 9, 5, 7)), 'bug-report_20260203_090507.zip');
    assert.equal(bulkPdfName(1), 'Mirvane_1.pdf');
    const tails = [
      ['C:\\Users\\me\\a.zip', 'a.zip'],
      ['/tmp/b.pdf', 'b.pdf'],
      ['C:\\x/y\\c.zip', 'c.zip'],
      ['plain.zip', 'plain.zip'],
    ];
    for (const [path, tail] of tails) assert.equal(lastPathPart(path), tail);
  });
});

// An RGBA image of one colour with some pixels set to another.
function image(width, height, changed = [], delta = 255) {
  const data = new Uint8ClampedArray(width * height * 4);
  for (let i = 3; i < data.length; i += 4) data[i] = 255;
  for (const [x, y, channel = 0] of changed) data[(y * width + x) * 4 + channel] = delta;
  return { data, width, height };
}

describe('image difference', () => {
  it('frames changed cells as boxes grouped through all eight neighbours', () => {
    const cases = [
      [100, 100, [[17, 0]], [{ x: 16, y: 0, w: 16, h: 16 }]],
      [
        100,
        100,
        [
          [0, 0],
          [16, 16],
        ],
        [{ x: 0, y: 0, w: 32, h: 32 }],
      ],
      [
        100,
        100,
        [
          [0, 0],
          [32, 0],
        ],
        [
          { x: 0, y: 0, w: 16, h: 16 },
          { x: 32, y: 0, w: 16, h: 16 },
        ],
      ],
      [20, 20, [[19, 19]], [{ x: 16, y: 16, w: 4, h: 4 }]],
      // The larger group comes first although it was found second.
      [
        100,
        100,
        [
          [0, 0],
          [80, 80],
          [96, 96],
          [80, 96],
        ],
        [
          { x: 80, y: 80, w: 20, h: 20 },
          { x: 0, y: 0, w: 16, h: 16 },
        ],
      ],
      [100, 100, [], []],
    ];
    for (const [w, h, pixels, boxes] of cases) {
      const result = diffImages(image(w, h), image(w, h, pixels));
      assert.deepEqual(result.boxes, boxes, JSON.stringify(pixels));
      assert.equal(result.changed, pixels.length);
    }
  });

  it('counts a channel difference above 24 only, and ignores alpha', () => {
    const cases = [
      [24, 0, 0],
      [25, 0, 1],
      [25, 1, 1],
      [25, 2, 1],
      [255, 3, 0],
    ];
    for (const [delta, channel, changed] of cases) {
      const result = diffImages(image(4, 4), image(4, 4, [[1, 1, channel]], delta));
      assert.equal(result.changed, changed, `${delta} on ${channel}`);
    }
  });

  it('compares the shared top-left area of images of different sizes', () => {
    const before = image(6, 3, [[5, 0]]); // outside the shared area
    const after = image(4, 5, [[3, 2]]);
    const result = diffImages(before, after);
    assert.deepEqual([result.width, result.height, result.changed], [4, 3, 1]);
    assert.equal(result.mask[2 * 4 + 3], 1);
    assert.equal(result.ratio, 1 / 12);
    assert.equal(diffImages(image(0, 0), image(5, 5)).ratio, 0);
  });

  it('finds 60 separate areas and sorts them by size', () => {
    const pixels = [];
    for (let i = 0; i < 60; i += 1) pixels.push([(i % 10) * 32, Math.floor(i / 10) * 32]);
    // One area of two cells, found last.
    pixels.push([(9 % 10) * 32 + 16, 5 * 32]);
    const result = diffImages(image(320, 192), image(320, 192, pixels));
    assert.equal(result.boxes.length, 60);
    assert.deepEqual(result.boxes[0], { x: 288, y: 160, w: 32, h: 16 });
  });

  it('derives the frame width and the shown share', () => {
    assert.deepEqual(
      [frameWidth(1280, 720), frameWidth(3840, 2160), frameWidth(100, 1), frameWidth(2100, 10)],
      [2, 6, 2, 4],
    );
    const shares = [
      [0.0005, '<0.1'],
      [0.001, '0.1'],
      [0.0314159, '3.1'],
      [0.426, '43'],
      [1, '100'],
    ];
    for (const [ratio, text] of shares) assert.equal(percentText(ratio), text, String(ratio));
  });

  it('puts the older capture first, the lower id on equal times', () => {
    const ids = (pair) => compareOrder(pair).map((i) => i.id);
    assert.deepEqual(
      ids([
        { id: 5, createdMs: 20 },
        { id: 9, createdMs: 10 },
      ]),
      [9, 5],
    );
    assert.deepEqual(
      ids([
        { id: 5, createdMs: 10 },
        { id: 2, createdMs: 10 },
      ]),
      [2, 5],
    );
  });

  it('keeps the grouping to one pass over a full HD mask', () => {
    const mask = new Uint8Array(1920 * 1080).fill(1);
    assert.deepEqual(changedAreas(mask, 1920, 1080), [{ x: 0, y: 0, w: 1920, h: 1080 }]);
  });
});
