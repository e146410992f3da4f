// Finding personal data in recognised text: eighteen rules, each a pattern
// and a check, tried in order so that earlier rules win over later ones.
// Pure; the page turns the areas into mosaic shapes.

// The engine may give a word no usable box (null numbers).
const hasFiniteBox = (word) =>
  [word?.x, word?.y, word?.w, word?.h].every((n) => typeof n === 'number' && Number.isFinite(n));

const digitsOf = (text) => [...text].filter((c) => c >= '0' && c <= '9').map(Number);
const isDigit = (c) => c !== undefined && c >= '0' && c <= '9';

function chineseId(text) {
  const d = digitsOf(text.slice(0, 17));
  const weights = [7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2];
  const sum = weights.reduce((total, w, i) => total + w * d[i], 0);
  return '10X98765432'[sum % 11] === text[17].toUpperCase();
}

function taiwaneseId(text) {
  const position = 'ABCDEFGHJKLMNPQRSTUVXYWZIO'.indexOf(text[0]);
  if (position < 0) return false;
  const e = 10 + position;
  const d = digitsOf(text.slice(1));
  const weights = [8, 7, 6, 5, 4, 3, 2, 1, 1];
  const total = Math.floor(e / 10) + (e % 10) * 9 + weights.reduce((sum, w, i) => sum + w * d[i], 0);
  return total % 10 === 0;
}

function frenchSocialSecurity(text) {
  const plain = text.replace(/\s/g, '');
  const body = plain.slice(0, 13).replace('2A', '19').replace('2B', '18');
  const key = plain.slice(13);
  if (!/^\d{13}$/.test(body) || !/^\d+$/.test(key)) return false;
  return 97 - Number(BigInt(body) % 97n) === Number(key);
}

function brazilianCpf(text) {
  const d = digitsOf(text);
  if (d.every((digit) => digit === d[0])) return false;
  const c = (k) => {
    let sum = 0;
    for (let r = 0; r < k; r += 1) sum += d[r] * (k + 1 - r);
    return ((sum * 10) % 11) % 10;
  };
  return c(9) === d[9] && c(10) === d[10];
}

function russianSnils(text) {
  const d = digitsOf(text);
  let s = 0;
  for (let r = 0; r < 9; r += 1) s += d[r] * (9 - r);
  const control = s < 100 ? s : s === 100 || s === 101 ? 0 : (s % 101) % 100;
  return control === d[9] * 10 + d[10];
}

function spanishDni(text) {
  const plain = text.replace(/-/g, '');
  const body = plain.slice(0, -1).replace(/^[XYZ]/, (c) => String('XYZ'.indexOf(c)));
  return 'TRWAGMYFPDXBNJZSQVHLCKE'[Number(body) % 23] === plain.slice(-1);
}

function germanIdCard(text) {
  const weights = [7, 3, 1];
  let sum = 0;
  for (let i = 0; i < 9; i += 1) sum += parseInt(text[i], 36) * weights[i % 3];
  return Number(text[9]) === sum % 10;
}

function indonesianNik(text) {
  const day = Number(text.slice(6, 8));
  return (day >= 1 && day <= 31) || (day >= 41 && day <= 71);
}

function japaneseNumber(text) {
  const d = digitsOf(text);
  let s = 0;
  for (let o = 1; o <= 11; o += 1) s += d[11 - o] * (o <= 6 ? o + 1 : o - 5);
  const a = s % 11;
  return d[11] === (a <= 1 ? 0 : 11 - a);
}

function usSocialSecurity(text) {
  const area = text.slice(0, 3);
  return area !== '000' && area !== '666' && area[0] !== '9' && text.slice(4, 6) !== '00' && text.slice(7) !== '0000';
}

