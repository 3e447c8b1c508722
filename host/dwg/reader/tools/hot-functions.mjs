// Writes src/hotfunctions.mjs: which of the DWG library's functions reading drawings calls,
// for the reader to compile those ahead. Run it again when the library changes:
//   node tools/hot-functions.mjs READER_DIR DRAWING...
// READER_DIR: an installed reader (the build's bin/dwgread, which has node_modules);
// DRAWING: DWG files of every kind worth reading fast (tests/data/dwg has them).
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const OUT = fileURLToPath(new URL('../src/hotfunctions.mjs', import.meta.url));

// In the child: the drawings read by an instance whose functions are compiled when first
// called; node's map of the code it made then names each function compiled.
async function readAll(dir, files) {
  const { WASM, withStartMemory } = await import(pathToFileURL(`${dir}/src/wasm.mjs`));
  const { Reader } = await import(pathToFileURL(`${dir}/src/library.mjs`));
  const module = await WebAssembly.compile(withStartMemory(fs.readFileSync(WASM), 256));
  const reader = await Reader.create(module);
  for (const f of files) {
    const answer = await reader.read(f, []);
    if (!answer.ok) throw new Error(`${f}: ${answer.text}`);
  }
}

async function main([dir, ...files]) {
  if (!dir || !files.length) {
    console.error('usage: node tools/hot-functions.mjs READER_DIR DRAWING...');
    return 2;
  }
  dir = path.resolve(dir);
  const child = spawnSync(process.execPath,
                          ['--perf-basic-prof', '--logfile=/dev/null', '--no-logfile-per-isolate',
                           '--liftoff-only', '--wasm-lazy-compilation',
                           '--stack-size=4000', fileURLToPath(import.meta.url), '--child', dir,
                           ...files.map((f) => path.resolve(f))],
                          { stdio: ['ignore', 'ignore', 'inherit'] });
  // Where node writes it, whatever TMPDIR says.
  const map = `/tmp/perf-${child.pid}.map`;
  if (child.status !== 0) {
    fs.rmSync(map, { force: true });
    console.error('reading the drawings failed');
    return 1;
  }
  const text = fs.readFileSync(map, 'utf8');
  fs.rmSync(map);
  const { WASM, codeShape } = await import(pathToFileURL(`${dir}/src/wasm.mjs`));
  const bytes = fs.readFileSync(WASM);
  const imported = WebAssembly.Module.imports(new WebAssembly.Module(bytes))
    .filter((i) => i.kind === 'function').length;
  const called = new Set();
  for (const m of text.matchAll(/wasm-function\[(\d+)\]/g)) called.add(Number(m[1]) - imported);
  const eager = [...called].filter((f) => f >= 0).sort((a, b) => a - b);
  const { declared, codeSize } = codeShape(bytes);
  const lines = [];
  for (let i = 0; i < eager.length; i += 14) {
    lines.push('    ' + eager.slice(i, i + 14).join(', '));
  }
  const from = `from ${files.length} drawings`;
  fs.writeFileSync(OUT, `// Written by tools/hot-functions.mjs ${from}: which of the DWG
// library's functions reading them calls (indexes among its own functions). The reader
// compiles them ahead; a library whose count of functions or size of code differs gets no
// such list and compiles every function when first called.
export const HOT_FUNCTIONS = {
  declared: ${declared},
  codeSize: ${codeSize},
  eager: [
${lines.join(',\n')},
  ],
};
`);
  console.log(`${eager.length} of ${declared} functions written to ${OUT}`);
  return 0;
}

if (process.argv[2] === '--child') {
  await readAll(process.argv[3], process.argv.slice(4));
} else {
  process.exitCode = await main(process.argv.slice(2));
}
