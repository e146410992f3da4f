// The built site for the tests, built once per test process.
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { buildPages } from '../../tools/build-pages.mjs';

let built = null;

/** {dir, names}: the folder of the built site and source name → built name. */
export function builtSite() {
  if (!built) {
    const dir = mkdtempSync(join(tmpdir(), 'mv-site-'));
    process.on('exit', () => rmSync(dir, { recursive: true, force: true }));
    built = { dir, names: buildPages(dir) };
  }
  return built;
}

/** Imports a built module by its source name ("ocrmd.js"). */
export function importBuilt(name) {
  const { dir, names } = builtSite();
  return import(join(dir, 'assets', names.get(name)));
}
