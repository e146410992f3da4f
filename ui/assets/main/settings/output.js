// The output settings: clipboard, saving, the file name and the capture
// history's retention.
import { commands, html, openDialog, t, toast } from '../../shared.js';
import {
  buttonHtml,
  cardHtml,
  rowHtml,
  sectionHtml,
  segmentedHtml,
  selectHtml,
  switchHtml,
  wideRowHtml,
} from '../markup.js';
import { setField, textInputHtml } from './common.js';

// File-name examples: each request is numbered, and an answer shows only
// when it is newer than the one shown, so a slow early answer never
// replaces the example of later typing.
let requested = 0;
let shown = 0;

function exampleText(name) {
  return t('output.patternPreview', { name });
}

/** Asks the native side for the example of a pattern; the newest answer wins. */
export async function requestExample(ctx, pattern) {
  const seq = ++requested;
  let name;
  try {
    name = await commands.previewFileName(String(pattern ?? ''));
  } catch {
    return;
  }
  if (seq <= shown) return;
  shown = seq;
  ctx.page.patternExample = String(name ?? '');
  const line = document.getElementById('pattern-example');
  if (line) line.textContent = exampleText(ctx.page.patternExample);
}

export function render(ctx) {
  const data = ctx.store.data;
  const o = ctx.store.config?.output ?? {};
  const h = ctx.store.config?.history ?? {};
  const toggle = (path, key) =>
    rowHtml(
      t(key),
      t(`${key}Desc`),
      switchHtml(`toggle:${path}`, path.split('.').reduce((v, k) => v?.[k], ctx.store.config) === true, t(key)),
    );
  const folder = data?.saveDir ?? '';
  const folderControl = html`<span class="path" data-tip="${folder}"><bdi>${folder}</bdi></span>${buttonHtml(t('common.browse'), 'pick-folder')}${
    o.saveDir ? buttonHtml(t('common.default'), 'reset-folder', { variant: 'ghost' }) : ''
  }${buttonHtml('', 'open-save-folder', { variant: 'ghost icon', icon: 'folder', title: t('output.folder') })}`;
  const keep = [100, 500, 1000].map((n) => ({ value: String(n), label: t('history.count', { n }) }));
  keep.push({ value: '0', label: t('history.unlimited') });
  return html`${cardHtml(
    html`${rowHtml(
      t('output.clipboard'),
      t('output.clipboardDesc'),
      segmentedHtml(
        'set-clipboard',
        ['image', 'file', 'both', 'none'].map((value) => ({ value, label: t(`output.clipboard.${value}`) })),
        o.clipboard ?? 'image',
        t('output.clipboard'),
      ),
    )}${toggle('output.copyPathAfterSave', 'output.copyPath')}`,
  )}
    ${cardHtml(html`${toggle('output.autoSave', 'output.autoSave')}
      ${rowHtml(t('output.folder'), o.saveDir ? '' : t('output.folderDesc'), folderControl)}
      ${wideRowHtml(
        t('output.pattern'),
        t('output.patternDesc'),
        html`${textInputHtml('set-pattern', o.filePattern ?? '', t('output.pattern'))}<div class="hint" id="pattern-example">${exampleText(ctx.page.patternExample ?? '')}</div>`,
      )}
      ${rowHtml(
        t('output.conflict'),
        t('output.conflictDesc'),
        selectHtml(
          'set-conflict',
          ['increment', 'timestamp'].map((value) => ({ value, label: t(`output.conflict.${value}`) })),
          o.conflict ?? 'increment',
          t('output.conflict'),
        ),
      )}`)}
    ${sectionHtml(
      t('history.settingsTitle'),
      cardHtml(html`${toggle('history.enabled', 'history.enabled')}
        ${rowHtml(t('history.keep'), t('history.keepDesc'), selectHtml('set-history-keep', keep, h.keep, t('history.keep')))}
        ${rowHtml(
          t('history.openFolder'),
          '',
          html`${buttonHtml(t('history.openFolder'), 'open-library', { icon: 'folder' })}${buttonHtml(t('history.clear'), 'h-clear', { icon: 'trash', variant: 'danger' })}`,
        )}`),
    )}`;
}

export function mounted(ctx) {
  requestExample(ctx, ctx.store.config?.output?.filePattern ?? '');
}

export const inputs = {
  'set-pattern': (ctx, element) => requestExample(ctx, element.value),
};

export const actions = {
  'set-clipboard': (ctx, element) => setField(ctx.store, 'output.clipboard', element.dataset.value),
  'pick-folder': async (ctx) => {
    const folder = await openDialog({
      directory: true,
      multiple: false,
      defaultPath: ctx.store.data?.saveDir ?? undefined,
    }).catch(() => null);
    if (typeof folder === 'string' && folder) await setField(ctx.store, 'output.saveDir', folder);
  },
  'reset-folder': (ctx) => setField(ctx.store, 'output.saveDir', null),
  'open-save-folder': () => commands.openFolder('save').catch(() => {}),
  'set-pattern': (ctx, element) => setField(ctx.store, 'output.filePattern', element.value),
  'set-conflict': (ctx, element) => setField(ctx.store, 'output.conflict', element.value),
  'set-history-keep': (ctx, element) => setField(ctx.store, 'history.keep', Number(element.value)),
  'open-library': () => commands.openFolder('library').catch(() => {}),
  'h-clear': async (ctx) => {
    if (!(await ctx.confirm(t('history.clearConfirm')))) return;
    try {
      await commands.historyClear(false);
    } catch {
      return;
    }
    toast(t('history.cleared'));
    if (ctx.page.history && typeof ctx.page.history === 'object') ctx.page.history.selected = null;
    ctx.loadRouteData();
  },
};
