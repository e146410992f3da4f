// The home view: every capture mode in one click, the hot-key banners, the
// first steps, the activity, the last capture and the monitor map.
import {
  captureUrl,
  commands,
  errorText,
  historyThumbUrl,
  html,
  icon,
  isSuccessNotice,
  saveDialog,
  t,
  tn,
  toast,
} from '../shared.js';
import { fileNameHtml } from '../file-name.js';
import { buttonHtml, cardHtml, formatBytes, keyComboHtml, sectionHtml } from './markup.js';
import { captureLabel } from './history/state.js';
import { hotkeyFor, hotkeyProblems, printScreenConflict } from './store.js';

const TILES = [
  { mode: 'region', icon: 'region', title: 'home.region', desc: 'home.regionDesc', key: 'region', action: 'capture' },
  {
    mode: 'activeWindow',
    icon: 'window',
    title: 'home.window',
    desc: 'home.windowDesc',
    key: 'activeWindow',
    action: 'capture',
  },
  {
    mode: 'fullscreen',
    icon: 'monitor',
    title: 'home.fullscreen',
    desc: 'home.fullscreenDesc',
    key: 'fullscreen',
    action: 'capture',
  },
  {
    mode: 'allMonitors',
    icon: 'monitors',
    title: 'home.all',
    desc: 'home.allDesc',
    key: 'allMonitors',
    action: 'capture',
  },
  {
    mode: 'lastRegion',
    icon: 'repeat',
    title: 'home.lastRegion',
    desc: 'home.lastRegionDesc',
    key: 'lastRegion',
    action: 'capture',
  },
  { mode: 'region', icon: 'timer', title: 'home.delay', desc: 'home.delayDesc', key: null, action: 'capture-delayed' },
  {
    mode: 'scrolling',
    icon: 'scroll',
    title: 'home.scroll',
    desc: 'home.scrollDesc',
    key: 'scrolling',
    action: 'capture',
  },
  { mode: 'text', icon: 'scanText', title: 'home.text', desc: 'home.textDesc', key: 'text', action: 'capture' },
  { mode: 'gif', icon: 'film', title: 'home.gif', desc: 'home.gifDesc', key: 'gif', action: 'capture' },
  { mode: 'steps', icon: 'steps', title: 'home.steps', desc: 'home.stepsDesc', key: 'steps', action: 'st-start' },
  { mode: 'fixedSize', icon: 'fixed', title: 'home.fixed', desc: 'home.fixedDesc', key: null, action: 'capture' },
];

/** A text with the first occurrence of the key replaced by its key chips. */
function withKeyChips(text, key) {
  const plain = String(text ?? '');
  const at = key ? plain.indexOf(key) : -1;
  if (at < 0) return html`${plain}`;
  return html`${plain.slice(0, at)}${keyComboHtml(key)}${plain.slice(at + key.length)}`;
}

const regionKey = (data) => hotkeyFor(data, 'region') || 'PrintScreen';

function bannerHtml(data) {
  if (printScreenConflict(data)) {
    return html`<div class="banner" role="alert">${icon('alert', 18)}<p>${t('home.snippingWarn')}</p>${buttonHtml(
      t('home.snippingFix'),
      'open-keyboard-settings',
      { variant: 'primary' },
    )}</div>`;
  }
  if (hotkeyProblems(data).length) {
    return html`<div class="banner" role="alert">${icon('alert', 18)}<p>${t('home.hotkeyProblem')}</p>${buttonHtml(
      t('home.hotkeyProblemAction'),
      'nav',
      { data: { route: 'hotkeys' } },
    )}</div>`;
  }
  return '';
}

