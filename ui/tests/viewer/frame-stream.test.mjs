// The frame stream against a fake DevTools session: after new bounds the
// program always ends up with a frame of the new size, whatever raced them.
import assert from 'node:assert/strict';
import { EventEmitter } from 'node:events';
import { test } from 'node:test';
import { FrameStream, pngSize } from '../../../scripts/viewer/frame-stream.mjs';
import { encodePng } from '../../../scripts/viewer/png-scale.mjs';

/** A grey RGB PNG of that size. */
const png = (width, height) => encodePng(width, height, 3, Buffer.alloc(width * height * 3, 128));

/**
 * A DevTools session whose page is `css` pixels large. A screenshot answers
 * after `shotMs`; the first `staleShots` of them still show the size `was`.
 * A started screencast sends one frame of the current size.
 */
function fakeSession({ css, shotMs = 0 }) {
  const session = new EventEmitter();
  session.css = css;
  session.was = css;
  session.staleShots = 0;
  session.shots = 0;
  session.send = async (method) => {
    if (method === 'Page.captureScreenshot') {
      session.shots += 1;
      const stale = session.staleShots > 0;
      session.staleShots -= 1;
      const [width, height] = stale ? session.was : session.css;
      await new Promise((resolve) => setTimeout(resolve, shotMs));
      return { data: png(width, height).toString('base64') };
    }
    if (method === 'Page.startScreencast') {
      setTimeout(() => session.paint(), 5);
    }
    return {};
  };
  session.paint = () =>
    session.emit('Page.screencastFrame', { sessionId: 1, data: png(...session.css).toString('base64') });
  return session;
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function sentSizes(stream, sent, want, timeout = 3000) {
  for (const started = Date.now(); Date.now() - started < timeout; await sleep(20)) {
    const last = sent.at(-1);
    if (last && pngSize(last).width === want[0] && pngSize(last).height === want[1]) return;
  }
  assert.fail(`last frame sent: ${JSON.stringify(sent.map(pngSize).at(-1))}, wanted ${want}`);
}

test('after new bounds the last frame sent has the new size', async (t) => {
  const cases = [
    {
      name: 'screenshots that still show the old size are dropped',
      run: async (session, stream) => {
        stream.resize(400, 300, 1);
        const shot = stream.refresh();
        [session.was, session.css, session.staleShots] = [[400, 300], [500, 200], 3];
        stream.resize(500, 200, 1);
        await stream.refresh();
        await shot;
      },
      want: [500, 200],
    },
    {
      name: 'at scale 2 a latest frame of the old size starts the screencast again',
      run: async (session, stream) => {
        stream.resize(800, 600, 2);
        session.paint();
        // The page keeps its CSS size but no paint follows the new metrics.
        session.css = [300, 200];
        stream.resize(600, 400, 2);
        await stream.refresh();
      },
      want: [600, 400],
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const session = fakeSession({ css: [400, 300], shotMs: 60 });
      const sent = [];
      const stream = new FrameStream({ session, send: async (frame) => sent.push(frame) });
      await stream.start();
      stream.live();
      await sleep(150);
      await c.run(session, stream);
      await sentSizes(stream, sent, c.want);
      // Nothing of the old size follows it.
      await sleep(300);
      assert.deepEqual(Object.values(pngSize(sent.at(-1))), c.want);
      await stream.stop();
    });
  }
});

test("after new bounds the screencast's own frame of the new size is waited for, not shot beside", async (t) => {
  // Each screenshot renders and encodes the whole page once more, slowing
  // down the screencast's frame that is on its way.
  const cases = [
    { name: 'a frame painted a moment later', paintMs: 300, postMs: 0 },
    { name: 'a frame painted at once whose post is slow', paintMs: 0, postMs: 1500 },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const session = fakeSession({ css: [400, 300] });
      const sent = [];
      const stream = new FrameStream({
        session,
        send: async (frame) => {
          await sleep(pngSize(frame).width === 500 ? c.postMs : 0);
          sent.push(frame);
        },
      });
      await stream.start();
      stream.resize(400, 300, 1);
      stream.live();
      await sleep(200);
      const shots = session.shots;
      session.css = [500, 200];
      stream.resize(500, 200, 1);
      setTimeout(() => session.paint(), c.paintMs);
      await sentSizes(stream, sent, [500, 200]);
      assert.equal(session.shots, shots, 'screenshots after the resize');
      await stream.stop();
    });
  }
});

test('once held for new content, nothing taken of the earlier content goes out', async (t) => {
  const cases = [
    {
      name: 'a screenshot under way',
      underWay: 0,
      run: async (session, stream) => {
        const shot = stream.refresh();
        stream.hold();
        await shot;
      },
    },
    {
      name: 'a frame waiting behind a slow post',
      underWay: 1,
      postMs: 80,
      run: async (session, stream) => {
        session.paint();
        session.paint();
        stream.hold();
      },
    },
    {
      name: 'a screenshot taken while shown, held after the frame was hidden',
      underWay: 0,
      run: async (session, stream) => {
        const shot = stream.refresh();
        await stream.pause(true);
        stream.hold();
        await shot;
      },
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async () => {
      const session = fakeSession({ css: [400, 300], shotMs: 80 });
      const sent = [];
      const stream = new FrameStream({
        session,
        send: async (frame) => {
          sent.push(frame);
          await sleep(c.postMs ?? 0);
        },
      });
      await stream.start();
      stream.live();
      // The first frame and a screenshot that may follow it have gone.
      while (sent.length === 0 || stream.sending || stream.shooting) await sleep(10);
      const before = sent.length;
      await c.run(session, stream);
      await sleep(300);
      // Only a post already under way when the content changed.
      assert.equal(sent.length - before, c.underWay, 'frames sent after holding');
      await stream.stop();
    });
  }
});
