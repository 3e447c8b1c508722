// The DWG library's WebAssembly, compiled once per process and shared by its threads.
import fs from 'node:fs';
import v8 from 'node:v8';
import { HOT_FUNCTIONS } from './hotfunctions.mjs';

export const WASM = new URL('../node_modules/@mlightcad/libredwg-web/wasm/libredwg-web.wasm',
                     import.meta.url);

/// The memory an instance starts with, in 64 KiB pages. The library asks for 1 GiB: every
/// instance would map that much, and handing it back to the system is most of what a small
/// drawing costs. It grows its memory by itself when a drawing needs more.
const START_PAGES = 256;

/// How a function is compiled, as V8's compilation hints say it: when first called, or
/// ahead, by the quick compiler, on background threads while the module compiles.
const HINT_LAZY = 0x01;
const HINT_EAGER = 0x02;

/// The V8 versions (of node 18 to 24) known to read compilation hints; others are not given
/// them, nor the flags, and compile every function when first called.
const HINTS_V8 = [10, 13];

/// The library compiled (a WebAssembly.Module, which worker threads share). With `ahead`,
/// the functions drawings call are compiled ahead, on background threads while the reader's
/// threads start: compiled when first called, they made the threads' first drawings 50 to
/// 110 ms slower than the next ones. A caller alone waits for the compiling, which costs as
/// much as it saves him, and has them compiled when first called.
export async function compileLibrary({ ahead = false } = {}) {
  const bytes = withStartMemory(await fs.promises.readFile(WASM), START_PAGES);
  const major = Number(process.versions.v8.split('.')[0]);
  if (!ahead || major < HINTS_V8[0] || major > HINTS_V8[1]) return WebAssembly.compile(bytes);
  const hinted = withCompileHints(bytes, HOT_FUNCTIONS);
  if (hinted === bytes) return WebAssembly.compile(bytes);
  // The hints choose for each function, lazy or ahead; without them all would be ahead.
  v8.setFlagsFromString('--experimental-wasm-compilation-hints');
  v8.setFlagsFromString('--no-wasm-lazy-compilation');
  return WebAssembly.compile(hinted);
}

/// The module's bytes with a compilation hints section: the functions `hot.eager` names
/// (indexes among the module's own functions) compiled ahead, the others when first called.
/// The bytes unchanged when they are not the module `hot` was taken from (its count of
/// functions and its code's size differ) or do not read as expected.
export function withCompileHints(bytes, hot) {
  const shape = codeShape(bytes);
  if (!shape || shape.codeSize !== hot.codeSize || shape.declared !== hot.declared) {
    return bytes;
  }
  const count = shape.declared;
  const hints = Buffer.alloc(count, HINT_LAZY);
  for (const f of hot.eager) if (f < count) hints[f] = HINT_EAGER;
  // Read only between the function and the code sections: it goes just before the code.
  const name = Buffer.from('compilationHints');
  const body = Buffer.concat([Buffer.from(uleb(name.length)), name, Buffer.from(uleb(count)),
                              hints]);
  return Buffer.concat([bytes.subarray(0, shape.codeAt), Buffer.from([0, ...uleb(body.length)]),
                        body, bytes.subarray(shape.codeAt)]);
}

/// The count of the module's own functions (imported ones not counted), the size of its code
/// section and where that starts; null when the bytes are no module with both.
export function codeShape(bytes) {
  const sections = wasmSections(bytes);
  const functions = sections && sections.find((s) => s.id === 3);
  const code = sections && sections.find((s) => s.id === 10);
  if (!functions || !code) return null;
  try {
    return { declared: lebReader(bytes, functions.start).u(), codeSize: code.size,
             codeAt: code.at };
  } catch {
    return null;
  }
}

