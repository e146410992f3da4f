// The pages' texts: the English table, the other languages loaded on first
// use, the lookup with placeholders, notices and the text of a failure.

// The build writes the English table and the file names of the eleven
// language modules in place of these two empty objects.
const ENGLISH = /* @english */ {};
const LOCALE_FILES = /* @locale-files */ {};

/** The supported language codes, in the order of the language menu. */
export const LANGUAGES = Object.freeze([
  'en',
  'ko',
  'ja',
  'zh-CN',
  'zh-TW',
  'es',
  'fr',
  'de',
  'pt-BR',
  'ru',
  'vi',
  'id',
]);

/** Each language's name, written in that language. */
export const LANGUAGE_NAMES = Object.freeze({
  en: 'English',
  ko: '한국어',
  ja: '日本語',
  'zh-CN': '简体中文',
  'zh-TW': '繁體中文',
  es: 'Español',
  fr: 'Français',
  de: 'Deutsch',
  'pt-BR': 'Português (Brasil)',
  ru: 'Русский',
  vi: 'Tiếng Việt',
  id: 'Bahasa Indonesia',
});

const tables = new Map([['en', ENGLISH]]);
const pending = new Map();
let current = 'en';

const own = (table, key) => Object.prototype.hasOwnProperty.call(table, key);

/** The language in force now. */
export function currentLocale() {
  return current;
}

/** True when the code is supported and its table is here. */
export function isLocaleLoaded(code) {
  return LANGUAGES.includes(code) && tables.has(code);
}

/** True when the text is a key of the English table. */
export function isLocaleKey(text) {
  return typeof text === 'string' && own(ENGLISH, text);
}

// Dynamic imports go through here: a failure raises a cancellable
// "mv:preload-error" event on the window (the page may show something),
// then reaches the caller.
async function importModule(path) {
  try {
    return await import(path);
  } catch (error) {
    if (typeof window !== 'undefined' && typeof window.dispatchEvent === 'function') {
      const event = new Event('mv:preload-error', { cancelable: true });
      event.payload = error;
      window.dispatchEvent(event);
    }
    throw error;
  }
}

/** Makes a language's table available; nothing for unknown or loaded ones. */
export function loadLocale(code) {
  if (!LANGUAGES.includes(code) || tables.has(code)) return Promise.resolve();
  if (!pending.has(code)) {
    const file = LOCALE_FILES[code];
    const loading = importModule(file)
      .then((module) => {
        tables.set(code, module.default);
      })
      .finally(() => pending.delete(code));
    pending.set(code, loading);
  }
  return pending.get(code);
}

/** Makes the code current (unsupported codes give "en") and marks the document. */
export function setLocale(code) {
  current = LANGUAGES.includes(code) ? code : 'en';
  if (typeof document !== 'undefined' && document.documentElement) document.documentElement.lang = current;
}

// A text with plural forms lists them by the language's plural category:
// "one:{n} capture|other:{n} captures". Languages with one form write it
// plainly. The form is chosen by the number in `n`; "other" when there is
// none, or when the language's category has no form of its own.
const PLURAL = /^(?:zero|one|two|few|many|other):/;
const pluralRules = new Map();

function pluralForm(text, code, params) {
  const forms = text.split('|');
  if (!forms.every((form) => PLURAL.test(form))) return text;
  const byCategory = new Map(
    forms.map((form) => [form.slice(0, form.indexOf(':')), form.slice(form.indexOf(':') + 1)]),
  );
  const count = params && params.n !== undefined && params.n !== '' ? Number(params.n) : NaN;
  let category = 'other';
  if (Number.isFinite(count)) {
    if (!pluralRules.has(code)) pluralRules.set(code, new Intl.PluralRules(code));
    category = pluralRules.get(code).select(count);
  }
  return (
    byCategory.get(category) ??
    byCategory.get('other') ??
    forms[forms.length - 1].slice(forms[forms.length - 1].indexOf(':') + 1)
  );
}

/** The key's text in the current language, else English, else the key; plural form chosen, placeholders filled. */
export function t(key, params) {
  const table = tables.get(current);
  let text = String(key);
  if (table && own(table, key)) text = pluralForm(table[key], current, params);
  else if (own(ENGLISH, key)) text = pluralForm(ENGLISH[key], 'en', params);
  if (params) {
    for (const [name, value] of Object.entries(params)) text = text.split(`{${name}}`).join(String(value));
  }
  return text;
}

/** A notice: a key, or a key, a colon and the value put in for {n}. */
export function tn(notice) {
  const text = String(notice ?? '');
  const colon = text.indexOf(':');
  return colon < 0 ? t(text) : t(text.slice(0, colon), { n: text.slice(colon + 1) });
}

/** A language tag's name in the given language ("Englisch" for "en" in German); the tag when no name is known. */
export function languageName(tag, lang = current) {
  try {
    const name = new Intl.DisplayNames([lang], { type: 'language' }).of(tag);
    if (name) return name;
  } catch {
    // not a well-formed tag: the tag itself
  }
  return String(tag);
}

// Notices that report a success rather than a problem: recognised text put
// on the clipboard, a workflow whose every rule ran.
const SUCCESS_NOTICES = ['ocr.copied', 'workflow.done'];

/** True when the notice reports a success, to be shown as one. */
export function isSuccessNotice(notice) {
  const key = String(notice ?? '').split(':', 1)[0];
  return SUCCESS_NOTICES.includes(key);
}

/** The text to show for a rejected command: its key's text, else the fallback's. */
export function errorText(error, fallback = 'error.unknown') {
  const text = String(error);
  return isLocaleKey(text) ? t(text) : t(fallback);
}
