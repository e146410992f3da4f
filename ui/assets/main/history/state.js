// The history view's one state object and the pure rules over it: the list
// query, display names, day groups, paging, picking and what a new answer
// keeps. No markup and no commands here.
import { t } from '../../locale.js';

/** How many captures one "Load more" adds. */
export const PAGE_SIZE = 120;

/** The state the main page creates once and keeps for its whole life. */
export function createHistoryState() {
  return {
    text: '',
    favoritesOnly: false,
    app: '',
    limit: PAGE_SIZE,
    page: null,
    selected: null,
    picked: new Set(),
    ocr: null,
    collection: null,
    memberOf: null,
    // The capture whose detail loads (collections, stored text) last ran.
    detailFor: null,
    // Number of the newest list request; an answer to an older one is dropped.
    request: 0,
    searchTimer: null,
  };
}

/** The `query` argument of the list command: exactly these five keys. */
export function historyQuery(state, { withCollection = true } = {}) {
  const query = {
    text: state.text,
    app: state.app ? state.app : null,
    favoritesOnly: state.favoritesOnly,
    collection: state.collection,
    limit: state.limit,
  };
  if (!withCollection) delete query.collection;
  return query;
}

/** "C:\Tools\notepad.EXE" → "Notepad"; an empty text stays empty. */
export function appDisplayName(app) {
  const parts = String(app ?? '').split(/[\\/]/);
  const name = parts[parts.length - 1].replace(/\.exe$/i, '');
  return name ? name.charAt(0).toUpperCase() + name.slice(1) : '';
}

const SOURCE_LABELS = { window: 'home.window', monitor: 'home.fullscreen', all: 'home.all' };

/** What a capture is called in tiles, the detail head and labels. */
export function captureLabel(item) {
  return appDisplayName(String(item?.app ?? '').trim()) || t(SOURCE_LABELS[item?.source] || 'home.region');
}

const pad = (n, width = 2) => String(n).padStart(width, '0');

/** A local date written YYYY-MM-DD. */
export function localDay(date) {
  return `${pad(date.getFullYear(), 4)}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** The capture day (first 10 characters of its local time). */
export const dayOf = (item) => String(item?.localTime ?? '').slice(0, 10);
/** Hour and minute of its local time. */
export const clockOf = (item) => String(item?.localTime ?? '').slice(11, 16);

/** "Today", "Yesterday" or the day itself, judged at `now`. */
export function dayLabel(day, now = new Date()) {
  if (day === localDay(now)) return t('history.today');
  const before = new Date(now.getFullYear(), now.getMonth(), now.getDate() - 1);
  if (day === localDay(before)) return t('history.yesterday');
  return day;
}

/** Runs of consecutive items of the same day, in the answer's order. */
export function dayGroups(items) {
  const groups = [];
  for (const item of items) {
    const day = dayOf(item);
    const last = groups[groups.length - 1];
    if (last && last.day === day) last.items.push(item);
    else groups.push({ day, items: [item] });
  }
  return groups;
}

/** The collection record of the loaded page with this id, or null. */
export function findCollection(state, id) {
  if (id === null || id === undefined) return null;
  return state.page?.collections?.find((c) => c.id === id) ?? null;
}

/** The chosen collection when the loaded page knows it. */
export const currentCollection = (state) => findCollection(state, state.collection);

/** The loaded item with this id, or null. */
export function findItem(state, id) {
  return state.page?.items?.find((item) => item.id === id) ?? null;
}

/** True when the page is full, so that a larger one may hold more. */
export function showsLoadMore(state) {
  return Boolean(state.page) && state.page.items.length >= state.limit;
}

/** True when a filter narrows the list (for the "no results" card). */
export function isFiltered(state) {
  return state.text !== '' || state.favoritesOnly || state.app !== '';
}

/** A tile's check box: toggles the pick and closes the detail. */
export function togglePick(state, id) {
  if (state.picked.has(id)) state.picked.delete(id);
  else state.picked.add(id);
  state.selected = null;
}

/**
 * A click on a tile's image. With Ctrl, Shift or Meta held, or while
 * anything is picked, it toggles the pick; otherwise it opens or closes the
 * detail. Answers true when the detail was opened.
 */
export function clickTile(state, id, withKeys) {
  if (withKeys || state.picked.size > 0) {
    togglePick(state, id);
    return false;
  }
  state.selected = state.selected === id ? null : id;
  return state.selected === id;
}

/** The picked ids in the order they were picked. */
export const pickedIds = (state) => [...state.picked];

/** After a new answer: forget a selection and picks the page no longer holds. */
export function pruneToPage(state) {
  const ids = new Set(state.page.items.map((item) => item.id));
  if (state.selected !== null && !ids.has(state.selected)) state.selected = null;
  for (const id of [...state.picked]) if (!ids.has(id)) state.picked.delete(id);
}
