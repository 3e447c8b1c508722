// Access to one DWG file through the library's field API: objects by handle, fields, refs,
// and the values its getters decode wrongly or not at all, read from the raw fields instead.
import { dwgVersions } from '../node_modules/@mlightcad/libredwg-web/lib/database/version.js';
import { fileParts } from './r12.mjs';

/// DWG lineweight indexes to hundredths of a millimetre (29 ByLayer, 30 ByBlock, 31 Default).
const LINEWEIGHTS = [0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70, 80, 90, 100, 106,
                     120, 140, 158, 200, 211];

export function lineweightOfIndex(index) {
  if (index >= 0 && index < LINEWEIGHTS.length) return LINEWEIGHTS[index];
  if (index === 29) return -1;
  if (index === 30) return -2;
  return -3;
}

/// The code page names DXF files use for the library's code page numbers.
const CODE_PAGES = {
  1: 'ANSI_1252', 2: 'ISO8859-1', 11: 'DOS437', 12: 'DOS850', 13: 'DOS852', 14: 'DOS855',
  15: 'DOS857', 16: 'DOS860', 17: 'DOS861', 18: 'DOS863', 19: 'DOS864', 20: 'DOS865',
  21: 'DOS869', 22: 'DOS932', 23: 'MACINTOSH', 24: 'BIG5', 25: 'KSC5601', 26: 'JOHAB',
  27: 'DOS866', 28: 'ANSI_1250', 29: 'ANSI_1251', 30: 'ANSI_1252', 31: 'GB2312',
  32: 'ANSI_1253', 33: 'ANSI_1254', 34: 'ANSI_1255', 35: 'ANSI_1256', 36: 'ANSI_1257',
  37: 'ANSI_874', 38: 'ANSI_932', 39: 'ANSI_936', 40: 'ANSI_949', 41: 'ANSI_950',
  42: 'ANSI_1361', 44: 'ANSI_1258',
};

/// Version strings whose file layout is R13 or newer (handles everywhere, an OBJECTS part).
export function isR13OrNewer(acadver) {
  const m = /^AC(\d{4})$/.exec(acadver);
  return m !== null && Number(m[1]) >= 1012;
}

/// The versions read: R13 to R2018, and the older ones whose drawings read as their DXF
/// twins do (R2.10, R2.6, R9, R11/R12). Others the library reads (or tries to) are
/// refused rather than read unchecked.
const READ_VERSIONS = new Set(['AC2.10', 'AC1003', 'AC1004', 'AC1009', 'AC1012', 'AC1014',
                               'AC1015', 'AC1018', 'AC1021', 'AC1024', 'AC1027', 'AC1032']);
export const READ_VERSIONS_TEXT = 'R2.10, R2.6, R9, R11/R12 and R13 to R2018';

/// A version's release ("R10", "R11/R12"), '' when the library does not know it.
export function releaseOf(acadver) {
  if (acadver === 'AC1009') return 'R11/R12';
  const v = dwgVersions.find((d) => d.hdr === acadver && /^r[0-9.]+$/.test(d.type));
  return v ? 'R' + v.type.slice(1) : '';
}

export class DwgError extends Error {}

