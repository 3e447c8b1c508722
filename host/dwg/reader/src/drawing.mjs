// A whole DWG drawing as a DXF tag stream of the drawing's own version.
import { TagWriter } from './tags.mjs';
import { writeTables, dimValue, inVersion } from './tables.mjs';
import { writeEntity, ownedEntities } from './entities.mjs';
import { writeOwnerGroups, writeXdata } from './common.mjs';
import { entityLayerName, indexedRecord, tableRecords } from './r12.mjs';

/// The DXF bytes of a DWG file `f` (a DwgFile). `dimvars` lists the dimension variables
/// the caller's database knows: [{name, code, kind, headerCode}].
export function drawingToDxf(f, dimvars) {
  const w = new TagWriter(f.unicode ? 'utf8' : 'latin1');
  writeHeader(f, w, dimvars);
  writeClasses(f, w);
  writeTables(f, w, dimvars);
  writeBlocks(f, w);
  writeEntities(f, w);
  writeObjects(f, w);
  w.tag(0, 'EOF');
  return w.buffer();
}

// The table whose records a header reference names, for drawings before R13.
const HEADER_TABLES = { CLAYER: 'LAYER_CONTROL', CELTYPE: 'LTYPE_CONTROL',
                        TEXTSTYLE: 'STYLE_CONTROL', DIMSTYLE: 'DIMSTYLE_CONTROL',
                        DIMTXSTY: 'STYLE_CONTROL' };

function headerRef(f, field) {
  const ptr = f.wasm.dwg_dynapi_header_value(f.data, field)?.data;
  if (!f.preR13) return f.nameOf(f.refHandle(ptr));
  const control = HEADER_TABLES[field];
  const rec = control && ptr ? indexedRecord(f, f.wasm.dwg_object_ref(ptr), control) : null;
  return rec ? f.text(rec, 'name') : '';
}

function headerValue(f, field) {
  const v = f.wasm.dwg_dynapi_header_value(f.data, field);
  return v && v.success ? v.data : undefined;
}

function writeHeader(f, w, dimvars) {
  w.tag(0, 'SECTION');
  w.tag(2, 'HEADER');
  w.tag(9, '$ACADVER');
  w.tag(1, f.acadver);
  w.tag(9, '$DWGCODEPAGE');
  w.tag(3, f.codePage);
  let seed = 0n;
  for (const r of f.objects) if (r.handle >= seed) seed = r.handle + 1n;
  w.tag(9, '$HANDSEED');
  w.handle(5, seed);
  const refs = [['CLAYER', 8], ['CELTYPE', 6], ['TEXTSTYLE', 7], ['DIMSTYLE', 2]];
  for (const [name, code] of refs) {
    const value = headerRef(f, name);
    if (value) {
      w.tag(9, '$' + name);
      w.tag(code, value);
    }
  }
  for (const [name, code] of [['MEASUREMENT', 70], ['INSUNITS', 70], ['LTSCALE', 40]]) {
    const value = headerValue(f, name);
    if (typeof value === 'number') {
      w.tag(9, '$' + name);
      w.tag(code, value);
    }
  }
  // The header's dimension variables: references by the name of what they name.
  const headerRecord = { tio: 0 };
  for (const v of dimvars) {
    if (!v.headerCode || !inVersion(f, v)) continue;
    let value;
    if (v.kind === 'Block' || v.kind === 'TextStyle' || v.kind === 'Linetype') {
      value = headerRef(f, v.name);
      if (v.kind === 'Block' && value === undefined) continue;
    } else if (v.kind === 'LineWeight' || v.kind === 'Ours') {
      continue;
    } else {
      value = headerDimValue(f, v);
    }
    if (value === undefined) continue;
    w.tag(9, '$' + v.name);
    w.tag(v.headerCode, value);
  }
  void headerRecord;
  w.tag(0, 'ENDSEC');
}

function headerDimValue(f, v) {
  const raw = headerValue(f, v.name);
  if (raw === undefined) return undefined;
  if (v.kind === 'Color') return typeof raw === 'object' ? (raw.index ?? 256) : raw;
  if (v.kind === 'Angle') return raw * 180 / Math.PI;
  if (v.kind === 'Bool') return raw ? 1 : 0;
  if (v.kind === 'Text') return typeof raw === 'string' ? raw : '';
  return raw;
}