function iban(text) {
  const plain = text.replace(/\s/g, '');
  if (plain.length < 15 || plain.length > 34) return false;
  let n = 0;
  for (const c of plain.slice(4) + plain.slice(0, 4)) {
    const v = parseInt(c, 36);
    n = v >= 10 ? (n * 100 + v) % 97 : (n * 10 + v) % 97;
  }
  return n === 1;
}

/** The Luhn check over a string of digits. */
export function luhn(digits) {
  if (digits.length === 0) return false;
  let sum = 0;
  for (let i = 0; i < digits.length; i += 1) {
    let v = digits[digits.length - 1 - i];
    if (i % 2 === 1) {
      v *= 2;
      if (v > 9) v -= 9;
    }
    sum += v;
  }
  return sum % 10 === 0;
}

const countBetween = (low, high) => (text) => {
  const n = digitsOf(text).length;
  return n >= low && n <= high;
};

/** The rules in the order they are tried: kind, pattern source, flags, check. */
export const RULES = Object.freeze([
  ['rrn', String.raw`\b\d{2}(?:0[1-9]|1[0-2])(?:0[1-9]|[12]\d|3[01])\s?-\s?[1-8]\d{6}\b`, 'g', null],
  ['rrn', String.raw`\b[1-9]\d{5}(?:19|20)\d{2}(?:0[1-9]|1[0-2])(?:0[1-9]|[12]\d|3[01])\d{3}[\dXx]\b`, 'g', chineseId],
  ['rrn', String.raw`\b[A-Z][12]\d{8}\b`, 'g', taiwaneseId],
  [
    'rrn',
    String.raw`\b[12] ?\d{2} ?(?:0[1-9]|1[0-2]) ?(?:\d{2}|2[AB]) ?\d{3} ?\d{3} ?\d{2}\b`,
    'g',
    frenchSocialSecurity,
  ],
  ['rrn', String.raw`\b\d{3}\.\d{3}\.\d{3}-\d{2}\b`, 'g', brazilianCpf],
  ['rrn', String.raw`\b\d{3}-\d{3}-\d{3}[ -]\d{2}\b`, 'g', russianSnils],
  ['rrn', String.raw`\b(?:\d{8}|[XYZ]-?\d{7})-?[A-Z]\b`, 'g', spanishDni],
  ['rrn', String.raw`\b[CFGHJKLMNPRTVWXYZ][CFGHJKLMNPRTVWXYZ\d]{8}\d\b`, 'g', germanIdCard],
  ['rrn', String.raw`\b(?:1[1-9]|[2-9]\d)\d{4}[0-7]\d(?:0[1-9]|1[0-2])\d{6}\b`, 'g', indonesianNik],
  ['rrn', String.raw`\b0(?:0[1-9]|[1-8]\d|9[0-6])[0-3]\d{8}\b`, 'g', null],
  ['rrn', String.raw`\b\d{4}[ -]?\d{4}[ -]?\d{4}\b`, 'g', japaneseNumber],
  ['rrn', String.raw`\b\d{3}-\d{2}-\d{4}\b`, 'g', usSocialSecurity],
  ['account', String.raw`\b[A-Z]{2}\d{2}(?: ?[A-Z\d]{4}){2,7}(?: ?[A-Z\d]{1,3})?\b`, 'g', iban],
  [
    'card',
    String.raw`\b(?:\d{4}[ -]?){3}\d{3,4}\b`,
    'g',
    (text) => {
      const d = digitsOf(text);
      return (d.length === 15 || d.length === 16) && luhn(d);
    },
  ],
  ['email', String.raw`[A-Z0-9._%+-]+@[A-Z0-9-]+(?:\.[A-Z0-9-]+)*\.[A-Z]{2,}`, 'gi', null],
  [
    'phone',
    String.raw`(?<![\d.])(?:(?:\+\d{1,3}[ .-]?\d{1,4}|\(?0\d{1,3}\)?)[ .-]?\d{3,4}[ .-]?\d{4}|1[5-9]\d{2}-\d{4})\b`,
    'g',
    countBetween(8, 15),
  ],
  ['account', String.raw`\b\d{2,6}-\d{2,6}-\d{2,8}(?:-\d{1,4})?\b`, 'g', countBetween(10, 16)],
  ['ip', String.raw`\b(?:25[0-5]|2[0-4]\d|1?\d?\d)(?:\.(?:25[0-5]|2[0-4]\d|1?\d?\d)){3}\b`, 'g', null],
]);

