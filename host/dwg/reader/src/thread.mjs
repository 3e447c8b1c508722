// A thread of the reader process: reads the drawings the process hands it, one at a time,
// with one instance of the library it keeps.
import { parentPort } from 'node:worker_threads';
import { Reader } from './library.mjs';

// The first message is the compiled library.
const { compiled } = await new Promise((resolve) => parentPort.once('message', resolve));
const reader = await Reader.create(compiled);
// The dimension variables come as the text the caller sent: parsed again when it changes.
let varsText = null;
let vars = [];

parentPort.on('message', async ({ path, dimvars }) => {
  if (dimvars !== varsText) {
    vars = JSON.parse(dimvars);
    varsText = dimvars;
  }
  const answer = await reader.read(path, vars);
  if (!answer.ok) {
    parentPort.postMessage(answer);
    return;
  }
  // Handed over, not copied: the buffer must be the bytes' own.
  const dxf = answer.dxf;
  const own = dxf.byteOffset === 0 && dxf.buffer.byteLength === dxf.length
    ? dxf.buffer : dxf.buffer.slice(dxf.byteOffset, dxf.byteOffset + dxf.length);
  parentPort.postMessage({ ok: true, body: own }, [own]);
});
parentPort.postMessage({ ready: true });
