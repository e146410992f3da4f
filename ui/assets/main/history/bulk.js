// What the history view does with several captures at once and with
// collections: the bulk bar over the picks and the bar of the chosen
// collection, with their exports, dialogs and messages.
import { commands, html, icon, openDialog, saveDialog, t, toast } from '../../shared.js';
import { exportLabel, isExporting, runExport } from '../export-run.js';
import { buttonHtml } from '../markup.js';
import { openCompare } from './compare.js';
import { addToCollection, attempt } from './detail.js';
import { historyState, reloadHistory } from './list.js';
import { bulkPdfName, collectionExportName, extensionOf, lastPathPart, saveOptions } from './names.js';
import { saveBugReport } from './report.js';
import { currentCollection, pickedIds } from './state.js';

/** The bar over the list while captures are picked. */
export function bulkBarHtml(ctx, state) {
  const count = state.picked.size;
  const options = state.page.collections.map((c) => html`<option value="${c.id}">${c.name}</option>`);
  return html`<div class="h-bulk" role="toolbar" aria-label="${t('history.selected', { n: count })}">
    <strong>${t('history.selected', { n: count })}</strong>
    ${buttonHtml(t('history.selectAll'), 'h-pick-all', { variant: 'ghost' })}
    <span class="spacer"></span>
    ${buttonHtml(t('history.copyFiles'), 'h-bulk-copy', { icon: 'copy' })}
    ${buttonHtml(exportLabel(ctx, 'history.exportPdf'), 'h-bulk-pdf', { icon: 'file', disabled: isExporting(ctx) })}
    ${buttonHtml(t('history.exportFolder'), 'h-bulk-folder', { icon: 'folder' })}
    ${count === 2 ? buttonHtml(t('compare.title'), 'h-compare', { variant: 'primary', icon: 'sliders' }) : ''}
    <select class="select select-sm" data-action="h-bulk-col" aria-label="${t('collections.addTo')}">
      <option value="">${t('collections.addTo')}</option>${options}<option value="new">${t('collections.new')}</option>
    </select>
    ${currentCollection(state) ? buttonHtml(t('collections.removeHere'), 'h-bulk-col-remove', { icon: 'x' }) : ''}
    ${buttonHtml(t('history.bugReport'), 'h-bulk-bug', { icon: 'bug', title: t('history.bugReportTip') })}
    ${buttonHtml(t('history.favorite'), 'h-bulk-fav', { icon: 'star' })}
    ${buttonHtml(t('history.delete'), 'h-bulk-delete', { variant: 'danger', icon: 'trash' })}
    ${buttonHtml('', 'h-pick-clear', { variant: 'ghost icon', icon: 'x', title: t('history.clearSelection') })}
  </div>`;
}

/** The bar of the chosen collection, also when it is empty. */
export function collectionBarHtml(ctx, state) {
  const collection = currentCollection(state);
  return html`<div class="h-colbar">
    ${icon('folder', 20)}
    <div class="h-colbar-text"><strong>${collection.name}</strong><span>${t('collections.count', { n: collection.count })}</span></div>
    <span class="spacer"></span>
    ${buttonHtml(exportLabel(ctx, 'collections.export'), 'h-col-export', { variant: 'primary', icon: 'file', disabled: isExporting(ctx) })}
    ${buttonHtml(t('collections.rename'), 'h-col-rename', { icon: 'edit' })}
    ${buttonHtml(t('collections.delete'), 'h-col-delete', { variant: 'ghost', icon: 'trash' })}
  </div>`;
}

const EXPORTS = [
  { value: 'pdf', label: 'collections.exportPdf', desc: 'collections.exportPdfDesc', icon: 'file' },
  { value: 'md', label: 'collections.exportMd', desc: 'collections.exportMdDesc', icon: 'type' },
  { value: 'html', label: 'collections.exportHtml', desc: 'collections.exportHtmlDesc', icon: 'link' },
];

async function exportCollection(ctx) {
  const collection = currentCollection(historyState(ctx));
  if (!collection || isExporting(ctx)) return;
  const options = EXPORTS.map((e) => ({ value: e.value, label: t(e.label), desc: t(e.desc), icon: e.icon }));
  const format = await ctx.askChoice(t('collections.exportTitle'), options);
  if (!format) return;
  const path = await saveDialog(saveOptions(collectionExportName(collection.name, format), extensionOf(format)));
  if (typeof path !== 'string') return;
  let written = '';
  await runExport(ctx, async () => {
    if (await attempt(async () => (written = await commands.collectionExport(collection.id, format, path)))) {
      toast(t('collections.exported', { name: lastPathPart(written) }));
    }
  });
}

