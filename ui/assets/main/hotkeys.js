// The hot-key view and its key recorder. While a row records, the native
// side releases every hot key so that the pressed combination reaches the
// page; every way out of recording registers them again.
import { commands, html, icon, t, toast } from '../shared.js';
import { windowLabel } from '../shell.js';
import { buttonHtml, cardHtml, keyComboHtml, rowHtml } from './markup.js';
import { printScreenConflict } from './store.js';

export const hotkeyTitleKeys = {
  region: 'hotkeys.region',
  activeWindow: 'hotkeys.activeWindow',
  fullscreen: 'hotkeys.fullscreen',
  allMonitors: 'hotkeys.allMonitors',
  lastRegion: 'hotkeys.lastRegion',
  scrolling: 'hotkeys.scrolling',
  text: 'hotkeys.text',
  steps: 'hotkeys.steps',
  gif: 'hotkeys.gif',
};

const MODIFIER_CODES = new Set([
  'ControlLeft',
  'ControlRight',
  'ShiftLeft',
  'ShiftRight',
  'AltLeft',
  'AltRight',
  'MetaLeft',
  'MetaRight',
  'OSLeft',
  'OSRight',
]);
const SAME_NAME = new Set([
  'PrintScreen',
  'Pause',
  'ScrollLock',
  'Insert',
  'Home',
  'End',
  'PageUp',
  'PageDown',
  'Space',
  'Tab',
  'Enter',
  'Backquote',
  'Minus',
  'Equal',
  'BracketLeft',
  'BracketRight',
  'Backslash',
  'Semicolon',
  'Quote',
  'Comma',
  'Period',
  'Slash',
  'NumpadMultiply',
  'NumpadAdd',
  'NumpadSubtract',
  'NumpadDecimal',
  'NumpadDivide',
]);
const ARROWS = { ArrowUp: 'Up', ArrowDown: 'Down', ArrowLeft: 'Left', ArrowRight: 'Right' };

/** The key name of a physical key code, or null for keys that cannot be bound. */
export function hotkeyKeyName(code) {
  const c = String(code ?? '');
  let m;
  if ((m = /^Key([A-Z])$/.exec(c))) return m[1];
  if ((m = /^Digit([0-9])$/.exec(c))) return m[1];
  if (/^F([1-9]|1[0-9]|2[0-4])$/.test(c)) return c;
  if (/^Numpad[0-9]$/.test(c)) return c;
  if (ARROWS[c]) return ARROWS[c];
  if (SAME_NAME.has(c)) return c;
  return null;
}

/** The combination text of a key event ("Ctrl+Shift+S"), or null. */
export function hotkeyFromEvent(event) {
  if (MODIFIER_CODES.has(event.code)) return null;
  const key = hotkeyKeyName(event.code);
  if (!key) return null;
  const parts = [];
  if (event.ctrlKey) parts.push('Ctrl');
  if (event.altKey) parts.push('Alt');
  if (event.shiftKey) parts.push('Shift');
  if (event.metaKey) parts.push('Win');
  parts.push(key);
  return parts.join('+');
}

const NEEDS_MODIFIER = new Set([
  'Space',
  'Backquote',
  'Minus',
  'Equal',
  'BracketLeft',
  'BracketRight',
  'Backslash',
  'Semicolon',
  'Quote',
  'Comma',
  'Period',
  'Slash',
]);

/** False for letters, digits and punctuation with Shift alone or nothing, and for bare Enter or Tab. */
export function isAcceptedHotkey(combo) {
  const parts = String(combo ?? '').split('+');
  const key = parts.pop();
  const typing = /^[A-Z0-9]$/.test(key) || NEEDS_MODIFIER.has(key);
  if (typing && parts.every((part) => part === 'Shift')) return false;
  if (parts.length === 0 && (key === 'Enter' || key === 'Tab')) return false;
  return true;
}

const STATUS = {
  registered: ['ok', 'check', 'hotkeys.status.registered'],
  disabled: ['muted', null, 'hotkeys.status.disabled'],
  inUse: ['warn', 'alert', 'hotkeys.status.inUse'],
  invalid: ['err', 'alert', 'hotkeys.status.invalid'],
  failed: ['err', 'alert', 'hotkeys.status.failed'],
};

/** The status line of one hot key. */
export function hotkeyStatusHtml(entry) {
  const state = entry?.status?.state;
  const [kind, iconName, key] = STATUS[state] ?? STATUS.disabled;
  const detail = String(entry?.status?.detail ?? '');
  let text = t(key);
  if (state === 'invalid' && detail === 'duplicate') text = t('hotkeys.status.duplicate');
  if (state === 'failed') text = `${t(key)} (${detail})`;
  return html`<div class="row-status ${kind}">${iconName ? icon(iconName, 14) : ''}<span>${text}</span></div>`;
}

