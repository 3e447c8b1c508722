// The users index: one pass over every object's groups, then kept current per change.
#include "db/internal/OdDbReferenceIndex.h"

#include "db/OdDbObject.h"
#include "db/OdDbSymbolTable.h"
#include "db/internal/References.h"

#include <algorithm>

namespace {

constexpr uintptr_t kOut = 1;  // marks a taken-out entry of a sorted user list

OdDbStub* untag(OdDbStub* p) {
  return reinterpret_cast<OdDbStub*>(reinterpret_cast<uintptr_t>(p) & ~kOut);
}
bool isOut(OdDbStub* p) { return (reinterpret_cast<uintptr_t>(p) & kOut) != 0; }
OdDbStub* tagOut(OdDbStub* p) {
  return reinterpret_cast<OdDbStub*>(reinterpret_cast<uintptr_t>(p) | kOut);
}

bool openForWrite(const OdDbStub* s) { return s->object && s->object->isWriteEnabled(); }

}  // namespace

void OdDbReferenceIndex::UserList::insert(OdDbStub* u) {
  ByHandle less;
  auto it = std::lower_bound(sorted.begin(), sorted.end(), u,
                             [&](OdDbStub* e, OdDbStub* v) { return less(untag(e), v); });
  if (it != sorted.end() && untag(*it) == u) {
    if (isOut(*it)) {
      *it = u;
      --dead;
    }
    return;
  }
  added.insert(u);
}

void OdDbReferenceIndex::UserList::remove(OdDbStub* u) {
  ByHandle less;
  auto it = std::lower_bound(sorted.begin(), sorted.end(), u,
                             [&](OdDbStub* e, OdDbStub* v) { return less(untag(e), v); });
  if (it != sorted.end() && *it == u) {
    *it = tagOut(u);
    ++dead;
    if (dead > 32 && dead * 2 > sorted.size()) {
      sorted.erase(std::remove_if(sorted.begin(), sorted.end(), isOut), sorted.end());
      dead = 0;
    }
    return;
  }
  added.erase(u);
}

void OdDbReferenceIndex::UserList::normalize() {
  if (!dead && added.empty()) return;
  std::vector<OdDbStub*> out;
  out.reserve(size());
  auto a = added.begin();
  ByHandle less;
  for (OdDbStub* e : sorted) {
    if (isOut(e)) continue;
    while (a != added.end() && less(*a, e)) out.push_back(*a++);
    out.push_back(e);
  }
  out.insert(out.end(), a, added.end());
  sorted.swap(out);
  added.clear();
  dead = 0;
}

OdDbReferenceIndex::OdDbReferenceIndex(OdDbDatabaseImpl& db) : m_db(db) { build(); }

void OdDbReferenceIndex::build() {
  kt::refs::NameResolver names(m_db, true);
  Refs refs;
  m_db.stubs.forEach([&](OdDbStub* s) {
    s->set(kStubIndexed, false);
    if (s->has(kStubErased) || s->has(kStubVirtual)) return;
    // Objects open for write are put in when they are closed.
    if (openForWrite(s)) return;
    collect(s, names, refs);
    s->set(kStubIndexed);
    for (OdDbStub* t : refs.targets) m_users[t].sorted.push_back(s);
    for (const NameKey& k : refs.unresolved) m_unresolved[k].sorted.push_back(s);
  });
  // The pool holds objects in file order, which is nearly always handle order.
  ByHandle less;
  auto order = [&](UserList& l) {
    if (!std::is_sorted(l.sorted.begin(), l.sorted.end(), less)) {
      std::sort(l.sorted.begin(), l.sorted.end(), less);
    }
  };
  for (auto& e : m_users) order(e.second);
  for (auto& e : m_unresolved) order(e.second);
}

