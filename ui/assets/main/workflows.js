// The automation view: workflow rules that run after each capture, made
// from templates or from scratch, with their conditions and steps.
import { html, icon, openDialog, t, toast } from '../shared.js';
import { cardHtml, ocrEngineName, sectionHtml, switchHtml } from './markup.js';

export const MAX_WORKFLOWS = 20;
export const MAX_STEPS = 12;
export const RESIZE_SIZES = [800, 1280, 1600, 1920, 2560];

/** The step kinds in the order of the add menu. */
export const STEP_KINDS = [
  { kind: 'redact', icon: 'shield' },
  { kind: 'resize', icon: 'fixed' },
  { kind: 'ocr', icon: 'scanText' },
  { kind: 'tag', icon: 'tag' },
  { kind: 'favorite', icon: 'star' },
  { kind: 'collection', icon: 'folderPlus' },
  { kind: 'save', icon: 'save' },
  { kind: 'copyImage', icon: 'copy' },
  { kind: 'copyPath', icon: 'file' },
  { kind: 'copyText', icon: 'type' },
  { kind: 'pin', icon: 'pin' },
];

const kindIcon = (kind) => STEP_KINDS.find((k) => k.kind === kind)?.icon ?? 'info';
const stepLabel = (kind) => t(`workflow.step.${kind}`);

/** A new step of a kind with its defaults. */
export function newStep(kind) {
  switch (kind) {
    case 'resize':
      return { kind, max: 1920 };
    case 'tag':
      return { kind, tag: 'bug' };
    case 'collection':
      return { kind, name: t('collections.quickDefault') };
    case 'save':
      return { kind, folder: '' };
    default:
      return { kind };
  }
}

const rule = (name, steps, when = {}) => ({
  id: '',
  name,
  enabled: true,
  when: { app: '', titleContains: '', textContains: '', sources: [], ...when },
  steps,
});

/** The three templates, named in the current language. */
export function workflowTemplates() {
  return [
    rule(t('workflow.tpl.bug'), [
      { kind: 'redact' },
      { kind: 'resize', max: 1920 },
      { kind: 'ocr' },
      { kind: 'tag', tag: 'bug' },
      { kind: 'save', folder: '' },
      { kind: 'copyPath' },
    ]),
    rule(
      t('workflow.tpl.error'),
      [
        { kind: 'tag', tag: 'BUG' },
        { kind: 'collection', name: 'Bugs' },
      ],
      { textContains: 'error' },
    ),
    rule(t('workflow.tpl.text'), [{ kind: 'ocr' }, { kind: 'copyText' }]),
  ];
}

/** The blank workflow: enabled, no conditions, no steps. */
export function blankWorkflow() {
  return { ...workflowTemplates()[2], name: t('workflow.untitled'), steps: [] };
}

/** The first of wf-(n+1), wf-(n+2), … that no workflow of the list uses. */
export function nextWorkflowId(list) {
  const used = new Set((list ?? []).map((w) => w?.id));
  for (let n = (list ?? []).length + 1; ; n += 1) if (!used.has(`wf-${n}`)) return `wf-${n}`;
}

const lastPart = (folder) => {
  const parts = String(folder).split(/[\\/]/).filter(Boolean);
  return parts.length ? parts[parts.length - 1] : String(folder);
};

function paramHtml(w, step, i) {
  const data = html`data-wf="${w.id}" data-index="${i}"`;
  switch (step.kind) {
    case 'resize':
      return html`<select class="select select-sm" data-action="wf-step-max" ${data} aria-label="${stepLabel('resize')}">${RESIZE_SIZES.map(
        (n) => html`<option value="${n}"${Number(step.max) === n ? html` selected` : ''}>${n}px</option>`,
      )}</select>`;
    case 'tag':
      return html`<input class="input input-sm" data-action="wf-step-tag" ${data} maxlength="40" spellcheck="false" aria-label="${stepLabel('tag')}" value="${step.tag ?? ''}" />`;
    case 'collection':
      return html`<input class="input input-sm" data-action="wf-step-collection" ${data} maxlength="80" spellcheck="false" aria-label="${stepLabel('collection')}" value="${step.name ?? ''}" />`;
    case 'save': {
      const text = step.folder ? lastPart(step.folder) : t('workflow.saveDefault');
      return html`<button type="button" class="btn btn-sm btn-ghost wf-folder" data-action="wf-step-folder" ${data} data-tip="${step.folder || t('workflow.saveDefault')}">${icon('folder', 15)}<span>${text}</span></button>`;
    }
    default:
      return '';
  }
}

const CONDITIONS = [
  ['app', 'workflow.when.app', () => 'chrome.exe'],
  ['titleContains', 'workflow.when.titleContains', () => t('workflow.when.titlePh')],
  ['textContains', 'workflow.when.textContains', () => 'error, 오류'],
];

function needsText(w) {
  return (
    String(w.when?.textContains ?? '').trim() !== '' ||
    (w.steps ?? []).some((s) => ['redact', 'ocr', 'copyText'].includes(s?.kind))
  );
}

