// The workflow editor on the fake host: templates, ids, limits and edits.
import assert from 'node:assert/strict';
import { mkdirSync } from 'node:fs';
import { after, before, describe, it } from 'node:test';
import { inModule, mainFixture, mainPayload, toastText, until } from './support.mjs';

const SCREENS = new URL('../../../build/ui-screens/', import.meta.url);

describe('workflow editor', () => {
  let f;
  let stored;
  before(async () => {
    stored = mainPayload();
    f = await mainFixture({
      answers: {
        get_bootstrap: () => structuredClone(stored),
        save_config: ({ config }) => {
          stored = { ...stored, config };
          return structuredClone(stored);
        },
      },
    });
  });
  after(async () => f?.close());
  const saved = () => f.bridge.callsOf('save_config').map((call) => call.args.config);
  const rule = (id) => ({
    id,
    name: id,
    enabled: true,
    when: { app: '', titleContains: '', textContains: '', sources: ['region'] },
    steps: [],
  });

  it('names the engine that reads the text in the note of a step that needs it', async () => {
    const cases = [
      ['tesseract', 'Steps that need text use Tesseract OCR on this PC (about a second).'],
      ['windows', 'Steps that need text use Windows OCR on this PC (about a second).'],
      [undefined, 'Steps that need text use Windows OCR on this PC (about a second).'],
    ];
    const kept = stored;
    try {
      for (const [engine, note] of cases) {
        stored = mainPayload();
        if (engine === undefined) delete stored.ocrEngine;
        else stored.ocrEngine = engine;
        stored.config.workflows = [{ ...rule('wf-1'), steps: [{ kind: 'ocr' }] }];
        const page = await f.open('workflows');
        try {
          assert.equal(await page.textContent('.wf-note'), note, String(engine));
        } finally {
          await page.context().close();
        }
      }
      mkdirSync(SCREENS, { recursive: true });
      for (const lang of ['en', 'de', 'ko']) {
        for (const theme of ['light', 'dark']) {
          stored = mainPayload({ lang, theme });
          stored.config.workflows = [{ ...rule('wf-1'), steps: [{ kind: 'ocr' }] }];
          const page = await f.open('workflows');
          try {
            const note = page.locator('.wf-note');
            assert.match(await note.textContent(), /Tesseract OCR/, lang);
            await note.scrollIntoViewIfNeeded();
            await page.screenshot({ path: new URL(`workflow-note-${lang}-${theme}.png`, SCREENS).pathname });
          } finally {
            await page.context().close();
          }
        }
      }
    } finally {
      stored = kept;
    }
  });

  it('numbers new workflows with the first free id', async () => {
    const cases = [
      [[], 'wf-1'],
      [['wf-1', 'wf-3'], 'wf-4'],
      [['wf-2'], 'wf-3'],
      [['wf-2', 'wf-3'], 'wf-4'],
      [['a', 'b'], 'wf-3'],
    ];
    const ids = await inModule(
      f,
      'main/workflows.js',
      (m, list) => list.map(([ids_]) => m.nextWorkflowId(ids_.map((id) => ({ id })))),
      cases,
    );
    assert.deepEqual(
      ids,
      cases.map((c) => c[1]),
    );
  });

  it('adds a template as wf-1 with its steps, then wf-4 beside wf-1 and wf-3', async () => {
    const page = await f.open('workflows');
    await page.waitForSelector('.empty');
    await page.click('[data-action="wf-template"][data-index="0"]');
    assert.equal(await toastText(page), 'Saved');
    await page.waitForSelector('.wf-card');
    const first = saved().at(-1).workflows;
    assert.deepEqual(first, [
      {
        id: 'wf-1',
        name: 'Bug capture',
        enabled: true,
        when: { app: '', titleContains: '', textContains: '', sources: [] },
        steps: [
          { kind: 'redact' },
          { kind: 'resize', max: 1920 },
          { kind: 'ocr' },
          { kind: 'tag', tag: 'bug' },
          { kind: 'save', folder: '' },
          { kind: 'copyPath' },
        ],
      },
    ]);
    assert.ok(await page.$('.wf-note'), 'redact and OCR steps show the OCR note');

    stored.config.workflows = [rule('wf-1'), rule('wf-3')];
    await page.reload();
    await page.waitForSelector('.wf-card');
    await page.click('[data-action="wf-new"]');
    await until(async () => saved().at(-1).workflows.length === 3, 'the blank workflow');
    assert.deepEqual(saved().at(-1).workflows[2], {
      id: 'wf-4',
      name: 'New workflow',
      enabled: true,
      when: { app: '', titleContains: '', textContains: '', sources: [] },
      steps: [],
    });
    assert.deepEqual(saved().at(-1).workflows[0].when.sources, ['region'], 'sources stay as they were');
    await page.context().close();
  });

  it('refuses the 21st workflow and the 13th step', async () => {
    stored.config.workflows = Array.from({ length: 20 }, (_, i) => rule(`wf-${i + 1}`));
    stored.config.workflows[0].steps = Array.from({ length: 12 }, () => ({ kind: 'pin' }));
    const page = await f.open('workflows');
    await page.waitForSelector('.wf-card');
    const count = saved().length;
    await page.click('[data-action="wf-template"][data-index="1"]');
    assert.equal(await toastText(page), 'You can create up to 20 workflows.');
    assert.equal(await page.getAttribute('#toast', 'data-kind'), 'error');
    assert.equal(saved().length, count);
    assert.equal(await page.isDisabled('[data-action="wf-add-step"][data-wf="wf-1"]'), true);
    assert.equal(await page.isDisabled('[data-action="wf-add-step"][data-wf="wf-2"]'), false);
    assert.equal(await page.isDisabled('[data-action="wf-up"][data-wf="wf-1"]'), true);
    assert.equal(await page.isDisabled('[data-action="wf-down"][data-wf="wf-20"]'), true);
    await page.context().close();
  });

  it('edits conditions, steps and order, and deletes only after a yes', async () => {
    stored.config.workflows = [
      rule('wf-1'),
      { ...rule('wf-2'), steps: [{ kind: 'tag', tag: 'old' }, { kind: 'copyImage' }] },
    ];
    const page = await f.open('workflows');
    const step = async (act) => {
      const count = saved().length;
      await act();
      await until(async () => saved().length === count + 1, 'a save');
      await page.waitForTimeout(50);
      return saved().at(-1).workflows;
    };
    let list = await step(() => page.selectOption('[data-action="wf-add-step"][data-wf="wf-1"]', 'collection'));
    assert.deepEqual(list[0].steps, [{ kind: 'collection', name: 'Quick collection' }]);
    list = await step(async () => {
      await page.fill('[data-action="wf-when"][data-wf="wf-1"][data-field="textContains"]', '  error, 오류 ');
      await page.press('[data-action="wf-when"][data-wf="wf-1"][data-field="textContains"]', 'Enter');
    });
    assert.equal(list[0].when.textContains, 'error, 오류');
    list = await step(async () => {
      await page.fill('[data-action="wf-step-tag"][data-wf="wf-2"]', '   ');
      await page.press('[data-action="wf-step-tag"][data-wf="wf-2"]', 'Enter');
    });
    assert.equal(list[1].steps[0].tag, 'old', 'an empty tag is not taken');
    assert.equal(await page.inputValue('[data-action="wf-step-tag"][data-wf="wf-2"]'), 'old');
    list = await step(() => page.click('[data-action="wf-step-up"][data-wf="wf-2"][data-index="1"]'));
    assert.deepEqual(
      list[1].steps.map((s) => s.kind),
      ['copyImage', 'tag'],
    );
    list = await step(() => page.click('[data-action="wf-down"][data-wf="wf-1"]'));
    assert.deepEqual(
      list.map((w) => w.id),
      ['wf-2', 'wf-1'],
    );

    f.bridge.shell('dialog.confirm', false);
    const calls = f.bridge.calls.length;
    await page.click('[data-action="wf-delete"][data-wf="wf-1"]');
    await until(async () => f.bridge.shellCalls.some((c) => c.command === 'dialog.confirm'), 'the question');
    await page.waitForTimeout(100);
    assert.equal(f.bridge.calls.length, calls, 'no means no call');
    assert.equal(f.bridge.shellCalls.at(-1).args.message, "Delete the workflow 'wf-1'?");
    f.bridge.shell('dialog.confirm', true);
    list = await step(() => page.click('[data-action="wf-delete"][data-wf="wf-1"]'));
    assert.deepEqual(
      list.map((w) => w.id),
      ['wf-2'],
    );
    await page.context().close();
  });
});
