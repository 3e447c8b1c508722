// The symbol tables of a DWG drawing as the TABLES section of DXF.
import { lineweightOfIndex } from './dwgfile.mjs';
import { blockHeaders } from './drawing.mjs';
import { writeColor, writeXdata, writeOwnerGroups, colorIndex } from './common.mjs';
import { fieldRecordName, liveRecords } from './r12.mjs';

const DEG = 180 / Math.PI;

/// Table names in the order DXF writes them, with their record and control object names.
export const TABLES = [
  { table: 'VPORT', record: 'VPORT', control: 'VPORT_CONTROL', sub: 'AcDbViewportTableRecord' },
  { table: 'LTYPE', record: 'LTYPE', control: 'LTYPE_CONTROL', sub: 'AcDbLinetypeTableRecord' },
  { table: 'LAYER', record: 'LAYER', control: 'LAYER_CONTROL', sub: 'AcDbLayerTableRecord' },
  { table: 'STYLE', record: 'STYLE', control: 'STYLE_CONTROL', sub: 'AcDbTextStyleTableRecord' },
  { table: 'VIEW', record: 'VIEW', control: 'VIEW_CONTROL', sub: 'AcDbViewTableRecord' },
  { table: 'UCS', record: 'UCS', control: 'UCS_CONTROL', sub: 'AcDbUCSTableRecord' },
  { table: 'APPID', record: 'APPID', control: 'APPID_CONTROL', sub: 'AcDbRegAppTableRecord' },
  { table: 'DIMSTYLE', record: 'DIMSTYLE', control: 'DIMSTYLE_CONTROL',
    sub: 'AcDbDimStyleTableRecord' },
  { table: 'BLOCK_RECORD', record: 'BLOCK_HEADER', control: 'BLOCK_CONTROL',
    sub: 'AcDbBlockTableRecord' },
];

/// The 70 flags DXF keeps on every record: xref-dependent (16) and resolved (32), and the
/// record's own low bits (shape file, vertical), without the "referenced" bookkeeping bit.
// (The library's getter of the xref fields breaks its memory on R2018 files: the flags
// themselves carry them.)
function recordFlags(f, rec, ownBits) {
  return (f.get(rec, 'flag') ?? 0) & (ownBits | 16 | 32);
}

export function writeTables(f, w, dimvars) {
  w.tag(0, 'SECTION');
  w.tag(2, 'TABLES');
  for (const t of TABLES) {
    const control = f.objects.find((r) => r.type === t.control);
    // Before R13 the library adds default records of its own: the table lists the
    // drawing's.
    const records = t.table === 'BLOCK_RECORD' ? blockHeaders(f)
      : f.preR13 ? liveRecords(f, t.control) : f.objects.filter((r) => r.type === t.record);
    w.tag(0, 'TABLE');
    w.tag(2, t.table);
    w.handle(5, control ? control.handle : 0n);
    w.handle(330, 0n);
    w.tag(100, 'AcDbSymbolTable');
    w.tag(70, records.length);
    if (t.table === 'DIMSTYLE') {
      w.tag(100, 'AcDbDimStyleTable');
      w.tag(71, records.length);
      for (const r of records) w.handle(340, r.handle);
    }
    for (const r of records) writeRecord(f, w, t, r, control, dimvars);
    w.tag(0, 'ENDTAB');
  }
  w.tag(0, 'ENDSEC');
}

function writeRecord(f, w, t, r, control, dimvars) {
  w.tag(0, t.table);
  w.handle(t.table === 'DIMSTYLE' ? 105 : 5, r.handle);
  writeOwnerGroups(f, w, r, control ? control.handle : f.owner(r));
  w.tag(100, 'AcDbSymbolTableRecord');
  w.tag(100, t.sub);
  w.tag(2, t.table === 'BLOCK_RECORD' ? f.blockName(r) : (f.text(r, 'name') ?? ''));
  switch (t.table) {
    case 'LAYER': writeLayer(f, w, r); break;
    case 'LTYPE': writeLinetype(f, w, r); break;
    case 'STYLE': writeTextStyle(f, w, r); break;
    case 'DIMSTYLE': writeDimStyle(f, w, r, dimvars); break;
    case 'BLOCK_RECORD': writeBlockRecord(f, w, r); break;
    case 'VPORT':
      w.tag(70, recordFlags(f, r, 0));
      break;
    default:
      w.tag(70, recordFlags(f, r, 0));
  }
  writeXdata(f, w, r);
}

