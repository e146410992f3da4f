// The page side of Mirvane's page host: named commands, events, dialogs.
//
// The pages are served by the program itself on a loopback address. Every
// page belongs to one window label ("main", "editor" or "preview"); the host
// sets an HttpOnly cookie for that label when the viewer first opens the page,
// so this module never sees a token. What travels:
//
//   POST /ipc/<label>/<command>      body: the JSON argument object
//   POST /ipc/<label>/<command>      body: raw bytes (application/octet-stream)
//                                    plus the caller's own headers
//   POST /shell/<label>/<operation>  body: JSON; dialogs and window operations
//   GET  /events/<label>             server-sent events, one per pushed event:
//                                    `data: {"event": name, "payload": value}`
//
// Commands and operations answer 200 with {"ok": true, "value": v} or
// {"ok": false, "error": "text"}; any other status is a refusal by the host.
// The host writes a <meta name="mv-shell"> element into each document with
// {"label": ..., "mvBase": ...}; without it (a page opened by hand) both are
// derived from the address.

const DOCUMENT_LABELS = { '/': 'main', '/index.html': 'main', '/editor.html': 'editor', '/preview.html': 'preview' };
const HEADER_NAME = /^[A-Za-z0-9-]+$/;

function readContext() {
  const meta = document.querySelector('meta[name="mv-shell"]');
  if (meta) {
    try {
      const parsed = JSON.parse(meta.getAttribute('content') || '{}');
      if (typeof parsed.label === 'string' && typeof parsed.mvBase === 'string') return parsed;
    } catch {
      // fall through to the address
    }
  }
  return { label: DOCUMENT_LABELS[location.pathname] || 'main', mvBase: `${location.origin}/mv/` };
}

const context = readContext();

/** The label of the window showing this page. */
export const windowLabel = context.label;

/** Base address of the image routes ("…/mv/"), ending in a slash. */
export const mvBase = context.mvBase.endsWith('/') ? context.mvBase : `${context.mvBase}/`;

async function post(path, body, headers) {
  let response;
  try {
    response = await fetch(path, { method: 'POST', body, headers, credentials: 'same-origin', cache: 'no-store' });
  } catch {
    throw 'bridge: the program did not answer';
  }
  if (!response.ok) throw `bridge: refused (${response.status})`;
  let answer;
  try {
    answer = await response.json();
  } catch {
    throw 'bridge: unreadable answer';
  }
  if (answer && answer.ok === true) return answer.value === undefined ? null : answer.value;
  throw typeof answer?.error === 'string' ? answer.error : 'bridge: unreadable answer';
}

function commandPath(kind, name) {
  return `/${kind}/${encodeURIComponent(windowLabel)}/${encodeURIComponent(name)}`;
}

/**
 * Calls a native command. `args` is a JSON object; a Uint8Array or
 * ArrayBuffer is sent as a raw body, with `options.headers` beside it.
 * Resolves with the command's value, rejects with its error text.
 */
export function invoke(name, args = {}, options = {}) {
  if (args instanceof Uint8Array || args instanceof ArrayBuffer) {
    const headers = { 'Content-Type': 'application/octet-stream' };
    for (const [key, value] of Object.entries(options.headers || {})) {
      if (!HEADER_NAME.test(key)) return Promise.reject(`bridge: bad header name ${key}`);
      headers[key] = String(value);
    }
    return post(commandPath('ipc', name), args, headers);
  }
  return post(commandPath('ipc', name), JSON.stringify(args ?? {}), { 'Content-Type': 'application/json' });
}

/** Calls one of the host's own page-side operations (dialogs, window). */
export function shellCall(operation, args = {}) {
  return post(commandPath('shell', operation), JSON.stringify(args ?? {}), { 'Content-Type': 'application/json' });
}

// One event stream per page, opened with the first listener. The browser
// reconnects by itself, and the host resends what a dropped stream missed.
const listeners = new Map();
let source = null;

function dispatch(message) {
  let parsed;
  try {
    parsed = JSON.parse(message.data);
  } catch {
    return;
  }
  const handlers = listeners.get(parsed?.event);
  if (!handlers) return;
  for (const handler of [...handlers]) {
    try {
      handler({ event: parsed.event, payload: parsed.payload ?? null });
    } catch (error) {
      console.error(error);
    }
  }
}

function ensureSource() {
  if (source) return;
  source = new EventSource(`/events/${encodeURIComponent(windowLabel)}`, { withCredentials: true });
  source.onmessage = dispatch;
}

/** Listens to a pushed event; resolves with the function that stops it. */
export function listen(event, handler) {
  ensureSource();
  if (!listeners.has(event)) listeners.set(event, new Set());
  listeners.get(event).add(handler);
  return Promise.resolve(() => {
    listeners.get(event)?.delete(handler);
  });
}

/** The native folder or file picker; resolves with a path or null. */
export function open(options = {}) {
  return shellCall('dialog.open', options);
}

/** The native save dialog; resolves with the chosen path or null. */
export function save(options = {}) {
  return shellCall('dialog.save', options);
}

/** The native yes/no question; resolves with true for yes. */
export async function ask(message, options = {}) {
  return (await shellCall('dialog.confirm', { ...options, message: String(message) })) === true;
}