void OdDbReferenceIndex::collect(OdDbStub* s, kt::refs::NameResolver& names, Refs& out) {
  out.targets.clear();
  out.unresolved.clear();
  kt::refs::forEachSite(m_db, s, names, [&](const kt::refs::Site& site) {
    if (site.target) {
      if (std::find(out.targets.begin(), out.targets.end(), site.target) ==
          out.targets.end()) {
        out.targets.push_back(site.target);
      }
    } else if (site.table != kTableKindCount) {
      NameKey k(site.table, kt::refs::nameKey(m_db, site.value));
      if (std::find(out.unresolved.begin(), out.unresolved.end(), k) ==
          out.unresolved.end()) {
        out.unresolved.push_back(std::move(k));
      }
    }
  });
}

void OdDbReferenceIndex::objectWillChange(OdDbStub* s) {
  if (!s->has(kStubIndexed)) return;
  Refs refs;
  kt::refs::NameResolver names(m_db);
  collect(s, names, refs);
  s->set(kStubIndexed, false);
  for (OdDbStub* t : refs.targets) {
    auto it = m_users.find(t);
    if (it != m_users.end()) it->second.remove(s);
  }
  for (const NameKey& k : refs.unresolved) {
    auto it = m_unresolved.find(k);
    if (it != m_unresolved.end()) it->second.remove(s);
  }
}

void OdDbReferenceIndex::objectChanged(OdDbStub* s) {
  if (s->has(kStubIndexed) || s->has(kStubErased) || s->has(kStubVirtual)) return;
  if (openForWrite(s)) return;
  Refs refs;
  kt::refs::NameResolver names(m_db);
  collect(s, names, refs);
  s->set(kStubIndexed);
  for (OdDbStub* t : refs.targets) m_users[t].insert(s);
  for (const NameKey& k : refs.unresolved) m_unresolved[k].insert(s);
}

std::vector<OdDbStub*> OdDbReferenceIndex::takeOutUsersOfName(OdDbTableKind table,
                                                               const std::string& key) {
  std::vector<OdDbStub*> out;
  auto take = [&](UserList* l) {
    if (!l) return;
    l->normalize();
    std::vector<OdDbStub*> users = l->sorted;
    for (OdDbStub* u : users) {
      if (!u->has(kStubIndexed)) continue;
      objectWillChange(u);
      out.push_back(u);
    }
  };
  if (m_db.tables[table]) {
    if (const auto* records = m_db.table(table)->recordsWithKey(key)) {
      std::vector<OdDbStub*> named = *records;
      for (OdDbStub* r : named) {
        auto it = m_users.find(r);
        take(it == m_users.end() ? nullptr : &it->second);
      }
    }
  }
  auto it = m_unresolved.find(NameKey(table, key));
  take(it == m_unresolved.end() ? nullptr : &it->second);
  return out;
}

std::size_t OdDbReferenceIndex::count(const OdDbStub* target) const {
  auto it = m_users.find(target);
  return it == m_users.end() ? 0 : it->second.size();
}

std::vector<OdDbStub*> OdDbReferenceIndex::users(const OdDbStub* target) {
  auto it = m_users.find(target);
  if (it == m_users.end()) return {};
  it->second.normalize();
  return it->second.sorted;
}

OdDbNameChangeScope::OdDbNameChangeScope(OdDbDatabaseImpl& db, OdDbStub* record,
                                         std::initializer_list<OdString> names)
    : m_db(db) {
  if (!db.refIndex || !record) return;
  OdDbTableKind table = kt::refs::tableOf(db, record->owner);
  if (table == kTableKindCount) return;
  std::vector<std::string> keys;
  for (const OdString& n : names) {
    if (n.isEmpty()) continue;
    std::string k = odNameKey(n.view());
    if (std::find(keys.begin(), keys.end(), k) != keys.end()) continue;
    keys.push_back(k);
    auto taken = db.refIndex->takeOutUsersOfName(table, k);
    m_users.insert(m_users.end(), taken.begin(), taken.end());
  }
}

void OdDbNameChangeScope::finish() {
  std::vector<OdDbStub*> users;
  users.swap(m_users);
  if (!m_db.refIndex) return;
  for (OdDbStub* u : users) m_db.refIndex->objectChanged(u);
}
