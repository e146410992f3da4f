// The main window's frame: start-up, the sidebar and top bar around the
// shown view, navigation, the reloads on events and focus, and the one
// dispatch of every data-action control.
import { getCurrentWindow } from '../window.js';
import { commands, errorText, html, icon, listen, setMarkup, t, toast } from '../shared.js';
import { askChoice, askText, confirm, openModal } from './dialogs.js';
import { buttonHtml, keyComboHtml, logoUrl } from './markup.js';
import { openPalette } from './palette.js';
import { routeById, routeFromHash, routes } from './routes.js';
import { startSteps } from './steps-start.js';
import { hotkeyProblems, store, toggleAlwaysOnTop } from './store.js';
import { views } from './views.js';
import { isRedrawing, noteTyping, redrawKeepingTyping } from './typing.js';

/** State that lives as long as the page; nothing of it is kept on disk. */
export const page = {
  currentRoute: 'home',
  recordingAction: null,
  aboutDoc: 'privacy',
  homeStats: null,
  ocrLanguages: null,
  ocrLanguagesFetched: false,
  stepsState: null,
  patternExample: '',
  modifiers: { ctrl: false, meta: false, shift: false },
  notices: [],
};

let app = null;

export const ctx = {
  store,
  page,
  navigate,
  renderView,
  openModal,
  askText,
  askChoice,
  confirm,
  loadRouteData,
};

const viewOf = (route) => views[route] ?? views.home;

// Mode of a capture control: data-mode, with data-index for a monitor.
function modeOf(element) {
  const kind = element.dataset.mode || 'region';
  if (kind !== 'monitor') return { kind };
  const index = Number.parseInt(element.dataset.index ?? '0', 10);
  return { kind, index: Number.isFinite(index) ? index : 0 };
}

/** The frame's own actions, and those of controls drawn by more than one view. */
export const frameActions = {
  nav: (c, element) => navigate(element.dataset.route),
  capture: (c, element) => commands.capture(modeOf(element)).catch(() => {}),
  'capture-delayed': (c, element) => commands.captureDelayed(modeOf(element)).catch(() => {}),
  palette: (c) => openPalette(c),
  'toggle-top': () => toggleAlwaysOnTop(store),
  'st-start': (c) => startSteps(c),
  // The snipping-key banner, on the home and the hot-keys view.
  'open-keyboard-settings': () => commands.openExternal('ms-settings:easeofaccess-keyboard').catch(() => {}),
  'notice-dismiss': (c, element) => {
    page.notices.splice(Number.parseInt(element.dataset.index ?? '0', 10), 1);
    refreshFrame();
  },
};

// A start-up notice (a damaged file kept aside) until it is dismissed.
function noticeHtml(notice, index) {
  return html`<div class="banner notice" role="alert">${icon('alert', 18)}<p>${t(notice.key, { file: notice.file })}</p>${buttonHtml(
    t('notice.dismiss'),
    'notice-dismiss',
    { data: { index: String(index) } },
  )}</div>`;
}

/** Takes the notices the native side has not shown yet; each comes once. */
async function takeNotices() {
  const list = await commands.startupNotices().catch(() => []);
  const fresh = (Array.isArray(list) ? list : []).filter(
    (notice) => typeof notice?.key === 'string' && notice.key.startsWith('notice.') && typeof notice.file === 'string',
  );
  if (fresh.length === 0) return;
  page.notices.push(...fresh.map(({ key, file }) => ({ key, file })));
  refreshFrame();
}

function navItem(route) {
  const current = route.id === page.currentRoute;
  const badge = route.id === 'hotkeys' && hotkeyProblems(store.data).length > 0;
  return html`<button type="button" class="nav-item" data-action="nav" data-route="${route.id}"${current ? html` aria-current="page"` : ''}>
    ${icon(route.icon, 17)}<span>${t(route.title)}</span>${badge ? html`<i class="nav-badge" aria-hidden="true"></i>` : ''}
  </button>`;
}

