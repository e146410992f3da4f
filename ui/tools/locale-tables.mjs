// Reading and checking the locale tables, by the rules the native table
// reader and its tests hold them to: UTF-8 without a byte-order mark, one
// flat JSON object of string members, and in every language the English keys
// in the English order, no empty text and the same placeholders.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

/** The twelve language codes; English first. */
export const LOCALE_CODES = ['en', 'ko', 'ja', 'zh-CN', 'zh-TW', 'es', 'fr', 'de', 'pt-BR', 'ru', 'vi', 'id'];

const SPACE = /[ \t\n\r]*/y;
const STRING = /"(?:[^"\\\u0000-\u001f]|\\(?:["\\/bfnrt]|u[0-9a-fA-F]{4}))*"/y;
const PLACEHOLDER = /\{[A-Za-z][A-Za-z0-9]*\}/g;

/** The members of one table text, in order; throws a message on any fault. */
export function parseTable(bytes) {
  let text;
  try {
    text = new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes);
  } catch {
    throw new Error('not valid UTF-8');
  }
  if (text.startsWith('\ufeff')) throw new Error('starts with a byte-order mark');
  let at = 0;
  const skip = () => {
    SPACE.lastIndex = at;
    SPACE.exec(text);
    at = SPACE.lastIndex;
  };
  const expect = (char, what) => {
    skip();
    if (text[at] !== char) throw new Error(`expected ${what} at offset ${at}`);
    at += 1;
  };
  const string = (what) => {
    skip();
    STRING.lastIndex = at;
    const match = STRING.exec(text);
    if (!match) throw new Error(`expected ${what} at offset ${at}`);
    at = STRING.lastIndex;
    return JSON.parse(match[0]);
  };
  const members = [];
  const seen = new Set();
  expect('{', 'an object');
  skip();
  if (text[at] === '}') at += 1;
  else {
    for (;;) {
      const key = string('a key');
      if (seen.has(key)) throw new Error(`key "${key}" appears twice`);
      seen.add(key);
      expect(':', 'a colon');
      members.push([key, string(`a string for "${key}"`)]);
      skip();
      if (text[at] === ',') at += 1;
      else if (text[at] === '}') {
        at += 1;
        break;
      } else throw new Error(`expected , or } at offset ${at}`);
    }
  }
  skip();
  if (at !== text.length) throw new Error(`text after the object at offset ${at}`);
  return members;
}

const placeholders = (text) => [...new Set(text.match(PLACEHOLDER) || [])].sort().join(' ');

const PLURAL_FORM = /^(zero|one|two|few|many|other):/;

/** The faults of a text's plural forms ("one:…|other:…") in a language; none for plain texts. */
export function pluralFaults(text, code) {
  const forms = text.split('|');
  if (!PLURAL_FORM.test(forms[0])) return [];
  const allowed = new Intl.PluralRules(code).resolvedOptions().pluralCategories;
  const faults = [];
  const seen = new Set();
  for (const form of forms) {
    const category = PLURAL_FORM.exec(form)?.[1];
    if (!category) faults.push(`form "${form}" names no plural category`);
    else if (!allowed.includes(category)) faults.push(`plural form "${category}" does not exist in ${code}`);
    else if (seen.has(category)) faults.push(`plural form "${category}" appears twice`);
    else if (form.length === category.length + 1) faults.push(`plural form "${category}" is empty`);
    if (category) seen.add(category);
  }
  if (!seen.has('other')) faults.push('plural forms lack "other"');
  return faults;
}

/** Checks a table's members against the English ones; returns the faults. */
export function compareTable(members, english, code = 'en') {
  const faults = [];
  if (members.length !== english.length) faults.push(`${members.length} keys where English has ${english.length}`);
  const count = Math.min(members.length, english.length);
  for (let i = 0; i < count; i += 1) {
    const [key, text] = members[i];
    if (key !== english[i][0]) {
      faults.push(`key ${i + 1} is "${key}" where English has "${english[i][0]}"`);
      break;
    }
    if (text === '') faults.push(`"${key}" is empty`);
    else if (placeholders(text) !== placeholders(english[i][1]))
      faults.push(
        `"${key}" has placeholders {${placeholders(text)}} where English has {${placeholders(english[i][1])}}`,
      );
    for (const fault of pluralFaults(text, code)) faults.push(`"${key}": ${fault}`);
  }
  return faults;
}

/** All twelve tables of a folder as code → ordered members; throws on any fault. */
export function readTables(folder) {
  const tables = new Map();
  const faults = [];
  for (const code of LOCALE_CODES) {
    const path = join(folder, `${code}.json`);
    try {
      tables.set(code, parseTable(readFileSync(path)));
    } catch (error) {
      faults.push(`${path}: ${error.message}`);
    }
  }
  const english = tables.get('en');
  if (english) {
    for (const [code, members] of tables) {
      if (code === 'en') {
        for (const [key, text] of members) {
          if (text === '') faults.push(`${folder}/en.json: "${key}" is empty`);
          for (const fault of pluralFaults(text, 'en')) faults.push(`${folder}/en.json: "${key}": ${fault}`);
        }
        continue;
      }
      for (const fault of compareTable(members, english, code))
        faults.push(`${join(folder, `${code}.json`)}: ${fault}`);
    }
  }
  if (faults.length) throw new Error(`locale tables:\n  ${faults.join('\n  ')}`);
  return tables;
}