function recordButton(ctx, entry) {
  const recording = ctx.page.recordingAction === entry.action;
  const title = t(hotkeyTitleKeys[entry.action] ?? entry.action);
  const content = recording
    ? t('hotkeys.press')
    : entry.binding
      ? keyComboHtml(entry.binding)
      : html`<span class="placeholder">${t('hotkeys.none')}</span>`;
  return html`<button type="button" class="hotkey-btn${recording ? ' recording' : ''}" data-action="record-hotkey" data-hk="${entry.action}" aria-label="${title}">${content}</button>`;
}

export function render(ctx) {
  const data = ctx.store.data;
  const entries = data?.hotkeys ?? [];
  return html`<p class="lead hotkeys-lead">${t('hotkeys.desc')}</p>
    ${
      printScreenConflict(data)
        ? html`<div class="banner" role="alert">${icon('alert', 18)}<p>${t('home.snippingWarn')}</p>${buttonHtml(t('home.snippingFix'), 'open-keyboard-settings', { variant: 'primary' })}</div>`
        : ''
    }
    ${entries.some((entry) => entry?.status?.state === 'inUse') ? html`<div class="banner">${icon('info', 18)}<p>${t('hotkeys.inUseHelp')}</p></div>` : ''}
    ${cardHtml(html`${entries.map((entry) => rowHtml(t(hotkeyTitleKeys[entry.action] ?? entry.action), '', recordButton(ctx, entry), hotkeyStatusHtml(entry)))}`)}
    <div>${buttonHtml(t('hotkeys.restoreDefaults'), 'reset-hotkeys', { icon: 'retry' })}</div>`;
}

// A page that goes away while recording (reload, close) must not leave the
// hot keys released: the flag survives a reload, and leaving the page sends
// the resume with keepalive so it outlives the page.
const SUSPENDED = 'mv-hotkeys-suspended';

function remember(suspended) {
  try {
    if (suspended) sessionStorage.setItem(SUSPENDED, '1');
    else sessionStorage.removeItem(SUSPENDED);
  } catch {
    // storage unavailable: the keepalive resume still covers leaving
  }
}

async function suspend(on) {
  if (on) remember(true);
  try {
    await commands.suspendHotkeys(on);
  } catch {
    // not shown; a later resume still runs
  }
  if (!on) remember(false);
}

function resumeOnLeave() {
  try {
    fetch(`/ipc/${encodeURIComponent(windowLabel)}/suspend_hotkeys`, {
      method: 'POST',
      body: JSON.stringify({ suspend: false }),
      headers: { 'Content-Type': 'application/json' },
      credentials: 'same-origin',
      keepalive: true,
    }).catch(() => {});
  } catch {
    // the page is going; nothing more can be done here
  }
}

/** At start: resumes hot keys a previous page left released, and guards leaving. */
export function guardRecording(ctx) {
  let left = false;
  try {
    left = sessionStorage.getItem(SUSPENDED) === '1';
  } catch {
    left = false;
  }
  if (left) suspend(false);
  window.addEventListener('pagehide', () => {
    if (ctx.page.recordingAction) resumeOnLeave();
  });
}

/** Starts recording for an action; a second click on the same row cancels. */
export async function startRecording(ctx, action) {
  if (ctx.page.recordingAction === action) {
    await cancelRecording(ctx);
    return;
  }
  ctx.page.recordingAction = action;
  await suspend(true);
  ctx.renderView();
}

/** Ends recording without a change; the hot keys come back and the states reload. */
export async function cancelRecording(ctx) {
  ctx.page.recordingAction = null;
  await suspend(false);
  await ctx.store.load().catch(() => {});
}

/** Saves the recorded binding (null clears it), then brings the hot keys back. */
export async function commitRecording(ctx, binding) {
  const action = ctx.page.recordingAction;
  ctx.page.recordingAction = null;
  try {
    await ctx.store.update((config) => {
      config.hotkeys = config.hotkeys && typeof config.hotkeys === 'object' ? config.hotkeys : {};
      config.hotkeys[action] = binding;
    });
  } finally {
    await suspend(false);
  }
}

/** Every keydown and keyup while recording. */
export function recorderKey(ctx, event) {
  event.preventDefault();
  event.stopPropagation();
  if (event.type === 'keydown') {
    if (event.code === 'Escape' && !event.ctrlKey && !event.altKey && !event.shiftKey) {
      cancelRecording(ctx);
      return;
    }
    if (event.code === 'Backspace' || event.code === 'Delete') {
      commitRecording(ctx, null);
      return;
    }
  } else if (event.code !== 'PrintScreen') {
    return;
  }
  const combo = hotkeyFromEvent(event);
  if (!combo) return;
  if (isAcceptedHotkey(combo)) commitRecording(ctx, combo);
  else toast(`${t('hotkeys.status.invalid')} — ${combo}`, 'error');
}

export const actions = {
  'record-hotkey': (ctx, element) => startRecording(ctx, element.dataset.hk),
  'reset-hotkeys': async (ctx) => {
    let answer;
    try {
      answer = await commands.resetHotkeys();
    } catch {
      return;
    }
    ctx.store.set(answer);
    toast(t('common.saved'));
  },
};
