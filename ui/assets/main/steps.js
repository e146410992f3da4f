// The step recorder's view: the live banner while recording, the hero card,
// and the recorded guide with its title, steps, export and discard. The
// guide lives on the native side; this page keeps the last state it was
// told and redraws when the recorder says something changed.
import { commands, errorText, html, icon, saveDialog, stepImageUrl, t, toast } from '../shared.js';
import { exportLabel, isExporting, runExport } from './export-run.js';
import { buttonHtml, cardHtml, keyComboHtml, sectionHtml } from './markup.js';
import { startSteps } from './steps-start.js';
import { hotkeyFor } from './store.js';
import { extensionOf, lastPathPart, saveOptions, stepsExportName } from './history/names.js';

const EMPTY = Object.freeze({ running: false, session: false, title: '', started: '', steps: [] });

/** The page's copy of the recorder state, shared with the home tile. */
export function stepsState(ctx) {
  return ctx.page.stepsState ?? EMPTY;
}

const shown = (ctx) => ctx.page.currentRoute === 'steps';

// Typing in the title or a description must not be replaced by a redraw.
function editing() {
  const focused = document.activeElement;
  return Boolean(focused?.matches?.('[data-action="st-title"], [data-action="st-text"]'));
}

async function fetchState(ctx) {
  try {
    ctx.page.stepsState = (await commands.stepsState()) ?? EMPTY;
  } catch {
    // The last state stays on show.
  }
}

export async function load(ctx) {
  await fetchState(ctx);
  if (shown(ctx)) ctx.renderView();
}

export async function onEvent(ctx, name) {
  if (name !== 'steps:changed' || !shown(ctx)) return;
  await fetchState(ctx);
  if (shown(ctx) && !editing()) ctx.renderView();
}

const hotkeyChips = (ctx) => keyComboHtml(hotkeyFor(ctx.store.data, 'steps'));

function liveHtml(ctx, state) {
  return cardHtml(html`<div class="st-live">
    <span class="st-dot" aria-hidden="true"></span>
    <div class="st-live-text">
      <strong>${t('steps.recording', { n: state.steps.length })}</strong>
      <p>${t('steps.recordingHint')}</p>
    </div>
    <span class="spacer"></span>
    ${hotkeyChips(ctx)} ${buttonHtml(t('steps.stop'), 'st-stop', { variant: 'primary', icon: 'x' })}
  </div>`);
}

function heroHtml(ctx, state) {
  const points = [
    ['pointer', 'steps.point1'],
    ['scanText', 'steps.point2'],
    ['shield', 'steps.point3'],
  ];
  return cardHtml(
    html`<div class="st-hero-icon">${icon('steps', 28)}</div>
      <div class="st-hero-text">
        <h2>${t('steps.heroTitle')}</h2>
        <p>${t('steps.heroDesc')}</p>
        <ul class="st-points">
          ${points.map(([name, key]) => html`<li>${icon(name, 16)}<span>${t(key)}</span></li>`)}
        </ul>
        <div class="st-hero-actions">
          ${buttonHtml(t(state.session ? 'steps.newRecording' : 'steps.start'), 'st-start', { variant: 'primary', icon: 'steps' })}
          ${hotkeyChips(ctx)}
        </div>
      </div>`,
    'st-hero',
  );
}

const KIND_ICONS = { click: 'pointer', key: 'keyboard' };

function kindLine(step) {
  const kind = step.action?.kind;
  let text = t(`steps.kind.${kind}`);
  if (kind === 'key' && step.action.combo) text += ` · ${step.action.combo}`;
  if (step.label) text += ` · “${step.label}”`;
  return html`<div class="st-kind">${icon(KIND_ICONS[kind] || 'window', 15)}<span>${text}</span></div>`;
}

function markerHtml(step) {
  const point = step.point;
  if (!point || !(step.width > 0) || !(step.height > 0)) return '';
  const left = (Number(point.x) / step.width) * 100;
  const top = (Number(point.y) / step.height) * 100;
  if (!Number.isFinite(left) || !Number.isFinite(top)) return '';
  return html`<span class="st-marker" aria-hidden="true" style="left:${left}%;top:${top}%"></span>`;
}

