// Turns the frame's input events, as the driver channel sends them, into
// DevTools input calls: the way Chromium's own Windows port feeds a page
// (a raw key down, then the character of WM_CHAR, then the key up).

const MOUSE_TYPES = { move: 'mouseMoved', down: 'mousePressed', up: 'mouseReleased', leave: 'mouseMoved' };
const KEY_TYPES = { down: 'rawKeyDown', up: 'keyUp' };
export const CTRL = 2;

/** The DevTools key fields of a "key" event (or of a key the viewer makes up). */
function keyFields(event) {
  return {
    key: event.key,
    code: event.code,
    windowsVirtualKeyCode: event.keyCode,
    nativeVirtualKeyCode: event.keyCode,
    modifiers: event.modifiers || 0,
    autoRepeat: !!event.repeat,
    location: event.location || 0,
    isKeypad: event.location === 3,
  };
}

/** Ctrl+<letter> as a key press, for copy and cut (their keys are not sent). */
export function ctrlLetterCalls(letter) {
  const fields = keyFields({
    key: letter,
    code: `Key${letter.toUpperCase()}`,
    keyCode: letter.toUpperCase().charCodeAt(0),
    modifiers: CTRL,
  });
  return [
    ['Input.dispatchKeyEvent', { type: 'rawKeyDown', ...fields }],
    ['Input.dispatchKeyEvent', { type: 'keyUp', ...fields }],
  ];
}

/**
 * Maps input events of one frame to DevTools calls ([method, params]).
 * It keeps the click count of the last press, so that the release of a
 * double click also counts two (the page's dblclick needs it).
 */
export class InputMapper {
  constructor() {
    this.pressCount = 0;
  }

  /** The calls for `event` at device scale `scale`; [] for an event it ignores. */
  calls(event, scale = 1) {
    switch (event?.type) {
      case 'mouse':
        return this.mouse(event, scale);
      case 'wheel':
        return [
          [
            'Input.dispatchMouseEvent',
            {
              type: 'mouseWheel',
              x: event.x / scale,
              y: event.y / scale,
              deltaX: event.deltaX || 0,
              deltaY: event.deltaY || 0,
              modifiers: event.modifiers || 0,
            },
          ],
        ];
      case 'key':
        return KEY_TYPES[event.action]
          ? [['Input.dispatchKeyEvent', { type: KEY_TYPES[event.action], ...keyFields(event) }]]
          : [];
      case 'char':
        if (typeof event.text !== 'string' || event.text === '') return [];
        return [
          [
            'Input.dispatchKeyEvent',
            {
              type: 'char',
              text: event.text,
              unmodifiedText: event.text,
              modifiers: event.modifiers || 0,
            },
          ],
        ];
      case 'ime':
        return imeCalls(event);
      default:
        return [];
    }
  }

  mouse(event, scale) {
    const type = MOUSE_TYPES[event.action];
    if (!type) return [];
    // A leave moves the pointer off the page, so hovered elements get their
    // mouseleave and lose :hover.
    const [x, y] = event.action === 'leave' ? [-1, -1] : [event.x / scale, event.y / scale];
    let clickCount = event.clickCount || 0;
    if (event.action === 'down') this.pressCount = Math.max(clickCount, 1);
    if (event.action === 'up') clickCount = Math.max(clickCount, this.pressCount, 1);
    const params = {
      type,
      x,
      y,
      modifiers: event.modifiers || 0,
      buttons: event.buttons || 0,
      button: event.button || 'none',
      clickCount: event.action === 'down' || event.action === 'up' ? clickCount || 1 : 0,
    };
    return [['Input.dispatchMouseEvent', params]];
  }
}

function imeCalls(event) {
  switch (event.action) {
    case 'compose': {
      const text = String(event.text ?? '');
      const start = Number.isInteger(event.selectionStart) ? event.selectionStart : text.length;
      const end = Number.isInteger(event.selectionEnd) ? event.selectionEnd : start;
      return [['Input.imeSetComposition', { text, selectionStart: start, selectionEnd: end }]];
    }
    case 'commit':
      return [['Input.insertText', { text: String(event.text ?? '') }]];
    case 'cancel':
      return [['Input.imeSetComposition', { text: '', selectionStart: 0, selectionEnd: 0 }]];
    default:
      return [];
  }
}
