// The bulk bar, the collection bar and the names their exports propose.
import assert from 'node:assert/strict';
import { after, describe, it } from 'node:test';
import { closeBrowser, item, library, openMain, toastText, until } from './support.mjs';

async function openLibrary(items, collections = [], answers = {}, shell = {}) {
  const lib = library(items, collections);
  const opened = await openMain(
    'history',
    { history_list: (args) => lib.list(args), collections_of: [], ...answers },
    { shell },
  );
  await opened.page.waitForSelector('.h-card');
  return { ...opened, lib };
}

const pick = async (page, ...ids) => {
  for (const id of ids) await page.click(`.h-card[data-id="${id}"] .h-check`);
};
const saveDialogs = (bridge) => bridge.shellCalls.filter((c) => c.command === 'dialog.save').map((c) => c.args);

describe('bulk actions and collections', () => {
  after(closeBrowser);

  it('proposes the default export names', async () => {
    const long = 'L'.repeat(70);
    const collections = [
      { id: 1, name: 'a/b:c', members: [1] },
      { id: 2, name: 'x??y', members: [1] },
      { id: 3, name: long, members: [1] },
    ];
    const { page, bridge, close } = await openLibrary(
      [item(1), item(2)],
      collections,
      {
        collection_export: ({ format }) => `C:\\out\\done.${format === 'pdf' ? 'pdf' : 'zip'}`,
        history_export_pdf: 'C:\\out\\m.pdf',
        history_bug_report: 'C:\\out\\bug.zip',
      },
      { 'dialog.save': ({ defaultPath }) => `C:\\out\\${defaultPath}` },
    );
    try {
      const cases = [
        [1, 'md', 'a_b_c_markdown.zip', 'ZIP'],
        [1, 'pdf', 'a_b_c.pdf', 'PDF'],
        [2, 'html', 'x_y_web.zip', 'ZIP'],
        [3, 'html', `${'L'.repeat(60)}_web.zip`, 'ZIP'],
      ];
      for (const [n, [id, format, name, filter]] of cases.entries()) {
        await page.selectOption('[data-action="h-collection"]', String(id));
        await page.waitForSelector('[data-action="h-col-export"]');
        await page.click('[data-action="h-col-export"]');
        await page.click(`.dlg-option[data-value="${format}"]`);
        await until(() => bridge.callsOf('collection_export').length === n + 1);
        assert.deepEqual(saveDialogs(bridge).at(-1), {
          defaultPath: name,
          filters: [{ name: filter, extensions: [filter.toLowerCase()] }],
        });
        assert.deepEqual(bridge.callsOf('collection_export').at(-1).args, { id, format, path: `C:\\out\\${name}` });
      }
      assert.match(await toastText(page), /^Exported: done\.zip$/);
      await page.selectOption('[data-action="h-collection"]', '');
      await until(async () => (await page.$$('.h-card')).length === 2);
      await pick(page, 1);
      await page.click('[data-action="h-bulk-pdf"]');
      await until(() => bridge.callsOf('history_export_pdf').length === 1);
      assert.deepEqual(saveDialogs(bridge).at(-1), {
        defaultPath: 'Mirvane_1.pdf',
        filters: [{ name: 'PDF', extensions: ['pdf'] }],
      });
      const before = new Date();
      await page.click('[data-action="h-bulk-bug"]');
      await until(() => bridge.callsOf('history_bug_report').length === 1);
      const bug = saveDialogs(bridge).at(-1);
      assert.match(bug.defaultPath, /^bug-report_\d{8}_\d{6}\.zip$/);
      const day = `${before.getFullYear()}${String(before.getMonth() + 1).padStart(2, '0')}${String(before.getDate()).padStart(2, '0')}`;
      assert.equal(bug.defaultPath.slice(11, 19), day);
      assert.deepEqual(bridge.callsOf('history_bug_report')[0].args, { ids: [1], path: `C:\\out\\${bug.defaultPath}` });
      assert.equal(await toastText(page), 'Bug report saved: bug.zip');
    } finally {
      await close();
    }
  });

  it('shows a running export on its button and starts no second one', async () => {
    let finish;
    const running = new Promise((resolve) => (finish = resolve));
    const { page, bridge, close } = await openLibrary(
      [item(1), item(2)],
      [{ id: 1, name: 'Work', members: [1] }],
      { history_export_pdf: () => running.then(() => 'C:\\out\\m.pdf') },
      { 'dialog.save': ({ defaultPath }) => `C:\\out\\${defaultPath}` },
    );
    try {
      await pick(page, 1);
      await page.click('[data-action="h-bulk-pdf"]');
      await until(() => bridge.callsOf('history_export_pdf').length === 1);
      const button = '[data-action="h-bulk-pdf"]';
      await until(async () => (await page.textContent(button)) === 'Exporting…');
      assert.equal(await page.isDisabled(button), true);
      await page.click(button, { force: true });
      await page.selectOption('[data-action="h-collection"]', '1');
      await until(async () => (await page.textContent('[data-action="h-col-export"]')) === 'Exporting…');
      assert.equal(await page.isDisabled('[data-action="h-col-export"]'), true);
      finish();
      assert.equal(await toastText(page), 'PDF saved');
      await until(async () => !(await page.isDisabled('[data-action="h-col-export"]')));
      assert.notEqual(await page.textContent('[data-action="h-col-export"]'), 'Exporting…');
      assert.equal(bridge.callsOf('history_export_pdf').length, 1);
      assert.equal(bridge.shellCalls.filter((c) => c.command === 'dialog.save').length, 1);
    } finally {
      await close();
    }
  });

  it('offers Compare only for exactly two picks and opens it on them', async () => {
    const { page, close } = await openLibrary([item(1), item(2), item(3)]);
    try {
      await pick(page, 1, 2);
      assert.ok(await page.$('[data-action="h-compare"]'));
      await pick(page, 3);
      assert.equal(await page.$('[data-action="h-compare"]'), null);
      await pick(page, 1);
      await page.click('[data-action="h-compare"]');
      await page.waitForSelector('.cmp[role="dialog"]');
    } finally {
      await close();
    }
  });

  it('deletes picks only on yes, and a failed delete shows only its error', async () => {
    const { page, bridge, close } = await openLibrary([item(1), item(2), item(3)], [], {}, { 'dialog.confirm': false });
    try {
      await pick(page, 3, 1);
      await page.click('[data-action="h-bulk-delete"]');
      await until(() => bridge.shellCalls.some((c) => c.command === 'dialog.confirm'));
      await page.waitForTimeout(200);
      assert.equal(bridge.callsOf('history_bulk').length, 0);
      assert.equal(
        bridge.shellCalls.find((c) => c.command === 'dialog.confirm').args.message,
        'Delete 2 captures from history?',
      );
      bridge.shell('dialog.confirm', true);
      bridge.fail('history_bulk', 'error.history');
      await page.click('[data-action="h-bulk-delete"]');
      assert.equal(await toastText(page), 'The local capture library could not be opened or updated.');
      assert.deepEqual(bridge.callsOf('history_bulk')[0].args, { ids: [3, 1], action: 'delete' });
      await page.waitForFunction(() => !document.querySelector('.h-bulk'));
      assert.equal((await page.$$('.h-card')).length, 3);
    } finally {
      await close();
    }
  });

  it('creates an empty collection, renames it only when the name changes, and deletes it', async () => {
    const opened = await openLibrary([item(1), item(2)], [], {}, { 'dialog.confirm': true });
    const { page, bridge, close, lib } = opened;
    bridge.answer('collection_create', ({ name, ids }) => {
      lib.collections.push({ id: 5, name, members: ids });
      return 5;
    });
    bridge.answer('collection_delete', ({ id }) => {
      lib.collections = lib.collections.filter((c) => c.id !== id);
    });
    bridge.answer('collection_rename', null);
    try {
      await page.click('[data-action="h-col-new"]');
      await page.fill('#dlg-input', 'Empty');
      await page.press('#dlg-input', 'Enter');
      await page.waitForSelector('.h-colbar');
      assert.match(await page.textContent('.h-colbar'), /Empty\s*0 captures/);
      assert.match(await page.textContent('.empty'), /No captures here yet/);
      assert.deepEqual(bridge.callsOf('collection_create')[0].args, { name: 'Empty', ids: [] });
      const lists = bridge.callsOf('history_list').length;
      await page.click('[data-action="h-col-rename"]');
      await page.click('#dlg-ok');
      await until(() => bridge.callsOf('history_list').length > lists);
      assert.equal(bridge.callsOf('collection_rename').length, 0);
      await page.click('[data-action="h-col-delete"]');
      await until(() => bridge.callsOf('collection_delete').length === 1);
      assert.equal(await toastText(page), 'Collection deleted');
      await page.waitForFunction(
        () => !document.querySelector('.h-colbar') && document.querySelectorAll('.h-card').length === 2,
      );
      const asked = bridge.shellCalls.filter((c) => c.command === 'dialog.confirm').at(-1).args.message;
      assert.equal(asked, "Delete the collection 'Empty'? Its captures stay in your history.");
    } finally {
      await close();
    }
  });

  it('copies picks as files, exports them to a folder and keeps the picks', async () => {
    const { page, bridge, close } = await openLibrary(
      [item(1), item(2)],
      [],
      {
        history_copy_files: 0,
        history_export_folder: 2,
      },
      { 'dialog.open': 'C:\\out' },
    );
    try {
      await pick(page, 2, 1);
      await page.click('[data-action="h-bulk-copy"]');
      await until(() => bridge.callsOf('history_copy_files').length === 1);
      await page.waitForTimeout(200);
      assert.equal(await page.$('#toast.show'), null, 'nothing shows for 0 files');
      bridge.answer('history_copy_files', 2);
      await page.click('[data-action="h-bulk-copy"]');
      assert.equal(await toastText(page), '2 files copied — paste into Explorer, chat or mail');
      await page.click('[data-action="h-bulk-folder"]');
      await until(() => bridge.callsOf('history_export_folder').length === 1);
      assert.deepEqual(bridge.shellCalls.find((c) => c.command === 'dialog.open').args, {
        directory: true,
        multiple: false,
      });
      assert.deepEqual(bridge.callsOf('history_export_folder')[0].args, { ids: [2, 1], dir: 'C:\\out' });
      assert.equal(await page.textContent('.h-bulk strong'), '2 selected');
    } finally {
      await close();
    }
  });
});
