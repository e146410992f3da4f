// The history list: the toolbar, the day groups of tiles, paging, picking
// and the one reload that every change of the list goes through.
import { commands, errorText, historyThumbUrl, html, icon, t, toast } from '../../shared.js';
import { buttonHtml, cardHtml, segmentedHtml, selectHtml } from '../markup.js';
import {
  appDisplayName,
  captureLabel,
  clickTile,
  clockOf,
  createHistoryState,
  currentCollection,
  dayGroups,
  dayLabel,
  findItem,
  historyQuery,
  isFiltered,
  PAGE_SIZE,
  pruneToPage,
  showsLoadMore,
  togglePick,
} from './state.js';

/** The history view's state, made on first use when the frame has none. */
export function historyState(ctx) {
  if (!ctx.page.history) ctx.page.history = createHistoryState();
  return ctx.page.history;
}

/** True while the history route is the one shown. */
export const isShown = (ctx) => ctx.page.currentRoute === 'history';

// Hooks run after each answer that is kept (the detail's loads).
const afterReload = new Set();
export const onReloaded = (hook) => afterReload.add(hook);

/**
 * Asks for the list as the state describes it. Requests may overlap (typing
 * during a reload, a filter click, a capture finishing): only the answer to
 * the newest request is kept; older ones are dropped, also when they fail.
 */
export async function reloadHistory(ctx) {
  const state = historyState(ctx);
  const ticket = ++state.request;
  const stale = () => ticket !== state.request;
  try {
    let page = await commands.history(historyQuery(state));
    if (stale()) return;
    if (state.collection !== null && !page?.collections?.some((c) => c.id === state.collection)) {
      // The collection was deleted meanwhile: show all captures instead.
      state.collection = null;
      page = await commands.history(historyQuery(state, { withCollection: false }));
      if (stale()) return;
    }
    state.page = { items: [], apps: [], collections: [], enabled: true, ...page };
    pruneToPage(state);
  } catch (error) {
    if (!stale() && isShown(ctx)) toast(errorText(error), 'error');
    return;
  }
  for (const hook of afterReload) hook(ctx, state);
  if (isShown(ctx)) ctx.renderView();
}

function toolbarHtml(state) {
  const page = state.page;
  const collections = [
    { value: '', label: t('collections.all') },
    ...(page?.collections ?? []).map((c) => ({ value: String(c.id), label: `${c.name} (${c.count})` })),
  ];
  const apps = [
    { value: '', label: t('history.allApps') },
    ...(page?.apps ?? []).map((a) => ({ value: a.app, label: `${appDisplayName(a.app)} (${a.count})` })),
  ];
  const filters = [
    { value: 'all', label: t('history.all') },
    { value: 'fav', label: html`${icon('star', 14)}${t('history.favorites')}` },
  ];
  return html`<div class="h-toolbar">
    <label class="h-search">${icon('search', 16)}<input type="search" class="input" data-action="h-search"
      value="${state.text}" placeholder="${t('history.search')}" aria-label="${t('history.search')}" spellcheck="false" />
      <span class="h-search-fit" aria-hidden="true">${t('history.search')}</span></label>
    ${segmentedHtml('h-filter', filters, state.favoritesOnly ? 'fav' : 'all', t('history.favorites'))}
    ${selectHtml('h-collection', collections, state.collection ?? '', t('collections.title'), 'h-select-box')}
    ${buttonHtml('', 'h-col-new', { variant: 'ghost icon', icon: 'folderPlus', title: t('collections.newTitle') })}
    ${selectHtml('h-app', apps, state.app, t('history.allApps'), 'h-select-box')}
  </div>`;
}

function tileHtml(state, item) {
  const picking = state.picked.size > 0;
  const picked = state.picked.has(item.id);
  const label = captureLabel(item);
  const classes = [
    'card',
    'h-card',
    state.selected === item.id && 'selected',
    picked && 'picked',
    picking && 'picking',
  ];
  const data = { id: item.id };
  return html`<div class="${classes.filter(Boolean).join(' ')}" data-id="${item.id}">
    <button type="button" class="h-thumb" data-action="h-select" data-id="${item.id}" aria-label="${label} ${item.localTime}">
      <img src="${historyThumbUrl(item.id)}" alt="" loading="lazy" decoding="async" draggable="false" />
      ${item.favorite ? html`<span class="h-fav">${icon('starFill', 14)}</span>` : ''}
      ${item.hasText ? html`<span class="h-has-text" data-tip="${t('ocr.hasText')}">${icon('scanText', 14)}</span>` : ''}
    </button>
    <button type="button" class="h-check" role="checkbox" aria-checked="${picked ? 'true' : 'false'}"
      aria-label="${t('history.select')}" data-action="h-pick" data-id="${item.id}">${picked ? icon('check', 14) : ''}</button>
    <div class="h-quick">
      ${buttonHtml('', 'h-copy', { variant: 'icon', icon: 'copy', data, title: t('preview.copy') })}
      ${buttonHtml('', 'h-pin', { variant: 'icon', icon: 'pin', data, title: t('history.pin') })}
    </div>
    <div class="h-meta">
      <div class="h-title" data-tip="${item.title || label}">${label}</div>
      <div class="h-sub">${clockOf(item)} · ${item.width}×${item.height}</div>
    </div>
  </div>`;
}