/// The module's bytes with its memory's start lowered to `pages` (never below what its data
/// and its stack take); the bytes unchanged when they do not read as expected.
export function withStartMemory(bytes, pages) {
  const sections = wasmSections(bytes);
  if (!sections) return bytes;
  const memory = sections.find((s) => s.id === 5);
  const globals = sections.find((s) => s.id === 6);
  const data = sections.find((s) => s.id === 11);
  if (!memory) return bytes;
  const limits = readMemoryLimits(bytes, memory.start);
  if (!limits) return bytes;
  // The data segments and the stack (its pointer starts at its top) sit below the heap.
  const end = dataEnd(bytes, data);
  const top = stackTop(bytes, globals);
  if (end < 0 || top < 0) return bytes;
  const needed = Math.max(end, top);
  const want = Math.max(pages, Math.ceil(needed / 65536) + 16);
  if (want >= limits.min) return bytes;
  const body = [...uleb(1), limits.flags, ...uleb(want),
                ...(limits.max === null ? [] : uleb(limits.max))];
  return Buffer.concat([bytes.subarray(0, memory.at), Buffer.from([5, ...uleb(body.length)]),
                        Buffer.from(body), bytes.subarray(memory.start + memory.size)]);
}

/// `n` as an unsigned LEB128 number, the bytes WebAssembly writes sizes and counts in.
export function uleb(n) {
  const out = [];
  do {
    let b = n & 0x7f;
    n = Math.floor(n / 128);
    if (n) b |= 0x80;
    out.push(b);
  } while (n);
  return out;
}

// A reader of LEB128 numbers over `bytes` from `at`.
function lebReader(bytes, at) {
  let i = at;
  return {
    get at() { return i; },
    skip(n) {
      if (i + n > bytes.length) throw new RangeError('cut short');
      i += n;
    },
    byte() {
      if (i >= bytes.length) throw new RangeError('cut short');
      return bytes[i++];
    },
    u() {
      let r = 0, scale = 1, b;
      do {
        b = this.byte();
        r += (b & 0x7f) * scale;
        scale *= 128;
      } while (b & 0x80);
      return r;
    },
    s32() {
      let r = 0, shift = 0, b;
      do {
        b = this.byte();
        r |= (b & 0x7f) << shift;
        shift += 7;
      } while (b & 0x80);
      return shift < 32 && (b & 0x40) ? r | (-1 << shift) : r;
    },
  };
}

function wasmSections(bytes) {
  if (bytes.length < 8 || bytes.readUInt32LE(0) !== 0x6d736100) return null;
  const out = [];
  try {
    for (let at = 8; at < bytes.length;) {
      const r = lebReader(bytes, at);
      const id = r.byte();
      const size = r.u();
      out.push({ id, at, start: r.at, size });
      at = r.at + size;
    }
  } catch {
    return null;
  }
  return out;
}

function readMemoryLimits(bytes, start) {
  try {
    const r = lebReader(bytes, start);
    if (r.u() !== 1) return null;
    const flags = r.byte();
    if (flags & ~1) return null;
    const min = r.u();
    return { flags, min, max: flags & 1 ? r.u() : null };
  } catch {
    return null;
  }
}

// The largest value `entry` gives for the entries of a section (0 when there is none); -1
// when an entry is of a form it does not follow (null from `entry`) or the section is cut.
function largestOfEntries(bytes, section, entry) {
  if (!section) return 0;
  try {
    const r = lebReader(bytes, section.start);
    let largest = 0;
    for (let n = r.u(); n > 0; n--) {
      const value = entry(r);
      if (value === null) return -1;
      largest = Math.max(largest, value);
    }
    return largest;
  } catch {
    return -1;
  }
}

// The end of the last data segment, all of them active with a constant offset; -1 when
// some segment is placed otherwise (by code, which this does not follow).
function dataEnd(bytes, section) {
  return largestOfEntries(bytes, section, (r) => {
    const kind = r.u();
    if (kind === 2 && r.u() !== 0) return null;
    if ((kind !== 0 && kind !== 2) || r.byte() !== 0x41) return null;
    const offset = r.s32();
    if (r.byte() !== 0x0b) return null;
    const size = r.u();
    r.skip(size);
    return offset + size;
  });
}

// The largest constant start of an i32 global (the stack pointer's is the stack's top).
function stackTop(bytes, section) {
  return largestOfEntries(bytes, section, (r) => {
    const type = r.byte();
    r.byte();
    const op = r.byte();
    if (type !== 0x7f || op !== 0x41) return null;
    const top = r.s32();
    return r.byte() === 0x0b ? top : null;
  });
}

