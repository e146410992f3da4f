// Test-only pages served beside the built site: a sample view and the
// component sheet. They import the built shared module by its built name.
import { readFileSync } from 'node:fs';

const page = (script, sheet, names) => ({
  type: 'text/html; charset=utf-8',
  body:
    '<!DOCTYPE html><html lang="en"><head><meta charset="UTF-8" /><title>Mirvane</title>' +
    `<link rel="stylesheet" href="/assets/${names.get(`${sheet}.css`)}" />` +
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
    '/sample.html': page('/sample-view.js', 'main', names),
    '/sample-view.js': module('sample-view.js', names),
    '/sheet.html': page('/component-sheet.js', 'main', names),
    '/component-sheet.js': module('component-sheet.js', names),
  };
}
