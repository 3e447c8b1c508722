#!/usr/bin/env node
// The DWG reader process: reads DWG files named on its standard input and answers each with
// the drawing as DXF, or the reason it cannot be read. Started once and kept by the caller.
//
// Requests (one at a time, each answered before the next is read):
//   VARS <n>\n<n bytes of JSON>   the dimension variables to bring: [{name, code, kind,
//                                 headerCode}]; answered "OK 0\n"
//   READ <n>\n<n bytes of path>   a drawing; answered "OK <n>\n<n bytes of DXF>" or
//                                 "ERR <n>\n<n bytes of UTF-8 text>", or "FAIL ..." (the
//                                 same, and the process ends: the library broke down)
// Before the first request it writes "READY <library version>\n".
import fs from 'node:fs';
import { LibreDwg, createModule } from '@mlightcad/libredwg-web';
import { DwgFile, DwgError, isR13OrNewer } from './dwgfile.mjs';
import { drawingToDxf } from './drawing.mjs';
import { drawingToDxfR12 } from './r12.mjs';

/// The library, compiled once: each drawing is read by an instance of its own, made from
/// the compiled module in milliseconds, because an instance that has read one R2018
/// drawing can fail on the next.
export async function loadLibrary() {
  const url = new URL('../node_modules/@mlightcad/libredwg-web/wasm/libredwg-web.wasm',
                      import.meta.url);
  const compiled = await WebAssembly.compile(fs.readFileSync(url));
  return {
    async instance() {
      const wasm = await createModule({
        print: () => {},
        printErr: () => {},
        // What this returns (a promise of the exports) is what the module goes on with.
        instantiateWasm(imports, done) {
          return WebAssembly.instantiate(compiled, imports).then((inst) => done(inst, compiled));
        },
      });
      return new LibreDwg(wasm);
    },
  };
}

/// The DXF bytes of the DWG file at `path`; raises DwgError with a reason a user can act on.
export async function convertFile(library, path, dimvars) {
  let bytes;
  try {
    bytes = fs.readFileSync(path);
  } catch (e) {
    throw new DwgError(e.code === 'ENOENT' ? 'there is no such file' : e.message);
  }
  // The instance goes with the drawing: nothing is freed one by one.
  const f = new DwgFile(await library.instance(), bytes);
  return isR13OrNewer(f.acadver) ? drawingToDxf(f, dimvars) : drawingToDxfR12(f);
}

async function serve() {
  const lib = await loadLibrary();
  let dimvars = [];
  let input = Buffer.alloc(0);
  const out = process.stdout;
  const send = (word, body) =>
    new Promise((resolve) => {
      const ok = out.write(Buffer.concat([Buffer.from(`${word} ${body.length}\n`), body]));
      if (ok) resolve(); else out.once('drain', resolve);
    });
  await send('READY', Buffer.from('0.7.14'));

  // Takes one request from the buffered input when it is complete.
  const take = () => {
    const nl = input.indexOf(10);
    if (nl < 0) return null;
    const [word, size] = input.subarray(0, nl).toString('latin1').split(' ');
    const n = Number(size);
    if (input.length < nl + 1 + n) return null;
    const body = input.subarray(nl + 1, nl + 1 + n);
    input = input.subarray(nl + 1 + n);
    return { word, body };
  };

  let busy = false;
  const pump = async () => {
    if (busy) return;
    busy = true;
    for (let req = take(); req; req = take()) {
      if (req.word === 'VARS') {
        dimvars = JSON.parse(req.body.toString('utf8'));
        await send('OK', Buffer.alloc(0));
      } else if (req.word === 'READ') {
        try {
          await send('OK', await convertFile(lib, req.body.toString('utf8'), dimvars));
        } catch (e) {
          if (e instanceof DwgError) {
            await send('ERR', Buffer.from(e.message, 'utf8'));
          } else {
            // The library failed inside: its memory may be broken, so this process ends and
            // the caller starts another for the next drawing.
            const what = String((e && e.message) || e).split('\n')[0];
            await send('FAIL', Buffer.from('the DWG reader failed on this file (' + what + ')'));
            process.exit(70);
          }
        }
      } else {
        await send('ERR', Buffer.from('unknown request ' + req.word, 'utf8'));
      }
    }
    busy = false;
  };
  process.stdin.on('data', (chunk) => {
    input = Buffer.concat([input, chunk]);
    pump();
  });
  // The caller closing the pipe ends the reader at once: nothing is left to finish.
  process.stdin.on('end', () => process.exit(0));
}

if (import.meta.url === `file://${process.argv[1]}` || process.argv[1]?.endsWith('main.mjs')) {
  serve();
}