function writeClasses(f, w) {
  w.tag(0, 'SECTION');
  w.tag(2, 'CLASSES');
  const n = f.wasm.dwg_get_num_classes(f.data);
  for (let i = 0; i < n; i++) {
    const c = f.wasm.dwg_get_class(f.data, i);
    if (!c || !c.dxfname) continue;
    w.tag(0, 'CLASS');
    w.tag(1, c.dxfname);
    w.tag(2, c.cppname ?? '');
    w.tag(3, c.appname ?? '');
    w.tag(90, c.proxyflag ?? 0);
    if (f.version >= 1018) w.tag(91, c.num_instances ?? 0);
    w.tag(280, c.is_zombie ?? 0);
    w.tag(281, c.item_class_id === 0x1f2 ? 1 : 0);
  }
  w.tag(0, 'ENDSEC');
}

/// The block headers that have a block: a header without one (some writers leave an
/// unnamed one behind) is no block of the drawing.
export function blockHeaders(f) {
  const headers = f.objects.filter((r) => r.type === 'BLOCK_HEADER');
  // Before R13 the model space is the library's own: the table lists the drawing's blocks.
  if (f.preR13) {
    const listed = new Set(tableRecords(f, 'BLOCK_CONTROL'));
    return headers.filter((r) => listed.has(r) || r.handle === f.modelSpace);
  }
  return headers.filter((r) => f.record(f.refField(r, 'block_entity')));
}

function writeBlocks(f, w) {
  w.tag(0, 'SECTION');
  w.tag(2, 'BLOCKS');
  for (const bh of blockHeaders(f)) {
    const name = f.blockName(bh);
    const block = f.record(f.refField(bh, 'block_entity'));
    const end = f.record(f.refField(bh, 'endblk_entity'));
    if (!block) continue;
    const space = /^\*(Model|Paper)_Space$/i.test(name);
    writeBlockEnd(f, w, 'BLOCK', block, bh, name);
    w.tag(2, name);
    let flags = 0;
    if (f.get(bh, 'anonymous')) flags |= 1;
    if (f.get(bh, 'hasattrs')) flags |= 2;
    if (f.get(bh, 'blkisxref')) flags |= 4;
    if (f.get(bh, 'xrefoverlaid')) flags |= 8;
    flags |= (f.get(bh, 'flag') ?? 0) & 48;
    w.tag(70, flags);
    w.point(10, f.get(bh, 'base_pt') ?? { x: 0, y: 0, z: 0 });
    w.tag(3, name);
    w.tag(1, f.text(bh, 'xref_pname') ?? '');
    // Model space and the active paper space keep their entities in ENTITIES.
    if (!space) for (const e of ownedEntities(f, bh)) writeEntity(f, w, e, false);
    if (end) writeBlockEnd(f, w, 'ENDBLK', end, bh, name);
  }
  w.tag(0, 'ENDSEC');
}

// A BLOCK or ENDBLK of the block of header `bh`, up to its subclass marker.
function writeBlockEnd(f, w, type, rec, bh, name) {
  w.tag(0, type);
  w.handle(5, rec.handle);
  writeOwnerGroups(f, w, rec, bh.handle);
  w.tag(100, 'AcDbEntity');
  if (/^\*Paper_Space/i.test(name)) w.tag(67, 1);
  w.tag(8, layerName(f, rec));
  w.tag(100, type === 'BLOCK' ? 'AcDbBlockBegin' : 'AcDbBlockEnd');
}

function layerName(f, rec) {
  if (f.preR13) return entityLayerName(f, rec);
  const layer = f.wasm.dwg_object_entity_get_layer_object_ref(rec.common);
  return (layer && layer.absolute_ref ? f.nameOf(BigInt(layer.absolute_ref)) : '') || '0';
}

function writeEntities(f, w) {
  w.tag(0, 'SECTION');
  w.tag(2, 'ENTITIES');
  const headers = blockHeaders(f);
  const model = headers.find((r) => r.handle === f.modelSpace);
  const paper = headers.find((r) => r.handle === f.paperSpace);
  for (const e of ownedEntities(f, model)) writeEntity(f, w, e, false);
  for (const e of ownedEntities(f, paper)) writeEntity(f, w, e, true);
  w.tag(0, 'ENDSEC');
}