export class DwgFile {
  /// Reads `bytes` (a Buffer with a DWG file) with `wasm`, an instance of the library.
  /// Raises DwgError when the library cannot.
  constructor(wasm, bytes) {
    this.wasm = wasm;
    const head = bytes.subarray(0, 6).toString('latin1');
    if (!/^(AC\d{4}|AC\d\.\d{1,2}|MC0\.0)$/.test(head)) {
      throw new DwgError('this is not a DWG drawing (it does not start with a DWG version)');
    }
    if (!READ_VERSIONS.has(head)) {
      const release = releaseOf(head);
      throw new DwgError(`DWG version ${head}${release ? ` (${release})` : ''} is not read ` +
                         `(DWG drawings of ${READ_VERSIONS_TEXT} are)`);
    }
    // Read through the library's own file call, which also says how the reading went (its
    // wrapper keeps that to a warning).
    const name = '/drawing.dwg';
    let result;
    try {
      wasm.FS.writeFile(name, new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.length));
      result = wasm.dwg_read_file(name);
    } catch (e) {
      throw new DwgError('the DWG file could not be read (' + (e.message || e) + ')');
    } finally {
      try { wasm.FS.unlink(name); } catch { /* not written */ }
    }
    const data = result && result.data;
    // Codes from 128 on are the library's critical ones: what it read is not the drawing.
    if (result && result.error >= 128) {
      throw new DwgError(`the DWG file is damaged or cut short (the DWG library's error ` +
                         `${result.error})`);
    }
    if (!data) throw new DwgError('the DWG file could not be read');
    this.data = data;
    const version = dwgVersions[wasm.dwg_get_version_type(data)];
    this.acadver = (version && version.hdr) || head;
    /// 1015 for AC1015; 0 for the versions before R13 that are not written AC10xx.
    this.version = /^AC(\d{4})$/.test(this.acadver) ? Number(this.acadver.slice(2)) : 0;
    this.unicode = this.version >= 1021;
    /// Records refer to each other by their index in their table (see r12.mjs).
    this.preR13 = !isR13OrNewer(this.acadver);
    if (this.preR13) this.parts = fileParts(bytes);
    this.codePage = CODE_PAGES[this.wasm.dwg_get_codepage(data)] || 'ANSI_1252';
    this.objects = [];
    this.byHandle = new Map();
    const n = this.wasm.dwg_get_num_objects(data);
    for (let i = 0; i < n; i++) {
      const obj = this.wasm.dwg_get_object(data, i);
      if (!obj) continue;
      const isEntity = this.wasm.dwg_object_get_supertype(obj) === 0;
      // Before R13 an erased entity stays in the file, its type byte's high bit set.
      if (isEntity && this.preR13 && (this.wasm.dwg_object_get_type(obj) & 0x80)) continue;
      const rec = {
        obj,
        handle: BigInt(this.wasm.dwg_obj_get_handle_value(obj) ?? 0),
        type: this.wasm.dwg_object_get_dxfname(obj) || '',
        isEntity,
        tio: isEntity ? this.wasm.dwg_object_to_entity_tio(obj)
                      : this.wasm.dwg_object_to_object_tio(obj),
        common: isEntity ? this.wasm.dwg_object_to_entity(obj)
                         : this.wasm.dwg_object_to_object(obj),
      };
      this.objects.push(rec);
      if (rec.handle) this.byHandle.set(rec.handle, rec);
    }
  }

  /// The handles of the *Model_Space and the active *Paper_Space block headers.
  get modelSpace() {
    return this.refHandle(this.wasm.dwg_model_space_ref(this.data));
  }

  get paperSpace() {
    return this.refHandle(this.wasm.dwg_paper_space_ref(this.data));
  }

  /// A field's value as the library gives it; undefined when the object has no such field.
  get(rec, field) {
    const v = this.wasm.dwg_dynapi_entity_value(rec.tio, field);
    return v && v.success ? v.data : undefined;
  }

  commonField(rec, field) {
    const v = this.wasm.dwg_dynapi_common_value(rec.tio, field);
    return v && v.success ? v.data : undefined;
  }

  /// A text field: the drawing's own bytes before 2007 (as a byte string), Unicode after.
  text(rec, field) {
    const v = this.wasm.dwg_dynapi_entity_value(rec.tio, field);
    if (!v || !v.success) return undefined;
    if (!this.unicode && v.bin) {
      const bytes = Buffer.from(Object.values(v.bin));
      return bytes.toString('latin1');
    }
    return typeof v.data === 'string' ? v.data : '';
  }

  /// The handle a reference pointer resolves to; 0n for none.
  refHandle(ref) {
    if (!ref) return 0n;
    const abs = this.wasm.dwg_ref_get_absref(ref);
    return abs ? BigInt(abs) : 0n;
  }

  refField(rec, field) {
    return this.refHandle(this.get(rec, field));
  }

  record(handle) {
    return handle ? this.byHandle.get(BigInt(handle)) : undefined;
  }

  /// The name of the table record a handle names; '' for none. Paper spaces other than the
  /// active one are *Paper_Space0, *Paper_Space1, ... as DXF names them.
  nameOf(handle) {
    const rec = this.record(handle);
    if (!rec) return '';
    if (rec.type === 'BLOCK_HEADER') return this.blockName(rec);
    return this.text(rec, 'name') ?? '';
  }

  blockName(rec) {
    if (!this.paperNames) {
      this.paperNames = new Map();
      const active = this.paperSpace;
      const headers = this.objects.filter((r) => r.type === 'BLOCK_HEADER');
      const taken = new Set(headers.map((r) => (this.text(r, 'name') ?? '').toUpperCase()));
      const next = new Map();
      // A DWG keeps anonymous blocks as "*D", "*U", ...: the number is given on reading, as
      // DXF has them.
      const numbered = (prefix, from) => {
        let k = next.get(prefix) ?? from;
        while (taken.has((prefix + k).toUpperCase())) k++;
        next.set(prefix, k + 1);
        taken.add((prefix + k).toUpperCase());
        return prefix + k;
      };
      for (const r of headers) {
        const name = this.text(r, 'name') ?? '';
        if (r.handle !== active && /^\*Paper_Space$/i.test(name)) {
          this.paperNames.set(r.handle, numbered('*Paper_Space', 0));
        } else if (/^\*(Model|Paper)_Space$/i.test(name)) {
          // Written in capitals before R13.
          this.paperNames.set(r.handle, /^\*M/i.test(name) ? '*Model_Space' : '*Paper_Space');
        } else if (/^\*[A-Za-z]$/.test(name)) {
          this.paperNames.set(r.handle, numbered(name.toUpperCase(), 1));
        }
      }
    }
    return this.paperNames.get(rec.handle) ?? this.text(rec, 'name') ?? '';
  }

  owner(rec) {
    const ref = rec.isEntity ? this.wasm.dwg_object_entity_get_ownerhandle(rec.common)
                             : this.wasm.dwg_object_object_get_ownerhandle(rec.common);
    return this.refHandle(ref);
  }

  extensionDictionary(rec) {
    const ref = rec.isEntity ? this.wasm.dwg_object_entity_get_xdicobjhandle(rec.common)
                             : this.commonField(rec, 'xdicobjhandle');
    return this.refHandle(ref);
  }

  /// Handles kept in an array of reference pointers.
  refArray(ptr, count) {
    const out = [];
    if (!ptr) return out;
    for (let k = 0; k < count; k++) out.push(this.refHandle(this.wasm.HEAPU32[(ptr >> 2) + k]));
    return out;
  }

  /// Texts kept in an array of string pointers, read from their bytes: the library's own
  /// getter decodes the 8-bit keys of R13 to 2004 as UTF-16 and runs on into the next ones.
  textArray(ptr, count) {
    const out = [];
    if (!ptr) return out;
    for (let k = 0; k < count; k++) out.push(this.rawText(this.wasm.HEAPU32[(ptr >> 2) + k]));
    return out;
  }

  rawText(p) {
    if (!p) return '';
    const heap = this.wasm.HEAPU8;
    let end = p;
    if (this.unicode) {
      while (heap[end] || heap[end + 1]) end += 2;
      return Buffer.from(heap.subarray(p, end)).toString('utf16le');
    }
    while (heap[end]) end++;
    return Buffer.from(heap.subarray(p, end)).toString('latin1');
  }

  /// A 16-bit field read at its offset in the object: for fields whose getter returns
  /// nothing (DIMLWD, DIMLWE).
  rawInt16(rec, field) {
    const offset = this.wasm.dwg_dynapi_entity_field_offset(rec.tio, field);
    if (offset < 0) return undefined;
    return this.wasm.HEAP16[(rec.tio + offset) >> 1];
  }

  /// The extended data of an object, decoded from its raw bytes (the library's own decoding
  /// runs on past the end of the data): [{app: handle, items: [[code, value], ...]}].
  xdata(rec) {
    const num = this.commonField(rec, 'num_eed') || 0;
    const base = this.commonField(rec, 'eed') || 0;
    const out = [];
    // Each entry: size (16 bits) at 0, the application's handle value at 16, raw bytes at 36.
    for (let k = 0; k < num && base; k++) {
      const at = base + k * 40;
      const size = this.wasm.HEAPU16[at >> 1];
      if (!size) continue;
      const app = BigInt(this.wasm.HEAPU32[(at + 16) >> 2]) |
                  (BigInt(this.wasm.HEAPU32[(at + 20) >> 2]) << 32n);
      const raw = this.wasm.HEAPU32[(at + 36) >> 2];
      if (!raw) continue;
      const bytes = Buffer.from(this.wasm.HEAPU8.subarray(raw, raw + size));
      const items = decodeXdata(bytes, this.unicode);
      if (items) out.push({ app, items });
    }
    return out;
  }
}

