// scripts/run.sh with the program replaced by a stub (MV_RUN_COMMAND): what
// it says about the captures, a second run beside a first one, and the VNC
// server it offers on a private display.
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, describe, it } from 'node:test';

const RUN = new URL('../../../scripts/run.sh', import.meta.url).pathname;
const home = mkdtempSync(join(tmpdir(), 'mv-run-'));
after(() => rmSync(home, { recursive: true, force: true }));

let prefixCount = 0;
const newPrefix = () => join(home, `prefix-${(prefixCount += 1)}`);

/** Starts run.sh; resolves `done` with its exit code and output. */
function startRun({ prefix, command, display = ':99', env = {} }) {
  const child = spawn('bash', [RUN, '--stub-arg'], {
    env: { ...process.env, DISPLAY: display, MV_WINEPREFIX: prefix, MV_RUN_COMMAND: command, ...env },
    stdio: ['ignore', 'pipe', 'pipe'],
    detached: true,
  });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const done = new Promise((resolve) => child.on('close', (code, signal) => resolve({ code, signal, output })));
  return { child, done, output: () => output };
}

async function waitFor(test, what, ms = 15000) {
  const end = Date.now() + ms;
  while (!test()) {
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

const settingsFile = (prefix) =>
  join(
    prefix,
    'drive_c',
    'users',
    execFileSync('id', ['-un']).toString().trim(),
    'AppData',
    'Roaming',
    'com.korvath.mirvane',
    'config.json',
  );

describe('run.sh', () => {
  it('says where captures go, or that saving is off and how to turn it on', async () => {
    const cases = [
      [
        null,
        /captures: not saved as files: saving is off \(the default\)\. To save each capture,\s+turn on "Save automatically" under Settings › Output; files then go to\s+\S+\/Pictures\/Screenshots/,
      ],
      ['{"output": {"autoSave": false, "saveDir": "C:\\\\Shots"}}', /captures: not saved as files/],
      ['{"output": {"autoSave": true, "saveDir": "C:\\\\Shots"}}', /captures: C:\\Shots\n/],
      ['{"output": {"autoSave": true}}', /captures: \S+\/Pictures\/Screenshots\n/],
      ['{ not json', /captures: not saved as files/],
    ];
    for (const [settings, expected] of cases) {
      const prefix = newPrefix();
      if (settings !== null) {
        mkdirSync(join(settingsFile(prefix), '..'), { recursive: true });
        writeFileSync(settingsFile(prefix), settings);
      }
      const { code, output } = await startRun({ prefix, command: 'echo "stub ran with $*"' }).done;
      assert.equal(code, 0, output);
      assert.match(output, expected, String(settings));
      assert.match(output, /stub ran with --stub-arg/);
    }
  });

  it('leaves a running first instance alone and says it already runs', async () => {
    const prefix = newPrefix();
    const marker = join(home, 'first-stopped');
    const first = startRun({
      prefix,
      command: `trap 'touch ${marker}; exit 0' TERM; echo first-up; while :; do sleep 0.1; done`,
    });
    await waitFor(() => first.output().includes('first-up'), 'the first instance');

    const second = startRun({ prefix, command: 'echo second-up' });
    const started = Date.now();
    const { code, output } = await second.done;
    assert.equal(code, 1, output);
    assert.match(output, /Mirvane already runs under Wine/);
    assert.match(output, /Ctrl\+C in its terminal, or "Exit" in its tray menu/);
    assert.doesNotMatch(output, /second-up/);
    assert.ok(Date.now() - started < 10000, 'the second run waited for the first');
    assert.equal(existsSync(marker), false, 'the second run stopped the first');
    assert.equal(first.child.exitCode, null, 'the first instance ended');

    // Ctrl+C on the first one still ends its program, and frees the prefix.
    process.kill(-first.child.pid, 'SIGINT');
    const ended = await first.done;
    assert.equal(ended.code, 130, ended.output);
    await waitFor(() => existsSync(marker), 'the stub to be stopped');
    const third = await startRun({ prefix, command: 'echo third-up' }).done;
    assert.equal(third.code, 0, third.output);
    assert.match(third.output, /third-up/);
  });

  it(
    'offers a private display over VNC on the loopback address only',
    { skip: !hasCommand('x11vnc') || !hasCommand('Xvfb') },
    async () => {
      const run = startRun({ prefix: newPrefix(), display: '', command: 'echo stub-up; while :; do sleep 0.1; done' });
      try {
        await waitFor(() => run.output().includes('stub-up'), 'the stub');
        const port = run.output().match(/point a VNC viewer at 127\.0\.0\.1:(\d+)/)?.[1];
        assert.ok(port, run.output());
        const listening = execFileSync('ss', ['-Hltn', `sport = :${port}`])
          .toString()
          .trim()
          .split('\n');
        assert.ok(listening.length > 0 && listening[0] !== '', `nothing listens on ${port}`);
        for (const line of listening) assert.match(line.split(/\s+/)[3], /^(127\.0\.0\.1|\[::1\]):/, line);
      } finally {
        process.kill(-run.child.pid, 'SIGINT');
        await run.done;
      }
      const stopped = await run.done;
      assert.equal(stopped.code, 130);
    },
  );

  it('says when it runs without a VNC server', async () => {
    const { code, output } = await startRun({ prefix: newPrefix(), display: '', command: 'true', env: { MV_VNC: '0' } })
      .done;
    assert.equal(code, 0, output);
    assert.match(output, /private Xvfb/);
    assert.match(output, /no VNC server \(MV_VNC=0\)/);
  });
});

function hasCommand(name) {
  try {
    execFileSync('bash', ['-c', `command -v ${name}`], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}
