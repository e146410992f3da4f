// The privacy policy and the terms of use in the page languages, and the
// contact address; the page build writes both in from docs/legal.
const TEXTS = /* @legal */ {};

/** The address of the operator; the only mail target the program opens. */
export const CONTACT = /* @contact */ '';

/** The privacy policy ("privacy") or the terms of use, in the language, else in English, else empty. */
export function legalText(doc, lang) {
  const name = doc === 'privacy' ? 'privacy-policy' : 'terms-of-use';
  return TEXTS[`${name}.${lang}`] ?? TEXTS[`${name}.en`] ?? '';
}
