// Work cut into parts of about equal bytes and run on threads of their own, surviving a system
// that will not start another thread.
#pragma once

#include "db/DbExport.h"

#include <cstddef>
#include <cstdint>
#include <exception>
#include <thread>
#include <vector>

namespace kt::threads {

/// The cores one drawing's work may take (OdDbDatabase::setCoresPerDrawing), at least 1.
KT_DB_EXPORT unsigned coresPerDrawing();

// The bounds of `parts` runs over `count` items of about equal bytes, bytesOf(i) each (plus a
// little for the item itself): parts + 1 indices, the first 0 and the last count.
template <class BytesOf>
std::vector<std::size_t> boundsByBytes(std::size_t count, std::size_t parts, BytesOf bytesOf) {
  std::vector<std::size_t> bounds{0};
  uint64_t total = 0;
  for (std::size_t i = 0; i < count; ++i) total += uint64_t(bytesOf(i)) + 64;
  uint64_t sum = 0;
  for (std::size_t i = 0; i < count && bounds.size() < parts; ++i) {
    sum += uint64_t(bytesOf(i)) + 64;
    if (sum * parts >= total * bounds.size()) bounds.push_back(i + 1);
  }
  while (bounds.size() <= parts) bounds.push_back(count);
  bounds.back() = count;
  return bounds;
}

// Starts a thread running f(i); the seam lets a test stand for a system out of threads.
struct StartThread {
  template <class F>
  std::thread operator()(F& f, std::size_t i) const {
    return std::thread(f, i);
  }
};

// Runs f(0) .. f(n - 1): f(0) on this thread, the others on threads of their own. A part no
// thread could be started for (too many threads, too little memory for a stack) runs on this
// thread after f(0): the work is done either way, only slower, where a vector of joinable
// threads unwound by the error would end the program. The first exception a part raises is
// raised again here once every part has ended.
template <class F, class Start = StartThread>
void onThreads(std::size_t n, F f, Start start = Start()) {
  std::vector<std::exception_ptr> errors(n);
  auto run = [&](std::size_t i) {
    try {
      f(i);
    } catch (...) {
      errors[i] = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  std::size_t started = 1;
  try {
    pool.reserve(n > 0 ? n - 1 : 0);
    for (; started < n; ++started) pool.push_back(start(run, started));
  } catch (...) {
    // The parts from `started` on run here.
  }
  if (n > 0) run(0);
  for (std::size_t i = started; i < n; ++i) run(i);
  for (std::thread& t : pool) t.join();
  for (const std::exception_ptr& e : errors) {
    if (e) std::rethrow_exception(e);
  }
}

}  // namespace kt::threads