const COMPILED = RULES.map(([kind, source, flags, check]) => ({ kind, pattern: new RegExp(source, flags), check }));
const SEPARATOR = new Set([' ', '-', '.']);

// An identity number inside a longer run of digits is part of something else.
function touchesDigits(text, start, end) {
  const before = text[start - 1];
  const after = text[end];
  if (isDigit(before) || (SEPARATOR.has(before) && isDigit(text[start - 2]))) return true;
  return isDigit(after) || (SEPARATOR.has(after) && isDigit(text[end + 1]));
}

/** The findings {kind, start, end} of one line's text, sorted by start. */
export function findSensitive(text) {
  const found = [];
  for (const { kind, pattern, check } of COMPILED) {
    pattern.lastIndex = 0;
    for (const match of text.matchAll(pattern)) {
      const start = match.index;
      const end = start + match[0].length;
      if (kind === 'rrn' && touchesDigits(text, start, end)) continue;
      if (check && !check(match[0])) continue;
      if (found.some((f) => start < f.end && f.start < end)) continue;
      found.push({ kind, start, end });
    }
  }
  return found.sort((a, b) => a.start - b.start);
}

const MARGIN = 3;

/** The areas {kind, text, box} to cover, from recognised lines with word boxes. */
export function redactAreas(lines) {
  const areas = [];
  for (const line of Array.isArray(lines) ? lines : []) {
    const words = Array.isArray(line?.words) ? line.words : [];
    if (words.length === 0) continue;
    let text = '';
    const ranges = words.map((word) => {
      if (text !== '') text += ' ';
      const start = text.length;
      text += String(word?.text ?? '');
      return { start, end: text.length, word };
    });
    for (const finding of findSensitive(text)) {
      // A word without a box still counts in the text, but adds no place.
      const hit = ranges.filter((r) => r.start < finding.end && finding.start < r.end && hasFiniteBox(r.word));
      if (hit.length === 0) continue;
      const left = Math.min(...hit.map((r) => r.word.x));
      const top = Math.min(...hit.map((r) => r.word.y));
      const right = Math.max(...hit.map((r) => r.word.x + r.word.w));
      const bottom = Math.max(...hit.map((r) => r.word.y + r.word.h));
      areas.push({
        kind: finding.kind,
        text: text.slice(finding.start, finding.end),
        box: { x: left - MARGIN, y: top - MARGIN, w: right - left + 2 * MARGIN, h: bottom - top + 2 * MARGIN },
      });
    }
  }
  return areas;
}

const contains = (outer, inner) =>
  outer.x <= inner.x &&
  outer.y <= inner.y &&
  outer.x + outer.w >= inner.x + inner.w &&
  outer.y + outer.h >= inner.y + inner.h;

/** The areas that no blur or mosaic of the shapes already covers entirely. */
export function uncoveredAreas(areas, shapes) {
  const covers = shapes.filter((s) => s.type === 'blur' || s.type === 'pixelate').map((s) => s.box);
  return areas.filter((area) => !covers.some((box) => contains(box, area.box)));
}

/** The mosaic cell for an area: about its height ÷ 2.5, from 6 to 24. */
export function cellFor(box) {
  return Math.min(24, Math.max(6, Math.round(box.h / 2.5)));
}

/** [kind, count] for every kind, in the order of its first area. */
export function countKinds(areas) {
  const counts = new Map();
  for (const area of areas) counts.set(area.kind, (counts.get(area.kind) ?? 0) + 1);
  return [...counts];
}
