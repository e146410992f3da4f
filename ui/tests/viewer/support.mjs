// The viewer against a fake of the program: the fake bridge serving the
// built pages and the input fixture pages, and the fake driver the viewer
// talks to.
import { randomBytes } from 'node:crypto';
import { readFileSync } from 'node:fs';
import { startViewer } from '../../../scripts/viewer/viewer.mjs';
import { startFakeBridge } from '../support/fake-bridge.mjs';
import { readPng, startFakeDriver } from '../support/fake-driver.mjs';
import { builtSite } from '../support/site.mjs';

export const token = randomBytes(32).toString('hex');
export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A mouse event of the driver channel; a press and a release click once with the left button. */
export const mouse = (action, x, y, extra = {}) => ({
  type: 'mouse',
  action,
  x,
  y,
  button: action === 'move' ? 'none' : 'left',
  buttons: action === 'down' ? 1 : 0,
  clickCount: action === 'move' ? 0 : 1,
  modifiers: 0,
  ...extra,
});

// The fixture pages use the pages' shared style sheet, as built.
const fixture = (name) =>
  readFileSync(new URL(`./site/${name}`, import.meta.url), 'utf8').replace(
    '/assets/main.css',
    `/assets/${builtSite().names.get('main.css')}`,
  );
const files = Object.fromEntries(
  ['input.html', 'input.css', 'input.js', 'blank.html'].map((name) => [`/viewer/${name}`, { body: fixture(name) }]),
);

/**
 * Starts the bridge, the driver and the viewer; resolves with them, the
 * helpers that open pages and read their frames, and `close`.
 */
export async function startViewerFixture() {
  const bridge = await startFakeBridge({ site: builtSite().dir, files });
  const driver = await startFakeDriver({ token });
  const viewer = await startViewer({ port: driver.port, token, log: () => {} });

  /** Opens `path` in `label` at `bounds`; resolves with the page's first frame. */
  async function open(label, path, bounds = { width: 400, height: 300, scale: 1 }) {
    const seen = driver.framesOf(label).length;
    driver.send({ op: 'bounds', label, x: 10, y: 20, ...bounds });
    driver.send({ op: 'open', label, url: `${bridge.url}${path}` });
    const frame = await driver.nextFrame(label, seen);
    return readPng(frame.png);
  }

  /** The first frame of `label` after `seen` of the given size. */
  async function frameOfSize(label, width, height) {
    const frame = await driver.until(() =>
      driver
        .framesOf(label)
        .map((f) => readPng(f.png))
        .find((png) => png.width === width && png.height === height),
    );
    return frame;
  }

  const pageOf = (label) => viewer.pages.get(label).page;

  /** Sends `events` to `label` and waits until the viewer has handled them all. */
  async function sendInput(label, events) {
    const handledInputs = () => viewer.handled.filter((m) => m.op === 'input' && m.label === label).length;
    const target = handledInputs() + events.length;
    for (const event of events) driver.input(label, event);
    await viewer.until(() => handledInputs() >= target, 30000);
  }

  async function close() {
    await viewer.close();
    await driver.close();
    await bridge.close();
  }

  return { bridge, driver, viewer, open, frameOfSize, pageOf, sendInput, close };
}
