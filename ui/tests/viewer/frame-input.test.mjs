// The viewer's default mode against a fake of the program: the frame's
// input, cursor and clipboard travel to the page as the driver channel says.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { mouse, sleep, startViewerFixture } from './support.mjs';

let driver;
let viewer;
let open;
let sendInput;
let pageOf;
let close;

before(async () => {
  ({ driver, viewer, open, pageOf, sendInput, close } = await startViewerFixture());
});
after(async () => close?.());

const key = (action, keyName, code, keyCode, modifiers = 0, extra = {}) => ({
  type: 'key',
  action,
  key: keyName,
  code,
  keyCode,
  modifiers,
  repeat: false,
  location: 0,
  ...extra,
});
const press = (keyName, code, keyCode, modifiers = 0) => [
  key('down', keyName, code, keyCode, modifiers),
  key('up', keyName, code, keyCode, modifiers),
];
const chars = (text) => [...text].map((c) => ({ type: 'char', text: c, modifiers: 0 }));
const CTRL = 2;
const SHIFT = 8;

const only = (recorded, ...types) => recorded.filter((e) => types.includes(e.type));
const fieldValue = (page, id = 'field') => page.evaluate((which) => document.getElementById(which).value, id);
const focusField =
  (text, id = 'field') =>
  (page) =>
    page.evaluate(
      ([which, value]) => {
        const field = document.getElementById(which);
        field.value = value;
        field.focus();
        field.setSelectionRange(value.length, value.length);
      },
      [id, text],
    );
const selectInField =
  (text, start, end, id = 'field') =>
  (page) =>
    page.evaluate(
      ([which, value, from, to]) => {
        const field = document.getElementById(which);
        field.value = value;
        field.focus();
        field.setSelectionRange(from, to);
      },
      [id, text, start, end],
    );