function writeLayer(f, w, r) {
  // A layer's DWG flags are laid out otherwise (16 is its plot flag): an xref-dependent
  // layer is known by its name.
  let flags = (f.text(r, 'name') ?? '').includes('|') ? 48 : 0;
  if (f.get(r, 'frozen')) flags |= 1;
  if (f.get(r, 'frozen_in_new')) flags |= 2;
  if (f.get(r, 'locked')) flags |= 4;
  w.tag(70, flags);
  // The colour's sign says whether the layer is on, as in DXF.
  writeColor(f, w, f.get(r, 'color'), 62, true);
  const ltype = f.preR13 ? fieldRecordName(f, r, 'ltype', 'LTYPE_CONTROL')
                        : f.nameOf(f.refField(r, 'ltype'));
  w.tag(6, ltype || 'Continuous');
  if (f.version >= 1015) {
    const plot = f.get(r, 'plotflag');
    w.tag(290, plot === undefined ? 1 : (plot ? 1 : 0));
    const lw = f.get(r, 'linewt');
    w.tag(370, lw === undefined ? -3 : lineweightOfIndex(lw));
    w.handle(390, f.refField(r, 'plotstyle'));
  }
}

function writeLinetype(f, w, r) {
  w.tag(70, recordFlags(f, r, 0));
  w.tag(3, f.text(r, 'description') ?? '');
  w.tag(72, f.get(r, 'alignment') || 65);
  const n = f.get(r, 'numdashes') || 0;
  w.tag(73, n);
  w.tag(40, f.get(r, 'pattern_len') || 0);
  const dashes = n ? (f.wasm.dwg_ptr_to_ltype_dash_array(f.get(r, 'dashes'), n)?.data ?? []) : [];
  for (let i = 0; i < n; i++) {
    const d = dashes[i] || {};
    w.tag(49, d.length ?? 0);
    const shapeFlag = d.shape_flag ?? 0;
    w.tag(74, shapeFlag);
    if (shapeFlag) {
      w.tag(75, d.complex_shapecode ?? 0);
      w.handle(340, d.style ? f.refHandle(d.style) : 0n);
      w.tag(46, d.scale ?? 1);
      w.tag(50, (d.rotation ?? 0) * DEG);
      w.tag(44, d.x_offset ?? 0);
      w.tag(45, d.y_offset ?? 0);
      if (shapeFlag & 2) w.tag(9, d.text ?? '');
    }
  }
}

function writeTextStyle(f, w, r) {
  let flags = recordFlags(f, r, 1);
  if (f.get(r, 'is_shape')) flags |= 1;
  if (f.get(r, 'is_vertical')) flags |= 4;
  w.tag(70, flags);
  w.tag(40, f.get(r, 'text_size') ?? 0);
  w.tag(41, f.get(r, 'width_factor') ?? 1);
  w.tag(50, (f.get(r, 'oblique_angle') ?? 0) * DEG);
  w.tag(71, f.get(r, 'generation') ?? 0);
  w.tag(42, f.get(r, 'last_height') ?? 0);
  w.tag(3, f.text(r, 'font_file') ?? '');
  w.tag(4, f.text(r, 'bigfont_file') ?? '');
}

/// Every dimension variable the caller listed, by its DXF group, from the DWG field of the
/// same name.
function writeDimStyle(f, w, r, dimvars) {
  w.tag(70, recordFlags(f, r, 0));
  for (const v of dimvars) {
    if (!v.code || !inVersion(f, v)) continue;
    const value = dimValue(f, r, v);
    if (value === undefined) continue;
    if (v.kind === 'Block' || v.kind === 'TextStyle' || v.kind === 'Linetype') {
      if (value) w.handle(v.code, value);
    } else {
      w.tag(v.code, value);
    }
  }
}

/// Variables a DWG of this version keeps: the library gives 0 for the others, which a DXF
/// of the version leaves out (and so to their defaults). The database's row of each
/// variable says which version brought it (`since`).
export function inVersion(f, v) {
  return f.version >= (v.since ?? 0);
}

export function dimValue(f, r, v) {
  switch (v.kind) {
    case 'Block': case 'TextStyle': case 'Linetype':
      return f.refField(r, v.name);
    case 'Color': {
      const c = f.get(r, v.name);
      return c === undefined ? undefined : colorIndex(c, f.wasm);
    }
    case 'LineWeight': {
      // The library has no getter that returns these: read the field itself.
      const raw = f.rawInt16(r, v.name);
      return raw === undefined ? undefined : raw;
    }
    case 'Angle': {
      const a = f.get(r, v.name);
      return a === undefined ? undefined : a * DEG;
    }
    case 'Text':
      return f.text(r, v.name);
    case 'Bool': {
      const b = f.get(r, v.name);
      return b === undefined ? undefined : (b ? 1 : 0);
    }
    case 'Ours':
      return undefined;
    default:
      return f.get(r, v.name);
  }
}

function writeBlockRecord(f, w, r) {
  if (f.version >= 1015) {
    w.handle(340, f.refField(r, 'layout'));
    w.tag(70, f.get(r, 'insert_units') ?? 0);
    w.tag(280, f.get(r, 'explodable') ?? 1);
    w.tag(281, f.get(r, 'block_scaling') ?? 0);
  }
}
