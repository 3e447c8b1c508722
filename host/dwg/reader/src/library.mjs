// An instance of the DWG library that reads drawing after drawing.
import fs from 'node:fs';
// The library's own module loader, without its wrapper: what is read goes through its field
// API, which the loader gives.
import createModule from '../node_modules/@mlightcad/libredwg-web/wasm/libredwg-web.js';
import { DwgFile, DwgError } from './dwgfile.mjs';
import { drawingToDxf } from './drawing.mjs';

/// An instance whose memory grew past this many times its start is replaced rather than
/// reset, so that one big drawing does not make every later one pay for clearing its memory.
const REPLACE_GROWTH = 4;

/// Memory is looked at in pieces of this many bytes: a piece all 0 is compared natively.
const PIECE = 65536;
const ZEROS = Buffer.alloc(PIECE);

function isZero(heap, from, to) {
  return Buffer.from(heap.buffer, heap.byteOffset + from, to - from).equals(
    to - from === PIECE ? ZEROS : ZEROS.subarray(0, to - from));
}

/// The length of `heap` up to its last byte that is not 0, from `from` on.
export function usedLength(heap, from) {
  let end = heap.length;
  // Whole pieces of zeros from the end, natively; then byte by byte within the last one.
  while (end - from >= PIECE && isZero(heap, end - PIECE, end)) end -= PIECE;
  while (end > from && heap[end - 1] === 0) end--;
  return end;
}

/// `heap` from `from` on set to 0, writing only the pieces that are not: memory never
/// written stays unmapped for the system instead of being written with zeros.
export function clearFrom(heap, from) {
  for (let at = from; at < heap.length; at += PIECE) {
    const to = Math.min(at + PIECE, heap.length);
    if (!isZero(heap, at, to)) heap.fill(0, at, to);
  }
}

/// One instance of the library that reads drawing after drawing: after each one its memory
/// and its stack are set back to what they were when it had started, so every drawing is
/// read by what is, to the library, a new instance (one that had read a drawing could fail
/// on the next), without making one.
export class Reader {
  static async create(compiled) {
    const reader = new Reader(compiled);
    await reader.renew();
    return reader;
  }

  constructor(compiled) {
    this.compiled = compiled;
  }

  async renew() {
    let exports;
    const wasm = await createModule({
      print: () => {},
      printErr: () => {},
      // What this returns (a promise of the exports) is what the module goes on with.
      instantiateWasm: (imports, done) =>
        WebAssembly.instantiate(this.compiled, imports).then((instance) => {
          exports = instance.exports;
          return done(instance, this.compiled);
        }),
    });
    this.wasm = wasm;
    this.memory = exports.memory;
    this.startSize = this.memory.buffer.byteLength;
    this.stackRestore = exports._emscripten_stack_restore;
    this.stackPointer = exports.emscripten_stack_get_current();
    // What it holds up to its last byte that is not 0; the rest is cleared, which costs less.
    const heap = new Uint8Array(this.memory.buffer);
    this.started = heap.slice(0, usedLength(heap, 0));
    this.used = false;
  }

  /// Back to the state it started in: its memory's first part as it was, the part it grew
  /// by cleared (or a new instance, when that part is large).
  async reset() {
    if (!this.used) return;
    const heap = new Uint8Array(this.memory.buffer);
    if (heap.length > REPLACE_GROWTH * this.startSize) {
      await this.renew();
      return;
    }
    heap.set(this.started);
    clearFrom(heap, this.started.length);
    this.stackRestore(this.stackPointer);
    this.used = false;
  }

  /// The DXF bytes of the DWG file at `path`; raises DwgError with a reason a user can act
  /// on, anything else when the library failed inside.
  async convertFile(path, dimvars) {
    let bytes;
    try {
      bytes = fs.readFileSync(path);
    } catch (e) {
      throw new DwgError(e.code === 'ENOENT' ? 'there is no such file' : e.message);
    }
    await this.reset();
    this.used = true;
    const f = new DwgFile(this.wasm, bytes);
    return drawingToDxf(f, dimvars);
  }

  /// The drawing at `path` as {ok: true, dxf} or {ok: false, text}. When the library failed
  /// inside, its instance is replaced: what it left in its memory is not to be trusted.
  async read(path, dimvars) {
    try {
      return { ok: true, dxf: await this.convertFile(path, dimvars) };
    } catch (e) {
      if (e instanceof DwgError) return { ok: false, text: e.message };
      const what = String((e && e.message) || e).split('\n')[0];
      try {
        await this.renew();
      } catch {
        // The next drawing tries again.
        this.used = true;
      }
      return { ok: false, text: `the DWG reader failed on this file (${what})` };
    }
  }
}