function onboardingHtml(data) {
  const flags = data?.config?.state?.onboarding ?? {};
  if (flags.dismissed) return '';
  const key = regionKey(data);
  const steps = [
    { done: !!flags.captured, text: withKeyChips(t('onboard.capture', { key }), key), button: '' },
    { done: !!flags.pinned, text: t('onboard.pin'), button: '' },
    {
      done: !!flags.openedHistory,
      text: t('onboard.history'),
      button: buttonHtml(t('onboard.open'), 'nav', { data: { route: 'history' } }),
    },
    {
      done: data?.autostart === true,
      text: t('onboard.startup'),
      button: buttonHtml(t('onboard.enable'), 'toggle:general.launchAtStartup', { variant: 'primary' }),
    },
  ];
  const done = steps.filter((step) => step.done).length;
  const all = done === steps.length;
  return cardHtml(html`<div class="onboard">
    <div class="onboard-head">
      ${icon('sparkles', 18)}
      <div class="onboard-title"><strong>${t('onboard.title')}</strong><span>${all ? t('onboard.done') : t('onboard.progress', { done, total: 4 })}</span></div>
      <div class="progress" role="progressbar" aria-valuemin="0" aria-valuemax="4" aria-valuenow="${done}"><i style="width:${(done / 4) * 100}%"></i></div>
      ${buttonHtml(t('onboard.dismiss'), 'onboard-dismiss', { variant: 'ghost' })}
    </div>
    ${
      all
        ? ''
        : html`<ol class="onboard-steps">${steps.map(
            (step) =>
              html`<li class="${step.done ? 'done' : ''}"><span class="check">${step.done ? icon('check', 12) : ''}</span><span class="onboard-text">${step.text}</span>${step.done ? '' : step.button}</li>`,
          )}</ol>`
    }
  </div>`);
}

function tilesHtml(data) {
  const lastRegion = data?.config?.state?.lastRegion;
  const delay = data?.config?.capture?.delaySeconds ?? 3;
  return sectionHtml(
    t('home.title'),
    html`<div class="tiles">${TILES.map((tile, i) => {
      const disabled = tile.mode === 'lastRegion' && !lastRegion;
      const binding = tile.key ? hotkeyFor(data, tile.key) : null;
      return html`<button type="button" class="tile${i === 0 ? ' primary' : ''}" data-action="${tile.action}" data-mode="${tile.mode}"${disabled ? html` disabled` : ''}>
        <span class="tile-icon">${icon(tile.icon, 20)}</span>
        <span class="tile-title">${tile.title === 'home.delay' ? t(tile.title, { n: delay }) : t(tile.title)}</span>
        <span class="tile-desc">${t(tile.desc)}</span>
        <span class="tile-keys">${keyComboHtml(binding)}</span>
      </button>`;
    })}</div>`,
  );
}

function statsHtml(stats) {
  const s = stats?.stats;
  if (!s || !s.total) return '';
  const cells = [
    ['region', s.today, 'home.stats.today'],
    ['history', s.week, 'home.stats.week'],
    ['flame', s.streakDays, 'home.stats.streak'],
    ['pin', s.pins, 'home.stats.pins'],
    ['folder', s.total, 'home.stats.total'],
  ];
  return sectionHtml(
    t('home.statsTitle'),
    cardHtml(
      html`<div class="stats">${cells.map(
        ([name, value, label]) =>
          html`<div class="stat">${icon(name, 16)}<strong>${value ?? 0}</strong><span>${t(label)}</span></div>`,
      )}</div>`,
    ),
  );
}

function recentHtml(stats) {
  const recent = stats?.recent;
  if (!Array.isArray(recent) || !recent.length) return '';
  return sectionHtml(
    t('home.recent'),
    html`<div class="recent">${recent.map((item) => {
      const label = captureLabel(item);
      return html`<button type="button" class="recent-item" data-action="open-history-item" data-id="${item.id}" data-tip="${label} · ${item.localTime}">
        <img src="${historyThumbUrl(item.id)}" alt="" loading="lazy" /><span>${label}</span>
      </button>`;
    })}</div>`,
    buttonHtml(t('home.viewAll'), 'nav', { variant: 'ghost', data: { route: 'history' } }),
  );
}

