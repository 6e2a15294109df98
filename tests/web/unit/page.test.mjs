// The page's own parts under Node: its texts in both languages, the columns an
// upright phone shows of a text screen, the name of a picture saved.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageTextsOf, isDanish } from '../../../web/page_texts.js';
import { columnsShown, MOST_COLUMNS } from '../../../web/portrait.js';
import { pictureName } from '../../../web/picture.js';

test('every page text is there in Danish and in English, of the same kind', () => {
  const en = pageTextsOf('en-US'), da = pageTextsOf('da-DK');
  assert.deepEqual(Object.keys(da).sort(), Object.keys(en).sort());
  for (const key of Object.keys(en)) {
    assert.equal(typeof da[key], typeof en[key], key);
    if (typeof en[key] === 'string') assert.notEqual(da[key], '', key);
  }
  assert.deepEqual(Object.keys(da.keyNames).sort(), Object.keys(en.keyNames).sort());
});

// The Danish reader's words in the page's own texts.
test('the Danish texts use the corrected words', () => {
  const da = pageTextsOf('da');
  const all = Object.values(da).filter((v) => typeof v === 'string').join('\n');
  for (const word of ['Venstre/h\u00f8jre piletast', 'Mellemrumstasten', 'styrepind', 'fuldsk\u00e6rm',
                      'sk\u00e6rmbillede', 'Tr\u00e6fprocent']) {
    assert.ok(all.toLowerCase().includes(word.toLowerCase()), word);
  }
  for (const wrong of ['pil venstre', 'mellemrum skyder', '/stik', 'fuld sk\u00e6rm', 'hitrate', 'l\u00f8bet']) {
    assert.ok(!all.includes(wrong), wrong);
  }
});

const languages = [['da', true], ['da-DK', true], ['DA_dk', true], ['dan', false], ['de-DE', false], ['', false]];
for (const [language, danish] of languages) {
  test(`the page's language for "${language}": ${danish ? 'Danish' : 'English'}`, () => {
    assert.equal(isDanish(language), danish);
    assert.equal(pageTextsOf(language) === pageTextsOf('da'), danish);
  });
}

// The texts' first and last column; what an upright phone shows of them.
const screens = [
  { what: 'the results (the table and its lines)', first: 14, last: 61, shown: { from: 13, count: 50 } },
  { what: 'a short line, widened about its middle', first: 30, last: 40, shown: { from: 16, count: 40 } },
  { what: 'a short line at the left edge', first: 0, last: 5, shown: { from: 0, count: 40 } },
  { what: 'a short line at the right edge', first: 75, last: 79, shown: { from: 40, count: 40 } },
  { what: 'as wide as may be shown', first: 1, last: MOST_COLUMNS - 2, shown: { from: 0, count: MOST_COLUMNS } },
  { what: 'one column too wide: the sign', first: 1, last: MOST_COLUMNS - 1, shown: null },
  { what: 'the whole width: the sign', first: 0, last: 79, shown: null },
  { what: 'an empty screen: all of it', first: -1, last: -1, shown: { from: 0, count: 80 } },
];
for (const c of screens) {
  test(`upright, ${c.what}`, () => assert.deepEqual(columnsShown(c.first, c.last), c.shown));
}

test('a picture saved is named as the desktop names it', () => {
  assert.equal(pictureName(new Date(2026, 0, 4, 9, 5, 7)), 'vostek-2026-01-04-090507.png');
});
