// The preview card's one state object, the card's element, and the limits
// its modes share.
export const DEFAULT_SECONDS = 6;
export const CHIP_LIMIT = 6;
export const OPENED_KINDS = new Set(['url', 'email', 'phone']);

export const root = document.getElementById('preview');

export const state = {
  mode: 'none', // image | text | gif | error | none
  capture: null,
  gif: null,
  view: 'image',
  ocr: null,
  ocrError: null,
  busy: false,
  status: null, // {kind: 'ok' | 'warn', text, name?: the file name in the text}
  seconds: DEFAULT_SECONDS,
  timer: null,
  frame: 0,
  hovering: false,
  errorKey: '',
  retryMode: null,
  // Counts the queries handled; an answer that started under an older one
  // belongs to a capture or GIF the card no longer shows.
  generation: 0,
};

// An action that worked says so in the status line; `name` is a file name the text holds.
export const ok = (text, name = '') => {
  state.status = { kind: 'ok', text, name };
};
