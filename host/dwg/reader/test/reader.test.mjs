// The reader's own pieces: extended data from DWG bytes, lineweights, the library's memory,
// and drawings read one after the other by one instance.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodeXdata, lineweightOfIndex } from '../src/dwgfile.mjs';
import { WASM, codeShape, compileLibrary, uleb, withCompileHints, withStartMemory }
  from '../src/wasm.mjs';
import { HOT_FUNCTIONS } from '../src/hotfunctions.mjs';
import { Reader, clearFrom, usedLength } from '../src/library.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const samples = process.env.KT_DWG_SAMPLES || path.join(here, '../../../../tests/data/dwg');
const VARS = [{ name: 'DIMASZ', code: 41, kind: 'Real', headerCode: 40, since: 1009 },
              { name: 'DIMCLRD', code: 176, kind: 'Color', headerCode: 70, since: 1009 }];

test('extended data decodes as DXF keeps it', () => {
  const cases = [
    // R2000: string (length, code page, bytes), braces, 16-bit integers
    { id: 'XD-r2000-annotative', unicode: false,
      hex: '000e001e416e6e6f7461746976654461746102004601004601000201',
      want: [[1000, 'AnnotativeData'], [1002, '{'], [1070, 1], [1070, 1], [1002, '}']] },
    // R2007+: UTF-16 string, then a 32-bit integer (a TrueType description)
    { id: 'XD-r2018-truetype', unicode: true, hex: '00050041007200690061006c004722000000',
      want: [[1000, 'Arial'], [1071, 34]] },
    { id: 'XD-cut-string', unicode: false, hex: '000800', want: null },
    { id: 'XD-unknown-code', unicode: false, hex: '63', want: null },
  ];
  for (const c of cases) {
    assert.deepEqual(decodeXdata(Buffer.from(c.hex, 'hex'), c.unicode), c.want, c.id);
  }
});

test('lineweight indexes map to hundredths of a millimetre', () => {
  const cases = [[0, 0], [7, 25], [11, 50], [23, 211], [29, -1], [30, -2], [31, -3]];
  for (const [index, want] of cases) assert.equal(lineweightOfIndex(index), want, `LW-${index}`);
});

// A module of a memory section (min pages), an i32 global (the stack pointer) and one data
// segment, written byte by byte.
function moduleBytes({ minPages, stackTop, dataAt, passive = false }) {
  const sleb = (n) => {
    const out = [];
    for (;;) {
      const b = n & 0x7f;
      n >>= 7;
      if ((n === 0 && !(b & 0x40)) || (n === -1 && (b & 0x40))) return [...out, b];
      out.push(b | 0x80);
    }
  };
  const section = (id, body) => [id, ...uleb(body.length), ...body];
  const memory = section(5, [1, 1, ...uleb(minPages), ...uleb(65536)]);
  const global = section(6, [1, 0x7f, 1, 0x41, ...sleb(stackTop), 0x0b]);
  const data = passive ? section(11, [1, 1, 4, 1, 2, 3, 4])
                       : section(11, [1, 0, 0x41, ...sleb(dataAt), 0x0b, 4, 1, 2, 3, 4]);
  const exp = section(7, [1, 3, ...Buffer.from('mem'), 2, 0]);
  // Sections in their order: memory (5), global (6), export (7), then a data count (12) for
  // passive segments, data (11).
  const count = passive ? section(12, [1]) : [];
  return Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, ...memory, ...global, ...exp, ...count,
                      ...data]);
}