export const bulkActions = {
  'h-pick-all': (ctx) => {
    const state = historyState(ctx);
    for (const item of state.page?.items ?? []) state.picked.add(item.id);
    ctx.renderView();
  },
  'h-pick-clear': (ctx) => {
    historyState(ctx).picked.clear();
    ctx.renderView();
  },
  'h-bulk-copy': async (ctx) => {
    let count = 0;
    if (await attempt(async () => (count = await commands.historyCopyFiles(pickedIds(historyState(ctx)))))) {
      if (count) toast(t('history.copiedFiles', { n: count }));
    }
  },
  'h-bulk-pdf': async (ctx) => {
    if (isExporting(ctx)) return;
    const ids = pickedIds(historyState(ctx));
    const path = await saveDialog(saveOptions(bulkPdfName(ids.length), 'pdf'));
    if (typeof path !== 'string') return;
    await runExport(ctx, async () => {
      if (await attempt(() => commands.historyExportPdf(ids, path))) toast(t('history.pdfSaved'));
    });
  },
  'h-bulk-folder': async (ctx) => {
    const ids = pickedIds(historyState(ctx));
    const dir = await openDialog({ directory: true, multiple: false });
    if (typeof dir !== 'string') return;
    let count = 0;
    if (await attempt(async () => (count = await commands.historyExportFolder(ids, dir)))) {
      toast(t('history.exported', { n: count }));
    }
  },
  'h-compare': (ctx) => {
    const state = historyState(ctx);
    const items = (state.page?.items ?? []).filter((item) => state.picked.has(item.id));
    if (items.length === 2) openCompare(items);
  },
  'h-bulk-col': async (ctx, element) => {
    const state = historyState(ctx);
    const added = await addToCollection(ctx, element, pickedIds(state));
    if (added === null) return;
    if (added) state.picked.clear();
    await reloadHistory(ctx);
  },
  'h-bulk-col-remove': async (ctx) => {
    const state = historyState(ctx);
    const collection = currentCollection(state);
    if (!collection) return;
    if (await attempt(() => commands.collectionRemove(collection.id, pickedIds(state))))
      toast(t('collections.removed'));
    state.picked.clear();
    await reloadHistory(ctx);
  },
  'h-bulk-bug': (ctx) => saveBugReport(pickedIds(historyState(ctx))),
  'h-bulk-fav': async (ctx) => {
    await attempt(() => commands.historyBulk(pickedIds(historyState(ctx)), 'favorite'));
    await reloadHistory(ctx);
  },
  'h-bulk-delete': async (ctx) => {
    const state = historyState(ctx);
    const ids = pickedIds(state);
    if (!(await ctx.confirm(t('history.deleteConfirm', { n: ids.length })))) return;
    if (await attempt(() => commands.historyBulk(ids, 'delete'))) toast(t('history.deleted'));
    state.picked.clear();
    state.selected = null;
    await reloadHistory(ctx);
  },
  'h-col-new': async (ctx) => {
    const state = historyState(ctx);
    const name = await ctx.askText(t('collections.newTitle'), { placeholder: t('collections.namePlaceholder') });
    if (name === null) return;
    let id = null;
    if (await attempt(async () => (id = await commands.collectionCreate(name, pickedIds(state))))) {
      state.collection = id;
      state.picked.clear();
      state.selected = null;
    }
    await reloadHistory(ctx);
  },
  'h-col-rename': async (ctx) => {
    const collection = currentCollection(historyState(ctx));
    if (!collection) return;
    const name = await ctx.askText(t('collections.renameTitle'), { value: collection.name });
    if (name !== null && name !== collection.name) await attempt(() => commands.collectionRename(collection.id, name));
    await reloadHistory(ctx);
  },
  'h-col-delete': async (ctx) => {
    const state = historyState(ctx);
    const collection = currentCollection(state);
    if (!collection) return;
    if (!(await ctx.confirm(t('collections.deleteConfirm', { name: collection.name })))) return;
    if (await attempt(() => commands.collectionDelete(collection.id))) toast(t('collections.deleted'));
    state.collection = null;
    await reloadHistory(ctx);
  },
  'h-col-export': (ctx) => exportCollection(ctx),
};
