// A sample view in the way the page views are written: data from a command,
// markup through the html template, field contents through .value, a toast.
// Test helpers hang on window.mvTest.
import * as shared from '/assets/shared.js';

const { commands, html, icon, renderMarkdown, t, toast, captureUrl, historyThumbUrl, errorText } = shared;
window.mvTest = shared;

const root = document.getElementById('app');
const controller = new AbortController();

async function show() {
  const { signal } = controller;
  const page = await commands.history({ limit: 10 });
  if (signal.aborted) return;
  root.innerHTML = html`<section class="card card-pad">
    <h2 class="section-title">${t('history.title')}</h2>
    ${page.items.map(
      (item) => html`<article class="row" data-id="${item.id}" title="${item.windowTitle}">
        <img class="thumb" src="${historyThumbUrl(item.id)}" alt="${item.appName}" />
        <div class="row-text">
          <div class="row-title">${icon('window', 16)} ${item.windowTitle}</div>
          <div class="row-desc">${item.appName} · <span class="path"><bdi>${item.savedPath}</bdi></span></div>
          <div class="actions">${item.tags.map((tag) => html`<span class="chip">${icon('tag', 14)}<span>${tag}</span></span>`)}</div>
        </div>
      </article>`,
    )}
    <label class="row"><span class="row-text">${page.collection}</span><input class="input" id="name" /></label>
    <textarea id="ocr" class="input"></textarea>
    <div class="tips" id="notice">${renderMarkdown(page.notice)}</div>
    <img id="capture" src="${captureUrl(page.captureId)}" alt="" />
  </section>`;
  root.querySelector('#name').value = page.collection;
  root.querySelector('#ocr').value = page.ocrText;
  toast(page.items[0]?.windowTitle ?? '');
  try {
    await commands.historyDelete(page.items[0].id);
  } catch (error) {
    if (!signal.aborted) toast(`${errorText(error)} ${error}`, 'error');
  }
  root.dataset.ready = 'true';
}

show();
