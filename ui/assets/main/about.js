// The about view: who made it and which version, the contact, diagnostics
// for bug reports, the local folders and the legal texts.
import { commands, currentLocale, html, icon, renderMarkdown, t, toast } from '../shared.js';
import { CONTACT, legalText, legalTextsLoaded, loadLegalTexts } from './legal.js';
import { buttonHtml, cardHtml, logoUrl, rowHtml } from './markup.js';

export function render(ctx) {
  const data = ctx.store.data;
  const doc = ctx.page.aboutDoc === 'terms' ? 'terms' : 'privacy';
  const tab = (value, label) =>
    html`<button type="button" role="tab" data-action="doc" data-doc="${value}" aria-selected="${doc === value ? 'true' : 'false'}">${label}</button>`;
  return html`${cardHtml(html`<div class="about-hero">
        <img src="${logoUrl()}" alt="" width="52" height="52" />
        <div><h2>Mirvane</h2><div class="row-desc">${t('about.version', { v: data?.version ?? '' })} · Windows ${data?.os ?? ''}</div></div>
      </div>
      <div class="row about-local">${icon('shield', 18)}<span>${t('about.local')}</span></div>`)}
    ${cardHtml(html`${rowHtml(t('about.contact'), CONTACT, buttonHtml('', 'mail', { variant: 'ghost icon', icon: 'mail', title: t('about.contact') }))}
      ${rowHtml(t('about.diagnosticsTitle'), t('about.diagnosticsDesc'), buttonHtml(t('about.diagnostics'), 'copy-diagnostics', { icon: 'copy' }))}
      ${rowHtml(
        t('about.files'),
        t('about.filesDesc'),
        html`${buttonHtml(t('about.logs'), 'open-logs', { icon: 'folder' })}${buttonHtml(t('about.config'), 'open-config', { icon: 'folder' })}`,
      )}`)}
    ${cardHtml(html`<div class="tabs" role="tablist">${tab('privacy', t('about.privacy'))}${tab('terms', t('about.terms'))}</div>
      <article class="doc" tabindex="0">${renderMarkdown(legalText(doc, currentLocale()))}</article>`)}`;
}

/** Loads the legal texts the first time the view opens, then draws them. */
export async function load(ctx) {
  if (legalTextsLoaded()) return;
  await loadLegalTexts();
  if (ctx.page.currentRoute === 'about') ctx.renderView();
}

const quietly = (promise) => promise.catch(() => {});

export const actions = {
  mail: () => quietly(commands.openExternal(`mailto:${CONTACT}`)),
  'copy-diagnostics': async () => {
    try {
      const text = await commands.diagnostics();
      await commands.copyText(String(text ?? ''));
    } catch {
      return;
    }
    toast(t('about.diagnosticsCopied'));
  },
  'open-logs': () => quietly(commands.openFolder('logs')),
  'open-config': () => quietly(commands.openFolder('config')),
  doc: (ctx, element) => {
    ctx.page.aboutDoc = element.dataset.doc === 'terms' ? 'terms' : 'privacy';
    ctx.renderView();
  },
};