function listHtml(state) {
  const items = state.page.items;
  const grid = (group) => html`<div class="h-grid">${group.map((item) => tileHtml(state, item))}</div>`;
  const groups = currentCollection(state)
    ? html`<section class="h-group">${grid(items)}</section>`
    : dayGroups(items).map(
        (group) => html`<section class="h-group">
          <h3 class="h-day">${dayLabel(group.day)} <span>${t('history.count', { n: group.items.length })}</span></h3>
          ${grid(group.items)}
        </section>`,
      );
  const more = showsLoadMore(state)
    ? html`<div class="h-more">${buttonHtml(t('history.loadMore'), 'h-more')}</div>`
    : '';
  return html`<div class="h-list">${groups}${more}</div>`;
}

function emptyHtml(state) {
  const [name, key] = currentCollection(state)
    ? ['folder', 'collections.emptyHint']
    : isFiltered(state)
      ? ['search', 'history.noResults']
      : ['history', 'history.empty'];
  return cardHtml(html`<div class="empty"><div class="empty-icon">${icon(name, 28)}</div><p>${t(key)}</p></div>`);
}

/**
 * The whole view from the state. `parts` draws the pieces that belong to
 * the detail and the bars (kept apart so that each has its own module).
 */
export function renderHistory(ctx, parts) {
  const state = historyState(ctx);
  if (!state.page)
    return html`<div class="h-view">${toolbarHtml(state)}${cardHtml(html`<div class="empty">…</div>`)}</div>`;
  const banner =
    state.page.enabled === false
      ? html`<div class="banner">${icon('alert', 18)}<p>${t('history.paused')}</p>${buttonHtml(t('onboard.enable'), 'h-enable', { variant: 'primary' })}</div>`
      : '';
  const collectionBar = currentCollection(state) ? parts.collectionBar(state) : '';
  if (state.page.items.length === 0) {
    return html`<div class="h-view">${toolbarHtml(state)}${banner}${collectionBar}${emptyHtml(state)}</div>`;
  }
  const bulk = state.picked.size > 0 ? parts.bulkBar(state) : '';
  const selected = findItem(state, state.selected);
  return html`<div class="h-view">${toolbarHtml(state)}${banner}${collectionBar}${bulk}
    <div class="h-layout${selected ? ' with-detail' : ''}">${listHtml(state)}${selected ? parts.detail(state, selected) : ''}</div>
  </div>`;
}

const idOf = (element) => Number(element.dataset.id);
const withKeys = (ctx, event) => {
  const m = ctx.page.modifiers;
  return Boolean(event?.ctrlKey || event?.metaKey || event?.shiftKey || m?.ctrl || m?.meta || m?.shift);
};

/** Handlers of the list's own controls; `opened` starts the detail's loads. */
export function listActions(opened) {
  return {
    'h-filter': (ctx, element) => {
      historyState(ctx).favoritesOnly = element.dataset.value === 'fav';
      return reloadHistory(ctx);
    },
    'h-collection': (ctx, element) => {
      const state = historyState(ctx);
      const id = element.value === '' ? null : Number(element.value);
      state.collection = Number.isFinite(id) ? id : null;
      state.selected = null;
      state.picked.clear();
      return reloadHistory(ctx);
    },
    'h-app': (ctx, element) => {
      historyState(ctx).app = element.value;
      return reloadHistory(ctx);
    },
    'h-select': (ctx, element, event) => {
      const state = historyState(ctx);
      const id = idOf(element);
      const open = clickTile(state, id, withKeys(ctx, event));
      ctx.renderView();
      if (open) opened(ctx, id);
    },
    'h-pick': (ctx, element) => {
      togglePick(historyState(ctx), idOf(element));
      ctx.renderView();
    },
    'h-more': (ctx) => {
      historyState(ctx).limit += PAGE_SIZE;
      return reloadHistory(ctx);
    },
    'h-enable': async (ctx) => {
      await ctx.store.update((config) => {
        config.history.enabled = true;
      });
      return reloadHistory(ctx);
    },
  };
}

/** The search field: stores the text and reloads after 180 ms of quiet. */
export const listInputs = {
  'h-search': (ctx, element) => {
    const state = historyState(ctx);
    state.text = element.value;
    clearTimeout(state.searchTimer);
    state.searchTimer = setTimeout(() => {
      state.searchTimer = null;
      if (isShown(ctx)) reloadHistory(ctx);
    }, 180);
  },
};
