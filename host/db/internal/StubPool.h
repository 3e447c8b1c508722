// Chunked storage of stubs: stable addresses, few allocations for a million objects.
#pragma once

#include "db/DbExport.h"
#include "db/internal/OdDbStub.h"

#include <memory>
#include <vector>

namespace kt {

// Each chunk is an array that is never resized or freed while the pool lives. Growing m_chunks
// moves only the pointers to the arrays, so a stub's address holds until the pool is destroyed.
class KT_DB_EXPORT StubPool {
 public:
  OdDbStub* allocate() {
    if (m_used == kChunk || m_chunks.empty()) {
      m_chunks.emplace_back(new OdDbStub[kChunk]);
      m_used = 0;
    }
    ++m_count;
    return &m_chunks.back()[m_used++];
  }
  std::size_t size() const { return m_count; }
  template <class F>
  void forEach(F f) {
    for (std::size_t c = 0; c < m_chunks.size(); ++c) {
      // Only the last chunk can be partly filled: after 8193 allocations the first gives 8192
      // stubs and the second gives one.
      std::size_t n = c + 1 == m_chunks.size() ? m_used : kChunk;
      for (std::size_t i = 0; i < n; ++i) f(&m_chunks[c][i]);
    }
  }

 private:
  static constexpr std::size_t kChunk = 8192;
  std::vector<std::unique_ptr<OdDbStub[]>> m_chunks;
  std::size_t m_used = 0;
  std::size_t m_count = 0;
};

}  // namespace kt
