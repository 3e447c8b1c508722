// Who uses a record, answered from the users index: usersOf, isReferenced, purge, redirect.
#include "db/OdDbDatabase.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/OdDbReferenceIndex.h"
#include "db/internal/References.h"
#include "db/internal/OdDbUserRedirect.h"

#include <set>
#include <unordered_map>
#include <vector>

namespace {

// Finds which objects and header settings point at a record and acts on the answer: it lists
// users, tests for use, narrows a list to records that can go, or moves uses to another record.
// Uses by objects come from the reference index held by OdDbDatabaseImpl, uses by the header from
// headerReferences, so a full answer needs both. An id that is null or belongs to another drawing
// counts as unused or is dropped, except in redirectUsers, which throws.
bool ours(const OdDbDatabase* db, const OdDbObjectId& id) {
  return id.stub() && id.stub()->db == db;
}

}  // namespace

// Header uses are not listed here, so the result can be empty for a record that isReferenced
// reports as used.
OdDbObjectIdArray OdDbDatabase::usersOf(const OdDbObjectId& record) const {
  OdDbObjectIdArray out;
  if (!ours(this, record)) return out;
  for (OdDbStub* u : m_impl->references().users(record.stub())) out.append(OdDbObjectId(u));
  return out;
}

bool OdDbDatabase::isReferenced(const OdDbObjectId& record) const {
  if (!ours(this, record)) return false;
  if (m_impl->references().count(record.stub()) > 0) return true;
  for (OdDbStub* s : kt::refs::headerReferences(*m_impl)) {
    if (s == record.stub()) return true;
  }
  return false;
}

// Erases nothing: it narrows ids to the records that could go together, by marking what must stay
// and returning the rest.
void OdDbDatabase::purge(OdDbObjectIdArray& ids) const {
  OdDbDatabaseImpl& db = *m_impl;
  OdDbReferenceIndex& index = db.references();
  std::set<OdDbStub*> keep;
  for (OdDbStub* s : kt::refs::headerReferences(db)) keep.insert(s);
  std::set<OdDbStub*> candidates;
  for (const OdDbObjectId& id : ids) {
    OdDbStub* s = id.stub();
    if (!s || s->db != this) continue;
    if (db.isUndeletable(s) || keep.count(s)) continue;
    if (auto* btr = dynamic_cast<OdDbBlockTableRecord*>(db.materialize(s))) {
      if (btr->isLayout()) continue;
    }
    candidates.insert(s);
  }
  // What would go with each candidate: uses from there do not keep a candidate, unless
  // the candidate they would go with is kept.
  std::unordered_map<const OdDbStub*, OdDbStub*> goesWith;
  // Each candidate goes with itself, so a use of a candidate by itself or by something it owns
  // does not hold it.
  for (OdDbStub* c : candidates) {
    goesWith.emplace(c, c);
    kt::refs::forEachOwned(db, c, [&](OdDbStub* o) { goesWith.emplace(o, c); });
  }
  // The key is the candidate the use comes from, the list holds the candidates it uses: once the
  // key is kept, so is the list.
  std::unordered_map<OdDbStub*, std::vector<OdDbStub*>> usedBy;  // candidate -> candidates
  std::vector<OdDbStub*> work;
  for (OdDbStub* c : candidates) {
    for (OdDbStub* u : index.users(c)) {
      auto it = goesWith.find(u);
      if (it == goesWith.end()) {
        work.push_back(c);
      } else if (it->second != c) {
        usedBy[it->second].push_back(c);
      }
    }
  }
  std::set<OdDbStub*> kept;
  // Keeping spreads along usedBy. If an outside object uses block B and an entity in B uses layer
  // A, B starts in work and pulls in A. Without the outside use neither is reached and both can
  // go, as can two candidates that use only each other.
  while (!work.empty()) {
    OdDbStub* c = work.back();
    work.pop_back();
    if (!kept.insert(c).second) continue;
    for (OdDbStub* t : usedBy[c]) {
      if (!kept.count(t)) work.push_back(t);
    }
  }
  OdDbObjectIdArray out;
  // Walking ids, not the pointer-ordered set, keeps the caller's order.
  for (const OdDbObjectId& id : ids) {
    OdDbStub* s = id.stub();
    if (candidates.count(s) && !kept.count(s)) out.append(id);
  }
  ids = out;
}

int OdDbDatabase::redirectUsers(const OdDbObjectId& from, const OdDbObjectId& to,
                                unsigned kinds, bool skipExternalReferences) {
  OdDbDatabaseImpl& db = *m_impl;
  OdDbStub* f = from.stub();
  OdDbStub* t = to.stub();
  if (!ours(this, from) || !ours(this, to)) {
    throw OdError(eInvalidInput, "Users can be redirected only between records of this drawing");
  }
  // kTableKindCount means that the owner is not one of the known tables.
  OdDbTableKind table = kt::refs::tableOf(db, f->owner);
  if (table == kTableKindCount || kt::refs::tableOf(db, t->owner) != table) {
    throw OdError(eInvalidInput,
                  "Users can be redirected only between records of the same table");
  }
  // An erased source is accepted, so uses left on an erased record can still be moved.
  if (t->has(kStubErased) || t->has(kStubVirtual) || f->has(kStubVirtual)) {
    // Name the record at fault: the target, unless only the source is not saved.
    const OdDbObjectId& bad = t->has(kStubErased) || t->has(kStubVirtual) ? to : from;
    throw OdError(eInvalidInput, OdString("Users cannot be redirected to or from record ") +
                                     bad.getHandle().ascii() + ": it is erased or not saved");
  }
  if (f == t) return 0;
  OdDbUserRedirect r(db, f, t, table);
  int changed = 0;
  std::unordered_map<const OdDbStub*, bool> xrefBlocks;
  for (OdDbStub* u : db.references().users(f)) {
    if (!(kinds & OdDbUserRedirect::kindOf(db, u))) continue;
    if (skipExternalReferences && OdDbUserRedirect::inExternalReference(db, u, xrefBlocks)) {
      continue;
    }
    if (r.redirectObject(u)) ++changed;
  }
  // The header adds one to the count at most, however many of its settings change.
  if ((kinds & kHeaderUsers) && r.redirectHeader()) ++changed;
  return changed;
}