test('the library starts with a small memory, never below its data and its stack', async () => {
  const MB = 1 << 20;
  const cases = [
    { id: 'MEM-lowered', bytes: moduleBytes({ minPages: 16384, stackTop: 2 * MB, dataAt: 1024 }),
      pages: 256, want: 256 },
    { id: 'MEM-above-data', bytes: moduleBytes({ minPages: 16384, stackTop: MB, dataAt: 20 * MB }),
      pages: 256, want: 320 + 16 + 1 },
    { id: 'MEM-above-stack', bytes: moduleBytes({ minPages: 16384, stackTop: 30 * MB, dataAt: 0 }),
      pages: 256, want: 480 + 16 },
    { id: 'MEM-already-small', bytes: moduleBytes({ minPages: 100, stackTop: MB, dataAt: 0 }),
      pages: 256, want: 100 },
    // Segments placed by code: where the data ends is not known.
    { id: 'MEM-passive-data', bytes: moduleBytes({ minPages: 16384, stackTop: MB, passive: true }),
      pages: 256, want: 16384 },
  ];
  for (const c of cases) {
    const patched = withStartMemory(c.bytes, c.pages);
    assert.ok(WebAssembly.validate(patched), c.id);
    const { instance } = await WebAssembly.instantiate(patched);
    assert.equal(instance.exports.mem.buffer.byteLength / 65536, c.want, c.id);
  }
  for (const [id, bytes] of [['MEM-not-wasm', Buffer.from('AC1015 and more')],
                             ['MEM-cut-short', moduleBytes({ minPages: 16384, stackTop: 0,
                                                             dataAt: 0 }).subarray(0, 12)]]) {
    assert.equal(withStartMemory(bytes, 256), bytes, id);
  }
});

// A module of `count` functions that do nothing, one imported before them; `export` adds
// an export section (between the function and the code sections).
function functionsModule(count, { exportFirst = false } = {}) {
  const section = (id, body) => [id, ...uleb(body.length), ...body];
  const type = section(1, [1, 0x60, 0, 0]);
  const imp = section(2, [1, 1, ...Buffer.from('m'), 1, ...Buffer.from('f'), 0, 0]);
  const funcs = section(3, [...uleb(count), ...Array(count).fill(0)]);
  const exp = exportFirst ? section(7, [1, 1, ...Buffer.from('g'), 0, 1]) : [];
  const bodies = Array(count).fill([2, 0, 0x0b]).flat();
  const code = section(10, [...uleb(count), ...bodies]);
  return Buffer.from([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0, ...type, ...imp, ...funcs, ...exp,
                      ...code]);
}

test('the functions drawings call are hinted to compile ahead, only in their own module', () => {
  const three = functionsModule(3);
  const exported = functionsModule(3, { exportFirst: true });
  const cases = [
    // One byte per function: 1 when first called, 2 ahead.
    { id: 'HINT-some-ahead', bytes: three, hot: { declared: 3, eager: [0, 2] },
      want: [3, 2, 1, 2] },
    { id: 'HINT-none-ahead', bytes: three, hot: { declared: 3, eager: [] }, want: [3, 1, 1, 1] },
    { id: 'HINT-after-exports', bytes: exported, hot: { declared: 3, eager: [1] },
      want: [3, 1, 2, 1] },
    { id: 'HINT-index-beyond', bytes: three, hot: { declared: 3, eager: [1, 7] },
      want: [3, 1, 2, 1] },
    // Not the module the list was taken from: no hints.
    { id: 'HINT-other-count', bytes: functionsModule(4), hot: { declared: 3, eager: [0] } },
    { id: 'HINT-other-code', bytes: three, hot: { declared: 3, eager: [0], codeSize: 99 } },
    { id: 'HINT-not-wasm', bytes: Buffer.from('AC1032 and more'),
      hot: { declared: 3, eager: [], codeSize: 10 } },
  ];
  for (const c of cases) {
    const hot = { codeSize: codeShape(c.bytes)?.codeSize, ...c.hot };
    const hinted = withCompileHints(c.bytes, hot);
    if (!c.want) {
      assert.equal(hinted, c.bytes, c.id);
      continue;
    }
    const module = new WebAssembly.Module(hinted);
    const [section] = WebAssembly.Module.customSections(module, 'compilationHints');
    assert.deepEqual([...new Uint8Array(section)], c.want, c.id);
    // Between the function section and the code section, the only place it is read.
    const at = hinted.indexOf(Buffer.from('compilationHints'));
    assert.ok(at > hinted.indexOf(Buffer.from([3, 4, 3])) && at < codeShape(hinted).codeAt, c.id);
  }
  // The list kept with the reader is the library's: a library changed without writing the
  // list again would compile every function when first called, each thread's first drawing
  // slower by as much as the rest of its start.
  const library = withStartMemory(fs.readFileSync(WASM), 256);
  assert.notEqual(withCompileHints(library, HOT_FUNCTIONS), library, 'HINT-kept-list');
});

