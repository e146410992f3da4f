// The detail panel of the selected capture: its image, facts and actions,
// its collections and tags, and the OCR panel with its action chips.
import { commands, errorText, historyImageUrl, html, icon, isLocaleKey, saveDialog, t, toast } from '../../shared.js';
import { ocrToMarkdown } from '../../ocrmd.js';
import { buttonHtml, formatBytes, ocrEngineName } from '../markup.js';
import { historyState, isShown, reloadHistory } from './list.js';
import { saveOptions, saveAsName } from './names.js';
import { appDisplayName, captureLabel, findCollection, findItem } from './state.js';
import { saveBugReport } from './report.js';

/** Collections of the capture, fetched anew each time its detail opens. */
export async function loadMemberships(ctx, id) {
  const state = historyState(ctx);
  try {
    const cols = await commands.collectionsOf(id);
    state.memberOf = { id, cols: Array.isArray(cols) ? cols : [] };
  } catch {
    state.memberOf = null;
  }
  if (isShown(ctx)) ctx.renderView();
}

/** Reads (or with `force` re-reads) the capture's text into the OCR panel. */
export async function loadHistoryText(ctx, id, force) {
  const state = historyState(ctx);
  const run = { id, busy: true, result: null, error: null };
  state.ocr = run;
  if (isShown(ctx)) ctx.renderView();
  try {
    const result = await commands.ocrHistory(id, force);
    if (state.ocr === run) state.ocr = { id, busy: false, result, error: null };
    const item = findItem(state, id);
    if (item) item.hasText = true;
  } catch (error) {
    if (state.ocr === run)
      state.ocr = { id, busy: false, result: null, error: isLocaleKey(String(error)) ? String(error) : 'ocr.failed' };
  }
  if (isShown(ctx)) ctx.renderView();
}

/** The loads that start each time a capture's detail opens. */
export function detailOpened(ctx, id) {
  const state = historyState(ctx);
  state.detailFor = id;
  loadMemberships(ctx, id);
  const item = findItem(state, id);
  if (item?.hasText && state.ocr?.id !== id) loadHistoryText(ctx, id, false);
}

/**
 * Adds captures to the collection chosen in a select ("new" asks for a
 * name). Answers true when they were added, false when the command failed,
 * and null when nothing was asked of the library (no choice, a cancelled
 * name, no captures).
 */
export async function addToCollection(ctx, element, ids) {
  const value = element.value;
  element.value = '';
  if (!value || ids.length === 0) return null;
  let name;
  try {
    if (value === 'new') {
      name = await ctx.askText(t('collections.newTitle'), { placeholder: t('collections.namePlaceholder') });
      if (name === null) return null;
      await commands.collectionCreate(name, ids);
    } else {
      const id = Number(value);
      name = findCollection(historyState(ctx), id)?.name ?? '';
      await commands.collectionAdd(id, ids);
    }
  } catch (error) {
    toast(errorText(error), 'error');
    return false;
  }
  toast(t('collections.added', { n: ids.length, name }));
  return true;
}

// A command whose failure shows as the error toast; answers true on success.
export async function attempt(run) {
  try {
    await run();
    return true;
  } catch (error) {
    toast(errorText(error), 'error');
    return false;
  }
}

function collectionsHtml(state, item) {
  const member = state.memberOf?.id === item.id ? new Set(state.memberOf.cols) : new Set();
  const all = state.page.collections;
  const chips = all
    .filter((c) => member.has(c.id))
    .map(
      (c) => html`<span class="chip chip-static">${icon('folder', 14)}<span>${c.name}</span>
        <button type="button" class="chip-x" data-action="h-col-remove" data-id="${item.id}" data-col="${c.id}"
          aria-label="${t('collections.removeFrom', { name: c.name })}" data-tip="${t('collections.removeFrom', { name: c.name })}">${icon('x', 12)}</button></span>`,
    );
  const options = all.filter((c) => !member.has(c.id)).map((c) => html`<option value="${c.id}">${c.name}</option>`);
  return html`<div class="h-cols">
    <div class="h-cols-label">${t('collections.title')}</div>
    <div class="chips">${chips}
      <select class="select select-sm" data-action="h-col-add" data-id="${item.id}" aria-label="${t('collections.addTo')}">
        <option value="">${t('collections.addTo')}</option>${options}<option value="new">${t('collections.new')}</option>
      </select>
    </div>
  </div>`;
}

