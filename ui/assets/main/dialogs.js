// The main page's modal dialogs: a text prompt, a choice among options and
// the native yes/no question. They live on the document body, outside the
// frame, so a redraw of the frame leaves an open dialog in place.
import { confirmDialog, html, icon, setMarkup, t } from '../shared.js';

const FOCUSABLE = 'button:not([disabled]), input:not([disabled])';

/** Opens a dialog with the markup; answers { root, close }. */
export function openModal(markup, label) {
  const previous = document.activeElement;
  const root = document.createElement('div');
  root.className = 'dlg';
  setMarkup(root, html`<div class="dlg-panel" role="dialog" aria-modal="true" aria-label="${label}">${markup}</div>`);
  const panel = root.firstElementChild;
  // Tab and Shift+Tab go round inside the dialog.
  root.addEventListener('keydown', (event) => {
    if (event.key !== 'Tab') return;
    const items = [...panel.querySelectorAll(FOCUSABLE)];
    if (!items.length) return;
    const at = items.indexOf(document.activeElement);
    if (event.shiftKey && at <= 0) {
      event.preventDefault();
      items[items.length - 1].focus();
    } else if (!event.shiftKey && (at === items.length - 1 || at < 0)) {
      event.preventDefault();
      items[0].focus();
    }
  });
  document.body.append(root);
  let closed = false;
  const close = () => {
    if (closed) return;
    closed = true;
    root.remove();
    if (previous && previous.isConnected && typeof previous.focus === 'function') previous.focus();
  };
  return { root, close };
}

// Wires a dialog that resolves once: Escape, a press on the backdrop itself
// and every [data-dlg="cancel"] give null.
function settleOnce(root, close) {
  let settle;
  const result = new Promise((resolve) => {
    settle = (value) => {
      close();
      resolve(value);
    };
  });
  root.addEventListener('keydown', (event) => {
    if (event.key === 'Escape') {
      event.preventDefault();
      settle(null);
    }
  });
  root.addEventListener('mousedown', (event) => {
    if (event.target === root) settle(null);
  });
  root.addEventListener('click', (event) => {
    if (event.target.closest('[data-dlg="cancel"]')) settle(null);
  });
  return { result, settle };
}

/** Asks for a short text; answers it trimmed, or null when cancelled. */
export function askText(title, { value = '', placeholder = '' } = {}) {
  const { root, close } = openModal(
    html`<h2 class="dlg-title">${title}</h2>
      <input class="input" id="dlg-input" maxlength="80" spellcheck="false" autocomplete="off" placeholder="${placeholder}" />
      <div class="dlg-actions">
        <button type="button" class="btn btn-sm btn-ghost" data-dlg="cancel">${t('common.cancel')}</button>
        <button type="button" class="btn btn-sm btn-primary" data-dlg="ok" id="dlg-ok">${t('common.ok')}</button>
      </div>`,
    title,
  );
  const { result, settle } = settleOnce(root, close);
  const input = root.querySelector('#dlg-input');
  const ok = root.querySelector('#dlg-ok');
  input.value = String(value ?? '').slice(0, 80);
  const sync = () => {
    ok.disabled = input.value.trim() === '';
  };
  sync();
  input.addEventListener('input', sync);
  const accept = () => {
    const text = input.value.trim();
    if (text) settle(text);
  };
  ok.addEventListener('click', accept);
  root.addEventListener('keydown', (event) => {
    if (event.key === 'Enter') {
      event.preventDefault();
      accept();
    }
  });
  input.focus();
  input.select();
  return result;
}

/** Asks to choose one option ({value, label, desc?, icon?}); answers its value or null. */
export function askChoice(title, options) {
  const { root, close } = openModal(
    html`<h2 class="dlg-title">${title}</h2>
      <div class="dlg-options">
        ${options.map(
          (option, i) => html`<button type="button" class="dlg-option" data-value="${option.value}" data-i="${i}">
            ${option.icon ? icon(option.icon, 18) : ''}<span><strong>${option.label}</strong>${option.desc ? html`<small>${option.desc}</small>` : ''}</span>
          </button>`,
        )}
      </div>
      <div class="dlg-actions"><button type="button" class="btn btn-sm btn-ghost" data-dlg="cancel">${t('common.cancel')}</button></div>`,
    title,
  );
  const { result, settle } = settleOnce(root, close);
  root.addEventListener('click', (event) => {
    const option = event.target.closest('.dlg-option');
    if (option) settle(options[Number(option.dataset.i)]?.value ?? null);
  });
  root.querySelector('.dlg-option')?.focus();
  return result;
}

/** The native yes/no question; true only for yes (a failure counts as no). */
export async function confirm(message) {
  try {
    return (await confirmDialog(message)) === true;
  } catch {
    return false;
  }
}
