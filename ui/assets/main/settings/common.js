// What the settings views share: the text input, the comma-list rule and
// saving one field.
import { html } from '../../shared.js';

/** A text input that saves on commit (Enter or leaving the field). */
export function textInputHtml(action, value, label, placeholder = '') {
  return html`<input class="input mono" data-action="${action}" spellcheck="false" aria-label="${label}" placeholder="${placeholder}" value="${value ?? ''}" />`;
}

/** A comma-separated text as a list: pieces trimmed, empty ones dropped. */
export function commaList(text) {
  return String(text ?? '')
    .split(',')
    .map((piece) => piece.trim())
    .filter((piece) => piece !== '');
}

/** Saves one field: `path` is "section.field". */
export function setField(store, path, value, quiet = false) {
  const [section, field] = path.split('.');
  return store.update((config) => {
    config[section] = config[section] && typeof config[section] === 'object' ? config[section] : {};
    config[section][field] = value;
  }, quiet);
}

/** The numbers of a number select, as options. */
export const numberOptions = (values, label) => values.map((value) => ({ value: String(value), label: label(value) }));
