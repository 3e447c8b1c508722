// The users index: one pass over every object's groups, then kept current per change.
#include "db/internal/OdDbReferenceIndex.h"

#include "db/internal/OdDbChangeWatch.h"
#include "db/internal/OnThreads.h"

#include "db/OdDbObject.h"
#include "db/OdDbSymbolTable.h"
#include "db/internal/References.h"

#include <algorithm>
#include <thread>

namespace {

// Keeps two maps: from each object to the objects whose groups refer to it, and from a table and
// name key to the objects using a name that has no record. build fills both in one pass, on
// several threads for a big drawing. After that a change is bracketed: objectWillChange reads the
// old groups again to find which lists to leave, and objectChanged files the object by its new
// groups. kStubIndexed on the stub tells on which side of that bracket an object stands.
// OdDbNameChangeScope does the same for all users of a name, because what they resolve to changes
// although their own groups do not.
bool openForWrite(const OdDbStub* s) { return s->object && s->object->isWriteEnabled(); }

}  // namespace

OdDbReferenceIndex::OdDbReferenceIndex(OdDbDatabaseImpl& db) : m_db(db) { build(); }

namespace {

bool indexable(const OdDbStub* s) {
  // Objects open for write are put in when they are closed.
  return !s->has(kStubErased) && !s->has(kStubVirtual) && !openForWrite(s);
}

}  // namespace

void OdDbReferenceIndex::build() {
  // Every thread reads the tables: they are opened before.
  for (OdDbStub* t : m_db.tables) {
    if (t) m_db.materialize(t);
  }
  std::vector<OdDbStub*> all;
  all.reserve(m_db.stubs.size());
  m_db.stubs.forEach([&](OdDbStub* s) { all.push_back(s); });
  // Reading every object's groups is nearly all the work and objects are independent: the
  // pool is cut into parts of about equal bytes, one per thread.
  std::size_t threads = 1;
  // Below 40000 stubs one thread does everything; from there on it is one per available core, at
  // most 8.
  if (all.size() >= 40000) {
    threads = std::clamp<std::size_t>(kt::threads::coresPerDrawing(), 1, 8);
  }
  const std::vector<std::size_t> bounds = kt::threads::boundsByBytes(
      all.size(), threads, [&](std::size_t i) { return all[i]->rawLength; });
  // Each thread files a user straight into the list of the name it found in its own table
  // of names (no look-up by record), or by target for handles. A user comes in a list
  // once in a row; two spellings of one name or a handle beside a name may list it twice,
  // which the merge drops.
  struct Piece {
    OdDbStub* target;
    std::vector<OdDbStub*> users;
  };
  struct Part {
    std::vector<Piece> named;
    std::unordered_map<const OdDbStub*, std::vector<OdDbStub*>> byHandle;
    std::map<NameKey, std::vector<OdDbStub*>> unresolved;
  };
  std::vector<Part> parts(threads);
  kt::threads::onThreads(threads, [&](std::size_t p) {
    kt::refs::NameResolver names(m_db, kt::refs::NameResolver::kByView);
    Part& part = parts[p];
    OdDbStub* s = nullptr;
    // All sites of one object are visited before the next object, so a repeat within a list can
    // only be its last entry; comparing with back() is enough.
    auto add = [&s](std::vector<OdDbStub*>& list) {
      if (list.empty() || list.back() != s) list.push_back(s);
    };
    std::function<void(const kt::refs::Site&)> site = [&](const kt::refs::Site& x) {
      // A site without a target is kept only when it names a table's record, since such a name may
      // gain a record later. Other dead references are dropped.
      if (!x.target) {
        if (x.table != kTableKindCount) {
          add(part.unresolved[NameKey(x.table, kt::refs::nameKey(m_db, x.value))]);
        }
        return;
      }
      int32_t* slot = x.table != kTableKindCount ? names.lastSlot() : nullptr;
      if (!slot) {
        add(part.byHandle[x.target]);
        return;
      }
      // A negative slot means this thread has no piece for the name yet. The slot holds an index,
      // not a pointer, because `named` may move its pieces as it grows.
      if (*slot < 0) {
        *slot = static_cast<int32_t>(part.named.size());
        part.named.push_back(Piece{x.target, {}});
      }
      add(part.named[static_cast<std::size_t>(*slot)].users);
    };
    for (std::size_t i = bounds[p]; i < bounds[p + 1]; ++i) {
      s = all[i];
      if (indexable(s)) kt::refs::forEachSite(m_db, s, names, site);
    }
  });
  // Flags are set here, not in the threads, which read other stubs' flags.
  for (OdDbStub* s : all) s->set(kStubIndexed, indexable(s));
  // The pieces of each target, in pool order; the threads then fill and order the lists,
  // each its own share of the targets.
  std::unordered_map<const OdDbStub*, std::size_t> slotOf;
  std::vector<std::pair<OdDbUserList*, std::vector<const std::vector<OdDbStub*>*>>> lists;
  auto piece = [&](const OdDbStub* target, const std::vector<OdDbStub*>& users) {
    auto it = slotOf.find(target);
    if (it == slotOf.end()) {
      it = slotOf.emplace(target, lists.size()).first;
      // The address of the map's value may be kept: an unordered_map does not move its elements
      // when it rehashes. All entries are made here, on one thread, so the threads below never
      // alter the map itself.
      lists.emplace_back(&m_users[target], std::vector<const std::vector<OdDbStub*>*>());
    }
    lists[it->second].second.push_back(&users);
  };
  for (Part& part : parts) {
    for (const Piece& x : part.named) piece(x.target, x.users);
    for (auto& e : part.byHandle) piece(e.first, e.second);
  }
  kt::threads::onThreads(threads, [&](std::size_t q) {
    // Thread q takes every `threads`-th list: with 4 threads, thread 1 fills lists 1, 5, 9 and so
    // on. No list has two writers, so no lock is needed.
    for (std::size_t i = q; i < lists.size(); i += threads) {
      std::size_t size = 0;
      for (const auto* users : lists[i].second) size += users->size();
      OdDbUserList& l = *lists[i].first;
      l.reserveBuilt(size);
      for (const auto* users : lists[i].second) {
        l.appendBuilt(users->data(), users->data() + users->size());
      }
      l.finishBuild();
    }
  });
  for (Part& part : parts) {
    for (auto& e : part.unresolved) {
      m_unresolved[e.first].appendBuilt(e.second.data(), e.second.data() + e.second.size());
    }
  }
  for (auto& e : m_unresolved) e.second.finishBuild();
}

