import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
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
    // Each language offered loads its own table, and each table shipped is
    // offered: a table left out could never be chosen.
    for (const code of LANGUAGES) {
      await loadLocale(code);
      setLocale(code);
      assert.equal(currentLocale(), code);
      assert.equal(t('nav.history'), table(code)['nav.history'], code);
    }
    const shipped = readdirSync(new URL('../locales/', import.meta.url)).map((name) => name.replace(/\.json$/, ''));
    assert.deepEqual([...shipped].sort(), [...LANGUAGES].sort());
    setLocale('en');
  });
});

// Last: it loads tables, which the tests above expect not to be there yet.
describe('plural forms', () => {
  it('chooses the plural form of the language for the count', async () => {
    // [language, key, {count: text}]: one form in the East Asian languages,
    // Vietnamese and Indonesian; "one" for 0 and 1 in French and Portuguese;
    // one, few and many in Russian.
    const cases = [
      [
        'en',
        'history.count',
        { 0: '0 captures', 1: '1 capture', 2: '2 captures', 5: '5 captures', 21: '21 captures', 1.5: '1.5 captures' },
      ],
      ['de', 'history.count', { 0: '0 Aufnahmen', 1: '1 Aufnahme', 2: '2 Aufnahmen', 21: '21 Aufnahmen' }],
      ['es', 'history.count', { 0: '0 capturas', 1: '1 captura', 2: '2 capturas', 1000000: '1000000 capturas' }],
      ['fr', 'history.count', { 0: '0 capture', 1: '1 capture', 2: '2 captures', 21: '21 captures' }],
      ['pt-BR', 'history.count', { 0: '0 captura', 1: '1 captura', 2: '2 capturas', 5: '5 capturas' }],
      [
        'ru',
        'history.count',
        {
          0: '0 снимков',
          1: '1 снимок',
          2: '2 снимка',
          5: '5 снимков',
          11: '11 снимков',
          21: '21 снимок',
          22: '22 снимка',
          1.5: '1.5 снимка',
        },
      ],
      ['ko', 'history.count', { 1: '캡처 1개', 2: '캡처 2개', 21: '캡처 21개' }],
      ['ja', 'history.count', { 1: '1 件のキャプチャ', 5: '5 件のキャプチャ' }],
      ['zh-CN', 'history.count', { 1: '1 张截图', 2: '2 张截图' }],
      ['zh-TW', 'history.count', { 1: '1 張擷取', 2: '2 張擷取' }],
      ['vi', 'history.count', { 1: '1 ảnh chụp', 2: '2 ảnh chụp' }],
      ['id', 'history.count', { 1: '1 tangkapan', 2: '2 tangkapan' }],
      ['en', 'steps.recording', { 1: 'Recording · 1 step', 3: 'Recording · 3 steps' }],
      ['ru', 'steps.count', { 1: '1 шаг', 3: '3 шага', 5: '5 шагов' }],
      [
        'de',
        'history.deleteConfirm',
        { 1: '1 Aufnahme aus dem Verlauf löschen?', 2: '2 Aufnahmen aus dem Verlauf löschen?' },
      ],
    ];
    for (const [code, key, counts] of cases) {
      await loadLocale(code);
      setLocale(code);
      for (const [n, expected] of Object.entries(counts))
        assert.equal(t(key, { n: Number(n) }), expected, `${code} ${key} ${n}`);
    }
    // Counts in notices arrive as text; no count gives the "other" form.
    setLocale('ru');
    assert.equal(tn('gif.skipped:1'), 'ПК был перегружен: пропущен 1 кадр');
    assert.equal(tn('ocr.copied:3'), 'Скопировано 3 символа');
    assert.equal(t('history.count'), '{n} снимка');
    setLocale('en');
    assert.equal(tn('ocr.copied:1'), 'Copied 1 character');
    assert.equal(t('history.count', { n: 'many' }), 'many captures');
  });

  it('keeps plain texts that hold a bar or a colon as they are', async () => {
    setLocale('en');
    for (const key of Object.keys(en)) {
      if (en[key].startsWith('one:')) continue;
      assert.equal(t(key), en[key], key);
    }
  });
});
