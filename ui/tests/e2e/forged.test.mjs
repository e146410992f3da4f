// Requests that a local process or another web page could forge: each is
// refused, and none of them changes anything.
import assert from 'node:assert/strict';
import http from 'node:http';
import net from 'node:net';
import { after, before, describe, test } from 'node:test';
import { launchCookies, request, startBrowser, startHost } from './harness.mjs';

const MAX_CONNECTIONS = 16;
let host;
let main;
let editor;
let origin;

before(async () => {
  host = await startHost({
    MV_PAGE_HOST_FIXTURE_PAGES: '1',
    MV_PAGE_HOST_MAX_CONNECTIONS: String(MAX_CONNECTIONS),
    MV_PAGE_HOST_HEADER_SECONDS: '2',
  });
  origin = host.origin;
  main = await launchCookies(host, 'main', 'index.html');
  editor = await launchCookies(host, 'editor', 'editor.html');
});
after(async () => {
  await host?.stop();
});

async function count() {
  const answer = await request(host.port, {
    method: 'POST',
    path: '/ipc/main/get_count',
    headers: { Origin: origin, Cookie: main.header, 'Content-Type': 'application/json' },
    body: '{}',
  });
  return JSON.parse(answer.body).value;
}

const json = { 'Content-Type': 'application/json' };
const ipcTo = (path) => ({
  method: 'POST',
  path,
  headers: { Origin: origin, Cookie: main.header, ...json },
  body: '{}',
});
const swap = (header, name, value) => header.replace(new RegExp(`${name}=[0-9a-f]+`), `${name}=${value}`);

