// What the editor sends out: the query it opens, and the headers of an
// export. Pure; the page renders the picture and calls the command.

/** {capture, history} of an editor query ("capture=3"); each a number or null. */
export function parseQuery(text) {
  const params = new URLSearchParams(String(text ?? '').replace(/^\?/, ''));
  const id = (name) => {
    const raw = params.get(name);
    if (raw === null || !/^\d+$/.test(raw.trim())) return null;
    const value = Number(raw);
    return Number.isSafeInteger(value) ? value : null;
  };
  const capture = id('capture');
  return { capture, history: capture === null ? id('history') : null };
}

// Lone surrogates cannot be written as UTF-8; they become U+FFFD first.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** A path as %XX bytes of its UTF-8 form; letters, digits and -_.!~*'() stay. */
export function encodePath(path) {
  return encodeURIComponent(String(path).replace(LONE_SURROGATE, '\uFFFD'));
}

/**
 * The request headers of an export. `edits` is the edit counter when the
 * export began; the history takes the image only when those edits are not
 * recorded yet, else the export names the item that holds them.
 */
export function exportHeaders({ action, path = null, edits, recordedMark, recordedHistoryId }) {
  const headers = { 'x-mv-action': action };
  if (action === 'saveAs' && path) headers['x-mv-path'] = encodePath(path);
  if (edits > 0 && edits !== recordedMark) headers['x-mv-history'] = '1';
  else if (recordedHistoryId !== null && recordedHistoryId !== undefined)
    headers['x-mv-history-id'] = String(recordedHistoryId);
  return headers;
}
