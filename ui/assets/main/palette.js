// The command palette: a searchable list of 21 commands over the window.
import { commands, html, icon, setMarkup, t } from '../shared.js';
import { keyComboHtml } from './markup.js';
import { startSteps } from './steps-start.js';
import { hotkeyFor, toggleAlwaysOnTop } from './store.js';

/**
 * How well a query matches a label: -1 for no match, lower is better. A
 * contiguous match scores its position; letters found in order score 100
 * plus the gaps between them.
 */
export function paletteScore(query, label) {
  const q = String(query ?? '')
    .trim()
    .toLowerCase();
  if (!q) return 0;
  const text = String(label ?? '').toLowerCase();
  const at = text.indexOf(q);
  if (at >= 0) return at;
  let position = 0;
  let gaps = 0;
  for (const c of q) {
    if (c === ' ') continue;
    const found = text.indexOf(c, position);
    if (found < 0) return -1;
    gaps += found - position;
    position = found + 1;
  }
  return 100 + gaps;
}

/** The palette's operations, built by the frame each time it opens. */
export function paletteContext(ctx) {
  const quiet = (promise) => promise.catch(() => {});
  return {
    capture: (mode) => quiet(commands.capture(mode)),
    captureDelayed: (mode) => quiet(commands.captureDelayed(mode)),
    closePins: () => quiet(commands.pinsCloseAll()),
    navigate: (route) => ctx.navigate(route),
    toggleTop: () => toggleAlwaysOnTop(ctx.store),
    startSteps: () => quiet(startSteps(ctx)),
    delaySeconds: ctx.store.config?.capture?.delaySeconds ?? 3,
    data: ctx.store.data,
  };
}

/** The 21 entries, in the order of an empty query. */
export function paletteEntries(p) {
  const key = (action) => hotkeyFor(p.data, action);
  const capture = (id, label, iconName, hotkey, kind) => ({
    id,
    label,
    icon: iconName,
    hotkey,
    run: () => p.capture({ kind }),
  });
  const nav = (route, label, iconName) => ({
    id: `nav-${route}`,
    label,
    icon: iconName,
    hotkey: null,
    run: () => p.navigate(route),
  });
  const settings = (route) =>
    nav(
      route,
      `${t('nav.settings')} › ${t(`nav.${route}`)}`,
      { general: 'sliders', capture: 'crosshair', hotkeys: 'keyboard', output: 'folder', about: 'info' }[route],
    );
  return [
    capture('region', t('tray.region'), 'region', key('region'), 'region'),
    capture('window', t('hotkeys.activeWindow'), 'window', key('activeWindow'), 'activeWindow'),
    capture('fullscreen', t('tray.fullscreen'), 'monitor', key('fullscreen'), 'fullscreen'),
    capture('all', t('tray.all'), 'monitors', key('allMonitors'), 'allMonitors'),
    capture('last', t('tray.lastRegion'), 'repeat', key('lastRegion'), 'lastRegion'),
    {
      id: 'delay',
      label: t('tray.delay', { n: p.delaySeconds }),
      icon: 'timer',
      hotkey: null,
      run: () => p.captureDelayed({ kind: 'region' }),
    },
    capture('fixed', t('tray.fixed'), 'fixed', null, 'fixedSize'),
    capture('scroll', t('tray.scroll'), 'scroll', key('scrolling'), 'scrolling'),
    capture('text', t('tray.text'), 'scanText', key('text'), 'text'),
    capture('gif', t('tray.gif'), 'film', key('gif'), 'gif'),
    { id: 'steps', label: t('tray.steps'), icon: 'steps', hotkey: key('steps'), run: () => p.startSteps() },
    capture('scroll-h', t('tray.scrollH'), 'scroll', null, 'scrollingHorizontal'),
    nav('history', t('nav.history'), 'history'),
    { id: 'close-pins', label: t('tray.closePins'), icon: 'x', hotkey: null, run: () => p.closePins() },
    { id: 'top', label: t('general.alwaysOnTop'), icon: 'pin', hotkey: null, run: () => p.toggleTop() },
    nav('home', t('nav.home'), 'home'),
    settings('general'),
    settings('capture'),
    settings('hotkeys'),
    settings('output'),
    settings('about'),
  ];
}

/** The entries matching a query, best first; equal scores keep their order. */
export function filterEntries(entries, query) {
  return entries
    .map((entry, i) => ({ entry, i, score: paletteScore(query, entry.label) }))
    .filter((item) => item.score >= 0)
    .sort((a, b) => a.score - b.score || a.i - b.i)
    .map((item) => item.entry);
}

/** Opens the palette, unless one is open already. */
export function openPalette(ctx) {
  if (document.querySelector('.palette-backdrop')) return;
  const all = paletteEntries(paletteContext(ctx));
  let visible = all;
  let selected = 0;

  const backdrop = document.createElement('div');
  backdrop.className = 'palette-backdrop';
  setMarkup(
    backdrop,
    html`<div class="palette" role="dialog" aria-modal="true" aria-label="${t('palette.placeholder')}">
    <div class="palette-input">
      ${icon('search', 18)}
      <input type="text" placeholder="${t('palette.placeholder')}" aria-controls="palette-list" autocomplete="off" spellcheck="false" />
      <kbd class="kbd">Esc</kbd>
    </div>
    <ul class="palette-list" id="palette-list" role="listbox"></ul>
  </div>`,
  );
  const input = backdrop.querySelector('input');
  const list = backdrop.querySelector('ul');

  const draw = () => {
    setMarkup(
      list,
      visible.length
        ? html`${visible.map(
            (entry, i) => html`<li role="option" aria-selected="${i === selected ? 'true' : 'false'}" data-i="${i}">
              ${icon(entry.icon, 16)}<span>${entry.label}</span>${entry.hotkey ? keyComboHtml(entry.hotkey) : ''}
            </li>`,
          )}`
        : html`<div class="palette-empty">${t('palette.empty')}</div>`,
    );
    list.querySelector('[aria-selected="true"]')?.scrollIntoView({ block: 'nearest' });
  };
  const close = () => backdrop.remove();
  const run = (entry) => {
    close();
    if (entry) entry.run();
  };

  input.addEventListener('input', () => {
    visible = filterEntries(all, input.value);
    selected = 0;
    draw();
  });
  input.addEventListener('keydown', (event) => {
    if (event.key === 'ArrowDown') {
      event.preventDefault();
      selected = Math.min(selected + 1, Math.max(visible.length - 1, 0));
      draw();
    } else if (event.key === 'ArrowUp') {
      event.preventDefault();
      selected = Math.max(selected - 1, 0);
      draw();
    } else if (event.key === 'Enter') {
      event.preventDefault();
      run(visible[selected]);
    } else if (event.key === 'Escape') {
      event.preventDefault();
      close();
    }
  });
  list.addEventListener('click', (event) => {
    const item = event.target.closest('li[data-i]');
    if (!item) return;
    selected = Number(item.dataset.i);
    run(visible[selected]);
  });
  backdrop.addEventListener('mousedown', (event) => {
    if (event.target === backdrop) close();
  });

  document.body.append(backdrop);
  draw();
  input.focus();
}
