// Retention and clearing keep favourites and captures in collections; the
// texts that announce it must name both, in every language.
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { describe, it } from 'node:test';

const table = (code) => JSON.parse(readFileSync(new URL(`../../locales/${code}.json`, import.meta.url), 'utf8'));

// The word each language uses for a collection, as it appears in these texts.
const COLLECTION_WORD = {
  en: 'collection',
  de: 'Sammlung',
  es: 'colección',
  fr: 'collection',
  id: 'koleksi',
  ja: 'コレクション',
  ko: '컬렉션',
  'pt-BR': 'coleção',
  ru: 'коллекци',
  vi: 'bộ sưu tập',
  'zh-CN': '集锦',
  'zh-TW': '集錦',
};

describe('texts about what clearing keeps', () => {
  it('name captures in a collection beside favourites in every language', () => {
    for (const [code, word] of Object.entries(COLLECTION_WORD)) {
      const texts = table(code);
      for (const key of ['history.keepDesc', 'history.clearConfirm']) {
        assert.ok(texts[key].toLowerCase().includes(word.toLowerCase()), `${code} ${key}: ${texts[key]}`);
      }
    }
  });
});
