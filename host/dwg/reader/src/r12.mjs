// Drawings older than R13 (R2.x to R12): their records name each other by their index in
// their table, not by handle; an entity says by its flags which of its layer, linetype and
// colour it carries. What is mapped here was compared with DXF twins saved by the same
// program, R2.6 to R12.

/// Linetype indexes that are no record: ByBlock (32766, and -1 before R11) and ByLayer.
const LTYPE_BYBLOCK = new Set([-1, 32766]);
const LTYPE_BYLAYER = 32767;
// Bits of an entity's flags: a colour and a linetype of its own.
const HAS_COLOR = 1;
const HAS_LTYPE = 2;

// A table record's flag for an erased one.
const ERASED = 128;

/// The records of a table in their order (what the indexes count), by its control object.
export function tableRecords(f, control) {
  if (!f.tables) f.tables = new Map();
  let records = f.tables.get(control);
  if (!records) {
    const c = f.objects.find((r) => r.type === control);
    const n = c ? f.get(c, 'num_entries') || 0 : 0;
    records = c ? f.refArray(f.get(c, 'entries'), n).map((h) => f.record(h)).filter(Boolean)
                : [];
    f.tables.set(control, records);
  }
  return records;
}

/// The records of a table that are not erased, to be written.
export function liveRecords(f, control) {
  return tableRecords(f, control).filter((r) => !((f.get(r, 'flag') ?? 0) & ERASED));
}

/// The record a reference names: {absolute_ref, r11_idx} as the library gives it.
export function indexedRecord(f, ref, control) {
  if (!ref) return undefined;
  const index = ref.r11_idx;
  return typeof index === 'number' && index >= 0 ? tableRecords(f, control)[index] : undefined;
}

/// A reference field (a pointer) of a record, as {absolute_ref, r11_idx}; null for none.
export function refOf(f, rec, field) {
  const ptr = f.get(rec, field);
  return ptr ? f.wasm.dwg_object_ref(ptr) : null;
}

function flags(f, rec) {
  return f.commonField(rec, 'flag_r11') || 0;
}

export function entityLayerName(f, rec) {
  const ref = f.wasm.dwg_object_entity_get_layer_object_ref(rec.common);
  const layer = indexedRecord(f, ref, 'LAYER_CONTROL');
  return layer ? f.text(layer, 'name') : '0';
}

/// The entity's linetype name; '' when it takes its layer's.
export function entityLinetypeName(f, rec) {
  if (!(flags(f, rec) & HAS_LTYPE)) return '';
  const ref = f.wasm.dwg_object_entity_get_ltype_object_ref(rec.common);
  const index = ref ? ref.r11_idx : LTYPE_BYLAYER;
  if (LTYPE_BYBLOCK.has(index)) return 'ByBlock';
  if (index === LTYPE_BYLAYER) return '';
  const ltype = indexedRecord(f, ref, 'LTYPE_CONTROL');
  return ltype ? f.text(ltype, 'name') : '';
}

/// The entity's colour index (256 ByLayer, 0 ByBlock).
export function entityColorIndex(f, rec) {
  if (!(flags(f, rec) & HAS_COLOR)) return 256;
  return f.commonField(rec, 'color_r11') ?? 256;
}

/// The name of the record a reference field names (a layer's linetype, a text's style,
/// an insert's block), by its index in the table of `control`.
export function fieldRecordName(f, rec, field, control) {
  const target = indexedRecord(f, refOf(f, rec, field), control);
  if (!target) return '';
  return target.type === 'BLOCK_HEADER' ? f.blockName(target) : f.text(target, 'name');
}

// Where a JUMP entity continues the entity list: its address, flagged when it counts from the
// start of the blocks (0x40000000) or of the extras part (0x80000000) of the file.
const JUMP_TO_BLOCKS = 0x40000000;
const JUMP_TO_EXTRAS = 0x80000000;

/// Where the parts of a file before R13 start, from its header.
export function fileParts(bytes) {
  if (bytes.length < 0x2c) return { blocks: 0, extras: 0 };
  return { blocks: bytes.readUInt32LE(0x1c) & 0x3fffffff,
           extras: bytes.readUInt32LE(0x24) & 0x3fffffff };
}

// The byte offset of an object in its file, as the library keeps it (the second field of
// its object record, after the size).
function addressOf(f, rec) {
  return f.wasm.HEAPU32[(rec.obj + 4) >> 2];
}

/// The entities in the order the file means them: read on from where each JUMP points (what
/// was added later sits in the extras part, a JUMP there and one back), then whatever no
/// jump led to, by its place in the file.
export function entitiesInFileOrder(f) {
  const sorted = f.objects.filter((r) => r.isEntity)
    .map((r) => ({ r, at: addressOf(f, r) })).sort((a, b) => a.at - b.at);
  const firstAt = (address) => {
    let lo = 0, hi = sorted.length;
    while (lo < hi) {
      const mid = (lo + hi) >> 1;
      if (sorted[mid].at < address) lo = mid + 1; else hi = mid;
    }
    return lo;
  };
  const seen = new Set();
  const out = [];
  for (let k = 0; k < sorted.length && !seen.has(sorted[k]);) {
    const e = sorted[k];
    seen.add(e);
    if (e.r.type !== 'JUMP') {
      out.push(e.r);
      k++;
      continue;
    }
    const raw = f.get(e.r, 'jump_address_raw') >>> 0;
    const offset = raw & 0x3fffffff;
    k = firstAt(raw & JUMP_TO_EXTRAS ? f.parts.extras + offset
                : raw & JUMP_TO_BLOCKS ? f.parts.blocks + offset : offset);
  }
  for (const e of sorted) if (!seen.has(e) && e.r.type !== 'JUMP') out.push(e.r);
  return out;
}
