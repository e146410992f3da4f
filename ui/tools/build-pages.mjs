#!/usr/bin/env node
// Builds the pages into one folder that the program embeds as it is.
//
//   node ui/tools/build-pages.mjs OUT_DIR
//
// OUT_DIR receives index.html, editor.html, preview.html and assets/ with
// every script, style sheet, the logo and one module per language other than
// English. Every asset name carries a tag of its content ("shared-3fA_x9Qk.js"),
// and the documents and modules are rewritten to refer to those names. Modules
// in folders under assets/ land flat beside the others, the folder joined to
// the name with "-" ("editor/tools.js" becomes "editor-tools-….js"). The
// locale tables are checked first; a broken table stops the build.
import { createHash } from 'node:crypto';
import { mkdirSync, readdirSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { basename, dirname, join, posix, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { LOCALE_CODES, readTables } from './locale-tables.mjs';

const UI = resolve(dirname(fileURLToPath(import.meta.url)), '..');
const DOCUMENTS = ['index.html', 'editor.html', 'preview.html'];
const SHEETS = ['main', 'editor', 'preview'];
const RELATIVE_IMPORT = /(\bfrom\s*|\bimport\s*\(\s*|\bimport\s+)(['"])(\.{1,2}\/[\w./-]+\.js)\2/g;

const tagOf = (text) => createHash('sha256').update(text).digest('base64url').slice(0, 8);
const tagged = (name, text) => name.replace(/\//g, '-').replace(/(\.[a-z]+)$/, `-${tagOf(text)}$1`);

// The asset path ("editor/tools.js") that a module's relative import names.
const importTarget = (from, specifier) => posix.normalize(posix.join(posix.dirname(from), specifier));

function scripts(dir, prefix = '') {
  const found = [];
  for (const entry of readdirSync(join(dir, prefix), { withFileTypes: true })) {
    const name = prefix ? `${prefix}/${entry.name}` : entry.name;
    if (entry.isDirectory()) found.push(...scripts(dir, name));
    else if (entry.name.endsWith('.js')) found.push(name);
  }
  return found;
}

function fillMarker(source, marker, value) {
  const token = `/* @${marker} */ {}`;
  if (!source.includes(token)) throw new Error(`locale.js: the marker ${token} is missing`);
  return source.replace(token, () => JSON.stringify(value));
}

/** Builds the site into `outDir`; returns asset path → final file name. */
export function buildPages(outDir) {
  const tables = readTables(join(UI, 'locales'));
  const names = new Map(); // source name under assets/ → built name
  const bodies = new Map(); // built name → content

  const emit = (source, text) => {
    const name = tagged(source, text);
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
  const sources = new Map();
  for (const file of scripts(join(UI, 'assets'))) sources.set(file, readFileSync(join(UI, 'assets', file), 'utf8'));
  let localeSource = sources.get('locale.js');
  if (localeSource === undefined) throw new Error('assets/locale.js is missing');
  localeSource = fillMarker(localeSource, 'english', Object.fromEntries(tables.get('en')));
  sources.set('locale.js', fillMarker(localeSource, 'locale-files', localeFiles));

  // Scripts in dependency order, each rewritten to its imports' built names.
  const visiting = new Set();
  const visit = (file) => {
    if (names.has(file)) return;
    if (!sources.has(file)) throw new Error(`import of a missing module ./${file}`);
    if (visiting.has(file)) throw new Error(`import cycle through ./${file}`);
    visiting.add(file);
    const text = sources.get(file);
    for (const match of text.matchAll(RELATIVE_IMPORT)) visit(importTarget(file, match[3]));
    visiting.delete(file);
    const rewrite = (_, lead, quote, target) => `${lead}${quote}./${names.get(importTarget(file, target))}${quote}`;
    emit(file, text.replace(RELATIVE_IMPORT, rewrite));
  };
  for (const file of [...sources.keys()].sort()) visit(file);

  const base = readFileSync(join(UI, 'styles', 'base.css'), 'utf8');
  for (const sheet of SHEETS) emit(`${sheet}.css`, `${base}\n${readFileSync(join(UI, 'styles', `${sheet}.css`), 'utf8')}`);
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
