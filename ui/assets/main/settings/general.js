// The general settings: language, theme, start-up and the window.
import { LANGUAGES, LANGUAGE_NAMES, html, t } from '../../shared.js';
import { cardHtml, rowHtml, segmentedHtml, selectHtml, switchHtml } from '../markup.js';
import { setField } from './common.js';

export function render(ctx) {
  const g = ctx.store.config?.general ?? {};
  const languages = [
    { value: 'system', label: t('general.language.system') },
    ...LANGUAGES.map((code) => ({ value: code, label: LANGUAGE_NAMES[code] })),
  ];
  const toggle = (field, key) =>
    rowHtml(t(key), t(`${key}Desc`), switchHtml(`toggle:general.${field}`, g[field] === true, t(key)));
  return html`${cardHtml(html`${rowHtml(t('general.language'), t('general.languageDesc'), selectHtml('set-language', languages, g.language ?? 'system', t('general.language')))}
      ${rowHtml(
        t('general.theme'),
        t('general.themeDesc'),
        segmentedHtml(
          'set-theme',
          ['system', 'light', 'dark'].map((value) => ({ value, label: t(`general.theme.${value}`) })),
          g.theme ?? 'system',
          t('general.theme'),
        ),
      )}`)}
    ${cardHtml(html`${toggle('launchAtStartup', 'general.startup')}${toggle('closeToTray', 'general.closeToTray')}
      ${rowHtml(
        t('general.trayClick'),
        t('general.trayClickDesc'),
        segmentedHtml(
          'set-tray-click',
          ['open', 'region'].map((value) => ({ value, label: t(`general.trayClick.${value}`) })),
          g.trayClick ?? 'open',
          t('general.trayClick'),
        ),
      )}`)}
    ${cardHtml(html`${toggle('showInTaskbar', 'general.taskbar')}${toggle('alwaysOnTop', 'general.alwaysOnTop')}`)}`;
}

export const actions = {
  'set-language': (ctx, element) => setField(ctx.store, 'general.language', element.value, true),
  'set-theme': (ctx, element) => setField(ctx.store, 'general.theme', element.dataset.value, true),
  'set-tray-click': (ctx, element) => setField(ctx.store, 'general.trayClick', element.dataset.value),
};
