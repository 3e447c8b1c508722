// The html report's script in a browser's place (jsdom): the filters hide what they leave
// out and count again, the overview sorts. Run on the golden report of the project.
'use strict';
let JSDOM;
try {
  ({ JSDOM } = require('jsdom'));
} catch (e) {
  console.log('jsdom is not installed (Debian: node-jsdom); skipped');
  process.exit(77);
}
const fs = require('fs');
const assert = require('assert');

const page = () => {
  const dom = new JSDOM(fs.readFileSync(process.argv[2], 'utf8'), { runScripts: 'dangerously' });
  return dom.window;
};
const rowsOf = (doc) =>
  [...doc.querySelectorAll('tr.drawing-row')]
    .filter((r) => !r.hidden)
    .map((r) => r.cells[0].textContent + ' ' +
         [...r.querySelectorAll('td.count')].map((c) => c.textContent).join(','));
const totalsOf = (doc) =>
  [...doc.querySelectorAll('tr.totals td.count')].map((c) => c.textContent).join(',');

// Columns: Layers, Text Styles, All.
const cases = [
  { id: 'no-filter', filters: {},
    rows: ['a.dxf 4,1,5', 'sub/B.DXF 1,0,1', '../ignored-only.dxf 1,0,1',
           '../broken.dxf 0,0,0'],
    totals: '6,1,7', shown: '7 shown, 5 of them left' },
  { id: 'status-error', filters: { 'f-status': 'error' }, rows: ['../broken.dxf 0,0,0'],
    totals: '0,0,0', shown: '0 shown, 0 of them left' },
  { id: 'status-passed', filters: { 'f-status': 'passed' }, rows: ['../ignored-only.dxf 1,0,1'],
    totals: '1,0,1', shown: '1 shown, 0 of them left' },
  { id: 'category', filters: { 'f-category': 'Text Styles' },
    rows: ['a.dxf 0,1,1', 'sub/B.DXF 0,0,0', '../ignored-only.dxf 0,0,0',
           '../broken.dxf 0,0,0'],
    totals: '0,1,1', shown: '1 shown, 1 of them left' },
  { id: 'problem', filters: { 'f-problem': 'properties' },
    rows: ['a.dxf 1,0,1', 'sub/B.DXF 0,0,0', '../ignored-only.dxf 0,0,0',
           '../broken.dxf 0,0,0'],
    totals: '1,0,1', shown: '1 shown, 1 of them left' },
  { id: 'name-and-status', filters: { 'f-name': 'WALL', 'f-status': 'violations' },
    rows: ['a.dxf 2,0,2', 'sub/B.DXF 1,0,1'],
    totals: '3,0,3', shown: '3 shown, 3 of them left' },
];

let failed = 0;
for (const c of cases) {
  const window = page();
  const doc = window.document;
  for (const [id, value] of Object.entries(c.filters)) {
    doc.getElementById(id).value = value;
    doc.getElementById(id).dispatchEvent(new window.Event('input'));
  }
  try {
    assert.deepStrictEqual(rowsOf(doc), c.rows);
    assert.strictEqual(totalsOf(doc), c.totals);
    if (Object.keys(c.filters).length) {
      assert.strictEqual(doc.getElementById('shown').textContent, c.shown);
    }
    const hiddenSections = [...doc.querySelectorAll('section.drawing')].filter((s) => s.hidden);
    assert.strictEqual(hiddenSections.length, 4 - c.rows.length, 'sections follow the status');
  } catch (e) {
    ++failed;
    console.log(`${c.id}: ${e.message}`);
  }
}

// A click on a column head sorts the overview by it, a second click the other way round.
{
  const window = page();
  const doc = window.document;
  const all = [...doc.querySelectorAll('table.overview thead th')].pop();
  all.dispatchEvent(new window.MouseEvent('click'));
  const up = rowsOf(doc).map((r) => r.split(' ').pop());
  all.dispatchEvent(new window.MouseEvent('click'));
  const down = rowsOf(doc).map((r) => r.split(' ').pop());
  try {
    assert.deepStrictEqual(up, ['0,0,0', '1,0,1', '1,0,1', '4,1,5']);
    assert.deepStrictEqual(down[0], '4,1,5');
  } catch (e) {
    ++failed;
    console.log(`sort: ${e.message}`);
  }
}
console.log(failed ? `${failed} failed` : 'all passed');
process.exit(failed ? 1 : 0);