/** The label of a capture's source. */
export function sourceLabel(source) {
  switch (source?.kind) {
    case 'window':
      return source.title ? `${t('home.window')} · ${source.title}` : t('home.window');
    case 'monitor':
      return t('home.monitorLabel', { n: (Number(source.index) || 0) + 1 });
    case 'allMonitors':
      return t('home.all');
    default:
      return t('home.region');
  }
}

/** The timing line of a capture. */
export function perfLine(capture) {
  const perf = capture?.perf ?? {};
  const overlay = Number(perf.toOverlayMs) ? Math.round(perf.toOverlayMs) : '—';
  return t('home.perf', {
    overlay,
    capture: Math.round(Number(perf.grabMs) || 0),
    total: Math.round((Number(perf.totalMs) || 0) + (Number(capture?.encodeMs) || 0)),
  });
}

/** The status line of the last capture's notice: a success looks like one. */
function noticeHtml(notice) {
  if (!notice) return '';
  const good = isSuccessNotice(notice);
  return html`<div class="row-status ${good ? 'ok' : 'warn'}">${icon(good ? 'check' : 'alert', 14)}<span>${tn(notice)}</span></div>`;
}

// The saved file's name, shortened in its middle; the whole on hover.
const savedNameHtml = (name) => (name ? html`<dd data-tip="${name}">${fileNameHtml(name)}</dd>` : html`<dd>—</dd>`);

function lastCaptureHtml(data) {
  const last = data?.lastCapture;
  if (!last) {
    const key = regionKey(data);
    return sectionHtml(
      t('home.lastCapture'),
      cardHtml(html`<div class="empty"><p>${withKeyChips(t('home.noCapture', { key }), key)}</p></div>`),
    );
  }
  const data_ = { id: last.id };
  const buttons = [
    buttonHtml(t('preview.copy'), 'cap-copy', { icon: 'copy', data: data_ }),
    last.savedPath
      ? buttonHtml(t('preview.openFolder'), 'cap-reveal', { icon: 'reveal', data: data_ })
      : buttonHtml(t('preview.save'), 'cap-save', { icon: 'save', data: data_ }),
    buttonHtml(t('preview.saveAs'), 'cap-save-as', { icon: 'saveAs', data: data_ }),
    buttonHtml(t('preview.edit'), 'cap-edit', { icon: 'edit', data: data_ }),
    buttonHtml(t('preview.pin'), 'cap-pin', { icon: 'pin', data: data_ }),
  ];
  return sectionHtml(
    t('home.lastCapture'),
    cardHtml(html`<div class="last">
      <div class="thumb checker"><img src="${captureUrl(last.id)}" alt="" /></div>
      <div class="last-info">
        <dl class="meta-list">
          <dt>${t('output.pattern')}</dt>${savedNameHtml(last.savedName)}
          <dt>W × H</dt><dd>${last.width} × ${last.height} · ${formatBytes(last.bytes)}</dd>
          <dt>${t('home.lastCapture')}</dt><dd>${sourceLabel(last.source)} · ${last.time ?? ''}</dd>
          <dt>⚡</dt><dd>${perfLine(last)}</dd>
        </dl>
        ${noticeHtml(last.notice)}
        <div class="actions">${buttons}</div>
      </div>
    </div>`),
  );
}

const MAP_WIDTH = 800;
const MAP_HEIGHT = 170;
const GAP = 3;

/** Boxes of the monitor map: left and width in % of the map, top and height in px. */
export function monitorLayout(monitors) {
  if (!Array.isArray(monitors) || !monitors.length) return [];
  const rects = monitors.map((m) => m.rect);
  const L = Math.min(...rects.map((r) => r.x));
  const T = Math.min(...rects.map((r) => r.y));
  const R = Math.max(...rects.map((r) => r.x + r.w));
  const B = Math.max(...rects.map((r) => r.y + r.h));
  const s = Math.min(MAP_WIDTH / Math.max(R - L, 1), MAP_HEIGHT / Math.max(B - T, 1));
  const o = (MAP_WIDTH - (R - L) * s) / 2;
  return monitors.map((m) => {
    const left = o + (m.rect.x - L) * s + GAP;
    const width = m.rect.w * s - 2 * GAP;
    return {
      monitor: m,
      left: (left / MAP_WIDTH) * 100,
      width: (width / MAP_WIDTH) * 100,
      top: (m.rect.y - T) * s + GAP,
      height: m.rect.h * s - 2 * GAP,
      scale: Math.round(((Number(m.dpi) || 96) * 100) / 96),
    };
  });
}

