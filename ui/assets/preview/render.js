// Drawing the card in its mode (image, text, GIF or error), and telling the
// window which part of the card moves it.
import { captureUrl, gifUrl, html, icon, languageName, setMarkup, t } from '../shared.js';
import { trackDragRegions } from '../drag-regions.js';
import { restartTimer, stopTimer } from './auto-close.js';
import { fitActions } from './fit-actions.js';
import {
  button,
  captureStatus,
  formatSize,
  gifStatus,
  head,
  keyText,
  messageStatus,
  progress,
  textBox,
} from './markup.js';
import { root, state } from './state.js';

function renderImage() {
  const capture = state.capture;
  const saved = Boolean(capture.savedPath);
  const collectable = capture.historyId != null || capture.duplicateOf != null;
  const only = { iconOnly: true };
  setMarkup(
    root,
    html`
    ${head(`${capture.width} × ${capture.height}`)}
    <div class="pv-thumb" data-action="copy" data-tip="${t('preview.copy')}"><img src="${captureUrl(capture.id)}" alt="" /></div>
    ${captureStatus(capture)}
    <div class="pv-actions">
      ${button('copy', 'preview.copy', 'copy', { primary: true })}
      ${saved ? button('reveal', 'preview.openFolder', 'reveal') : button('save', 'preview.save', 'save')}
      ${button('text', 'ocr.extract', 'scanText', only)}
      ${collectable ? button('collect', 'collections.quickAdd', 'folderPlus', only) : ''}
      ${button('edit', 'preview.edit', 'edit', only)}
      ${button('pin', 'preview.pin', 'pin', only)}
      ${button('save-as', 'preview.saveAs', 'saveAs', only)}
      ${saved ? button('delete', 'preview.delete', 'trash', { iconOnly: true, danger: true }) : ''}
    </div>
    ${progress()}`,
  );
}

function renderText() {
  const language = state.ocr?.language;
  setMarkup(
    root,
    html`
    ${head(language ? `${t('ocr.title')} · ${languageName(language)}` : t('ocr.title'))}
    <div class="pv-textbox">${textBox()}</div>
    ${captureStatus(state.capture)}
    <div class="pv-actions">
      ${button('copy-text', 'ocr.copy', 'copy', { primary: true })}
      ${button('copy-md', 'ocr.copyMarkdown', 'hash', { iconOnly: true })}
      ${button('view-image', 'ocr.showImage', 'region')}
      ${button('copy', 'preview.copy', 'file', { iconOnly: true })}
      ${button('pin', 'preview.pin', 'pin', { iconOnly: true })}
    </div>
    ${progress()}`,
  );
  const area = document.getElementById('pv-text');
  if (area) area.value = String(state.ocr.text);
}

function renderGif() {
  const gif = state.gif;
  const seconds = (Number(gif.durationMs) / 1000).toFixed(1);
  const saved = Boolean(gif.savedPath);
  setMarkup(
    root,
    html`
    ${head(`${t('gif.title', { s: seconds })} · ${gif.width} × ${gif.height} · ${formatSize(gif.bytes)}`)}
    <div class="pv-thumb"><img src="${gifUrl(gif.id)}" alt="" /></div>
    ${gifStatus(gif)}
    <div class="pv-actions">
      ${button('gif-copy', 'preview.copyFile', 'copy', { primary: true })}
      ${saved ? button('gif-reveal', 'preview.openFolder', 'reveal') : ''}
      ${button('gif-save-as', 'preview.saveAs', 'saveAs', { iconOnly: true })}
      ${saved ? button('gif-delete', 'preview.delete', 'trash', { iconOnly: true, danger: true }) : ''}
    </div>
    ${progress()}`,
  );
}

function renderError() {
  setMarkup(
    root,
    html`
    ${head(t('error.title'))}
    <div class="pv-error">${icon('alert', 26, 'pv-danger')}<p>${keyText(state.errorKey, 'error.unknown')}</p></div>
    ${state.status ? messageStatus() : ''}
    <div class="pv-actions">
      ${state.retryMode !== null ? button('retry', 'preview.retry', 'retry', { primary: true }) : ''}
      ${button('close', 'preview.close', 'x')}
    </div>`,
  );
}

/** Draws the current mode; every mode but the error restarts the timer. */
export function render() {
  root.dataset.view = state.mode;
  if (state.mode === 'error') {
    stopTimer();
    renderError();
    trackHeader();
    return;
  }
  if (state.mode === 'gif') renderGif();
  else if (state.mode === 'text') renderText();
  else if (state.mode === 'image') renderImage();
  else return;
  trackHeader();
  fitActions();
  restartTimer();
}

let headerTracking = null;

/** Tells the window the header just drawn, less its buttons, as where it is moved by. */
function trackHeader() {
  headerTracking?.abort();
  headerTracking = new AbortController();
  const header = root.querySelector('.pv-head');
  if (header) trackDragRegions([header], { noDrag: 'button', signal: headerTracking.signal });
}
