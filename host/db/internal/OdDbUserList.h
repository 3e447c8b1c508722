// The users of one object, in handle order, cheap to change one at a time (internal).
#pragma once

#include "db/DbExport.h"
#include "db/internal/OdDbStub.h"

#include <cstddef>
#include <vector>

/// A set of objects ordered by handle (then address). Two runs: the one built or last
/// merged, in order, and the one added since, in order until an insertion comes out of
/// order (sorted when next searched). Removed entries are marked in place (the low bit of
/// the pointer) and dropped when they are half a run. Putting in and taking out cost a
/// logarithm, amortised, even for a layer with 100,000 users; a user is put in at most once.
class KT_DB_EXPORT OdDbUserList {
 public:
  /// Appends in build order (the same user may come more than once); call finishBuild()
  /// once all are in.
  void appendBuilt(OdDbStub* const* begin, OdDbStub* const* end);
  void reserveBuilt(std::size_t n) { m_sorted.reserve(n); }
  void finishBuild();

  void insert(OdDbStub* u);
  void remove(OdDbStub* u);
  std::size_t size() const {
    return m_sorted.size() - m_deadSorted + m_added.size() - m_deadAdded;
  }
  /// The users in handle order (the runs are merged first).
  const std::vector<OdDbStub*>& users();

 private:
  static bool less(const OdDbStub* a, const OdDbStub* b) {
    return a->handle != b->handle ? a->handle < b->handle : a < b;
  }
  /// Marks u in the ordered run; false when it is not there (or already marked).
  static bool markOut(std::vector<OdDbStub*>& run, OdDbStub* u);
  static void compact(std::vector<OdDbStub*>& run, std::size_t& dead);

  std::vector<OdDbStub*> m_sorted;
  std::vector<OdDbStub*> m_added;
  std::size_t m_deadSorted = 0, m_deadAdded = 0;
  bool m_addedInOrder = true;
};