/** A workflow's card; `engine` names the engine that reads text here. */
function cardOf(w, index, count, engine) {
  const steps = Array.isArray(w.steps) ? w.steps : [];
  const id = html`data-wf="${w.id}"`;
  const iconButton = (action, iconHtml, label, disabled, extra = '') =>
    html`<button type="button" class="btn btn-sm btn-ghost btn-icon" data-action="${action}" ${id}${extra}${
      label ? html` aria-label="${label}" data-tip="${label}"` : ''
    }${disabled ? html` disabled` : ''}>${iconHtml}</button>`;
  const head = html`<div class="wf-head">
      <button type="button" class="switch" role="switch" aria-checked="${w.enabled === true ? 'true' : 'false'}" aria-label="${w.name ?? ''}" data-action="wf-toggle" ${id}></button>
      <button type="button" class="wf-name" data-action="wf-rename" ${id} data-tip="${t('collections.rename')}"><span>${w.name ?? ''}</span>${icon('edit', 14)}</button>
      <div class="spacer"></div>
      ${iconButton('wf-up', icon('arrow', 15, 'wf-arrow-up'), t('workflow.up'), index === 0)}
      ${iconButton('wf-down', icon('arrow', 15, 'wf-arrow-down'), '', index === count - 1)}
      ${iconButton('wf-delete', icon('trash', 15), t('steps.deleteStep'), false)}
    </div>`;
  const when = html`<div class="wf-when">
      <div class="wf-when-title">${t('workflow.when')}</div>
      <div class="wf-conds">${CONDITIONS.map(
        ([field, key, placeholder]) =>
          html`<label class="wf-cond"><span>${t(key)}</span><input class="input input-sm" data-action="wf-when" ${id} data-field="${field}" spellcheck="false" placeholder="${placeholder()}" value="${w.when?.[field] ?? ''}" /></label>`,
      )}</div>
    </div>`;
  const list = html`<ol class="wf-steps">${
    steps.length
      ? steps.map(
          (step, i) => html`<li class="wf-step">
            <span class="wf-num">${i + 1}</span>${icon(kindIcon(step.kind), 16)}<span class="wf-step-label">${stepLabel(step.kind)}</span>${paramHtml(w, step, i)}
            <div class="spacer"></div>
            ${iconButton('wf-step-up', icon('arrow', 15, 'wf-arrow-up'), t('workflow.up'), i === 0, html` data-index="${i}"`)}
            ${iconButton('wf-step-remove', icon('x', 15), t('workflow.removeStep'), false, html` data-index="${i}"`)}
          </li>`,
        )
      : html`<li class="wf-empty">${t('workflow.noSteps')}</li>`
  }</ol>`;
  const add = html`<div class="wf-add">
      <select class="select select-sm" data-action="wf-add-step" ${id} aria-label="${t('workflow.addStep')}"${steps.length >= MAX_STEPS ? html` disabled` : ''}>
        <option value="">${t('workflow.addStep')}</option>
        ${STEP_KINDS.map(({ kind }) => html`<option value="${kind}">${stepLabel(kind)}</option>`)}
      </select>
      ${needsText(w) ? html`<span class="wf-note">${icon('info', 14)}<span>${t('workflow.textNote', { engine })}</span></span>` : ''}
    </div>`;
  return cardHtml(html`${head}${when}${list}${add}`, 'wf-card');
}

export function render(ctx) {
  const list = ctx.store.config?.workflows ?? [];
  const templates = workflowTemplates();
  // Windows' own engine unless the program names another.
  const engine = ocrEngineName(ctx.store.data?.ocrEngine) ?? ocrEngineName('windows');
  return html`<p class="page-lead">${t('workflow.lead')}</p>
    ${sectionHtml(
      t('workflow.templates'),
      html`<div class="wf-tpls">
        ${templates.map(
          (tpl, i) => html`<button type="button" class="wf-tpl" data-action="wf-template" data-index="${i}">
            ${icon(kindIcon(tpl.steps[0]?.kind), 18)}<strong>${tpl.name}</strong><small>${tpl.steps.map((s) => stepLabel(s.kind)).join(' → ')}</small>
          </button>`,
        )}
        <button type="button" class="wf-tpl" data-action="wf-new">${icon('sparkles', 18)}<strong>${t('workflow.blank')}</strong><small>${t('workflow.blankDesc')}</small></button>
      </div>`,
    )}
    ${sectionHtml(
      t('workflow.mine', { n: list.length }),
      list.length
        ? html`<div class="wf-list">${list.map((w, i) => cardOf(w, i, list.length, engine))}</div>`
        : cardHtml(html`<div class="empty">${icon('bolt', 28)}<p>${t('workflow.empty')}</p></div>`),
    )}`;
}