test('memory is kept to its last used byte and cleared after it, at and across pieces', () => {
  const PIECE = 65536;
  // A memory of three and a half pieces, its bytes not 0 at `set`; kept from `from` on.
  const cases = [
    { id: 'CLR-all-zero', set: [], from: 0, used: 0 },
    { id: 'CLR-first-byte', set: [0], from: 0, used: 1 },
    { id: 'CLR-last-byte', set: [3.5 * PIECE - 1], from: 0, used: 3.5 * PIECE },
    { id: 'CLR-piece-end', set: [PIECE - 1], from: 0, used: PIECE },
    { id: 'CLR-piece-start', set: [2 * PIECE], from: 0, used: 2 * PIECE + 1 },
    { id: 'CLR-gap-between', set: [10, 3 * PIECE + 5], from: 0, used: 3 * PIECE + 6 },
    { id: 'CLR-only-before-from', set: [100], from: PIECE + 7, used: PIECE + 7 },
    { id: 'CLR-from-mid-piece', set: [100, PIECE + 9], from: PIECE + 7, used: PIECE + 10 },
  ];
  for (const c of cases) {
    const heap = new Uint8Array(3.5 * PIECE);
    for (const at of c.set) heap[at] = 0xa5;
    assert.equal(usedLength(heap, c.from), c.used, c.id);
    clearFrom(heap, c.from);
    for (const at of c.set) assert.equal(heap[at], at < c.from ? 0xa5 : 0, `${c.id} at ${at}`);
    assert.ok(heap.subarray(c.from).every((b) => b === 0), c.id);
    assert.equal(usedLength(heap, c.from), c.from, c.id);
  }
});

test('one instance reads drawing after drawing as new instances do', async () => {
  const compiled = await compileLibrary();
  const files = ['2018_Leader.dwg', 'sample_2000.dwg', 'office-drawing-marked.dwg',
                 'office-standards.dws'];
  const fresh = new Map();
  for (const file of files) {
    const r = await (await Reader.create(compiled)).read(path.join(samples, file), VARS);
    assert.ok(r.ok, file);
    fresh.set(file, r.dxf);
  }
  const reader = await Reader.create(compiled);
  // The R2018 drawing first and last: an instance that had read it could fail on the next.
  const order = [...files, ...files.slice().reverse()];
  for (const file of order) {
    const r = await reader.read(path.join(samples, file), VARS);
    assert.ok(r.ok, file);
    assert.ok(r.dxf.equals(fresh.get(file)), `${file} read again differs`);
  }
  const leader = fresh.get('2018_Leader.dwg').toString('latin1');
  assert.match(leader, /\$ACADVER\n1\nAC1032\n/);
  assert.ok(leader.endsWith('0\nEOF\n'));

  // What it cannot read says why, and the next drawing reads as before.
  const scratch = fs.mkdtempSync(path.join(fs.realpathSync('/tmp'), 'ktdwg-test-'));
  const cut = path.join(scratch, 'cut.dwg');
  fs.writeFileSync(cut, fs.readFileSync(path.join(samples, 'sample_2000.dwg')).subarray(0, 3000));
  const cases = [[path.join(samples, 'nothing.dwg'), /there is no such file/],
                 [path.join(samples, 'office-standards.dxf'), /not a DWG drawing/],
                 [cut, /damaged or cut short|could not be read/]];
  for (const [file, why] of cases) {
    const r = await reader.read(file, VARS);
    assert.equal(r.ok, false, file);
    assert.match(r.text, why, file);
    const next = await reader.read(path.join(samples, 'office-standards.dws'), VARS);
    assert.ok(next.ok && next.dxf.equals(fresh.get('office-standards.dws')), file);
  }
  fs.rmSync(scratch, { recursive: true });
});