function stepHtml(step, index, count) {
  const n = index + 1;
  const meta = [step.time, step.app, step.title].filter((part) => String(part ?? '').trim() !== '').join(' · ');
  const data = { uid: step.uid };
  return html`<li class="st-step" data-uid="${step.uid}">
    <span class="st-num">${n}</span>
    <div class="st-shot">
      <img src="${stepImageUrl(step.uid)}" alt="" loading="lazy" decoding="async" draggable="false" />
      ${markerHtml(step)}
    </div>
    <div class="st-body">
      ${kindLine(step)}
      <textarea class="input st-text" data-action="st-text" data-uid="${step.uid}" rows="2" maxlength="500"
        aria-label="${t('steps.describe', { n })}">${step.text}</textarea>
      <div class="st-meta" data-tip="${meta}">${meta}</div>
      <div class="st-tools">
        ${buttonHtml('', 'st-up', { variant: 'ghost icon', icon: 'arrowUp', data, disabled: index === 0 })}
        ${buttonHtml('', 'st-down', { variant: 'ghost icon', icon: 'arrowDown', data, disabled: index === count - 1 })}
        ${buttonHtml(t('steps.deleteStep'), 'st-delete', { variant: 'ghost', icon: 'trash', data })}
      </div>
    </div>
  </li>`;
}

function guideHtml(ctx, state) {
  const steps = state.steps;
  const list = steps.length
    ? html`<ol class="st-list">${steps.map((step, i) => stepHtml(step, i, steps.length))}</ol>`
    : cardHtml(
        html`<div class="empty"><div class="empty-icon">${icon('steps', 28)}</div><p>${t('steps.noSteps')}</p></div>`,
      );
  return html`<div class="st-doc-head">
      <input type="text" class="input st-title" data-action="st-title" maxlength="120" value="${state.title}"
        aria-label="${t('steps.docTitle')}" spellcheck="false" />
      <span class="st-count">${t('steps.count', { n: steps.length })}</span>
      <span class="spacer"></span>
      ${buttonHtml(exportLabel(ctx, 'steps.export'), 'st-export', { variant: 'primary', icon: 'file', disabled: steps.length === 0 || isExporting(ctx) })}
      ${buttonHtml(t('steps.discard'), 'st-discard', { variant: 'ghost', icon: 'trash' })}
    </div>
    ${list} ${sectionHtml(t('steps.again'), heroHtml(ctx, state))}`;
}

export function render(ctx) {
  const state = stepsState(ctx);
  if (state.running) return html`<div class="st-view">${liveHtml(ctx, state)}</div>`;
  return html`<div class="st-view">${state.session ? guideHtml(ctx, state) : heroHtml(ctx, state)}</div>`;
}

// Asks before replacing recorded steps, then starts.
async function startRecording(ctx) {
  try {
    await startSteps(ctx);
  } catch (error) {
    // The recorder answers in plain words, not with a text key.
    toast(String(error), 'error');
  }
}

const FORMATS = [
  { value: 'html', label: 'steps.exportHtml', desc: 'steps.exportHtmlDesc', icon: 'link' },
  { value: 'pdf', label: null, desc: 'steps.exportPdfDesc', icon: 'file' },
  { value: 'md', label: 'collections.exportMd', desc: 'steps.exportMdDesc', icon: 'type' },
  { value: 'images', label: 'steps.exportImages', desc: 'steps.exportImagesDesc', icon: 'copy' },
];

async function exportGuide(ctx) {
  if (isExporting(ctx)) return;
  const options = FORMATS.map((f) => ({
    value: f.value,
    label: f.label ? t(f.label) : 'PDF',
    desc: t(f.desc),
    icon: f.icon,
  }));
  const format = await ctx.askChoice(t('steps.exportTitle'), options);
  if (!format) return;
  const extension = extensionOf(format);
  const path = await saveDialog(saveOptions(stepsExportName(stepsState(ctx).title, format), extension));
  if (typeof path !== 'string') return;
  await runExport(ctx, async () => {
    try {
      const written = await commands.stepsExport(format, path);
      toast(t('collections.exported', { name: lastPathPart(written) }));
    } catch (error) {
      toast(errorText(error), 'error');
    }
  });
}

const uidOf = (element) => Number(element.dataset.uid);

// Failures of these are not shown: the view keeps the last state it had.
const quietly = (run) => async (ctx, element) => {
  try {
    await run(element);
  } catch {
    // nothing to show
  }
};

export const actions = {
  'st-start': (ctx) => startRecording(ctx),
  'st-stop': quietly(() => commands.stepsStop()),
  'st-delete': quietly((element) => commands.stepsDelete(uidOf(element))),
  'st-up': quietly((element) => commands.stepsMove(uidOf(element), true)),
  'st-down': quietly((element) => commands.stepsMove(uidOf(element), false)),
  'st-export': (ctx) => exportGuide(ctx),
  'st-discard': async (ctx) => {
    if (!(await ctx.confirm(t('steps.discardConfirm')))) return;
    await quietly(() => commands.stepsDiscard())(ctx);
  },
  'st-text': quietly((element) => commands.stepsSetText(uidOf(element), element.value)),
  'st-title': quietly((element) => commands.stepsSetTitle(element.value)),
};