function frameHtml() {
  const data = store.data;
  const route = routeById(page.currentRoute) ?? routes[0];
  const onTop = data?.config?.general?.alwaysOnTop === true;
  return html`<aside class="sidebar" aria-label="Mirvane">
      <div class="brand">
        <img class="brand-logo" src="${logoUrl()}" alt="" width="30" height="30" />
        <div class="brand-text"><div class="brand-name">Mirvane</div><div class="brand-sub">${t('app.tagline')}</div></div>
      </div>
      ${routes.filter((r) => r.group === 'main').map(navItem)}
      <div class="nav-label">${t('nav.settings')}</div>
      ${routes.filter((r) => r.group === 'settings').map(navItem)}
      <div class="sidebar-footer">
        <button type="button" class="palette-trigger" data-action="palette">
          ${icon('search', 15)}<span class="palette-trigger-text">${t('palette.trigger')}</span>${keyComboHtml('Ctrl+K')}
        </button>
        <div class="version">v${data?.version ?? ''}</div>
      </div>
    </aside>
    <main class="main">
      <header class="topbar">
        <h1 id="page-title">${t(route.title)}</h1>
        <div class="spacer"></div>
        ${buttonHtml(t('home.region'), 'capture', { variant: 'primary', data: { mode: 'region' }, icon: 'region' })}
        <button type="button" class="btn btn-sm btn-ghost btn-icon pin-toggle" data-action="toggle-top" aria-pressed="${onTop ? 'true' : 'false'}" data-tip="${t('general.alwaysOnTop')}" aria-label="${t('general.alwaysOnTop')}">${icon('pin', 15)}</button>
      </header>
      <div class="content" id="content">${page.notices.length ? html`<div class="notices">${page.notices.map(noticeHtml)}</div>` : ''}<div class="content-inner" id="view"></div></div>
    </main>`;
}

/** Draws the frame and the shown view into #app. */
export function renderFrame() {
  redrawKeepingTyping(app, () => {
    setMarkup(app, frameHtml());
    renderView();
  });
  app.removeAttribute('aria-busy');
  // A page kept hidden with its window is drawn again once it says so.
  app.dataset.ready = 'true';
}

/** Draws the shown view into #view (nothing before the frame exists). */
export function renderView() {
  const element = document.getElementById('view');
  if (!element) return;
  const view = viewOf(page.currentRoute);
  redrawKeepingTyping(element, () => {
    setMarkup(element, view.render(ctx));
  });
  try {
    view.mounted?.(ctx, element);
  } catch (error) {
    console.error(error);
  }
}

/** Redraws the whole frame, keeping the content's scroll position. */
export function refreshFrame() {
  const content = document.getElementById('content');
  const top = content ? content.scrollTop : 0;
  renderFrame();
  // At once: the content scrolls smoothly for the user's own moves only.
  document.getElementById('content')?.scrollTo({ top, behavior: 'instant' });
}

let navigation = 0;

/** Shows a route: the address follows, the content starts at the top. */
export async function navigate(route) {
  const mine = ++navigation;
  if (page.recordingAction) await views.hotkeys.cancelRecording?.(ctx);
  // A navigation that started while this one waited has the last word.
  if (mine !== navigation) return;
  page.currentRoute = routeFromHash(route);
  history.replaceState(null, '', `#${page.currentRoute}`);
  refreshFrame();
  document.getElementById('content')?.scrollTo({ top: 0, behavior: 'instant' });
  loadRouteData();
}

/** Loads what the shown route needs beyond the payload; failures show on history only. */
export async function loadRouteData() {
  const route = page.currentRoute;
  try {
    await viewOf(route).load?.(ctx);
  } catch (error) {
    if (route === 'history' && page.currentRoute === 'history') {
      toast(errorText(error), 'error');
    }
  }
  // A view's data may have opened the library, which may have been found damaged.
  takeNotices();
}

// The handler of an action: the shown view's, else the frame's.
function handlerOf(name, table = 'actions') {
  const shown = viewOf(page.currentRoute)[table];
  if (shown && Object.hasOwn(shown, name)) return shown[name];
  if (table === 'actions' && Object.hasOwn(frameActions, name)) return frameActions[name];
  return null;
}

