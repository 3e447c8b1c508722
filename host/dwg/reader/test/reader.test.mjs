// The reader's own pieces: extended data from DWG bytes, lineweights, a drawing to DXF.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { decodeXdata, lineweightOfIndex } from '../src/dwgfile.mjs';
import { loadLibrary, convertFile } from '../src/main.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const samples = process.env.KT_DWG_SAMPLES || path.join(here, '../../../../tests/data/dwg');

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

test('a drawing comes out as DXF of its version, twice in one process', async () => {
  const lib = await loadLibrary();
  const vars = [{ name: 'DIMASZ', code: 41, kind: 'Real', headerCode: 40, since: 1009 }];
  for (const [file, version] of [['2018_Leader.dwg', 'AC1032'], ['sample_2000.dwg', 'AC1015'],
                                 ['2018_Leader.dwg', 'AC1032']]) {
    const dxf = (await convertFile(lib, path.join(samples, file), vars)).toString('latin1');
    assert.match(dxf, new RegExp(`\\$ACADVER\\n1\\n${version}\\n`), file);
    assert.ok(dxf.endsWith('0\nEOF\n'), file);
    assert.match(dxf, /\nDIMSTYLE\n105\n/, file);
  }
  await assert.rejects(convertFile(lib, path.join(samples, 'nothing.dwg'), vars),
                       /there is no such file/);
});
