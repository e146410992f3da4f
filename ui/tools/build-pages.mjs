#!/usr/bin/env node
// Builds the pages into one folder that the program embeds as it is.
//
//   node ui/tools/build-pages.mjs OUT_DIR
//
// OUT_DIR receives index.html, editor.html, preview.html and assets/ with
// every script, style sheet, the logo and one module per language other than
// English. Every asset name carries a tag of its content ("shared-3fA_x9Qk.js"),
// and the documents and modules are rewritten to refer to those names. Modules
// in folders under assets/ land flat beside the others, their folder in the
// name ("main/home.js" becomes "main-home-<tag>.js"). The legal texts of
// docs/legal and the contact address are written into the modules that ask
// for them. The locale tables are checked first; a broken table stops the
// build.
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join, posix, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { LOCALE_CODES, readTables } from './locale-tables.mjs';

const UI = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const DOCUMENTS = ['index.html', 'editor.html', 'preview.html'];
const SHEETS = ['main', 'editor', 'preview'];
const RELATIVE_IMPORT = /(\bfrom\s*|\bimport\s*\(\s*|\bimport\s+)(['"])(\.\.?\/[\w./-]+\.js)\2/g;
const LEGAL_DIR = resolve(UI, '..', 'docs', 'legal');
const LEGAL_FILE = /^((?:privacy-policy|terms-of-use)\.[A-Za-z-]+)\.md$/;
const EMAIL = /^[A-Za-z0-9._%+-]+@[A-Za-z0-9.-]+\.[A-Za-z]{2,}$/;

const tagOf = (text) => createHash('sha256').update(text).digest('base64url').slice(0, 8);
const tagged = (name, text) => name.replace(/(\.[a-z]+)$/, `-${tagOf(text)}$1`);

function fillMarker(source, marker, value, file = 'locale.js', empty = '{}') {
  const token = `/* @${marker} */ ${empty}`;
  if (!source.includes(token)) throw new Error(`${file}: the marker ${token} is missing`);
  return source.replace(token, () => JSON.stringify(value));
}

/** The contact address: MV_CONTACT_EMAIL when set, else docs/legal/contact.txt. */
export function contactAddress() {
  const address = (process.env.MV_CONTACT_EMAIL || readFileSync(join(LEGAL_DIR, 'contact.txt'), 'utf8')).trim();
  if (!EMAIL.test(address)) throw new Error(`the contact address "${address}" is no e-mail address`);
  return address;
}

/** The legal texts by name ("privacy-policy.en"), the contact address filled in. */
export function legalTexts(contact = contactAddress()) {
  const texts = {};
  for (const file of readdirSync(LEGAL_DIR).sort()) {
    const match = LEGAL_FILE.exec(file);
    if (match) texts[match[1]] = readFileSync(join(LEGAL_DIR, file), 'utf8').split('{contact}').join(contact);
  }
  return texts;
}

// Every script under assets/, by its path there ("main/home.js").
function readScripts(dir, prefix = '') {
  const scripts = new Map();
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const path = prefix + entry.name;
    if (entry.isDirectory())
      for (const [name, text] of readScripts(join(dir, entry.name), `${path}/`)) scripts.set(name, text);
    else if (entry.name.endsWith('.js')) scripts.set(path, readFileSync(join(dir, entry.name), 'utf8'));
  }
  return scripts;
}

/** Builds the site into `outDir`; returns asset path → final file name. */
export function buildPages(outDir) {
  const tables = readTables(join(UI, 'locales'));
  const names = new Map(); // source name under assets/ → built name
  const bodies = new Map(); // built name → content

  const emit = (source, text) => {
    const name = tagged(source.split('/').join('-'), text);
    names.set(source, name);
    bodies.set(name, text);
  };

  // One module per language, then the locale module that names them.
  const localeFiles = {};
  for (const code of LOCALE_CODES.slice(1)) {
    const text = `export default ${JSON.stringify(Object.fromEntries(tables.get(code)))};\n`;
    emit(`${code}.js`, text);
    localeFiles[code] = `./${names.get(`${code}.js`)}`;
  }
  const sources = readScripts(join(UI, 'assets'));
  for (const [file, text] of sources) {
    let filled = text;
    if (filled.includes('/* @legal */ {}')) filled = fillMarker(filled, 'legal', legalTexts(), file);
    if (filled.includes("/* @contact */ ''")) filled = fillMarker(filled, 'contact', contactAddress(), file, "''");
    sources.set(file, filled);
  }
  let localeSource = sources.get('locale.js');
  if (localeSource === undefined) throw new Error('assets/locale.js is missing');
  localeSource = fillMarker(localeSource, 'english', Object.fromEntries(tables.get('en')));
  sources.set('locale.js', fillMarker(localeSource, 'locale-files', localeFiles));

  // Scripts in dependency order, each rewritten to its imports' built names.
  const visiting = new Set();
  const target = (file, specifier) => {
    const path = posix.normalize(posix.join(posix.dirname(file), specifier));
    if (path.startsWith('../')) throw new Error(`${file} imports ${specifier}, outside assets/`);
    return path;
  };
  const visit = (file) => {
    if (names.has(file)) return;
    if (!sources.has(file)) throw new Error(`import of a missing module ./${file}`);
    if (visiting.has(file)) throw new Error(`import cycle through ./${file}`);
    visiting.add(file);
    const text = sources.get(file);
    for (const match of text.matchAll(RELATIVE_IMPORT)) visit(target(file, match[3]));
    visiting.delete(file);
    emit(
      file,
      text.replace(
        RELATIVE_IMPORT,
        (_, lead, quote, specifier) => `${lead}${quote}./${names.get(target(file, specifier))}${quote}`,
      ),
    );
  };
  for (const file of [...sources.keys()].sort()) visit(file);

  const base = readFileSync(join(UI, 'styles', 'base.css'), 'utf8');
  for (const sheet of SHEETS)
    emit(`${sheet}.css`, `${base}\n${readFileSync(join(UI, 'styles', `${sheet}.css`), 'utf8')}`);
  // Further sheets are a view's own rules, linked beside its document's sheet.
  for (const file of readdirSync(join(UI, 'styles')).sort()) {
    const sheet = file.replace(/\.css$/, '');
    if (file.endsWith('.css') && sheet !== 'base' && !SHEETS.includes(sheet))
      emit(file, readFileSync(join(UI, 'styles', file), 'utf8'));
  }
  emit('logo.svg', readFileSync(join(UI, 'assets', 'logo.svg'), 'utf8'));

  const assetsDir = join(outDir, 'assets');
  rmSync(assetsDir, { recursive: true, force: true });
  mkdirSync(assetsDir, { recursive: true });
  for (const [name, text] of bodies) writeFileSync(join(assetsDir, name), text);
  for (const doc of DOCUMENTS) {
    const text = readFileSync(join(UI, doc), 'utf8').replace(/"\/assets\/([\w.-]+)"/g, (whole, file) => {
      if (!names.has(file)) throw new Error(`${doc} refers to a missing asset /assets/${file}`);
      return `"/assets/${names.get(file)}"`;
    });
    writeFileSync(join(outDir, doc), text);
  }
  return names;
}

if (process.argv[1] && resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  const out = process.argv[2];
  if (!out || process.argv.length > 3) {
    console.error(`usage: node ${basename(process.argv[1])} OUT_DIR`);
    process.exit(2);
  }
  try {
    buildPages(resolve(out));
  } catch (error) {
    console.error(`build-pages: ${error.message}`);
    process.exit(1);
  }
}
