// The injection check every page view runs: fill each text a page shows
// from data with markup, then expect that no element came of it and that the
// content-security policy refused nothing.
import assert from 'node:assert/strict';

/** Markup that must stay text. Each carries `data-injected` to be found. */
export const HOSTILE = [
  '"><img src=x onerror="window.__mvInjected=1" data-injected>',
  '</textarea><svg onload="window.__mvInjected=1" data-injected></svg>',
  "'><script data-injected>window.__mvInjected=1</script>",
  '<iframe data-injected srcdoc="<b>x</b>"></iframe>&lt;b&gt;',
  '</title></style><a href="javascript:window.__mvInjected=1" data-injected>x</a>',
];

/**
 * The hostile text for the n-th field: every payload (each field may sit in
 * an attribute, an element or a text area), starting with the n-th, then
 * the original text.
 */
export function hostile(n, original = '') {
  const k = n % HOSTILE.length;
  return `${[...HOSTILE.slice(k), ...HOSTILE.slice(0, k)].join('')}${original}`;
}

/**
 * A deep copy of `value` whose every string becomes hostile, except under the
 * keys named in `keep` (codes and kinds the pages compare rather than show).
 */
export function poison(value, keep = []) {
  let n = 0;
  const skip = new Set(keep);
  const walk = (item, key) => {
    if (typeof item === 'string') return skip.has(key) ? item : hostile(n++, item);
    if (Array.isArray(item)) return item.map((entry) => walk(entry, key));
    if (item && typeof item === 'object') {
      return Object.fromEntries(Object.entries(item).map(([k, v]) => [k, walk(v, k)]));
    }
    return item;
  };
  return walk(value, undefined);
}

/** Call before the page loads: records every element with `data-injected`. */
export async function watchInjection(page) {
  await page.addInitScript(() => {
    window.__mvSeen = 0;
    new MutationObserver((records) => {
      for (const record of records) {
        for (const node of record.addedNodes) {
          if (node.nodeType !== 1) continue;
          if (node.hasAttribute('data-injected') || node.querySelector('[data-injected]')) window.__mvSeen += 1;
        }
      }
    }).observe(document, { childList: true, subtree: true });
  });
}

/** Asserts that nothing was injected, nothing ran and the policy refused nothing. */
export async function assertNoInjection(page) {
  const state = await page.evaluate(() => ({
    present: document.querySelectorAll('[data-injected]').length,
    seen: window.__mvSeen,
    ran: window.__mvInjected === 1,
    violations: window.__mvViolations || [],
  }));
  assert.equal(state.present, 0, 'an element was injected');
  assert.equal(state.seen, 0, 'an element was injected and removed again');
  assert.equal(state.ran, false, 'injected script ran');
  assert.deepEqual(state.violations, [], 'the content-security policy refused something');
}
