#!/usr/bin/env node
// The DWG reader process: reads the DWG files its callers name and answers each with the
// drawing as DXF, or the reason it cannot be read. Started once and kept by its caller; with
// --listen=PATH it also serves the caller's child processes (each connects to the socket
// it is given as file descriptor 3, bound at PATH), and their drawings are read at once,
// each by a thread of its own.
//
// Requests on a connection (one at a time, each answered before the next is read):
//   VARS <n>\n<n bytes of JSON>   the dimension variables to bring: [{name, code, kind,
//                                 headerCode, since}]; answered "OK 0\n"
//   READ <n>\n<n bytes of path>   a drawing; answered "OK <n>\n<n bytes of DXF>" or
//                                 "ERR <n>\n<n bytes of UTF-8 text>"
// A connection opens with "READY <library version>\n". The process ends when its caller's
// connection (standard input and output) closes, and then removes PATH.
import fs from 'node:fs';
import net from 'node:net';
import path from 'node:path';
import { compileLibrary } from './wasm.mjs';
import { LocalPool, ThreadPool, coreCount } from './pool.mjs';

const LIBRARY_VERSION = '0.7.14';
/// Threads started with the process when it serves children, who come in numbers: they start
/// while the library compiles, so their start costs no time (beyond it, a thread is started
/// only for drawings that have waited). With two, a batch of 24 small drawings took about
/// 0.03 s longer than with three or four; six were no sooner, and took more of the cores.
const PRESTART_SHARED = 4;

// Serves one connection: `input` is read, answers go to `output`.
function serveConnection(pool, input, output) {
  let vars = '[]';
  let buffered = Buffer.alloc(0);
  const send = (word, body) =>
    new Promise((resolve) => {
      const ok = output.write(Buffer.concat([Buffer.from(`${word} ${body.length}\n`), body]));
      if (ok) resolve(); else output.once('drain', resolve);
    });
  // One request from the buffered input, when it is whole.
  const take = () => {
    const nl = buffered.indexOf(10);
    if (nl < 0) return null;
    const [word, size] = buffered.subarray(0, nl).toString('latin1').split(' ');
    const n = Number(size);
    if (buffered.length < nl + 1 + n) return null;
    const body = buffered.subarray(nl + 1, nl + 1 + n);
    buffered = buffered.subarray(nl + 1 + n);
    return { word, body };
  };
  let busy = false;
  const pump = async () => {
    if (busy) return;
    busy = true;
    for (let req = take(); req; req = take()) {
      if (req.word === 'VARS') {
        vars = req.body.toString('utf8');
        await send('OK', Buffer.alloc(0));
      } else if (req.word === 'READ') {
        const answer = await pool.read(req.body.toString('utf8'), vars);
        if (answer.ok) await send('OK', answer.dxf);
        else await send('ERR', Buffer.from(answer.text, 'utf8'));
      } else {
        await send('ERR', Buffer.from('unknown request ' + req.word, 'utf8'));
      }
    }
    busy = false;
  };
  input.on('data', (chunk) => {
    buffered = buffered.length ? Buffer.concat([buffered, chunk]) : chunk;
    pump();
  });
  // A connection that breaks is the caller's to notice.
  output.on('error', () => {});
  input.on('error', () => {});
  return send('READY', Buffer.from(LIBRARY_VERSION));
}

function serve(listenPath) {
  // Anything the library prints would land in the answers.
  console.log = console.info = console.warn = console.debug = () => {};
  const compiled = compileLibrary({ ahead: Boolean(listenPath) });
  compiled.catch(() => {});
  const pool = listenPath ? new ThreadPool(compiled, coreCount()) : new LocalPool(compiled);
  pool.prestart(listenPath ? PRESTART_SHARED : 1);
  serveConnection(pool, process.stdin, process.stdout);
  const removeSocket = () => {
    if (!listenPath) return;
    try { fs.unlinkSync(listenPath); } catch { /* already gone */ }
    try { fs.rmdirSync(path.dirname(listenPath)); } catch { /* not empty or gone */ }
  };
  if (listenPath) {
    const server = net.createServer((socket) => serveConnection(pool, socket, socket));
    // Without it the children cannot be served: their connections must fail, not wait.
    server.on('error', () => {
      try { fs.closeSync(3); } catch { /* closed */ }
    });
    server.listen({ fd: 3 });
  }
  // The caller closing its connection ends the reader at once: nothing is left to finish.
  process.stdin.on('end', () => {
    removeSocket();
    process.exit(0);
  });
}

if (process.argv[1] && process.argv[1].endsWith('main.mjs')) {
  const listen = process.argv.slice(2).find((a) => a.startsWith('--listen='));
  serve(listen ? listen.slice('--listen='.length) : null);
}
