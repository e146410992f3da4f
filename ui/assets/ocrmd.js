// Recognised lines with their word boxes to Markdown that keeps what the
// screen showed: large lines as headings, bullets and numbers as list items,
// close lines joined into paragraphs, larger gaps as paragraph breaks.

const BULLET = /^[\u2022\u00b7\u25cf\u25aa\u25e6\u2023\-\u2013*]\s*/;
const NUMBER = /^(\d{1,2})[.)]\s+/;

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function escapeMarkdown(text) {
  return text.replace(/[\\`*_[\]<>#|]/g, '\\$&');
}

// Whether a word's box can be placed: the engine may give a word none (null numbers).
function hasFiniteBox(word) {
  return [word?.x, word?.y, word?.w, word?.h].every((n) => typeof n === 'number' && Number.isFinite(n));
}

function workingLine(line) {
  const words = Array.isArray(line?.words) ? line.words : [];
  // Every word is text; only those with a box tell where the line lies.
  const placed = words.filter(hasFiniteBox);
  if (placed.length === 0) {
    const text = words.length > 0 ? words.map((word) => String(word.text ?? '')).join(' ') : String(line?.text ?? '');
    return { text: text.trim(), geometry: null };
  }
  return {
    text: words
      .map((word) => String(word.text ?? ''))
      .join(' ')
      .trim(),
    geometry: {
      top: Math.min(...placed.map((word) => word.y)),
      bottom: Math.max(...placed.map((word) => word.y + word.h)),
      height: median(placed.map((word) => word.h)),
      left: Math.min(...placed.map((word) => word.x)),
    },
  };
}

// The line's Markdown form and whether it is a list item or a heading.
function formOf(line, m, leftmost) {
  const { text, geometry } = line;
  const relative = geometry.height / m;
  if (relative >= 1.6 && text.length <= 80) return { text: `# ${escapeMarkdown(text)}`, heading: true };
  if (relative >= 1.25 && text.length <= 100) return { text: `## ${escapeMarkdown(text)}`, heading: true };
  const bullet = BULLET.exec(text);
  if (bullet && bullet[0].length < text.length) {
    const indent = geometry.left > leftmost + 1.5 * m ? '  ' : '';
    return { text: `${indent}- ${escapeMarkdown(text.slice(bullet[0].length))}`, item: true };
  }
  const number = NUMBER.exec(text);
  if (number) return { text: `${number[1]}. ${escapeMarkdown(text.slice(number[0].length))}`, item: true };
  return { text: escapeMarkdown(text) };
}

/** The Markdown of recognised lines ({text, words: [{text, x, y, w, h}]}). */
export function ocrToMarkdown(lines) {
  const records = (Array.isArray(lines) ? lines : []).map(workingLine).filter((line) => line.text !== '');
  if (records.length === 0) return '';
  if (records.some((line) => !line.geometry)) {
    return `${records.map((line) => escapeMarkdown(line.text)).join('\n\n')}\n`;
  }
  const m = median(records.map((line) => line.geometry.height));
  const leftmost = Math.min(...records.map((line) => line.geometry.left));
  const out = [];
  let previous = null;
  let lastHeading = false;
  let lastPushedItem = false;
  for (const line of records) {
    const gap = previous ? line.geometry.top - previous.geometry.bottom : 0;
    const form = formOf(line, m, leftmost);
    const item = Boolean(form.item);
    if (previous && (form.heading || lastHeading || item !== lastPushedItem || gap > 0.9 * m)) {
      out.push('', form.text);
      lastPushedItem = item;
      lastHeading = Boolean(form.heading);
    } else if (previous && !item && !form.heading) {
      out[out.length - 1] += ` ${form.text}`;
    } else {
      out.push(form.text);
      lastPushedItem = item;
      lastHeading = Boolean(form.heading);
    }
    previous = line;
  }
  return `${out
    .join('\n')
    .replace(/\n{3,}/g, '\n\n')
    .trim()}\n`;
}
