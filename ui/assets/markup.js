// Markup built as text, safely: escaping, the `html` template, the small
// Markdown renderer of the legal texts, and the one setter that puts markup
// into an element. No page state.

/** Text with the five markup characters replaced; the ampersand goes first. */
export function escapeHtml(text) {
  return String(text ?? '')
    .replace(/&/g, '&amp;')
    .replace(/</g, '&lt;')
    .replace(/>/g, '&gt;')
    .replace(/"/g, '&quot;')
    .replace(/'/g, '&#39;');
}

// Only this module makes Trusted fragments, from the `html` template and the
// Markdown renderer, so text from data becomes markup through their escaping
// only. A fragment counts when this module made it, not when it merely looks
// like one.
const MINT = Symbol('markup mint');
const minted = new WeakSet();

/** Markup that is already safe: a template's result or rendered Markdown. */
export class Trusted {
  constructor(mint, markup) {
    if (mint !== MINT) throw new TypeError('Trusted markup comes from the html template only');
    this.markup = String(markup);
    Object.freeze(this);
    minted.add(this);
  }
  toString() {
    return this.markup;
  }
}

/** Whether `value` is a fragment this module made. */
function isTrusted(value) {
  return minted.has(value);
}

/**
 * Replaces the content of `element` with a Trusted fragment; null or
 * undefined empties it. Any other value, a string above all, is refused with
 * a TypeError: it could carry text from data. Every page sets markup through
 * here only, so the one place that parses text as markup is easy to audit.
 */
export function setMarkup(element, markup) {
  const empty = markup === null || markup === undefined;
  if (!empty && !isTrusted(markup)) throw new TypeError('setMarkup takes markup from the html template only');
  element.innerHTML = empty ? '' : markup.markup;
}

function escapeValue(value) {
  if (isTrusted(value)) return value.markup;
  if (Array.isArray(value)) return value.map(escapeValue).join('');
  if (value === null || value === undefined || value === false) return '';
  return escapeHtml(value);
}

// A template's own strings array is frozen and carries its raw strings; an
// array built at run time from data is neither.
function isTemplateStrings(strings) {
  return Array.isArray(strings) && Object.isFrozen(strings) && Array.isArray(strings.raw);
}

/**
 * Tagged template: every interpolated value is escaped unless it is a
 * Trusted fragment; arrays are joined; null, undefined and false vanish.
 * Called as a function rather than as a tag, it throws a TypeError.
 */
export function html(strings, ...values) {
  if (!isTemplateStrings(strings)) throw new TypeError('html is a template tag');
  let out = strings[0];
  for (let i = 0; i < values.length; i += 1) out += escapeValue(values[i]) + strings[i + 1];
  return new Trusted(MINT, out);
}

const SAFE_LINK = /^(?:https:\/\/|mailto:)[^)\s]*$/;

/** One line of Markdown text to markup: bold, code and safe links. */
export function renderInline(text) {
  return escapeHtml(text)
    .replace(/\*\*([^*]+)\*\*/g, '<strong>$1</strong>')
    .replace(/`([^`]+)`/g, '<code>$1</code>')
    .replace(/\[([^\]]*)\]\(([^)\s]*)\)/g, (whole, label, address) =>
      SAFE_LINK.test(address) ? `<a href="${address}" data-external>${label}</a>` : whole,
    );
}

const HEADING = /^(#{1,4})\s+(.*)$/;
const BULLET = /^\s*[-*]\s+(.*)$/;
const NUMBERED = /^\s*\d+\.\s+(.*)$/;

/** The small Markdown dialect of the legal texts to markup (a Trusted fragment). */
export function renderMarkdown(text) {
  const blocks = [];
  let paragraph = [];
  let list = null;
  const flushParagraph = () => {
    if (paragraph.length) blocks.push(`<p>${renderInline(paragraph.join(' '))}</p>`);
    paragraph = [];
  };
  const closeList = () => {
    if (list) blocks.push(`</${list}>`);
    list = null;
  };
  for (const raw of String(text ?? '')
    .replace(/\r\n/g, '\n')
    .split('\n')) {
    const line = raw.replace(/\s+$/, '');
    const heading = HEADING.exec(line);
    const bullet = heading ? null : BULLET.exec(line);
    const numbered = heading || bullet ? null : NUMBERED.exec(line);
    if (heading) {
      flushParagraph();
      closeList();
      const level = heading[1].length + 1;
      blocks.push(`<h${level}>${renderInline(heading[2])}</h${level}>`);
    } else if (bullet || numbered) {
      flushParagraph();
      const kind = bullet ? 'ul' : 'ol';
      if (list !== kind) {
        closeList();
        blocks.push(`<${kind}>`);
        list = kind;
      }
      blocks.push(`<li>${renderInline((bullet || numbered)[1])}</li>`);
    } else if (line.trim() === '') {
      flushParagraph();
      closeList();
    } else {
      closeList();
      paragraph.push(line.trim());
    }
  }
  flushParagraph();
  closeList();
  return new Trusted(MINT, blocks.join('\n'));
}