const CHIP_KINDS = {
  url: ['link', 'ocr.kind.url'],
  email: ['mail', 'ocr.kind.email'],
  phone: ['phone', 'ocr.kind.phone'],
  date: ['calendar', 'ocr.kind.date'],
  price: ['tag', 'ocr.kind.price'],
  code: ['hash', 'ocr.kind.code'],
  qr: ['qr', 'ocr.kind.qr'],
};

function ocrBodyHtml(ocr, id, engine) {
  if (ocr?.busy)
    return html`<div class="h-text-state"><span class="spinner" aria-hidden="true"></span>${t('ocr.working')}</div>`;
  if (ocr?.error) {
    return html`<div class="h-text-state warn">${icon('alert', 15)}<span>${t(ocr.error)}</span></div>
      ${buttonHtml(t('preview.retry'), 'h-ocr', { icon: 'retry', data: { id } })}`;
  }
  if (!ocr?.result) {
    return html`${buttonHtml(t('ocr.extract'), 'h-ocr', { icon: 'scanText', data: { id } })}
      ${ocrEngineName(engine) ? html`<p class="h-text-note">${t('ocr.localNote', { engine: ocrEngineName(engine) })}</p>` : ''}`;
  }
  const text = String(ocr.result.text ?? '');
  if (text === '') return html`<div class="h-text-state">${t('ocr.empty')}</div>`;
  const chips = (ocr.result.actions ?? []).slice(0, 8).map((action, index) => {
    const [name, key] = CHIP_KINDS[action.kind] ?? ['info', ''];
    return html`<button type="button" class="chip" data-action="h-text-action" data-index="${index}" data-tip="${key ? t(key) : ''}">${icon(name, 14)}<span>${action.text}</span></button>`;
  });
  return html`<textarea id="h-text-area" class="input h-text-area" readonly spellcheck="false" aria-label="${t('ocr.title')}">${text}</textarea>
    ${chips.length ? html`<div class="chips">${chips}</div>` : ''}
    <div class="actions">
      ${buttonHtml(t('ocr.copy'), 'h-ocr-copy', { icon: 'copy' })}
      ${buttonHtml(t('ocr.copyMarkdown'), 'h-ocr-md', { icon: 'hash' })}
    </div>`;
}

function ocrHtml(state, item, engine) {
  const ocr = state.ocr?.id === item.id ? state.ocr : null;
  const rerun = ocr?.result
    ? buttonHtml('', 'h-ocr-rerun', {
        variant: 'ghost icon',
        icon: 'retry',
        data: { id: item.id },
        title: t('preview.retry'),
      })
    : '';
  return html`<div class="h-text">
    <div class="h-text-head">${icon('scanText', 16)}<strong>${t('ocr.title')}</strong><span class="spacer"></span>${rerun}</div>
    ${ocrBodyHtml(ocr, item.id, engine)}
  </div>`;
}

function factsHtml(item) {
  const facts = [
    ['history.size', `${item.width} × ${item.height} · ${formatBytes(item.bytes)}`],
    ['history.capturedAt', item.localTime],
  ];
  if (item.app) facts.push(['history.app', appDisplayName(item.app)]);
  if (item.title) facts.push(['history.windowTitle', item.title]);
  if (item.savedPath) facts.push(['history.savedFile', item.savedPath]);
  return html`<dl class="meta-list">${facts.map(([key, value]) => html`<dt>${t(key)}</dt><dd data-tip="${value}">${value}</dd>`)}</dl>`;
}

/** The panel beside the list; `engine` is the start-up payload's `ocrEngine`. */
export function detailHtml(state, item, engine) {
  const label = captureLabel(item);
  const data = { id: item.id };
  const favorite = item.favorite
    ? buttonHtml(t('history.unfavorite'), 'h-fav', { icon: 'starFill', data: { ...data, fav: '0' } })
    : buttonHtml(t('history.favorite'), 'h-fav', { icon: 'star', data: { ...data, fav: '1' } });
  return html`<aside class="card h-detail" aria-label="${label}">
    <div class="h-detail-head"><strong>${label}</strong>
      ${buttonHtml('', 'h-close', { variant: 'ghost icon', icon: 'x', title: t('common.close') })}</div>
    <button type="button" class="h-detail-img" data-action="h-copy" data-id="${item.id}" data-tip="${t('preview.copy')}">
      <img src="${historyImageUrl(item.id)}" alt="" decoding="async" draggable="false" />
    </button>
    <div class="actions">
      ${buttonHtml(t('preview.copy'), 'h-copy', { variant: 'primary', icon: 'copy', data })}
      ${buttonHtml(t(item.editable ? 'history.editAgain' : 'history.edit'), 'h-edit', { icon: 'edit', data })}
      ${buttonHtml(t('history.pin'), 'h-pin', { icon: 'pin', data })}
      ${favorite}
    </div>
    ${collectionsHtml(state, item)} ${ocrHtml(state, item, engine)} ${factsHtml(item)}
    <label class="h-tags"><span>${t('history.tags')}</span>
      <input type="text" class="input" data-action="h-tags" data-id="${item.id}" value="${item.tags ?? ''}"
        placeholder="${t('history.tagsPlaceholder')}" spellcheck="false" /></label>
    <div class="actions">
      ${buttonHtml(t('preview.saveAs'), 'h-save-as', { icon: 'saveAs', data })}
      ${buttonHtml(t('preview.openFolder'), 'h-reveal', { icon: 'reveal', data })}
      ${buttonHtml(t('history.bugReport'), 'h-bug', { icon: 'bug', data, title: t('history.bugReportTip') })}
      ${buttonHtml(t('history.delete'), 'h-delete', { variant: 'danger', icon: 'trash', data })}
    </div>
  </aside>`;
}

