// Test-only pages served beside the built site: a sample view and the
// component sheet, each with the main window's sheets it shows. They import
// the built shared module by its built name.
import { readFileSync } from 'node:fs';

const page = (script, sheets, names) => ({
  type: 'text/html; charset=utf-8',
  body:
    '<!DOCTYPE html><html lang="en"><head><meta charset="UTF-8" /><title>Mirvane</title>' +
    sheets.map((sheet) => `<link rel="stylesheet" href="/assets/${names.get(`${sheet}.css`)}" />`).join('') +
    `<script type="module" src="${script}"></script></head><body><div id="app" class="app"></div></body></html>`,
});

const module = (file, names) => ({
  type: 'text/javascript; charset=utf-8',
  body: readFileSync(new URL(`../pages/${file}`, import.meta.url), 'utf8').replace(
    "'/assets/shared.js'",
    `'/assets/${names.get('shared.js')}'`,
  ),
});

/** The `files` option of the fake bridge for the test pages. */
export function testPages(names) {
  return {
    '/sample.html': page('/sample-view.js', ['main'], names),
    '/sample-view.js': module('sample-view.js', names),
    '/sheet.html': page('/component-sheet.js', ['main', 'dialogs'], names),
    '/component-sheet.js': module('component-sheet.js', names),
  };
}
