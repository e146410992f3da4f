// A stand-in for the program's page host: serves a built site and speaks the
// host's wire protocol (see assets/shell.js), with no native code. It records
// every call, answers from fixtures and pushes events on request.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize, sep } from 'node:path';

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.gif': 'image/gif',
};
const LABELS = { '/': 'main', '/index.html': 'main', '/editor.html': 'editor', '/preview.html': 'preview' };

/** The pages' content-security policy, as the real host sends it. */
export function pagePolicy(origin) {
  return [
    "default-src 'self'",
    `img-src 'self' data: blob: mv: ${origin}/mv/`,
    "style-src 'self' 'unsafe-inline'",
    "script-src 'self'",
    `connect-src 'self' ipc: ${origin}/ipc/ mv: ${origin}/mv/`,
    "font-src 'self' data:",
  ].join('; ');
}

function readBody(request) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    request.on('data', (chunk) => chunks.push(chunk));
    request.on('end', () => resolve(Buffer.concat(chunks)));
    request.on('error', reject);
  });
}

/**
 * Starts a fake host on 127.0.0.1 and a free port.
 *
 * options.site      the folder that build-pages wrote (required)
 * options.answers   command name → value, or function (args, call) → value
 *                   (may be async); a thrown string is the command's error
 * options.shell     shell operation ("dialog.save", ...) → value or function
 * options.files     extra path → { body, type } served as they are (test pages)
 */
export async function startFakeBridge(options) {
  const answers = new Map(Object.entries(options.answers || {}));
  const shellAnswers = new Map(Object.entries(options.shell || {}));
  const files = new Map(Object.entries(options.files || {}));
  const images = new Map();
  const streams = new Map(); // label → Set of open responses
  const backlog = new Map(); // label → events pushed before any stream opened
  const calls = [];
  const shellCalls = [];
  const requests = [];
  let origin = '';

  const send = (response, status, body, headers = {}) => {
    response.writeHead(status, { 'Cache-Control': 'no-store', ...headers });
    response.end(body);
  };
  const answer = async (table, name, args, call, fallback) => {
    const entry = table.has(name) ? table.get(name) : fallback;
    if (entry === undefined) return { ok: false, error: 'not found' };
    try {
      const value = typeof entry === 'function' ? await entry(args, call) : entry;
      return { ok: true, value: value === undefined ? null : value };
    } catch (error) {
      return { ok: false, error: typeof error === 'string' ? error : String(error?.message ?? error) };
    }
  };
  const write = (response, event, payload) => response.write(`data: ${JSON.stringify({ event, payload })}\n\n`);

  const serveSite = async (path, response) => {
    if (files.has(path)) {
      const file = files.get(path);
      const type = file.type || TYPES[extname(path)] || 'application/octet-stream';
      const headers = { 'Content-Type': type };
      if (type.startsWith('text/html')) headers['Content-Security-Policy'] = pagePolicy(origin);
      return send(response, 200, file.body, headers);
    }
    let relative = path === '/' ? 'index.html' : decodeURIComponent(path).replace(/^\/+/, '');
    const full = normalize(join(options.site, relative));
    if (!full.startsWith(normalize(options.site) + sep)) return send(response, 404, '');
    let body;
    try {
      body = await readFile(full);
    } catch {
      // Like the host: an address that names no asset shows the main page.
      relative = 'index.html';
      body = await readFile(join(options.site, relative));
    }
    const type = TYPES[extname(relative)] || 'application/octet-stream';
    const headers = { 'Content-Type': type };
    if (relative.endsWith('.html')) {
      const label = LABELS[`/${relative}`] || 'main';
      const context = JSON.stringify({ label, mvBase: `${origin}/mv/` }).replace(/'/g, '&#39;');
      body = body.toString('utf8').replace('<head>', `<head>\n    <meta name="mv-shell" content='${context}' />`);
      headers['Content-Security-Policy'] = pagePolicy(origin);
    }
    return send(response, 200, body, headers);
  };

  const server = createServer(async (request, response) => {
    try {
      const url = new URL(request.url, origin);
      const parts = url.pathname.split('/').map((part) => decodeURIComponent(part));
      requests.push(url.pathname);
      if (request.method === 'POST' && (parts[1] === 'ipc' || parts[1] === 'shell') && parts.length === 4) {
        const [, kind, label, name] = parts;
        const raw = await readBody(request);
        const type = request.headers['content-type'] || '';
        let args = null;
        if (type.startsWith('application/json')) {
          try {
            args = JSON.parse(raw.toString('utf8') || '{}');
          } catch {
            return send(response, 400, '');
          }
        }
        const call = { label, command: name, args, headers: request.headers, body: args === null ? raw : null };
        if (kind === 'ipc') calls.push(call);
        else shellCalls.push(call);
        const result =
          kind === 'ipc'
            ? await answer(answers, name, args, call)
            : await answer(shellAnswers, name, args, call, name === 'dialog.confirm' ? false : null);
        return send(response, 200, JSON.stringify(result), { 'Content-Type': 'application/json' });
      }
      if (request.method === 'GET' && parts[1] === 'events' && parts.length === 3) {
        const label = parts[2];
        response.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-store' });
        response.write(': open\n\n');
        if (!streams.has(label)) streams.set(label, new Set());
        streams.get(label).add(response);
        for (const [event, payload] of backlog.get(label) || []) write(response, event, payload);
        backlog.delete(label);
        request.on('close', () => streams.get(label)?.delete(response));
        return undefined;
      }
      if (request.method === 'GET' && parts[1] === 'mv') {
        const image = images.get(url.pathname.slice(3));
        return image ? send(response, 200, image.body, { 'Content-Type': image.type }) : send(response, 404, '');
      }
      if (request.method === 'GET') return await serveSite(url.pathname, response);
      return send(response, 405, '');
    } catch (error) {
      return send(response, 500, String(error?.stack ?? error));
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  origin = `http://127.0.0.1:${server.address().port}`;

  return {
    /** The site's origin, "http://127.0.0.1:<port>". */
    url: origin,
    /** Every command call: {label, command, args, headers, body}. */
    calls,
    /** Every shell operation call, in the same form. */
    shellCalls,
    /** Every path asked for, in order. */
    requests,
    /** Sets a command's answer (a value or a function). */
    answer(command, value) {
      answers.set(command, value);
    },
    /** Makes a command fail with an error text. */
    fail(command, error) {
      answers.set(command, () => {
        throw String(error);
      });
    },
    /** Sets a shell operation's answer. */
    shell(operation, value) {
      shellAnswers.set(operation, value);
    },
    /** Serves bytes under an image route, e.g. ("/capture/1.png", png). */
    image(path, body, type = TYPES[extname(path)] || 'application/octet-stream') {
      images.set(path, { body, type });
    },
    /** Pushes an event to a window's pages; kept until a page listens. */
    emit(label, event, payload = null) {
      const open = streams.get(label);
      if (open && open.size) for (const response of open) write(response, event, payload);
      else backlog.set(label, [...(backlog.get(label) || []), [event, payload]]);
    },
    /** The calls of one command. */
    callsOf(command) {
      return calls.filter((call) => call.command === command);
    },
    async close() {
      for (const open of streams.values()) for (const response of open) response.end();
      server.closeAllConnections?.();
      await new Promise((resolve) => server.close(resolve));
    },
  };
}
