// Who reads the drawings: this thread for a caller alone, else threads that share the
// library, compiled once; a thread is added when a drawing has waited for one about as long
// as starting one takes, up to one per core.
import os from 'node:os';
import { Worker } from 'node:worker_threads';

const THREAD = new URL('./thread.mjs', import.meta.url);
/// About what a thread takes to start, in milliseconds: drawings read in less time than
/// that are read sooner by the threads there are (a new one's first drawings are slower).
const WAIT_FOR_THREAD_MS = 150;

export function coreCount() {
  return typeof os.availableParallelism === 'function' ? os.availableParallelism()
                                                        : os.cpus().length;
}

/// Reads on this thread, one drawing after the other: for a caller alone, who asks for one
/// at a time, a thread of its own would only add its start.
export class LocalPool {
  constructor(compiled) {
    this.reader = Promise.all([compiled, import('./library.mjs')])
      .then(([module, { Reader }]) => Reader.create(module));
    this.reader.catch(() => {});
  }

  prestart() {}

  async read(path, dimvars) {
    let reader;
    try {
      reader = await this.reader;
    } catch (e) {
      return { ok: false, text: `the DWG library could not be started (${e.message || e})` };
    }
    if (dimvars !== this.varsText) {
      this.vars = JSON.parse(dimvars);
      this.varsText = dimvars;
    }
    return reader.read(path, this.vars);
  }
}

export class ThreadPool {
  /// `compiled`: a promise of the compiled library. `max`: the most threads at once.
  constructor(compiled, max) {
    this.compiled = compiled;
    this.max = Math.max(1, max);
    this.threads = new Set();
    this.idle = [];
    this.queue = [];
    this.starting = 0;
    this.readyAt = 0;  // when a thread last became ready
  }

  /// Starts `count` threads ahead of the first drawing: they load their code while the
  /// library compiles.
  prestart(count = 1) {
    while (this.threads.size < Math.min(count, this.max)) this.startThread();
  }

  /// Reads the drawing at `path`: {ok: true, dxf: Buffer} or {ok: false, text}.
  read(path, dimvars) {
    return new Promise((resolve) => {
      this.queue.push({ path, dimvars, resolve, since: performance.now() });
      this.dispatch();
    });
  }

  dispatch() {
    while (this.queue.length && this.idle.length) this.idle.pop().take(this.queue.shift());
    if (!this.queue.length || this.starting || this.threads.size >= this.max) return;
    // One thread started at a time, and only for drawings that wait long.
    // Waiting while the first threads were starting is no sign that more are needed: a batch's
    // drawings all come before them, and a thread started then was ready only as the last were.
    const waited = performance.now() - Math.max(this.queue[0].since, this.readyAt);
    if (waited >= WAIT_FOR_THREAD_MS) {
      this.startThread();
    } else if (!this.timer) {
      this.timer = setTimeout(() => {
        this.timer = null;
        this.dispatch();
      }, WAIT_FOR_THREAD_MS - waited);
      // A timer left when the caller goes keeps nothing alive.
      this.timer.unref();
    }
  }

  startThread() {
    this.starting++;
    const t = { job: null, ready: false };
    t.worker = new Worker(THREAD, { stdout: true });
    // What the library prints is of no use to the caller, and the output is the protocol.
    t.worker.stdout.resume();
    const done = (answer) => {
      const job = t.job;
      t.job = null;
      if (job) job.resolve(answer);
    };
    const gone = (why) => {
      if (!this.threads.delete(t)) return;
      this.idle = this.idle.filter((other) => other !== t);
      if (!t.ready) {
        // A thread that could not start fails the drawings waiting, rather than being
        // started again and again: the next drawing tries once more.
        this.starting--;
        const text = `the DWG library could not be started (${why})`;
        for (const job of this.queue.splice(0)) job.resolve({ ok: false, text });
      }
      done({ ok: false, text: `the DWG reader failed on this file (${why})` });
      this.dispatch();
    };
    t.take = (job) => {
      t.job = job;
      t.worker.postMessage({ path: job.path, dimvars: job.dimvars });
    };
    t.worker.on('message', (m) => {
      if (m.ready) {
        t.ready = true;
        this.starting--;
        this.readyAt = performance.now();
        this.idle.push(t);
      } else {
        done(m.ok ? { ok: true, dxf: Buffer.from(m.body) } : { ok: false, text: m.text });
        this.idle.push(t);
      }
      this.dispatch();
    });
    t.worker.on('error', (e) => gone(String((e && e.message) || e).split('\n')[0]));
    t.worker.on('exit', (code) => gone(`its thread ended with status ${code}`));
    this.threads.add(t);
    // The thread loads its code while the library compiles, then gets the library.
    this.compiled.then((compiled) => t.worker.postMessage({ compiled }), (e) => {
      gone(String((e && e.message) || e));
      t.worker.terminate();
    });
  }
}