const TOGGLE = /^toggle:([A-Za-z]+)\.([A-Za-z]+)$/;

function runAction(name, element, event, table = 'actions') {
  const toggle = table === 'actions' ? TOGGLE.exec(name) : null;
  if (toggle) {
    const [, section, field] = toggle;
    store.update((config) => {
      if (config[section] && typeof config[section] === 'object') config[section][field] = !config[section][field];
    });
    return;
  }
  const handler = handlerOf(name, table);
  if (!handler) return;
  Promise.resolve()
    .then(() => handler(ctx, element, event))
    .catch((error) => console.error(error));
}

function onClick(event) {
  page.modifiers = { ctrl: event.ctrlKey, meta: event.metaKey, shift: event.shiftKey };
  const link = event.target.closest?.('a[data-external]');
  if (link) {
    event.preventDefault();
    const target = link.getAttribute('href') || '';
    const opening = target.startsWith('mailto:')
      ? commands.openExternal(target)
      : commands.openTextAction({ kind: 'url', value: target });
    opening.catch(() => {});
    return;
  }
  const element = event.target.closest?.('[data-action]');
  if (!element || !app.contains(element)) return;
  if (element.tagName === 'SELECT' || element.tagName === 'INPUT' || element.hasAttribute('disabled')) return;
  runAction(element.dataset.action, element, event);
}

function onChange(event) {
  noteTyping(event);
  const element = event.target;
  if (!element?.dataset?.action || isRedrawing()) return;
  runAction(element.dataset.action, element, event);
}

function onInput(event) {
  noteTyping(event);
  const element = event.target;
  if (!element?.dataset?.action) return;
  runAction(element.dataset.action, element, event, 'inputs');
}

function onKey(event) {
  if (page.recordingAction) {
    views.hotkeys.recorderKey?.(ctx, event);
    return;
  }
  if (event.type === 'keydown' && (event.ctrlKey || event.metaKey) && (event.key === 'k' || event.key === 'K')) {
    event.preventDefault();
    openPalette(ctx);
  }
}

async function onEvent(name, payload) {
  if (name === 'capture:done') {
    await store.load().catch(() => {});
    loadRouteData();
    // The library opens with the first capture; it may have been found damaged.
    takeNotices();
  } else if (name === 'capture:failed') {
    toast(t(String(payload?.key ?? 'error.unknown')), 'error');
  } else if (name === 'config:changed') {
    await store.load().catch(() => {});
  } else if (name === 'nav') {
    await navigate(String(payload ?? ''));
  }
  try {
    await viewOf(page.currentRoute).onEvent?.(ctx, name, payload);
  } catch (error) {
    console.error(error);
  }
}

/** Starts the page; on any failure #app shows only the error text. */
export async function start() {
  app = document.getElementById('app');
  try {
    page.currentRoute = routeFromHash(location.hash);
    for (const [route, view] of Object.entries(views)) {
      if (view.createState && page[route] === undefined) page[route] = view.createState();
    }
    await store.load();
    store.subscribe(refreshFrame);
    refreshFrame();
    loadRouteData();
    app.addEventListener('click', onClick);
    app.addEventListener('change', onChange);
    app.addEventListener('input', onInput);
    window.addEventListener('keydown', onKey, true);
    window.addEventListener('keyup', onKey, true);
    window.addEventListener('blur', () => {
      if (page.recordingAction) views.hotkeys.cancelRecording?.(ctx);
    });
    window.addEventListener('hashchange', () => navigate(routeFromHash(location.hash)));
    views.hotkeys.guardRecording?.(ctx);
    for (const name of ['capture:done', 'capture:failed', 'config:changed', 'nav', 'steps:changed']) {
      await listen(name, (event) => onEvent(name, event.payload));
    }
    await getCurrentWindow().onFocusChanged(({ payload }) => {
      if (payload && !page.recordingAction) store.load().catch(() => {});
      if (payload) takeNotices();
    });
    await takeNotices();
  } catch (error) {
    setMarkup(app, html`<div class="empty">${String(error)}</div>`);
    app.setAttribute('aria-busy', 'true');
  }
}