// Adds a copy of a rule with a fresh id, unless the list is full.
function addRule(ctx, make) {
  if ((ctx.store.config?.workflows ?? []).length >= MAX_WORKFLOWS) {
    toast(t('workflow.limit'), 'error');
    return false;
  }
  return ctx.store.update((config) => {
    config.workflows = Array.isArray(config.workflows) ? config.workflows : [];
    if (config.workflows.length >= MAX_WORKFLOWS) return;
    config.workflows.push({ ...structuredClone(make()), id: nextWorkflowId(config.workflows) });
  });
}

/** Changes the workflow named by the element's data-wf; saves in any case. */
function updateWorkflow(ctx, element, change, quiet = true) {
  const id = element.dataset.wf;
  return ctx.store.update((config) => {
    const w = (config.workflows ?? []).find((rule) => rule.id === id);
    if (w) change(w);
  }, quiet);
}

// A change of the step at data-index, only when it is of that kind.
function updateStep(ctx, element, kind, change, quiet = false) {
  const index = Number(element.dataset.index);
  return updateWorkflow(
    ctx,
    element,
    (w) => {
      const step = w.steps?.[index];
      if (step && step.kind === kind) change(step);
    },
    quiet,
  );
}

function moveWorkflow(ctx, element, by) {
  const id = element.dataset.wf;
  return ctx.store.update((config) => {
    const list = config.workflows ?? [];
    const i = list.findIndex((w) => w.id === id);
    const j = i + by;
    if (i < 0 || j < 0 || j >= list.length) return;
    [list[i], list[j]] = [list[j], list[i]];
  }, true);
}

const nonEmpty = (element) => element.value.trim();

export const actions = {
  'wf-template': (ctx, element) => {
    const tpl = workflowTemplates()[Number(element.dataset.index)];
    if (tpl) return addRule(ctx, () => tpl);
    return undefined;
  },
  'wf-new': (ctx) => addRule(ctx, blankWorkflow),
  'wf-toggle': (ctx, element) =>
    updateWorkflow(
      ctx,
      element,
      (w) => {
        w.enabled = !w.enabled;
      },
      false,
    ),
  'wf-rename': async (ctx, element) => {
    const current = (ctx.store.config?.workflows ?? []).find((w) => w.id === element.dataset.wf);
    if (!current) return;
    const name = await ctx.askText(t('workflow.renameTitle'), { value: current.name ?? '' });
    if (name === null) return;
    await updateWorkflow(ctx, element, (w) => {
      w.name = name;
    });
  },
  'wf-delete': async (ctx, element) => {
    const id = element.dataset.wf;
    const current = (ctx.store.config?.workflows ?? []).find((w) => w.id === id);
    if (!current) return;
    if (!(await ctx.confirm(t('workflow.deleteConfirm', { name: current.name ?? '' })))) return;
    await ctx.store.update((config) => {
      config.workflows = (config.workflows ?? []).filter((w) => w.id !== id);
    });
  },
  'wf-up': (ctx, element) => moveWorkflow(ctx, element, -1),
  'wf-down': (ctx, element) => moveWorkflow(ctx, element, 1),
  'wf-step-up': (ctx, element) => {
    const i = Number(element.dataset.index);
    return updateWorkflow(ctx, element, (w) => {
      if (i > 0 && i < (w.steps ?? []).length) [w.steps[i - 1], w.steps[i]] = [w.steps[i], w.steps[i - 1]];
    });
  },
  'wf-step-remove': (ctx, element) => {
    const i = Number(element.dataset.index);
    return updateWorkflow(ctx, element, (w) => {
      if (Array.isArray(w.steps) && i >= 0 && i < w.steps.length) w.steps.splice(i, 1);
    });
  },
  'wf-step-folder': async (ctx, element) => {
    const folder = await openDialog({ directory: true, multiple: false }).catch(() => null);
    if (typeof folder !== 'string' || !folder) return;
    await updateStep(ctx, element, 'save', (step) => {
      step.folder = folder;
    });
  },
  'wf-add-step': (ctx, element) => {
    const kind = element.value;
    return updateWorkflow(ctx, element, (w) => {
      w.steps = Array.isArray(w.steps) ? w.steps : [];
      if (kind && STEP_KINDS.some((k) => k.kind === kind) && w.steps.length < MAX_STEPS) w.steps.push(newStep(kind));
    });
  },
  'wf-when': (ctx, element) => {
    const field = element.dataset.field;
    if (!CONDITIONS.some(([name]) => name === field)) return undefined;
    return updateWorkflow(
      ctx,
      element,
      (w) => {
        w.when = w.when && typeof w.when === 'object' ? w.when : {};
        w.when[field] = element.value.trim();
      },
      false,
    );
  },
  'wf-step-max': (ctx, element) =>
    updateStep(ctx, element, 'resize', (step) => {
      step.max = Number(element.value);
    }),
  'wf-step-tag': (ctx, element) =>
    updateStep(ctx, element, 'tag', (step) => {
      if (nonEmpty(element)) step.tag = nonEmpty(element);
    }),
  'wf-step-collection': (ctx, element) =>
    updateStep(ctx, element, 'collection', (step) => {
      if (nonEmpty(element)) step.name = nonEmpty(element);
    }),
};