export function monitorMap(monitors) {
  const boxes = monitorLayout(monitors);
  const n = (value) => Number(value.toFixed(4));
  return html`<div class="monitor-map">${boxes.map(
    (
      box,
    ) => html`<button type="button" class="monitor-box" data-action="capture" data-mode="monitor" data-index="${box.monitor.index}" data-tip="${t('home.captureMonitor')}"
      style="left:${n(box.left)}%;width:${n(box.width)}%;top:${n(box.top)}px;height:${n(box.height)}px">
      <span class="m-name">${t('home.monitorLabel', { n: (Number(box.monitor.index) || 0) + 1 })}</span>
      <span class="m-meta">${box.monitor.rect.w} × ${box.monitor.rect.h} · ${box.scale}%</span>
      ${box.monitor.primary ? html`<span class="m-primary">${t('home.primary')}</span>` : ''}
    </button>`,
  )}</div>`;
}

export function render(ctx) {
  const data = ctx.store.data;
  return html`${bannerHtml(data)}${onboardingHtml(data)}${tilesHtml(data)}${statsHtml(ctx.page.homeStats)}${recentHtml(ctx.page.homeStats)}${lastCaptureHtml(data)}
    ${sectionHtml(t('home.monitors'), cardHtml(monitorMap(data?.monitors), 'card-pad'))}
    ${sectionHtml(t('home.tipsTitle'), cardHtml(html`<p class="tips">${t('home.tips')}</p>`, 'card-pad'))}`;
}

export async function load(ctx) {
  const stats = await commands.historyStats();
  ctx.page.homeStats = stats;
  if (ctx.page.currentRoute === 'home') ctx.renderView();
}

const idOf = (element) => Number(element.dataset.id);
const failed = (error) => toast(errorText(error), 'error');

export const actions = {
  'onboard-dismiss': async (ctx) => {
    try {
      await commands.onboarding('dismiss');
    } catch {
      return;
    }
    await ctx.store.load().catch(() => {});
  },
  'open-history-item': (ctx, element) => {
    const history = ctx.page.history;
    if (history && typeof history === 'object') history.selected = idOf(element);
    return ctx.navigate('history');
  },
  'cap-copy': async (ctx, element) => {
    try {
      await commands.copy(idOf(element));
      toast(t('preview.copied'));
    } catch (error) {
      failed(error);
    }
  },
  'cap-save': async (ctx, element) => {
    try {
      const answer = await commands.save(idOf(element));
      toast(t('preview.savedTo', { name: answer?.savedName ?? '' }));
    } catch (error) {
      failed(error);
      return;
    }
    await ctx.store.load().catch(() => {});
  },
  'cap-save-as': async (ctx, element) => {
    const id = idOf(element);
    const path = await saveDialog({
      defaultPath: `Screenshot_${id}.png`,
      filters: [{ name: 'PNG', extensions: ['png'] }],
    }).catch(() => null);
    if (!path) return;
    try {
      await commands.saveAs(id, path);
      toast(t('common.saved'));
    } catch (error) {
      failed(error);
      return;
    }
    await ctx.store.load().catch(() => {});
  },
  'cap-reveal': (ctx, element) => commands.reveal(idOf(element)).catch(failed),
  'cap-edit': (ctx, element) => commands.editCapture(idOf(element)).catch(failed),
  'cap-pin': (ctx, element) => commands.pin(idOf(element)).catch(failed),
};