/// Extended data items from their DWG bytes; null when the bytes do not decode whole.
export function decodeXdata(b, unicode) {
  const items = [];
  let i = 0;
  const need = (n) => { if (i + n > b.length) throw new RangeError('short'); };
  try {
    while (i < b.length) {
      need(1);
      const code = b[i++];
      switch (code) {
        case 0: {
          if (unicode) {
            need(2);
            const len = b.readUInt16LE(i); i += 2;
            need(len * 2);
            items.push([1000, b.subarray(i, i + len * 2).toString('utf16le')]); i += len * 2;
          } else {
            need(3);
            const len = b[i]; i += 3;  // length, then the code page (16 bits)
            need(len);
            items.push([1000, b.subarray(i, i + len).toString('latin1')]); i += len;
          }
          break;
        }
        case 2: need(1); items.push([1002, b[i++] ? '}' : '{']); break;
        case 3: need(8); items.push([1003, b.readBigUInt64BE(i)]); i += 8; break;
        case 4: {
          need(1);
          const len = b[i++];
          need(len);
          items.push([1004, b.subarray(i, i + len).toString('hex').toUpperCase()]); i += len;
          break;
        }
        case 5: need(8); items.push([1005, b.readBigUInt64BE(i)]); i += 8; break;
        case 10: case 11: case 12: case 13:
          need(24);
          items.push([1000 + code,
                      [b.readDoubleLE(i), b.readDoubleLE(i + 8), b.readDoubleLE(i + 16)]]);
          i += 24;
          break;
        case 40: case 41: case 42:
          need(8);
          items.push([1000 + code, b.readDoubleLE(i)]);
          i += 8;
          break;
        case 70: need(2); items.push([1070, b.readInt16LE(i)]); i += 2; break;
        case 71: need(4); items.push([1071, b.readInt32LE(i)]); i += 4; break;
        default: return null;
      }
    }
  } catch (e) {
    if (e instanceof RangeError) return null;
    throw e;
  }
  return items;
}
