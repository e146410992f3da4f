// The frame's input events as DevTools calls, without a browser.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { InputMapper } from '../../../scripts/viewer/input-dispatch.mjs';

test('maps each input event to its DevTools calls', () => {
  const cases = [
    {
      name: 'mouse at scale 1.5 is in CSS pixels',
      scale: 1.5,
      events: [
        { type: 'mouse', action: 'move', x: 30, y: 45, button: 'none', buttons: 0, clickCount: 0, modifiers: 8 },
      ],
      calls: [
        [
          'Input.dispatchMouseEvent',
          { type: 'mouseMoved', x: 20, y: 30, modifiers: 8, buttons: 0, button: 'none', clickCount: 0 },
        ],
      ],
    },
    {
      name: 'the release of a double click counts two',
      events: [
        { type: 'mouse', action: 'down', x: 1, y: 2, button: 'left', buttons: 1, clickCount: 2 },
        { type: 'mouse', action: 'up', x: 1, y: 2, button: 'left', buttons: 0, clickCount: 1 },
      ],
      calls: [
        [
          'Input.dispatchMouseEvent',
          { type: 'mousePressed', x: 1, y: 2, modifiers: 0, buttons: 1, button: 'left', clickCount: 2 },
        ],
        [
          'Input.dispatchMouseEvent',
          { type: 'mouseReleased', x: 1, y: 2, modifiers: 0, buttons: 0, button: 'left', clickCount: 2 },
        ],
      ],
    },
    {
      name: 'a leave moves the pointer off the page',
      events: [{ type: 'mouse', action: 'leave', x: 5, y: 5 }],
      calls: [
        [
          'Input.dispatchMouseEvent',
          { type: 'mouseMoved', x: -1, y: -1, modifiers: 0, buttons: 0, button: 'none', clickCount: 0 },
        ],
      ],
    },
    {
      name: 'the wheel keeps its CSS pixel deltas',
      scale: 2,
      events: [{ type: 'wheel', x: 10, y: 20, deltaX: 0, deltaY: -100, modifiers: 2 }],
      calls: [['Input.dispatchMouseEvent', { type: 'mouseWheel', x: 5, y: 10, deltaX: 0, deltaY: -100, modifiers: 2 }]],
    },
    {
      name: 'a numpad key down is a raw key down on the keypad',
      events: [
        {
          type: 'key',
          action: 'down',
          key: '5',
          code: 'Numpad5',
          keyCode: 101,
          modifiers: 0,
          repeat: true,
          location: 3,
        },
      ],
      calls: [
        [
          'Input.dispatchKeyEvent',
          {
            type: 'rawKeyDown',
            key: '5',
            code: 'Numpad5',
            windowsVirtualKeyCode: 101,
            nativeVirtualKeyCode: 101,
            modifiers: 0,
            autoRepeat: true,
            location: 3,
            isKeypad: true,
          },
        ],
      ],
    },
    {
      name: 'a character, and an empty one ignored',
      events: [
        { type: 'char', text: '한', modifiers: 0 },
        { type: 'char', text: '' },
      ],
      calls: [['Input.dispatchKeyEvent', { type: 'char', text: '한', unmodifiedText: '한', modifiers: 0 }]],
    },
    {
      name: 'IME composing, committing and cancelling',
      events: [
        { type: 'ime', action: 'compose', text: '한', selectionStart: 1, selectionEnd: 1 },
        { type: 'ime', action: 'commit', text: '한글' },
        { type: 'ime', action: 'cancel' },
      ],
      calls: [
        ['Input.imeSetComposition', { text: '한', selectionStart: 1, selectionEnd: 1 }],
        ['Input.insertText', { text: '한글' }],
        ['Input.imeSetComposition', { text: '', selectionStart: 0, selectionEnd: 0 }],
      ],
    },
    {
      name: 'unknown events and actions are ignored',
      events: [
        { type: 'gesture' },
        { type: 'mouse', action: 'hover', x: 0, y: 0 },
        { type: 'key', action: 'press' },
        null,
      ],
      calls: [],
    },
  ];
  for (const c of cases) {
    const mapper = new InputMapper();
    assert.deepEqual(
      c.events.flatMap((event) => mapper.calls(event, c.scale ?? 1)),
      c.calls,
      c.name,
    );
  }
});
