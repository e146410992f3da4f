// The capture options: the overlay, the preview, the delay, fixed sizes,
// GIF recording and text recognition.
import { commands, currentLocale, html, languageName, t } from '../../shared.js';
import { cardHtml, rowHtml, selectHtml, switchHtml, wideRowHtml } from '../markup.js';
import { commaList, numberOptions, setField, textInputHtml } from './common.js';

/** "English (en-US)" for a language tag in the page's language; the bare tag when no name is known. */
export function languageLabel(tag, lang = currentLocale()) {
  const name = languageName(tag, lang);
  return name !== tag ? `${name} (${tag})` : tag;
}

/** The OCR language choices: automatic, the installed ones, and a configured one no longer installed. */
export function ocrChoices(available, configured) {
  const choices = [{ value: '', label: t('ocr.languageAuto') }];
  for (const tag of available ?? []) choices.push({ value: tag, label: languageLabel(tag) });
  if (configured && !(available ?? []).includes(configured)) choices.push({ value: configured, label: configured });
  return choices;
}

export function render(ctx) {
  const c = ctx.store.config?.capture ?? {};
  const toggle = (field, key) =>
    rowHtml(t(key), t(`${key}Desc`), switchHtml(`toggle:capture.${field}`, c[field] === true, t(key)));
  const seconds = (n) => `${n}s`;
  const languages = ctx.page.ocrLanguages;
  const noLanguage = Array.isArray(languages) && languages.length === 0;
  return html`${cardHtml(
    html`${toggle('detectWindows', 'capture.detectWindows')}${toggle('showMagnifier', 'capture.magnifier')}${toggle(
      'showCrosshair',
      'capture.crosshair',
    )}${toggle('confirmRegion', 'capture.confirmRegion')}${toggle('includeCursor', 'capture.cursor')}${toggle('openEditor', 'capture.openEditor')}`,
  )}
    ${cardHtml(
      html`${toggle('showPreview', 'capture.preview')}${rowHtml(
        t('capture.previewSeconds'),
        t('capture.previewSecondsDesc'),
        selectHtml(
          'set-preview-seconds',
          numberOptions([0, 3, 6, 10, 20], (n) => (n === 0 ? '∞' : seconds(n))),
          c.previewSeconds,
          t('capture.previewSeconds'),
        ),
      )}`,
    )}
    ${cardHtml(
      html`${rowHtml(
        t('capture.delay'),
        t('capture.delayDesc'),
        selectHtml('set-delay', numberOptions([1, 2, 3, 5, 10], seconds), c.delaySeconds, t('capture.delay')),
      )}${wideRowHtml(
        t('capture.fixedSizes'),
        t('capture.fixedSizesDesc'),
        textInputHtml('set-fixed-sizes', (c.fixedSizes ?? []).join(', '), t('capture.fixedSizes')),
      )}`,
    )}
    ${cardHtml(
      html`${rowHtml(
        t('capture.gifFps'),
        t('capture.gifFpsDesc'),
        selectHtml(
          'set-gif-fps',
          numberOptions([10, 15, 20, 30], (n) => `${n} fps`),
          c.gifFps,
          t('capture.gifFps'),
        ),
      )}${rowHtml(
        t('capture.gifMax'),
        t('capture.gifMaxDesc'),
        selectHtml(
          'set-gif-max',
          numberOptions([10, 30, 60], (n) => t('capture.seconds', { n })),
          c.gifMaxSecs,
          t('capture.gifMax'),
        ),
      )}`,
    )}
    ${cardHtml(
      html`${rowHtml(
        t('ocr.language'),
        noLanguage ? t('ocr.noLanguage') : t('ocr.languageDesc'),
        selectHtml(
          'set-ocr-language',
          ocrChoices(languages, c.ocrLanguage ?? ''),
          c.ocrLanguage ?? '',
          t('ocr.language'),
        ),
      )}${rowHtml(t('ocr.keepLines'), t('ocr.keepLinesDesc'), switchHtml('toggle:capture.ocrKeepLines', c.ocrKeepLines === true, t('ocr.keepLines')))}`,
    )}`;
}

/** Fetches the installed OCR languages once in the page's life. */
export async function load(ctx) {
  if (ctx.page.ocrLanguagesFetched) return;
  ctx.page.ocrLanguagesFetched = true;
  const answer = await commands.ocrLanguages();
  ctx.page.ocrLanguages = Array.isArray(answer?.available) ? answer.available : [];
  if (ctx.page.currentRoute === 'capture') ctx.renderView();
}

const number = (element) => Number(element.value);

export const actions = {
  'set-preview-seconds': (ctx, element) => setField(ctx.store, 'capture.previewSeconds', number(element)),
  'set-delay': (ctx, element) => setField(ctx.store, 'capture.delaySeconds', number(element)),
  'set-fixed-sizes': (ctx, element) => setField(ctx.store, 'capture.fixedSizes', commaList(element.value)),
  'set-gif-fps': (ctx, element) => setField(ctx.store, 'capture.gifFps', number(element)),
  'set-gif-max': (ctx, element) => setField(ctx.store, 'capture.gifMaxSecs', number(element)),
  'set-ocr-language': (ctx, element) => setField(ctx.store, 'capture.ocrLanguage', element.value),
};