describe('forged requests', () => {
  test('the valid call works, so the refusals below are about the forgery', async () => {
    const answer = await request(host.port, {
      method: 'POST',
      path: '/ipc/main/echo',
      headers: { Origin: origin, Cookie: main.header, ...json },
      body: '{}',
    });
    assert.equal(answer.status, 200);
    assert.equal(JSON.parse(answer.body).ok, true);
    assert.match(main.answer.headers['set-cookie'].join('\n'), /HttpOnly; SameSite=Strict/);
    assert.equal(await count(), 0);
  });

  const cases = () => {
    const port = host.port;
    const post = (path, headers, body = '{}') => ({ method: 'POST', path, headers: { ...json, ...headers }, body });
    const ipc = (headers, body) => post('/ipc/main/count', headers, body);
    const page = { Origin: origin, Cookie: main.header };
    const image = (headers) => ({ path: '/mv/capture/1.png', headers });
    const many = (count, value) => Object.fromEntries(Array.from({ length: count }, (_, i) => [`X-Fill-${i}`, value]));
    return [
      ['no token', ipc({ Origin: origin })],
      ['a wrong run token', ipc({ Origin: origin, Cookie: swap(main.header, 'mv_run', 'ab'.repeat(32)) })],
      ['a wrong window token', ipc({ Origin: origin, Cookie: swap(main.header, 'mv_w_main', 'cd'.repeat(32)) })],
      [
        'a token one character short',
        ipc({
          Origin: origin,
          Cookie: swap(main.header, 'mv_w_main', main.header.match(/mv_w_main=([0-9a-f]+)/)[1].slice(1)),
        }),
      ],
      ["another window's token", ipc({ Origin: origin, Cookie: editor.header })],
      ['an unknown label', post('/ipc/ghost/count', page)],
      ['a foreign Host (rebinding)', ipc({ ...page, Host: `evil.example:${port}` })],
      ['localhost instead of the address', ipc({ ...page, Host: `localhost:${port}` })],
      ['a Host with another port', ipc({ ...page, Host: `127.0.0.1:${port + 1}` })],
      ['no Origin on a command', ipc({ Cookie: main.header })],
      ['a foreign Origin', ipc({ ...page, Origin: 'http://evil.example' })],
      ['a page on another port', ipc({ ...page, Origin: `http://127.0.0.1:${port + 1}` })],
      ['the opaque origin', ipc({ ...page, Origin: 'null' })],
      ['a cross-site fetch with the right Origin', ipc({ ...page, 'Sec-Fetch-Site': 'cross-site' })],
      ['a command by GET', { path: '/ipc/main/count', headers: page }],
      [
        'a CORS preflight',
        { method: 'OPTIONS', path: '/ipc/main/count', headers: { ...page, 'Access-Control-Request-Method': 'POST' } },
      ],
      ['a shell operation without a token', post('/shell/main/dialog.confirm', { Origin: origin })],
      ['an event stream without a token', { path: '/events/main', headers: { 'Sec-Fetch-Site': 'same-origin' } }],
      [
        'an event stream for a foreign origin',
        { path: '/events/main', headers: { Cookie: main.header, Origin: 'http://evil.example' } },
      ],
      ['mv without the token', image({ 'Sec-Fetch-Site': 'same-origin' })],
      ['mv from a page on another port', image({ Cookie: main.header, 'Sec-Fetch-Site': 'same-site' })],
      ['mv from no page at all', image({ Cookie: main.header })],
      ['mv by POST', { ...post('/mv/capture/1.png', page), path: '/mv/capture/1.png' }],
      ['mv by DELETE', { method: 'DELETE', path: '/mv/capture/1.png', headers: page }],
      ['a document without the token', { path: '/index.html', headers: { 'Sec-Fetch-Site': 'none' } }],
      [
        'a launch with a wrong code',
        { path: `/launch/main?code=${'0'.repeat(64)}`, headers: { 'Sec-Fetch-Site': 'none' } },
      ],
      ['a body declared larger than the limit', ipc({ ...page, 'Content-Length': String(256 * 1024 * 1024 + 1) }, '')],
      [
        'a body with both a length and chunks',
        ipc({ ...page, 'Content-Length': '2', 'Transfer-Encoding': 'chunked' }, '{}'),
      ],
      ['the driver channel without a driver', { path: '/driver/stream', headers: { Authorization: 'Bearer x' } }],
      [
        'a header block over 64 KiB',
        { path: '/index.html', headers: { 'Sec-Fetch-Site': 'none', ...many(9, 'a'.repeat(8000)) } },
      ],
      ['more than 100 headers', { path: '/index.html', headers: { 'Sec-Fetch-Site': 'none', ...many(120, '1') } }],
      ['a request line over 8 KiB', { path: `/${'a'.repeat(9000)}`, headers: { 'Sec-Fetch-Site': 'none' } }],
      [
        'a refusal asked for in 1,000 ranges',
        { path: '/index.html', headers: { 'Sec-Fetch-Site': 'none', Range: `bytes=0-0${',0-0'.repeat(999)}` } },
      ],
      ['a command without a token that expects 100 Continue', ipc({ Origin: origin, Expect: '100-continue' })],
      [
        'a missing image asked for in 1,000 ranges',
        {
          path: '/mv/capture/2.png',
          headers: { Cookie: main.header, 'Sec-Fetch-Site': 'same-origin', Range: `bytes=0-0${',0-0'.repeat(999)}` },
        },
      ],
      [
        'ranges that end before they start',
        { path: '/index.html', headers: { 'Sec-Fetch-Site': 'none', Range: 'bytes=0-0,0-0,5-1' } },
      ],
      [
        'an image id written in escapes',
        { path: '/mv/capture/%31.png', headers: { Cookie: main.header, 'Sec-Fetch-Site': 'same-origin' } },
      ],
    ];
  };

  test('a table of forged requests is refused', async () => {
    const table = cases();
    assert.ok(table.length >= 25);
    for (const [name, spec] of table) {
      const answer = await request(host.port, spec);
      if (process.env.MV_E2E_VERBOSE) console.log(`${answer.status} ${name}`);
      assert.ok(answer.status === 0 || answer.status >= 400, `${name}: answered ${answer.status}`);
      assert.equal(answer.headers['access-control-allow-origin'], undefined, name);
      assert.doesNotMatch(answer.headers['content-type'] ?? '', /multipart/, name);
      assert.equal(answer.headers['content-range'], undefined, name);
      assert.ok(answer.body.length < 4096, `${name}: ${answer.body.length} bytes`);
      if (spec.path.startsWith('/ipc/') && answer.status === 200) assert.fail(`${name}: ran`);
    }
    assert.equal(await count(), 0);
    assert.deepEqual((await host.call({ op: 'shell-calls' })).value, []);
  });

  test('long paths with the page cookies are refused at once and leave the host answering', async () => {
    const signed = { Cookie: main.header, 'Sec-Fetch-Site': 'same-origin' };
    const specs = [2049, 5200, 8000].flatMap((length) => [
      { path: `/${'a'.repeat(length - 1)}`, headers: signed },
      { path: `/mv/${'a'.repeat(length - 4)}`, headers: signed },
      { ...ipcTo(`/ipc/main/${'a'.repeat(length - 10)}`), path: `/ipc/main/${'a'.repeat(length - 10)}` },
    ]);
    // More at once than there are connection threads, each within its deadline.
    const within = (spec) =>
      Promise.race([
        request(host.port, spec),
        new Promise((resolve) => setTimeout(() => resolve({ status: 'unanswered' }), 10000)),
      ]);
    const answers = await Promise.all(
      Array.from({ length: MAX_CONNECTIONS * 3 }, (_, i) => within(specs[i % specs.length])),
    );
    // Past its connection threads and their queue a busy host closes a new
    // connection at once (status 0 here), which refuses it too; what must
    // never happen is a request left hanging.
    answers.forEach((answer, i) => {
      const spec = specs[i % specs.length];
      assert.ok([0, 414].includes(answer.status), `${spec.method ?? 'GET'} of ${spec.path.length} characters`);
    });
    assert.ok(answers.filter((answer) => answer.status === 414).length >= MAX_CONNECTIONS);
    const page = await request(host.port, { path: `/${'a'.repeat(2047)}`, headers: signed });
    assert.notEqual(page.status, 414, 'a path at the limit is routed');
    assert.equal((await request(host.port, ipcTo('/ipc/main/echo'))).status, 200);
    assert.equal(await count(), 0);
  });

  test('a launch code works once and only from the browser itself', async () => {
    const url = new URL(await host.open('preview', 'preview.html'));
    const fromPage = await request(host.port, {
      path: url.pathname + url.search,
      headers: { 'Sec-Fetch-Site': 'same-site' },
    });
    assert.equal(fromPage.status, 403);
    const first = await request(host.port, { path: url.pathname + url.search, headers: { 'Sec-Fetch-Site': 'none' } });
    assert.equal(first.status, 303);
    const again = await request(host.port, { path: url.pathname + url.search, headers: { 'Sec-Fetch-Site': 'none' } });
    assert.equal(again.status, 403);
  });

  test('a chunked body past the limit is cut off', async () => {
    const answer = await new Promise((resolve) => {
      const req = http.request(
        {
          host: '127.0.0.1',
          port: host.port,
          method: 'POST',
          path: '/ipc/main/count',
          agent: false,
          headers: {
            Host: `127.0.0.1:${host.port}`,
            Origin: origin,
            Cookie: main.header,
            ...json,
            'Transfer-Encoding': 'chunked',
          },
        },
        (res) => {
          res.resume();
          res.on('end', () => resolve(res.statusCode));
        },
      );
      req.on('error', () => resolve(0));
      const chunk = Buffer.alloc(4 * 1024 * 1024, 0x20);
      let sent = 0;
      const pump = () => {
        while (sent < 300 * 1024 * 1024) {
          sent += chunk.length;
          if (!req.write(chunk)) return req.once('drain', pump);
        }
        req.end();
      };
      pump();
    });
    assert.ok(answer === 413 || answer === 0, `answered ${answer}`);
    assert.equal(await count(), 0);
  });

  test('slow clients are cut off and do not keep the host from others', async () => {
    const slow = [];
    for (let i = 0; i < MAX_CONNECTIONS + 4; i += 1) {
      const socket = net.connect(host.port, '127.0.0.1');
      socket.on('error', () => {});
      socket.write(`POST /ipc/main/count HTTP/1.1\r\nHost: 127.0.0.1:${host.port}\r\n`);
      slow.push(new Promise((resolve) => socket.on('close', resolve)));
      const drip = setInterval(() => socket.writable && socket.write('X-Drip: 1\r\n'), 500);
      socket.on('close', () => clearInterval(drip));
    }
    // The deadline (2 s here) ends every one of them.
    await Promise.race([
      Promise.all(slow),
      new Promise((_, reject) => setTimeout(() => reject(new Error('slow clients kept their connections')), 8000)),
    ]);
    const answer = await request(host.port, {
      method: 'POST',
      path: '/ipc/main/echo',
      headers: { Origin: origin, Cookie: main.header, ...json },
      body: '{}',
    });
    assert.equal(answer.status, 200);
    assert.equal(await count(), 0);
  });

  test('the page gets through while slow clients hold every connection place', async () => {
    const slow = [];
    for (let i = 0; i < MAX_CONNECTIONS * 4; i += 1) {
      const socket = net.connect(host.port, '127.0.0.1');
      socket.on('error', () => {});
      socket.write(`POST /ipc/main/count HTTP/1.1\r\nHost: 127.0.0.1:${host.port}\r\n`);
      slow.push(socket);
    }
    try {
      await new Promise((resolve) => setTimeout(resolve, 200));
      for (let i = 0; i < 5; i += 1) {
        const answer = await request(host.port, {
          method: 'POST',
          path: '/ipc/main/echo',
          headers: { Origin: origin, Cookie: main.header, ...json },
          body: '{}',
        });
        assert.equal(answer.status, 200, `call ${i}`);
      }
    } finally {
      for (const socket of slow) socket.destroy();
    }
  });

  // Sends `head`, then `chunk` again and again until the host answers or
  // closes; gives what it answered and how much it took.
  const flood = (head, chunk) =>
    new Promise((resolve) => {
      const socket = net.connect(host.port, '127.0.0.1');
      let data = '';
      let sent = 0;
      let done = false;
      const finish = () => {
        if (!done) {
          done = true;
          socket.destroy();
          resolve({ data, sent });
        }
      };
      socket.on('data', (bytes) => {
        data += bytes;
        if (data.includes('\r\n\r\n')) finish();
      });
      socket.on('error', finish);
      socket.on('close', finish);
      socket.on('connect', () => {
        socket.write(head);
        // Yields now and then, so that an answer is read before the host
        // closes the connection (unread, a reset would drop it).
        const pump = () => {
          let burst = 0;
          while (!done && !data && sent < 64 * 1024 * 1024) {
            sent += chunk.length;
            burst += chunk.length;
            if (!socket.write(chunk)) return void socket.once('drain', pump);
            if (burst >= 256 * 1024) return void setImmediate(pump);
          }
          if (!data) setTimeout(finish, 5000);
        };
        pump();
      });
    });

  test('endless headers and request lines are answered and closed at the limits', async () => {
    const get = `GET /index.html HTTP/1.1\r\nHost: 127.0.0.1:${host.port}\r\n`;
    for (const [name, head, chunk, status] of [
      ['header lines', get, `X-Fill: ${'a'.repeat(8180)}\r\n`, 431],
      ['one header line', `${get}X-Long: `, 'a'.repeat(8192), 431],
      ['small headers', get, 'X: 1\r\n'.repeat(100), 431],
      ['the request line', 'GET /', 'a'.repeat(8192), 414],
    ]) {
      const { data, sent } = await flood(head, chunk);
      assert.match(data, new RegExp(`^HTTP/1.1 ${status} `), name);
      assert.ok(sent < 32 * 1024 * 1024, `${name}: took ${sent} bytes`);
    }
    assert.equal(
      (
        await request(host.port, {
          method: 'POST',
          path: '/ipc/main/echo',
          headers: { Origin: origin, Cookie: main.header, ...json },
          body: '{}',
        })
      ).status,
      200,
    );
  });

  test('100 Continue comes only after the checks', async () => {
    const firstAnswer = (cookie) =>
      new Promise((resolve) => {
        const socket = net.connect(host.port, '127.0.0.1');
        let data = '';
        socket.on('data', (bytes) => {
          data += bytes;
          if (data.includes('\r\n\r\n')) {
            socket.destroy();
            resolve(data);
          }
        });
        socket.on('error', () => resolve(data));
        socket.on('close', () => resolve(data));
        socket.write(
          `POST /ipc/main/count HTTP/1.1\r\nHost: 127.0.0.1:${host.port}\r\nOrigin: ${origin}\r\n${cookie}` +
            'Content-Type: application/json\r\nContent-Length: 2\r\nExpect: 100-continue\r\n\r\n',
        );
        setTimeout(() => {
          socket.destroy();
          resolve(data);
        }, 5000);
      });
    assert.match(await firstAnswer(''), /^HTTP\/1.1 403 /);
    assert.match(
      await firstAnswer(`Cookie: ${swap(main.header, 'mv_w_main', 'cd'.repeat(32))}\r\n`),
      /^HTTP\/1.1 403 /,
    );
    assert.match(await firstAnswer(`Cookie: ${main.header}\r\n`), /^HTTP\/1.1 100 Continue\r\n\r\n/);
    assert.equal(await count(), 0);
  });

  test('1,000 concurrent connections are refused or closed, and the host still answers', async () => {
    const sockets = await Promise.all(
      Array.from(
        { length: 1000 },
        () =>
          new Promise((resolve) => {
            const socket = net.connect(host.port, '127.0.0.1');
            let data = '';
            socket.on('data', (chunk) => {
              data += chunk;
            });
            socket.on('error', () => {});
            socket.on('connect', () => {
              socket.write(
                `POST /ipc/main/count HTTP/1.1\r\nHost: 127.0.0.1:${host.port}\r\nOrigin: ${origin}\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}`,
              );
            });
            socket.on('close', () => resolve(data));
            setTimeout(() => socket.destroy(), 8000);
          }),
      ),
    );
    assert.equal(sockets.length, 1000);
    for (const data of sockets) assert.ok(data === '' || data.startsWith('HTTP/1.1 403'), data.slice(0, 40));
    const answer = await request(host.port, {
      method: 'POST',
      path: '/ipc/main/echo',
      headers: { Origin: origin, Cookie: main.header, ...json },
      body: '{}',
    });
    assert.equal(answer.status, 200);
    assert.equal(await count(), 0);
  });

  test('a page on another port cannot call, listen or load images with our cookies', async () => {
    const browser = await startBrowser();
    const other = http.createServer((req, res) => {
      res.setHeader('Content-Type', 'text/html');
      res.end(`<!DOCTYPE html><body><script>
        const base = 'http://127.0.0.1:${host.port}';
        window.results = {};
        const done = (k, v) => { window.results[k] = v; };
        fetch(base + '/ipc/main/count', { method: 'POST', credentials: 'include', headers: { 'Content-Type': 'application/json' }, body: '{}' })
          .then((r) => done('fetch', r.status), () => done('fetch', 'failed'));
        fetch(base + '/ipc/main/count', { method: 'POST', mode: 'no-cors', credentials: 'include', body: '{}' })
          .then((r) => done('nocors', r.type), () => done('nocors', 'failed'));
        const img = new Image();
        img.onload = () => done('img', 'loaded'); img.onerror = () => done('img', 'failed');
        img.src = base + '/mv/capture/1.png';
        const es = new EventSource(base + '/events/main', { withCredentials: true });
        es.onerror = () => { done('events', 'failed'); es.close(); };
        es.onopen = () => done('events', 'open');
      </script></body>`);
    });
    await new Promise((resolve) => other.listen(0, '127.0.0.1', resolve));
    try {
      // The browser holds the real cookies of this host first.
      const page = await browser.context.newPage();
      await page.goto(await host.open('main', 'index.html'));
      await page.waitForSelector('body[data-ready="yes"]', { state: 'attached', timeout: 10000 });
      await page.goto(`http://127.0.0.1:${other.address().port}/`);
      await page.waitForFunction(() => Object.keys(window.results).length === 4, null, { timeout: 10000 });
      const results = await page.evaluate(() => window.results);
      assert.equal(results.fetch, 'failed');
      assert.equal(results.img, 'failed');
      assert.equal(results.events, 'failed');
      // Opening main in the browser gave it new tokens; take them again.
      main = await launchCookies(host, 'main', 'index.html');
      assert.equal(await count(), 0);
    } finally {
      other.close();
      await browser.close();
    }
  });
});
