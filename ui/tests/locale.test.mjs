import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';
import { importBuilt } from './support/site.mjs';

const locale = await importBuilt('locale.js');
const { t, tn, errorText, setLocale, loadLocale, currentLocale, isLocaleLoaded, isLocaleKey, LANGUAGES } = locale;
const table = (code) => JSON.parse(readFileSync(new URL(`../locales/${code}.json`, import.meta.url), 'utf8'));
const en = table('en');

describe('locale', () => {
  it('looks keys up in English with literal placeholders', () => {
    const cases = [
      [['history.count', { n: 3 }], '3 captures'],
      [['history.count'], '{n} captures'],
      [['history.count', { N: 3 }], '{n} captures'],
      [['history.count', { n: '$&' }], '$& captures'],
      [['output.patternDesc'], en['output.patternDesc']],
      [['general.theme'], 'Theme'],
      [['general.theme.dark'], 'Dark'],
      [['no.such.key'], 'no.such.key'],
      [['steps.say.clickLabel', { label: '{label}' }], "Click '{label}'"],
    ];
    for (const [args, expected] of cases) assert.equal(t(...args), expected, JSON.stringify(args));
    assert.match(t('output.patternDesc'), /\{yyyy\}.*\{MM\}.*\{app\}/s);
  });

  it('splits notices at their first colon', () => {
    const cases = [
      ['preview.clipboardFallback', 'The clipboard was busy, so the capture was saved to a file instead.'],
      ['gif.skipped:4', 'The PC was busy: 4 frames were skipped'],
      ['ocr.copied:12', 'Copied 12 characters'],
      ['workflow.done:Bugs: triage', 'Workflow ran: Bugs: triage'],
      ['unknown.key:5', 'unknown.key'],
      ['', ''],
    ];
    for (const [notice, expected] of cases) assert.equal(tn(notice), expected, notice);
  });

  it('turns a rejection into its text or the fallback', () => {
    const cases = [
      [['error.clipboard'], 'Another app is using the clipboard. The capture is kept — try Copy again.'],
      [['CreateFile failed: access denied'], 'Something went wrong. The capture itself is kept.'],
      [['bridge: the program did not answer', 'ocr.failed'], "Couldn't read the text. Please try again."],
      [['ocr.noLanguage', 'ocr.failed'], en['ocr.noLanguage']],
      [[new Error('error.save')], en['error.unknown']],
      [[undefined], en['error.unknown']],
      [['toString'], en['error.unknown']],
    ];
    for (const [args, expected] of cases) assert.equal(errorText(...args), expected, String(args[0]));
    assert.equal(isLocaleKey('constructor'), false);
  });

  it('sets only supported codes and loads tables on demand', async () => {
    const cases = [
      ['pt-BR', 'pt-BR'],
      ['system', 'en'],
      ['de-DE', 'en'],
      ['DE', 'en'],
      ['ja', 'ja'],
    ];
    for (const [code, expected] of cases) {
      setLocale(code);
      assert.equal(currentLocale(), expected, code);
    }
    assert.equal(LANGUAGES.length, 12);
    // Japanese current but not loaded: English until its table is there.
    assert.equal(isLocaleLoaded('ja'), false);
    assert.equal(t('nav.history'), en['nav.history']);
    await loadLocale('ja');
    const ja = table('ja');
    assert.equal(isLocaleLoaded('ja'), true);
    assert.equal(t('nav.history'), ja['nav.history']);
    assert.equal(t('history.count', { n: 2 }), ja['history.count'].replace('{n}', '2'));
    assert.equal(errorText('error.save'), ja['error.save']);
    await loadLocale('xx');
    assert.equal(isLocaleLoaded('xx'), false);
    setLocale('en');
  });
});