const idOf = (element) => Number(element.dataset.id);
const shownResult = (ctx) => {
  const state = historyState(ctx);
  return state.ocr?.id === state.selected ? state.ocr?.result : null;
};

export const detailActions = {
  'h-copy': async (ctx, element) => {
    if (await attempt(() => commands.historyCopy(idOf(element)))) toast(t('preview.copied'));
  },
  'h-pin': async (ctx, element) => {
    if (await attempt(() => commands.historyPin(idOf(element)))) toast(t('history.pinned'));
  },
  'h-edit': (ctx, element) => attempt(() => commands.editHistory(idOf(element))),
  'h-fav': async (ctx, element) => {
    await attempt(() => commands.historyFavorite(idOf(element), element.dataset.fav === '1'));
    await reloadHistory(ctx);
  },
  'h-col-remove': async (ctx, element) => {
    const id = idOf(element);
    if (await attempt(() => commands.collectionRemove(Number(element.dataset.col), [id])))
      toast(t('collections.removed'));
    await Promise.all([loadMemberships(ctx, id), reloadHistory(ctx)]);
  },
  'h-col-add': async (ctx, element) => {
    const id = idOf(element);
    if ((await addToCollection(ctx, element, [id])) === null) return;
    await Promise.all([loadMemberships(ctx, id), reloadHistory(ctx)]);
  },
  'h-tags': async (ctx, element) => {
    if (await attempt(() => commands.historyTags(idOf(element), element.value))) toast(t('common.saved'));
    await reloadHistory(ctx);
  },
  'h-save-as': async (ctx, element) => {
    const id = idOf(element);
    const path = await saveDialog(saveOptions(saveAsName(id), 'png'));
    if (typeof path !== 'string') return;
    if (await attempt(() => commands.historySaveAs(id, path))) toast(t('common.saved'));
    await reloadHistory(ctx);
  },
  'h-reveal': (ctx, element) => attempt(() => commands.historyReveal(idOf(element))),
  'h-bug': (ctx, element) => saveBugReport([idOf(element)]),
  'h-delete': async (ctx, element) => {
    const ok = await attempt(() => commands.historyDelete(idOf(element)));
    historyState(ctx).selected = null;
    if (ok) toast(t('history.deleted'));
    await reloadHistory(ctx);
  },
  'h-ocr': (ctx, element) => loadHistoryText(ctx, idOf(element), false),
  'h-ocr-rerun': (ctx, element) => loadHistoryText(ctx, idOf(element), true),
  'h-ocr-copy': async (ctx) => {
    const text = String(shownResult(ctx)?.text ?? '');
    if (!text) return;
    if (await attempt(() => commands.copyText(text))) toast(t('ocr.copied', { n: [...text].length }));
  },
  'h-ocr-md': async (ctx) => {
    const result = shownResult(ctx);
    const text = String(result?.text ?? '');
    if (!text) return;
    const lines = result.lines?.length ? result.lines : text.split('\n').map((line) => ({ text: line, words: [] }));
    if (await attempt(() => commands.copyText(ocrToMarkdown(lines)))) toast(t('ocr.markdownCopied'));
  },
  'h-text-action': async (ctx, element) => {
    const action = shownResult(ctx)?.actions?.[Number(element.dataset.index)];
    if (!action) return;
    if (['url', 'email', 'phone'].includes(action.kind)) {
      await attempt(() => commands.openTextAction(action));
      return;
    }
    if (await attempt(() => commands.copyText(action.value))) toast(t('ocr.valueCopied', { value: action.value }));
  },
};