// What a DXF holds, as far as the comparison goes: per table its record names, and each
// entity of the ENTITIES and BLOCKS sections with its layer, linetype and colour.
function dxfContents(text) {
  const lines = text.replace(/\r/g, '').split('\n');
  const tables = {};
  const entities = [];
  let section = '', table = '', current = null, expect = '';
  for (let i = 0; i + 1 < lines.length; i += 2) {
    const code = Number(lines[i].trim());
    const value = lines[i + 1];
    if (code === 0) {
      current = null;
      if (value === 'ENDSEC' || value === 'EOF') section = '';
      else if (value === 'SECTION') expect = 'section';
      else if (value === 'TABLE') expect = 'table';
      else if (section === 'TABLES' && !['ENDTAB', 'ENDSEC'].includes(value)) {
        current = { table };
        (tables[table] ??= []).push(current);
      } else if (['ENTITIES', 'BLOCKS'].includes(section) &&
                 !['BLOCK', 'ENDBLK', 'SEQEND'].includes(value)) {
        current = { type: value, layer: '', ltype: '', color: '' };
        entities.push(current);
      }
    } else if (code === 2 && expect) {
      if (expect === 'section') section = value;
      else table = value;
      expect = '';
    } else if (current && code === 2 && current.table !== undefined) {
      current.name = value;
    } else if (current && current.type) {
      if (code === 8) current.layer = value;
      if (code === 6) current.ltype = value.toUpperCase();
      if (code === 62) current.color = value.trim();
    }
  }
  const names = {};
  for (const [t, records] of Object.entries(tables)) names[t] = records.map((r) => r.name);
  return { names, entities: entities.map((e) => `${e.type} ${e.layer} ${e.ltype} ${e.color}`) };
}

test('drawings before R13 come out as their DXF twins have them', async () => {
  const reader = await Reader.create(await compileLibrary());
  // The twins list no BLOCK_RECORD table, and no APPID table before R11.
  const tablesOf = (names, skip) => Object.fromEntries(
    Object.entries(names).filter(([t, list]) => !skip.includes(t) && list.length));
  for (const name of ['r2.10_block', 'r2.6_entities', 'r9_entities', 'r11_entities-2d']) {
    const r = await reader.read(path.join(samples, name + '.dwg'), VARS);
    assert.ok(r.ok, `${name}: ${r.text}`);
    const ours = dxfContents(r.dxf.toString('latin1'));
    const twin = dxfContents(fs.readFileSync(path.join(samples, name + '.dxf'), 'latin1'));
    const skip = ['BLOCK_RECORD', ...(name === 'r9_entities' ? ['APPID'] : [])];
    assert.deepEqual(tablesOf(ours.names, skip), tablesOf(twin.names, skip), name);
    // Erased entities stay out; indexes name the layer and linetype the twin names.
    assert.deepEqual(ours.entities, twin.entities, name);
  }
  // Versions no twin has shown to read right are refused, saying which.
  const scratch = fs.mkdtempSync(path.join(fs.realpathSync('/tmp'), 'ktdwg-test-'));
  for (const [head, why] of [['AC1006', /DWG version AC1006 \(R10\) is not read/],
                             ['AC1.50', /DWG version AC1\.50 \(R2\.0\) is not read/],
                             ['AC1040', /DWG version AC1040 is not read/]]) {
    const file = path.join(scratch, head + '.dwg');
    fs.writeFileSync(file, Buffer.concat([Buffer.from(head), Buffer.alloc(200)]));
    const r = await reader.read(file, VARS);
    assert.equal(r.ok, false, head);
    assert.match(r.text, why, head);
    assert.match(r.text, /R2\.10, R2\.6, R9, R11\/R12 and R13 to R2018/, head);
  }
  fs.rmSync(scratch, { recursive: true });
});

test('extended data is carried under registered applications only', async () => {
  const reader = await Reader.create(await compileLibrary());
  const cases = [
    // Its dimension's style overrides name the linetype ByLayer as their application.
    { id: 'XA-converted', file: 'office-drawing-marked.dwg', some: ['LibreDWG'] },
    { id: 'XA-r2018', file: '2018_Leader.dwg', some: ['ACAD', 'AcadAnnotative'] },
  ];
  for (const c of cases) {
    const r = await reader.read(path.join(samples, c.file), VARS);
    assert.ok(r.ok, c.id);
    const lines = r.dxf.toString('latin1').split('\n');
    const apps = new Set();
    const used = new Set();
    for (let i = 0; i + 1 < lines.length; i += 2) {
      if (lines[i] === '0' && lines[i + 1] === 'APPID') {
        for (let k = i + 2; k + 1 < lines.length && lines[k] !== '0'; k += 2) {
          if (lines[k] === '2') apps.add(lines[k + 1]);
        }
      }
      if (lines[i] === '1001') used.add(lines[i + 1]);
    }
    for (const app of used) assert.ok(apps.has(app), `${c.id}: ${app}`);
    for (const app of c.some) assert.ok(used.has(app), `${c.id}: ${app} missing`);
  }
});
