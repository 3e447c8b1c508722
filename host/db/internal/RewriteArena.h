// Bytes of objects written back after a change, addressed past the file's bytes (internal).
#pragma once

#include "db/DbExport.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace kt {

/// Append-only store of byte runs in chunks that never move. Offsets continue those of the
/// file read (from `base`, one past its end, so that no run ever follows on from the file's
/// last bytes), and consecutive chunks leave a gap, so that runs next to each other in
/// offsets are next to each other in memory.
class KT_DB_EXPORT RewriteArena {
 public:
  /// The offset of the copy of `bytes`; `base` (the file's size + 1) fixes where offsets
  /// start, the first time only.
  uint64_t append(std::string_view bytes, uint64_t base) {
    if (m_chunks.empty() || m_chunks.back().used + bytes.size() > m_chunks.back().size) {
      uint64_t start = m_chunks.empty() ? base
                                        : m_chunks.back().start + m_chunks.back().size + 1;
      std::size_t size = std::max<std::size_t>(kChunk, bytes.size());
      m_chunks.push_back(Chunk{start, std::unique_ptr<char[]>(new char[size]), size, 0});
    }
    Chunk& c = m_chunks.back();
    std::memcpy(c.data.get() + c.used, bytes.data(), bytes.size());
    uint64_t at = c.start + c.used;
    c.used += bytes.size();
    return at;
  }
  /// The bytes at an offset this arena gave.
  const char* at(uint64_t offset) const {
    auto it = std::upper_bound(m_chunks.begin(), m_chunks.end(), offset,
                               [](uint64_t o, const Chunk& c) { return o < c.start; });
    const Chunk& c = *(it - 1);
    return c.data.get() + (offset - c.start);
  }
  std::size_t bytes() const {
    std::size_t n = 0;
    for (const Chunk& c : m_chunks) n += c.used;
    return n;
  }

 private:
  static constexpr std::size_t kChunk = 4u << 20;
  struct Chunk {
    uint64_t start;
    std::unique_ptr<char[]> data;
    std::size_t size;
    std::size_t used;
  };
  std::vector<Chunk> m_chunks;
};

}  // namespace kt