// Gives each target and each missing name once, however many groups repeat it, so that callers do
// one insert or remove per list.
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

// Must run while the groups are still the old ones and the names still resolve as they did when
// filed. Otherwise collect would find other lists and the old entries would stay behind.
void OdDbReferenceIndex::objectWillChange(OdDbStub* s) {
  // The skip announced by userWillMove holds for one call only. The object stays flagged as
  // indexed, which userMoved relies on.
  if (s == m_moving) {
    m_moving = nullptr;
    return;
  }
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
  // An object moved by userMoved is still flagged, so closing it adds nothing a second time.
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
  auto take = [&](OdDbUserList* l) {
    if (!l) return;
    // A copy, because objectWillChange removes each user from the very list being walked.
    std::vector<OdDbStub*> users = l->users();
    for (OdDbStub* u : users) {
      if (!u->has(kStubIndexed)) continue;
      objectWillChange(u);
      // A user of two records with the same name is returned once: taking it out removes it from
      // the second record's list too.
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

void OdDbReferenceIndex::userMoved(OdDbStub* user, OdDbStub* from, OdDbStub* to,
                                   bool alsoUsedTo) {
  m_moving = nullptr;
  if (!user->has(kStubIndexed)) return;
  auto it = m_users.find(from);
  if (it != m_users.end()) it->second.remove(user);
  // When the user referred to `to` before, it is in that list already and only leaves the old one.
  if (!alsoUsedTo) m_users[to].insert(user);
}

std::size_t OdDbReferenceIndex::count(const OdDbStub* target) const {
  auto it = m_users.find(target);
  return it == m_users.end() ? 0 : it->second.size();
}

std::vector<OdDbStub*> OdDbReferenceIndex::users(const OdDbStub* target) {
  auto it = m_users.find(target);
  if (it == m_users.end()) return {};
  return it->second.users();
}

// Joins the lists without dropping repeats: an object that uses two records of the same name
// appears twice. The index is left as it is, unlike in takeOutUsersOfName.
std::vector<OdDbStub*> OdDbReferenceIndex::usersOfName(OdDbTableKind table,
                                                       const std::string& key) {
  std::vector<OdDbStub*> out;
  if (m_db.tables[table]) {
    if (const auto* records = m_db.table(table)->recordsWithKey(key)) {
      for (OdDbStub* r : *records) {
        auto it = m_users.find(r);
        if (it == m_users.end()) continue;
        const std::vector<OdDbStub*>& u = it->second.users();
        out.insert(out.end(), u.begin(), u.end());
      }
    }
  }
  auto it = m_unresolved.find(NameKey(table, key));
  if (it != m_unresolved.end()) {
    const std::vector<OdDbStub*>& u = it->second.users();
    out.insert(out.end(), u.begin(), u.end());
  }
  return out;
}

std::vector<OdDbStub*> OdDbReferenceIndex::usersOfMissingNames(OdDbTableKind table) {
  std::vector<OdDbStub*> out;
  // The map is ordered by table first, so the names of one table form a single run, which ends at
  // the first key of another table. An object using two missing names is listed twice.
  for (auto it = m_unresolved.lower_bound(NameKey(table, std::string()));
       it != m_unresolved.end() && it->first.first == table; ++it) {
    const std::vector<OdDbStub*>& u = it->second.users();
    out.insert(out.end(), u.begin(), u.end());
  }
  return out;
}

OdDbNameChangeScope::OdDbNameChangeScope(OdDbDatabaseImpl& db, OdDbStub* record,
                                         std::initializer_list<OdString> names)
    : m_db(db) {
  if (!record) return;
  OdDbTableKind table = kt::refs::tableOf(db, record->owner);
  if (table == kTableKindCount) return;
  // The watch is told even when there is no index, hence before the test of refIndex.
  if (db.watch) {
    for (const OdString& n : names) {
      if (!n.isEmpty()) db.watch->nameWillChange(table, odNameKey(n.view()));
    }
  }
  if (!db.refIndex) return;
  std::vector<std::string> keys;
  // A rename needs both names: users of the old one lose their record, and users of the new one,
  // so far perhaps missing, may gain it.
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
  // The swap empties the member, so the destructor's call after an explicit finish does nothing.
  users.swap(m_users);
  if (!m_db.refIndex) return;
  // Users erased or opened for write in the meantime are passed over by objectChanged.
  for (OdDbStub* u : users) m_db.refIndex->objectChanged(u);
}
