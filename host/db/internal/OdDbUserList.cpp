// The users of one object: two ordered runs with entries marked out in place.
#include "db/internal/OdDbUserList.h"

#include <algorithm>
#include <cstdint>

namespace {

constexpr uintptr_t kOut = 1;

OdDbStub* untag(OdDbStub* p) {
  return reinterpret_cast<OdDbStub*>(reinterpret_cast<uintptr_t>(p) & ~kOut);
}
bool isOut(OdDbStub* p) { return (reinterpret_cast<uintptr_t>(p) & kOut) != 0; }
OdDbStub* tagOut(OdDbStub* p) {
  return reinterpret_cast<OdDbStub*>(reinterpret_cast<uintptr_t>(p) | kOut);
}

}  // namespace

void OdDbUserList::appendBuilt(OdDbStub* const* begin, OdDbStub* const* end) {
  m_sorted.insert(m_sorted.end(), begin, end);
}

void OdDbUserList::finishBuild() {
  // The drawing's objects come in file order, which is nearly always handle order.
  if (!std::is_sorted(m_sorted.begin(), m_sorted.end(), less)) {
    std::sort(m_sorted.begin(), m_sorted.end(), less);
  }
  // A user may come twice from a build in pieces.
  m_sorted.erase(std::unique(m_sorted.begin(), m_sorted.end()), m_sorted.end());
}

bool OdDbUserList::markOut(std::vector<OdDbStub*>& run, OdDbStub* u) {
  auto it = std::lower_bound(run.begin(), run.end(), u,
                             [](OdDbStub* e, OdDbStub* v) { return less(untag(e), v); });
  // An entry marked out may sit before the live one of the same object.
  for (; it != run.end() && untag(*it) == u; ++it) {
    if (*it == u) {
      *it = tagOut(u);
      return true;
    }
  }
  return false;
}

void OdDbUserList::compact(std::vector<OdDbStub*>& run, std::size_t& dead) {
  run.erase(std::remove_if(run.begin(), run.end(), isOut), run.end());
  dead = 0;
}

void OdDbUserList::insert(OdDbStub* u) {
  // Back in the ordered run where it was marked out?
  auto it = std::lower_bound(m_sorted.begin(), m_sorted.end(), u,
                             [](OdDbStub* e, OdDbStub* v) { return less(untag(e), v); });
  if (it != m_sorted.end() && untag(*it) == u) {
    if (isOut(*it)) {
      *it = u;
      --m_deadSorted;
    }
    return;
  }
  if (!m_added.empty() && !less(untag(m_added.back()), u)) m_addedInOrder = false;
  m_added.push_back(u);
}

void OdDbUserList::remove(OdDbStub* u) {
  if (markOut(m_sorted, u)) {
    if (++m_deadSorted > 32 && m_deadSorted * 2 > m_sorted.size()) {
      compact(m_sorted, m_deadSorted);
    }
    return;
  }
  if (!m_addedInOrder) {
    compact(m_added, m_deadAdded);
    std::sort(m_added.begin(), m_added.end(), less);
    m_addedInOrder = true;
  }
  if (markOut(m_added, u) && ++m_deadAdded > 32 && m_deadAdded * 2 > m_added.size()) {
    compact(m_added, m_deadAdded);
  }
}

const std::vector<OdDbStub*>& OdDbUserList::users() {
  if (m_deadSorted) compact(m_sorted, m_deadSorted);
  if (m_added.empty()) return m_sorted;
  compact(m_added, m_deadAdded);
  if (!m_addedInOrder) std::sort(m_added.begin(), m_added.end(), less);
  m_addedInOrder = true;
  std::vector<OdDbStub*> out(m_sorted.size() + m_added.size());
  std::merge(m_sorted.begin(), m_sorted.end(), m_added.begin(), m_added.end(), out.begin(),
             less);
  m_sorted.swap(out);
  m_added.clear();
  return m_sorted;
}
