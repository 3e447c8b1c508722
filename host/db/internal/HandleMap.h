// Open-addressing map from handles to stubs: the look-up behind every handle reference.
#pragma once

#include <cstdint>
#include <vector>

struct OdDbStub;

namespace kt {

/// Handle -> stub, with linear probing. Handle 0 is the empty marker (no object has it).
class HandleMap {
 public:
  OdDbStub* find(uint64_t handle) const {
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
    if ((m_count + 1) * 4 >= m_slots.size() * 3) grow();
    std::size_t mask = m_slots.size() - 1;
    for (std::size_t i = hash(handle) & mask;; i = (i + 1) & mask) {
      Slot& s = m_slots[i];
      if (s.handle == handle) return false;
      if (s.handle == 0) {
        s.handle = handle;
        s.stub = stub;
        ++m_count;
        return true;
      }
    }
  }
  void reserve(std::size_t n) {
    std::size_t want = 16;
    while (want * 3 < n * 4 + 4) want <<= 1;
    if (want > m_slots.size()) rehash(want);
  }
  std::size_t size() const { return m_count; }

 private:
  struct Slot {
    uint64_t handle = 0;
    OdDbStub* stub = nullptr;
  };
  // Files number their objects one after another: runs of eight handles share a run of
  // slots (two cache lines), and the runs are scattered, so that strided handles do not
  // pile up either.
  static std::size_t hash(uint64_t h) {
    uint64_t run = h >> 3;
    run ^= run >> 33;
    run *= 0xff51afd7ed558ccdULL;
    run ^= run >> 33;
    return static_cast<std::size_t>((run << 3) | (h & 7));
  }
  void grow() { rehash(m_slots.empty() ? 1024 : m_slots.size() * 2); }
  void rehash(std::size_t size) {
    std::vector<Slot> old;
    old.swap(m_slots);
    m_slots.assign(size, Slot());
    m_count = 0;
    for (const Slot& s : old) {
      if (s.handle) insert(s.handle, s.stub);
    }
  }

  std::vector<Slot> m_slots;
  std::size_t m_count = 0;
};

}  // namespace kt