/// Every object of the drawing but the table records, which TABLES holds: what checking,
/// ignore marks, associations and layouts read with what it says, the others (styles of
/// tables, materials, scales, ...) with what every object has (owner, reactors, extension
/// dictionary, extended data), so that whatever refers to them finds them.
function isCarried(rec) {
  return !rec.isEntity && rec.type !== '' && !rec.type.endsWith('_CONTROL') &&
         !TABLE_RECORDS.has(rec.type);
}

const TABLE_RECORDS = new Set(['LAYER', 'LTYPE', 'STYLE', 'DIMSTYLE', 'BLOCK_HEADER', 'VPORT',
                               'VIEW', 'UCS', 'APPID']);

function writeObjects(f, w) {
  w.tag(0, 'SECTION');
  w.tag(2, 'OBJECTS');
  let objects = f.objects.filter(isCarried);
  // An object whose owner is no object of the drawing is left out, and what it owns with it.
  let kept;
  for (let before = -1; before !== objects.length;) {
    before = objects.length;
    kept = new Set(objects.map((r) => r.handle));
    objects = objects.filter((r) => {
      const owner = f.owner(r);
      const o = f.record(owner);
      return !owner || kept.has(owner) || (o && !isCarried(o));
    });
  }
  const nod = f.refHandle(f.wasm.dwg_dynapi_header_value(f.data, 'DICTIONARY_NAMED_OBJECT')?.data);
  objects.sort((a, b) => (a.handle === nod ? -1 : b.handle === nod ? 1 : 0));
  for (const r of objects) writeObject(f, w, r, kept);
  w.tag(0, 'ENDSEC');
}

function writeObject(f, w, r, kept) {
  w.tag(0, r.type);
  w.handle(5, r.handle);
  const owner = f.owner(r);
  if (owner && (r.type === 'XRECORD' || r.type === 'DICTIONARY') && kept.has(owner)) {
    w.tag(102, '{ACAD_REACTORS');
    w.handle(330, owner);
    w.tag(102, '}');
  }
  writeOwnerGroups(f, w, r, owner);
  switch (r.type) {
    case 'DICTIONARY':
    case 'ACDBDICTIONARYWDFLT': {
      w.tag(100, 'AcDbDictionary');
      const hard = f.get(r, 'is_hardowner') ? 1 : 0;
      if (hard) w.tag(280, 1);
      w.tag(281, f.get(r, 'cloning') ?? 1);
      const n = f.get(r, 'numitems') || 0;
      const keys = f.textArray(f.get(r, 'texts'), n);
      const items = f.refArray(f.get(r, 'itemhandles'), n);
      for (let i = 0; i < n; i++) {
        if (!kept.has(items[i])) continue;
        w.tag(3, keys[i]);
        w.handle(hard ? 360 : 350, items[i]);
      }
      if (r.type === 'ACDBDICTIONARYWDFLT') {
        w.tag(100, 'AcDbDictionaryWithDefault');
        w.handle(340, f.refField(r, 'defaultid'));
      }
      break;
    }
    case 'XRECORD': {
      w.tag(100, 'AcDbXrecord');
      w.tag(280, f.get(r, 'cloning') ?? 1);
      for (const item of f.wasm.dwg_object_xrecord_get_xdata(r.tio) ?? []) {
        if (typeof item.value === 'bigint') w.handle(item.code, item.value);
        else if (item.value && typeof item.value === 'object') w.point(item.code, item.value);
        else w.tag(item.code, item.value);
      }
      break;
    }
    case 'LAYOUT': {
      w.tag(100, 'AcDbPlotSettings');
      w.tag(1, f.text(r, 'page_setup_name') ?? '');
      w.tag(100, 'AcDbLayout');
      w.tag(1, f.text(r, 'layout_name') ?? '');
      w.tag(70, f.get(r, 'layout_flags') ?? 1);
      w.tag(71, f.get(r, 'tab_order') ?? 0);
      w.handle(330, f.refField(r, 'block_header'));
      break;
    }
    default:
      break;
  }
  writeXdata(f, w, r);
}

export { dimValue };
