// The legal texts, loaded when first asked for, and the contact address,
// which the page build writes in from docs/legal.

/** The address of the operator; the only mail target the program opens. */
export const CONTACT = /* @contact */ '';

let texts = null;
let loading = null;

/** Loads the texts once; a failed load is tried again on the next call. */
export function loadLegalTexts() {
  loading ??= import('./legal-texts.js').then(
    (module) => {
      texts = module.default;
    },
    (error) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

/** True once the texts are loaded. */
export const legalTextsLoaded = () => texts !== null;

/**
 * The privacy policy ("privacy") or the terms of use, in the language, else in
 * English, else empty; empty too while the texts are not loaded.
 */
export function legalText(doc, lang) {
  const name = doc === 'privacy' ? 'privacy-policy' : 'terms-of-use';
  return texts?.[`${name}.${lang}`] ?? texts?.[`${name}.en`] ?? '';
}
