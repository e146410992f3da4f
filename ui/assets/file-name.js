// A file name that shortens in its middle where it does not fit, so that its
// start and its extension stay readable (the rules are .fname in base.css).
import { html } from './markup.js';

// The end of a file name that stays whole when the name is shortened: the
// extension and the characters just before it.
const NAME_END = 8;
// Names up to this many characters are never shortened.
const SHORT_NAME = 18;

/** The name's markup: a start that gives way and an end that stays. */
export function fileNameHtml(name) {
  const chars = [...String(name ?? '')];
  if (chars.length <= SHORT_NAME) return html`<span class="fname-whole">${chars.join('')}</span>`;
  const cut = chars.length - NAME_END;
  return html`<span class="fname"><span class="fname-start">${chars.slice(0, cut).join('')}</span><span class="fname-end">${chars.slice(cut).join('')}</span></span>`;
}
