// The integrity gate: each object checked before its first change and again at the end.
#include "db/DbIntegrityGate.h"

#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"
#include "db/internal/IntegrityRules.h"
#include "db/internal/OdDbChangeWatch.h"
#include "db/internal/OdDbReferenceIndex.h"
#include "db/internal/References.h"

#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

using kt::integrity::Faults;

class OdDbIntegrityGate::Watch : public OdDbChangeWatch {
 public:
  explicit Watch(OdDbDatabaseImpl& db) : m_db(db) {
    if (db.watch) throw OdError(eInvalidInput, "The drawing is watched by another gate");
    db.watch = this;
  }
  ~Watch() override { m_db.watch = nullptr; }

  void objectWillChange(OdDbStub* s) override {
    changed(s);
    capture(s);
    captureCycleOf(s);
    if (isDictionary(s)) captureEntries(s);
    // A table that was in memory only is about to be written: the names of its records
    // that objects use are checked from now on.
    if (s->has(kStubVirtual)) {
      OdDbTableKind table = kt::refs::tableOf(m_db, s);
      if (table != kTableKindCount) captureUsersOfTable(table);
    }
  }

  void objectWillBeErased(OdDbStub* s, bool) override {
    changed(s);
    capture(s);
    captureCycleOf(s);
    OdDbReferenceIndex& index = m_db.references();
    for (OdDbStub* u : index.users(s)) capture(u);
    // Owner and reactor links are not in the index; such links come in pairs, so what
    // names the object that way is among what it names.
    for (const kt::dxf::Tag& t : m_db.materialize(s)->tags()) {
      if (!kt::dxf::isHandleReferenceCode(t.code)) continue;
      uint64_t h = kt::dxf::parseHandle(t.value).value_or(0);
      if (OdDbStub* target = h ? m_db.stubOf(h) : nullptr) capture(target);
    }
    if (isDictionary(s)) captureEntries(s);
  }

  void nameWillChange(OdDbTableKind table, const std::string& key) override {
    auto [it, added] = m_names.emplace(std::make_pair(table, key), Faults());
    if (!added) return;
    kt::integrity::checkName(m_db, table, key, it->second);
    for (OdDbStub* u : m_db.references().usersOfName(table, key)) {
      capture(u);
      // What an INSERT inserts follows the name of the block.
      if (table == kBlockRecordTable) captureCycleOf(u);
      // A record that names the record renamed follows it (a layer its linetype).
      if (u->owner && kt::refs::tableOf(m_db, u->owner) != kTableKindCount) changed(u);
    }
  }

  void objectAppended(OdDbStub* s) override {
    changed(s);
    // It had no faults: it was not there.
    if (m_before.emplace(s, Faults()).second) m_order.push_back(s);
    captureCycleOf(s);
  }

  // $HANDSEED needs no look: appending raises it above every handle it gives. Handles used
  // twice are those of the file read.
  std::vector<OdDbIntegrityFault> newFaults() {
    Faults before, after;
    for (OdDbStub* s : m_order) {
      const Faults& b = m_before[s];
      before.insert(before.end(), b.begin(), b.end());
      kt::integrity::checkObject(m_db, s, after);
    }
    for (const auto& n : m_names) {
      before.insert(before.end(), n.second.begin(), n.second.end());
      kt::integrity::checkName(m_db, n.first.first, n.first.second, after);
    }
    for (const auto& c : m_cycles) {
      before.insert(before.end(), c.second.begin(), c.second.end());
      kt::integrity::checkCycleThrough(m_db, c.first, after);
    }
    return odDbNewFaults(before, after);
  }

  std::vector<OdDbObjectId> changedRecords() const {
    std::vector<OdDbObjectId> out;
    for (OdDbStub* s : m_changed) {
      if (s->owner && kt::refs::tableOf(m_db, s->owner) != kTableKindCount) {
        out.push_back(OdDbObjectId(s));
      }
    }
    return out;
  }

  std::size_t watched() const { return m_order.size(); }

 private:
  void changed(OdDbStub* s) {
    if (m_changedSet.insert(s).second) m_changed.push_back(s);
  }
  void capture(OdDbStub* s) {
    auto [it, added] = m_before.emplace(s, Faults());
    if (!added) return;
    m_order.push_back(s);
    kt::integrity::checkObject(m_db, s, it->second);
  }
  // What blocks insert follows INSERTs and the names of block records: a cycle a change
  // makes runs through the block of an INSERT it changes, adds or re-points by name, or
  // through a block record it changes. (Objects checked only because they name a record of
  // another table keep what they insert.)
  void captureCycleOf(OdDbStub* s) {
    if (s->has(kStubEntity) && s->owner && m_db.typeNames[s->type] == "INSERT") {
      captureCycle(s->owner);
    } else if (s->owner && s->owner == m_db.tables[kBlockRecordTable]) {
      captureCycle(s);
    }
  }
  void captureCycle(OdDbStub* block) {
    auto [it, added] = m_cycles.emplace(block, Faults());
    if (added) kt::integrity::checkCycleThrough(m_db, block, it->second);
  }
  bool isDictionary(OdDbStub* s) {
    return !s->has(kStubEntity) && dynamic_cast<OdDbDictionary*>(m_db.materialize(s));
  }
  // Whether each entry is listed by its owner follows the dictionary's entries.
  void captureEntries(OdDbStub* s) {
    auto* dict = static_cast<OdDbDictionary*>(m_db.materialize(s));
    std::vector<OdDbStub*> entries;
    for (const auto& e : dict->entries()) {
      if (e.id.stub()) entries.push_back(e.id.stub());
    }
    for (OdDbStub* e : entries) capture(e);
  }
  void captureUsersOfTable(OdDbTableKind table) {
    OdDbReferenceIndex& index = m_db.references();
    for (OdDbStub* u : index.usersOfMissingNames(table)) capture(u);
    for (OdDbStub* r : m_db.table(table)->records()) {
      for (OdDbStub* u : index.users(r)) capture(u);
    }
  }

  OdDbDatabaseImpl& m_db;
  std::unordered_map<OdDbStub*, Faults> m_before;
  std::vector<OdDbStub*> m_order;  // what m_before holds, in the order first checked
  std::map<std::pair<OdDbTableKind, std::string>, Faults> m_names;
  std::unordered_map<OdDbStub*, Faults> m_cycles;  // by block: the cycle it was in
  std::unordered_set<OdDbStub*> m_changedSet;
  std::vector<OdDbStub*> m_changed;
};

OdDbIntegrityGate::OdDbIntegrityGate(OdDbDatabase* db) : m_watch(new Watch(*db->impl())) {}
OdDbIntegrityGate::~OdDbIntegrityGate() = default;

std::vector<OdDbIntegrityFault> OdDbIntegrityGate::newFaults() { return m_watch->newFaults(); }

std::vector<OdDbObjectId> OdDbIntegrityGate::changedRecords() const {
  return m_watch->changedRecords();
}

std::size_t OdDbIntegrityGate::objectsWatched() const { return m_watch->watched(); }
