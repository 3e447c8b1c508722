// The DWG library's WebAssembly, compiled once per process and shared by its threads.
import fs from 'node:fs';

const WASM = new URL('../node_modules/@mlightcad/libredwg-web/wasm/libredwg-web.wasm',
                     import.meta.url);

/// The memory an instance starts with, in 64 KiB pages. The library asks for 1 GiB: every
/// instance would map that much, and handing it back to the system is most of what a small
/// drawing costs. It grows its memory by itself when a drawing needs more.
const START_PAGES = 256;

/// The library compiled (a WebAssembly.Module, which worker threads share).
export async function compileLibrary() {
  return WebAssembly.compile(withStartMemory(await fs.promises.readFile(WASM), START_PAGES));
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