describe('input', () => {
  const label = 'input';
  let page;
  before(async () => {
    // At scale 1.5: physical pixels are 1.5 CSS pixels.
    await open(label, '/viewer/input.html', { width: 600, height: 600, scale: 1.5 });
    page = pageOf(label);
  });

  const cases = [
    {
      name: 'a click, at CSS pixels of the physical point',
      events: [mouse('move', 30, 45), mouse('down', 30, 45), mouse('up', 30, 45)],
      check: (recorded) => {
        const clicks = only(recorded, 'mousedown', 'mouseup', 'click');
        assert.deepEqual(
          clicks.map((e) => [e.type, e.x, e.y, e.target, e.button]),
          [
            ['mousedown', 20, 30, 'pad', 0],
            ['mouseup', 20, 30, 'pad', 0],
            ['click', 20, 30, 'pad', 0],
          ],
        );
      },
    },
    {
      name: 'a double click, even when the second release counts one',
      events: [
        mouse('down', 30, 30),
        mouse('up', 30, 30),
        mouse('down', 30, 30, { clickCount: 2 }),
        mouse('up', 30, 30),
      ],
      check: (recorded) => {
        assert.equal(only(recorded, 'dblclick').length, 1);
        assert.deepEqual(
          only(recorded, 'click').map((e) => e.detail),
          [1, 2],
        );
      },
    },
    {
      name: 'a right click',
      events: [mouse('down', 30, 30, { button: 'right', buttons: 2 }), mouse('up', 30, 30, { button: 'right' })],
      check: (recorded) =>
        assert.deepEqual(
          only(recorded, 'mousedown', 'mouseup').map((e) => e.button),
          [2, 2],
        ),
    },
    {
      name: 'a drag holds the button while moving',
      events: [
        mouse('down', 15, 15),
        mouse('move', 60, 90, { buttons: 1 }),
        mouse('move', 90, 120, { buttons: 1 }),
        mouse('up', 90, 120),
      ],
      check: (recorded) => {
        const moves = only(recorded, 'mousemove').slice(-2);
        assert.deepEqual(
          moves.map((e) => [e.x, e.y, e.buttons]),
          [
            [40, 60, 1],
            [60, 80, 1],
          ],
        );
      },
    },
    {
      name: 'the wheel reaches the page where the pointer is',
      events: [{ type: 'wheel', x: 30, y: 30, deltaX: 0, deltaY: 100, modifiers: 0 }],
      check: async (recorded, p) => {
        // Wheel events reach the page's listeners after the call returns.
        let wheels = [];
        for (let i = 0; i < 100 && wheels.length === 0; i += 1) {
          wheels = only(await p.evaluate(() => window.recorded), 'wheel');
          if (!wheels.length) await sleep(30);
        }
        const [wheel] = wheels;
        assert.deepEqual([wheel.x, wheel.y, wheel.deltaY > 0], [20, 20, true]);
      },
    },
    {
      name: 'keys with modifiers, and Ctrl+A selects the field',
      setup: focusField('abc'),
      events: [
        key('down', 'Shift', 'ShiftLeft', 16, SHIFT, { location: 1 }),
        key('down', 'A', 'KeyA', 65, SHIFT),
        { type: 'char', text: 'A', modifiers: SHIFT },
        key('up', 'A', 'KeyA', 65, SHIFT),
        key('up', 'Shift', 'ShiftLeft', 16, 0, { location: 1 }),
        key('down', 'Control', 'ControlLeft', 17, CTRL, { location: 1 }),
        ...press('a', 'KeyA', 65, CTRL),
        key('up', 'Control', 'ControlLeft', 17, 0, { location: 1 }),
      ],
      check: async (recorded, p) => {
        const downs = only(recorded, 'keydown').map((e) => [e.key, e.code, e.shift, e.ctrl, e.location]);
        assert.deepEqual(downs, [
          ['Shift', 'ShiftLeft', true, false, 1],
          ['A', 'KeyA', true, false, 0],
          ['Control', 'ControlLeft', false, true, 1],
          ['a', 'KeyA', false, true, 0],
        ]);
        assert.equal(await fieldValue(p), 'abcA');
        assert.deepEqual(await p.evaluate(() => [field.selectionStart, field.selectionEnd]), [0, 4]);
      },
    },
    {
      name: 'a held key repeats, Backspace deletes and arrows move the caret',
      setup: focusField('xyz'),
      events: [
        key('down', 'ArrowLeft', 'ArrowLeft', 37),
        key('down', 'ArrowLeft', 'ArrowLeft', 37, 0, { repeat: true }),
        key('up', 'ArrowLeft', 'ArrowLeft', 37),
        ...press('Backspace', 'Backspace', 8),
      ],
      check: async (recorded, p) => {
        assert.deepEqual(
          only(recorded, 'keydown').map((e) => e.repeat),
          [false, true, false],
        );
        assert.equal(await fieldValue(p), 'yz');
      },
    },
    {
      name: 'characters, Korean ones too, type into the field',
      setup: focusField(''),
      events: chars('hi 한글 😀'),
      check: async (recorded, p) => assert.equal(await fieldValue(p), 'hi 한글 😀'),
    },
    {
      name: 'Enter breaks a line in a text area',
      setup: focusField('one', 'area'),
      events: [
        key('down', 'Enter', 'Enter', 13),
        { type: 'char', text: '\r', modifiers: 0 },
        key('up', 'Enter', 'Enter', 13),
        ...chars('two'),
      ],
      check: async (recorded, p) => assert.equal(await fieldValue(p, 'area'), 'one\ntwo'),
    },
    {
      name: 'an IME composition, then its commit',
      setup: focusField('a'),
      events: [
        { type: 'ime', action: 'compose', text: 'ㅎ', selectionStart: 1, selectionEnd: 1 },
        { type: 'ime', action: 'compose', text: '한', selectionStart: 1, selectionEnd: 1 },
        { type: 'ime', action: 'commit', text: '한글' },
      ],
      check: async (recorded, p) => {
        assert.deepEqual(
          only(recorded, 'compositionstart', 'compositionupdate', 'compositionend').map((e) => [e.type, e.data]),
          [
            ['compositionstart', ''],
            ['compositionupdate', 'ㅎ'],
            ['compositionupdate', '한'],
            ['compositionupdate', '한글'],
            ['compositionend', '한글'],
          ],
        );
        assert.equal(await fieldValue(p), 'a한글');
      },
    },
    {
      name: 'a cancelled composition leaves nothing',
      setup: focusField('b'),
      events: [
        { type: 'ime', action: 'compose', text: '가', selectionStart: 1, selectionEnd: 1 },
        { type: 'ime', action: 'cancel' },
      ],
      check: async (recorded, p) => assert.equal(await fieldValue(p), 'b'),
    },
    {
      name: 'a paste inserts the text at the caret',
      setup: selectInField('start end', 5, 5),
      events: [{ type: 'paste', text: ' pasted 한' }],
      check: async (recorded, p) => {
        assert.equal(await fieldValue(p), 'start pasted 한 end');
        assert.ok(only(recorded, 'input').length >= 1);
      },
    },
    {
      name: "a copy sends the field's selection and keeps it",
      setup: selectInField('hello world', 0, 5),
      events: [{ type: 'copy' }],
      clipboard: ['hello'],
      check: async (recorded, p) => assert.equal(await fieldValue(p), 'hello world'),
    },
    {
      name: 'a cut sends the selection and deletes it',
      setup: selectInField('hello world', 5, 11),
      events: [{ type: 'cut' }],
      clipboard: [' world'],
      check: async (recorded, p) => assert.equal(await fieldValue(p), 'hello'),
    },
    {
      name: "a copy of the document's selection",
      setup: (p) =>
        p.evaluate(() => {
          document.activeElement?.blur();
          const range = document.createRange();
          range.selectNodeContents(document.getElementById('note'));
          getSelection().removeAllRanges();
          getSelection().addRange(range);
        }),
      events: [{ type: 'copy' }],
      clipboard: ['Some words'],
      check: () => {},
    },
    {
      name: "a page's own Ctrl+C wins over the selection",
      setup: selectInField('keeps its own copy', 0, 5, 'own'),
      events: [{ type: 'copy' }],
      clipboard: [],
      check: (recorded) => assert.equal(only(recorded, 'own-copy').length, 1),
    },
    {
      name: 'nothing selected, nothing copied',
      setup: focusField('abc'),
      events: [{ type: 'copy' }, { type: 'cut' }],
      clipboard: [],
      check: async (recorded, p) => assert.equal(await fieldValue(p), 'abc'),
    },
  ];

  for (const c of cases) {
    test(c.name, async () => {
      await page.evaluate(() => {
        getSelection().removeAllRanges();
      });
      await c.setup?.(page);
      await page.evaluate(() => {
        window.recorded = [];
      });
      const copied = driver.clipboard.length;
      await sendInput(label, c.events);
      await c.check(await page.evaluate(() => window.recorded), page);
      if (c.clipboard) {
        await sleep(50);
        assert.deepEqual(driver.clipboard.slice(copied), c.clipboard);
      }
    });
  }
});
