// Map from handles to stubs: the look-up behind every handle reference.
#pragma once

#include "db/DbExport.h"

#include <cstdint>
#include <vector>

struct OdDbStub;

namespace kt {

/// Handle -> stub. Files number their objects one after another from a small start, so
/// most handles index an array directly (one load, no hashing, 8 bytes a handle); the few
/// far beyond the others go to an open-addressing table with linear probing. Handle 0 is
/// the empty marker (no object has it).
class KT_DB_EXPORT HandleMap {
 public:
  OdDbStub* find(uint64_t handle) const {
    if (handle < m_dense.size()) return m_dense[handle];
    if (m_slots.empty() || handle == 0) return nullptr;
    std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash(handle) & mask;; i = (i + 1) & mask) {
      const Slot& s = m_slots[i];
      if (s.handle == handle) return s.stub;
      if (s.handle == 0) return nullptr;
    }
  }
  /// Adds handle -> stub; false (and nothing changed) when the handle is already there.
  bool insert(uint64_t handle, OdDbStub* stub) {
    if (handle == 0) return false;
    if (handle >= m_dense.size() && handle < denseLimit()) growDense(handle);
    if (handle < m_dense.size()) {
      if (m_dense[handle]) return false;
      m_dense[handle] = stub;
      ++m_count;
      return true;
    }
    if (!insertSparse(handle, stub)) return false;
    ++m_count;
    return true;
  }
  /// Room for about n handles numbered from the start.
  void reserve(std::size_t n) {
    if (n > m_dense.size()) m_dense.resize(n, nullptr);
  }
  std::size_t size() const { return m_count; }

 private:
  struct Slot {
    uint64_t handle = 0;
    OdDbStub* stub = nullptr;
  };
  // The array covers handles up to a few times the number of objects: gaps cost 8 bytes
  // each, a sparse entry 32 (slots at most three quarters full).
  uint64_t denseLimit() const { return 4 * static_cast<uint64_t>(m_count) + 65536; }
  void growDense(uint64_t handle) {
    std::size_t size = m_dense.size() < 1024 ? 1024 : m_dense.size();
    while (size <= handle) size *= 2;
    m_dense.resize(size, nullptr);
    // Sparse entries the array now covers move into it.
    if (m_sparseCount == 0) return;
    std::vector<Slot> old;
    old.swap(m_slots);
    m_sparseCount = 0;
    if (!old.empty()) m_slots.assign(old.size(), Slot());
    for (const Slot& s : old) {
      if (!s.handle) continue;
      if (s.handle < m_dense.size()) {
        m_dense[s.handle] = s.stub;
      } else {
        insertSparse(s.handle, s.stub);
      }
    }
  }
  bool insertSparse(uint64_t handle, OdDbStub* stub) {
    if ((m_sparseCount + 1) * 4 >= m_slots.size() * 3) {
      rehash(m_slots.empty() ? 64 : m_slots.size() * 2);
    }
    std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash(handle) & mask;; i = (i + 1) & mask) {
      Slot& s = m_slots[i];
      if (s.handle == handle) return false;
      if (s.handle == 0) {
        s.handle = handle;
        s.stub = stub;
        ++m_sparseCount;
        return true;
      }
    }
  }
  void rehash(std::size_t size) {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(size, Slot());
    m_sparseCount = 0;
    for (const Slot& s : old) {
      if (s.handle) insertSparse(s.handle, s.stub);
    }
  }
  static std::size_t hash(uint64_t h) {
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdULL;
    h ^= h >> 33;
    return static_cast<std::size_t>(h);
  }

  std::vector<OdDbStub*> m_dense;
  std::vector<Slot> m_slots;
  std::size_t m_count = 0;
  std::size_t m_sparseCount = 0;
};

}  // namespace kt
