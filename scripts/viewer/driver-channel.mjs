// The viewer's side of the page host's driver channel: the stream of driver
// messages (server-sent events) and the requests the viewer sends back.
import http from 'node:http';

/**
 * The channel to the host at 127.0.0.1:`port`, authorised by `token`.
 * `follow(onMessage)` reads the stream, reconnecting after a drop and
 * resuming after the last event seen; `post()` sends one request and
 * resolves with its status (0 when the host did not answer).
 */
export class DriverChannel {
  constructor({ port, token, log = () => {} }) {
    this.port = port;
    this.token = token;
    this.log = log;
    this.lastId = '';
    this.stream = null;
    this.closed = false;
    this.retry = null;
  }

  request(method, target, headers = {}) {
    return http.request({
      host: '127.0.0.1',
      port: this.port,
      method,
      path: target,
      agent: false,
      headers: { Host: `127.0.0.1:${this.port}`, Authorization: `Bearer ${this.token}`, ...headers },
    });
  }

  /** POSTs `body` (a Buffer or a string) to `target`; resolves with the status. */
  post(target, body = '', type = 'application/json') {
    const data = typeof body === 'string' ? Buffer.from(body, 'utf8') : body;
    return new Promise((resolve) => {
      const req = this.request('POST', target, { 'Content-Type': type, 'Content-Length': data.length });
      req.on('response', (res) => {
        res.resume();
        res.on('end', () => resolve(res.statusCode));
        res.on('error', () => resolve(0));
      });
      req.on('error', () => resolve(0));
      req.end(data);
    });
  }

  postJson(target, value) {
    return this.post(target, JSON.stringify(value));
  }

  follow(onMessage) {
    if (this.closed) return;
    const req = this.request('GET', '/driver/stream', this.lastId ? { 'Last-Event-ID': this.lastId } : {});
    this.stream = req;
    const again = () => {
      if (!this.closed) this.retry = setTimeout(() => this.follow(onMessage), 500);
    };
    req.on('response', (res) => {
      if (res.statusCode !== 200) {
        this.log(`viewer: the host refused the driver channel (${res.statusCode})`);
        res.resume();
        return;
      }
      res.setEncoding('utf8');
      let buffer = '';
      res.on('data', (chunk) => {
        buffer += chunk;
        let end;
        while ((end = buffer.indexOf('\n\n')) >= 0) {
          const block = buffer.slice(0, end);
          buffer = buffer.slice(end + 2);
          const message = this.parse(block);
          if (message) onMessage(message);
        }
      });
      res.on('end', again);
      res.on('error', () => {});
    });
    req.on('error', again);
    req.end();
  }

  parse(block) {
    let data = '';
    for (const line of block.split('\n')) {
      if (line.startsWith('id: ')) this.lastId = line.slice(4);
      else if (line.startsWith('data: ')) data += line.slice(6);
    }
    if (!data) return null;
    try {
      return JSON.parse(data);
    } catch {
      this.log('viewer: an unreadable driver message');
      return null;
    }
  }

  close() {
    this.closed = true;
    clearTimeout(this.retry);
    this.stream?.destroy();
  }
}

export const labelPath = (route, label) => `/driver/${route}/${encodeURIComponent(label)}`;
