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

/** Markup that is already safe: an icon, a nested template, rendered Markdown. */
export class Trusted {
  constructor(markup) {
    this.markup = String(markup);
  }
  toString() {
    return this.markup;
  }
}

/**
 * Replaces the content of `element` with the markup (a Trusted fragment or a
 * string built from them). Every page sets markup through here only, so the
 * one place that parses text as markup is easy to audit.
 */
export function setMarkup(element, markup) {
  element.innerHTML = String(markup ?? '');
}

/** Wraps markup that the page itself produced and vouches for. */
export function trusted(markup) {
  return markup instanceof Trusted ? markup : new Trusted(markup);
}

function escapeValue(value) {
  if (value instanceof Trusted) return value.markup;
  if (Array.isArray(value)) return value.map(escapeValue).join('');
  if (value === null || value === undefined || value === false) return '';
  return escapeHtml(value);
}

/**
 * Tagged template: every interpolated value is escaped unless it is a
 * Trusted fragment; arrays are joined; null, undefined and false vanish.
 */
export function html(strings, ...values) {
  let out = strings[0];
  for (let i = 0; i < values.length; i += 1) out += escapeValue(values[i]) + strings[i + 1];
  return new Trusted(out);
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
  return new Trusted(blocks.join('\n'));
}
