// The privacy settings: what never leaves the PC, and what is kept on it.
import { commands, errorText, html, icon, t, toast } from '../../shared.js';
import { buttonHtml, cardHtml, rowHtml, sectionHtml, switchHtml, wideRowHtml } from '../markup.js';
import { commaList, setField, textInputHtml } from './common.js';

const STATEMENTS = [
  ['shield', 'privacy.ai', 'privacy.off'],
  ['bolt', 'privacy.upload', 'privacy.never'],
  ['file', 'privacy.metadata', 'privacy.none'],
];

export function render(ctx) {
  const p = ctx.store.config?.privacy ?? {};
  const toggle = (field, key) => switchHtml(`toggle:privacy.${field}`, p[field] === true, t(key));
  const statement = ([name, key, badge]) => html`<div class="row">
    <div class="row-text"><div class="row-title row-title-icon">${icon(name, 16)}<span>${t(key)}</span></div><div class="row-desc">${t(`${key}Desc`)}</div></div>
    <div class="row-control"><span class="badge badge-ok">${t(badge)}</span></div>
  </div>`;
  return html`${sectionHtml(t('privacy.leavesTitle'), cardHtml(html`${STATEMENTS.map(statement)}`))}
    ${sectionHtml(
      t('privacy.keptTitle'),
      cardHtml(html`${rowHtml(t('privacy.autoRedact'), t('privacy.autoRedactDesc'), toggle('autoRedactInEditor', 'privacy.autoRedact'))}
        ${rowHtml(t('privacy.titles'), t('privacy.titlesDesc'), toggle('storeWindowTitles', 'privacy.titles'))}
        ${rowHtml(
          t('privacy.text'),
          t('privacy.textDesc'),
          html`${buttonHtml(t('privacy.clearText'), 'privacy-clear-text', { variant: 'ghost' })}${toggle('storeText', 'privacy.text')}`,
        )}
        ${wideRowHtml(
          t('privacy.excluded'),
          t('privacy.excludedDesc'),
          textInputHtml(
            'set-excluded-apps',
            (p.excludedApps ?? []).join(', '),
            t('privacy.excluded'),
            'KeePass.exe, 1Password.exe',
          ),
        )}
        ${rowHtml(t('privacy.library'), t('privacy.libraryDesc'), buttonHtml(t('privacy.openLibrary'), 'nav', { data: { route: 'output' } }))}`),
    )}`;
}

export const actions = {
  'set-excluded-apps': (ctx, element) => setField(ctx.store, 'privacy.excludedApps', commaList(element.value)),
  'privacy-clear-text': async (ctx) => {
    if (!(await ctx.confirm(t('privacy.clearTextConfirm')))) return;
    try {
      const n = await commands.privacyClearText();
      toast(t('privacy.clearedText', { n: Number(n) || 0 }));
    } catch (error) {
      toast(errorText(error), 'error');
    }
  },
};
