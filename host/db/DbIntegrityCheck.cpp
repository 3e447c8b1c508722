// Integrity check: walks every object once and reports what does not hold together.
#include "db/DbIntegrityCheck.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbSymbolTable.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/IntegrityRules.h"
#include "db/internal/References.h"

#include <algorithm>
#include <map>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

namespace {

using kt::dxf::Tag;
using kt::integrity::Faults;

// Gives the type and handle, as in LAYER 2A "Walls"; the name is added only for a table record
// whose object is in memory, since the cast of a null object gives null.
OdString describe(OdDbDatabaseImpl& db, const OdDbStub* s) {
  OdString what = OdString(db.typeNames[s->type]) + " " + OdString(kt::dxf::formatHandle(s->handle));
  if (auto* r = dynamic_cast<OdDbSymbolTableRecord*>(s->object)) {
    what += OdString(" \"") + r->getName() + "\"";
  }
  return what;
}

void add(Faults& out, OdDbFaultKind kind, const OdDbStub* s, int group, std::string detail,
         OdString text) {
  uint64_t object = s ? s->handle : 0;
  if (s && (s->has(kStubNoFileHandle) || s->has(kStubVirtual))) {
    // The handle only memory gave it is another one when the file is read again: such an
    // object is known by its type and name.
    object = 0;
    std::string name;
    if (auto* r = dynamic_cast<OdDbSymbolTableRecord*>(s->object)) {
      name = odNameKey(r->getName().view());
    }
    detail = s->db->impl()->typeNames[s->type] + " " + name + "\n" + detail;
  }
  out.push_back(OdDbIntegrityFault{kind, object, group, std::move(detail), std::move(text)});
}

}  // namespace

namespace kt::integrity {

void checkObject(OdDbDatabaseImpl& db, OdDbStub* s, Faults& faults,
                 std::vector<InsertEdge>* inserts, kt::refs::NameResolver* resolver) {
  kt::refs::NameResolver uncached(db);
  kt::refs::NameResolver& names = resolver ? *resolver : uncached;
  if (s->has(kStubErased) || s->has(kStubVirtual)) return;
  // An entity not in memory yet is opened rather than decoded in place, so that closing
  // it gives its memory back: checking a big drawing must not keep every entity.
  OdDbObjectPtr opened;
  if (!s->object && s->has(kStubEntity)) opened = OdDbObjectId(s).openObject(OdDb::kForRead);
  OdDbObject* obj = opened.isNull() ? db.materialize(s) : opened.get();
  const std::string& type = db.typeNames[s->type];
  bool entity = s->has(kStubEntity);
  bool r12 = !db.layout.hasSubclasses;
  using K = OdDbFaultKind;
  if (auto* btr = dynamic_cast<OdDbBlockTableRecord*>(obj)) {
    if (!btr->blockBegin && !btr->isLayout()) {
      add(faults, K::kNoBlockBegin, s, 0, std::string(),
          describe(db, s) + ": the BLOCKS section has no BLOCK for it");
    }
  }
  bool inXdata = false, sawOwner = false;
  int depth = 0;
  for (const Tag& t : obj->tags()) {
    if (t.code == 1001) inXdata = true;
    if (!inXdata && t.code == 102) {
      depth += (!t.value.empty() && t.value[0] == '{') ? 1 : (depth > 0 ? -1 : 0);
      continue;
    }
    if (kt::dxf::isHandleReferenceCode(t.code)) {
      uint64_t h = kt::dxf::parseHandle(t.value).value_or(0);
      bool owner = !inXdata && t.code == 330 && depth == 0 && !sawOwner;
      if (owner) sawOwner = true;
      if (h == 0) continue;
      OdDbStub* target = db.stubOf(h);
      // What the group names, made for a fault only: most groups name what they should.
      auto named = [h] { return kt::dxf::formatHandle(h); };
      // A handle only memory has (of an object written without one) is none in the file.
      if (!target || target->has(kStubVirtual) || target->has(kStubNoFileHandle)) {
        add(faults, K::kUnknownHandle, s, t.code, named(),
            describe(db, s) + OdString::format(": group %d refers to handle %s, which no "
                                               "object has", t.code, t.value.c_str()));
      } else if (target->has(kStubErased)) {
        add(faults, K::kErasedTarget, s, t.code, named(),
            describe(db, s) + OdString::format(": group %d refers to erased object %s",
                                               t.code, t.value.c_str()));
      } else if (owner && db.layout.hasSubclasses) {
        bool record = s->owner && !entity && s->owner != target &&
                      dynamic_cast<OdDbSymbolTable*>(s->owner->object) &&
                      !s->owner->has(kStubVirtual);
        bool ent = entity && !s->has(kStubSubEntity) && s->owner && s->owner != target &&
                   !s->owner->has(kStubVirtual);
        if (record || ent) {
          add(faults, K::kOwnerMismatch, s, t.code, named(),
              describe(db, s) + ": its owner group names " + t.value.c_str() + ", but " +
                  describe(db, s->owner) + " holds it");
        }
        if (auto* dict = dynamic_cast<OdDbDictionary*>(target->object ? target->object
                                                                        : db.materialize(target))) {
          // An entry naming a handle only memory has lists nothing once written.
          bool listed = dict->has(OdDbObjectId(s)) && !s->has(kStubNoFileHandle);
          bool xdict = dynamic_cast<OdDbDictionary*>(obj) != nullptr;
          if (!listed && !xdict) {
            add(faults, K::kNotListedByOwner, s, t.code, named(),
                describe(db, s) + ": its owner " + describe(db, target) + " does not list it");
          }
        }
      }
      continue;
    }
    // XDATA is other programs' data: a name there that names nothing is no fault of the
    // drawing (CAD programs ignore such data too).
    if (inXdata) continue;
    OdDbTableKind kind = kt::refs::tableNamedBy(type, entity, false, r12, t.code);
    if (kind == kTableKindCount) continue;
    const std::string_view raw = kt::dxf::trim(t.value);
    // No name is the default (the linetype ByLayer, the standard arrow).
    if (raw.empty()) continue;
    if (kind == kLtypeTable && (odEqualNoCase(raw, "ByLayer") || odEqualNoCase(raw, "ByBlock"))) {
      continue;
    }
    const bool virtualTable = !db.tables[kind] || db.tables[kind]->has(kStubVirtual);
    // Files without the table (entities-only DXF) name records they never define; a record
    // of a table (a layer's linetype) comes from a file that has tables. R12 files keep
    // their block records in memory only, in a table that is not written: what an INSERT
    // inserts is known all the same.
    const bool inserting = entity && inserts && kind == kBlockRecordTable && s->owner;
    if (entity && virtualTable && !(inserting && db.tables[kind])) continue;
    OdDbSymbolTable* table = db.table(kind);
    OdDbStub* record = names.find(kind, raw);
    if (inserting && record) inserts->emplace_back(s->owner, record);
    if (entity && virtualTable) continue;
    // Dimension styles of R12 name their arrow blocks without the leading underscore.
    bool arrow = !entity && kind == kBlockRecordTable;
    const OdString name = record ? OdString() : db.decode(std::string(raw));
    if (!record && !(arrow && table->has(OdString("_") + name))) {
      add(faults, K::kMissingRecord, s, t.code, odNameKey(name.view()),
          describe(db, s) + ": " + odDbTable(kind).recordWord + " \"" + name +
              "\" does not exist");
    }
  }
}

void checkName(OdDbDatabaseImpl& db, OdDbTableKind table, const std::string& key,
               Faults& faults) {
  // Names are unique in a table without regard to case: of two, look-ups find one only.
  OdDbStub* tableStub = db.tables[table];
  if (!tableStub || tableStub->has(kStubVirtual)) return;
  auto* t = static_cast<OdDbSymbolTable*>(db.materialize(tableStub));
  const std::vector<OdDbStub*>* records = t->recordsWithKey(key);
  if (!records) return;
  OdDbStub* first = nullptr;
  for (OdDbStub* r : *records) {
    if (r->has(kStubErased)) continue;
    auto* rec = dynamic_cast<OdDbSymbolTableRecord*>(db.materialize(r));
    if (!rec || rec->getName().isEmpty()) continue;
    if (!first) {
      first = r;
      continue;
    }
    add(faults, OdDbFaultKind::kSameName, r, 2, kt::dxf::formatHandle(first->handle),
        describe(db, r) + ": " + describe(db, first) +
            " has the same name (names are compared without regard to case)");
  }
}

namespace {

// One fault for the blocks of a cycle (`cycle`: its blocks; one for a block that inserts
// itself), named by the block with the lowest handle.
void addCycle(OdDbDatabaseImpl& db, std::vector<OdDbStub*> cycle, Faults& faults) {
  std::sort(cycle.begin(), cycle.end(),
            [](const OdDbStub* a, const OdDbStub* b) { return a->handle < b->handle; });
  auto name = [&](OdDbStub* s) {
    auto* r = dynamic_cast<OdDbSymbolTableRecord*>(db.materialize(s));
    return OdString("\"") + (r ? r->getName() : OdString()) + "\"";
  };
  OdString text;
  if (cycle.size() == 1) {
    text = ": the block inserts itself";
  } else {
    const std::size_t shown = std::min<std::size_t>(cycle.size(), 8);
    text = ": blocks ";
    for (std::size_t i = 0; i < shown; ++i) {
      text += (i == 0 ? "" : (i + 1 == cycle.size() ? " and " : ", ")) + name(cycle[i]);
    }
    if (shown < cycle.size()) {
      text += OdString::format(" and %zu more", cycle.size() - shown);
    }
    text += " insert one another in a cycle";
  }
  add(faults, OdDbFaultKind::kBlockCycle, cycle[0], 2, std::string(),
      describe(db, cycle[0]) + text);
}

// The blocks that the INSERTs of a block insert.
std::vector<OdDbStub*> insertedBy(OdDbDatabaseImpl& db, OdDbStub* block) {
  std::vector<OdDbStub*> out;
  auto* btr = dynamic_cast<OdDbBlockTableRecord*>(db.materialize(block));
  if (!btr) return out;
  // Nothing changes while the blocks are followed: names are looked up once per spelling.
  kt::refs::NameResolver names(db, kt::refs::NameResolver::kByCopy);
  auto scan = [&](const std::vector<OdDbStub*>& entities) {
    for (OdDbStub* e : entities) {
      if (e->has(kStubErased) || db.typeNames[e->type] != "INSERT") continue;
      kt::refs::forEachSite(db, e, names, [&](const kt::refs::Site& site) {
        if (site.table == kBlockRecordTable && site.target) out.push_back(site.target);
      });
    }
  };
  scan(btr->blockEntities);
  scan(btr->sectionEntities);
  return out;
}

}  // namespace

void checkBlockCycles(OdDbDatabaseImpl& db, const std::vector<InsertEdge>& inserts,
                      Faults& faults) {
  // Tarjan's strongly connected components, with an explicit stack.
  std::unordered_map<OdDbStub*, std::vector<OdDbStub*>> next;
  std::vector<OdDbStub*> nodes;
  for (const InsertEdge& e : inserts) {
    auto [it, added] = next.emplace(e.first, std::vector<OdDbStub*>());
    if (added) nodes.push_back(e.first);
    it->second.push_back(e.second);
  }
  std::unordered_map<OdDbStub*, std::pair<int, int>> mark;  // index, low link
  std::unordered_set<OdDbStub*> onStack;
  std::vector<OdDbStub*> stack;
  int counter = 0;
  struct Frame {
    OdDbStub* node;
    std::size_t edge;
  };
  for (OdDbStub* root : nodes) {
    if (mark.count(root)) continue;
    std::vector<Frame> walk{{root, 0}};
    mark[root] = {counter, counter};
    ++counter;
    stack.push_back(root);
    onStack.insert(root);
    while (!walk.empty()) {
      Frame& f = walk.back();
      auto out = next.find(f.node);
      const std::vector<OdDbStub*>* edges = out == next.end() ? nullptr : &out->second;
      if (edges && f.edge < edges->size()) {
        OdDbStub* to = (*edges)[f.edge++];
        auto m = mark.find(to);
        if (m == mark.end()) {
          mark[to] = {counter, counter};
          ++counter;
          stack.push_back(to);
          onStack.insert(to);
          walk.push_back(Frame{to, 0});
        } else if (onStack.count(to)) {
          mark[f.node].second = std::min(mark[f.node].second, m->second.first);
        }
        continue;
      }
      OdDbStub* node = f.node;
      walk.pop_back();
      if (!walk.empty()) {
        int& low = mark[walk.back().node].second;
        low = std::min(low, mark[node].second);
      }
      if (mark[node].second != mark[node].first) continue;
      std::vector<OdDbStub*> component;
      OdDbStub* member = nullptr;
      do {
        member = stack.back();
        stack.pop_back();
        onStack.erase(member);
        component.push_back(member);
      } while (member != node);
      bool selfInsert = edges && std::find(edges->begin(), edges->end(), node) != edges->end();
      if (component.size() > 1 || selfInsert) addCycle(db, component, faults);
    }
  }
}

void checkCycleThrough(OdDbDatabaseImpl& db, OdDbStub* block, Faults& faults) {
  if (!block || block->has(kStubErased)) return;
  // The blocks it reaches, and the references among them; then those that reach it back.
  std::unordered_map<OdDbStub*, std::vector<OdDbStub*>> next;
  std::vector<OdDbStub*> work{block};
  next.emplace(block, std::vector<OdDbStub*>());
  while (!work.empty()) {
    OdDbStub* b = work.back();
    work.pop_back();
    std::vector<OdDbStub*> to = insertedBy(db, b);
    for (OdDbStub* t : to) {
      if (next.emplace(t, std::vector<OdDbStub*>()).second) work.push_back(t);
    }
    next[b] = std::move(to);
  }
  std::unordered_map<OdDbStub*, std::vector<OdDbStub*>> back;
  for (const auto& e : next) {
    for (OdDbStub* t : e.second) back[t].push_back(e.first);
  }
  std::unordered_set<OdDbStub*> reachesIt;
  std::vector<OdDbStub*> cycle;
  work = {block};
  while (!work.empty()) {
    OdDbStub* b = work.back();
    work.pop_back();
    for (OdDbStub* from : back[b]) {
      if (reachesIt.insert(from).second) {
        cycle.push_back(from);
        work.push_back(from);
      }
    }
  }
  if (!reachesIt.count(block)) return;
  addCycle(db, cycle, faults);
}

}  // namespace kt::integrity

std::vector<OdDbIntegrityFault> odDbIntegrityFaults(OdDbDatabase* database) {
  Faults faults;
  OdDbDatabaseImpl& db = *database->impl();
  for (const auto& d : db.duplicateHandles) {
    std::string h = kt::dxf::formatHandle(d.first);
    faults.push_back(OdDbIntegrityFault{
        OdDbFaultKind::kDuplicateHandle, d.first, 5, h,
        OdString::format("line %ld: handle %s is used by two objects", d.second, h.c_str())});
  }
  uint64_t maxHandle = 0;
  std::vector<kt::integrity::InsertEdge> inserts;
  // Nothing changes during the walk: names are looked up once per spelling.
  kt::refs::NameResolver names(db, kt::refs::NameResolver::kByCopy);
  db.stubs.forEach([&](OdDbStub* s) {
    if (s->has(kStubErased) || s->has(kStubVirtual)) return;
    if (!s->has(kStubNoFileHandle) && s->handle > maxHandle) maxHandle = s->handle;
    kt::integrity::checkObject(db, s, faults, &inserts, &names);
  });
  kt::integrity::checkBlockCycles(db, inserts, faults);
  for (int k = 0; k < kTableKindCount; ++k) {
    OdDbStub* tableStub = db.tables[k];
    if (!tableStub || tableStub->has(kStubVirtual)) continue;
    std::unordered_set<std::string> done;
    for (OdDbStub* r : static_cast<OdDbSymbolTable*>(db.materialize(tableStub))->records()) {
      if (r->has(kStubErased)) continue;
      auto* rec = dynamic_cast<OdDbSymbolTableRecord*>(db.materialize(r));
      if (!rec || rec->getName().isEmpty()) continue;
      std::string key = odNameKey(rec->getName().view());
      if (done.insert(key).second) {
        kt::integrity::checkName(db, static_cast<OdDbTableKind>(k), key, faults);
      }
    }
  }
  if (db.layout.hasHandles) {
    uint64_t seed = 0;
    if (const OdDbHeaderVar* v = db.findVar("$HANDSEED")) {
      for (const Tag& t : v->tags) seed = kt::dxf::parseHandle(t.value).value_or(0);
      // Objects added since the file was read: the next save writes the seed that follows.
      if (db.appendedSinceLoad) seed = std::max(seed, db.nextHandle);
      if (seed <= maxHandle) {
        faults.push_back(OdDbIntegrityFault{
            OdDbFaultKind::kHandseedLow, 0, 5, std::string(),
            OdString::format("$HANDSEED %s is not above the largest handle %s",
                             kt::dxf::formatHandle(seed).c_str(),
                             kt::dxf::formatHandle(maxHandle).c_str())});
      }
    }
  }
  return faults;
}

std::vector<OdString> odDbCheckIntegrity(OdDbDatabase* db) {
  std::vector<OdString> texts;
  for (OdDbIntegrityFault& f : odDbIntegrityFaults(db)) texts.push_back(std::move(f.text));
  return texts;
}

std::vector<OdDbIntegrityFault> odDbNewFaults(const std::vector<OdDbIntegrityFault>& before,
                                              const std::vector<OdDbIntegrityFault>& after) {
  using Key = std::tuple<OdDbFaultKind, uint64_t, int, const std::string*>;
  struct Less {
    bool operator()(const Key& a, const Key& b) const {
      if (std::get<0>(a) != std::get<0>(b)) return std::get<0>(a) < std::get<0>(b);
      if (std::get<1>(a) != std::get<1>(b)) return std::get<1>(a) < std::get<1>(b);
      if (std::get<2>(a) != std::get<2>(b)) return std::get<2>(a) < std::get<2>(b);
      return *std::get<3>(a) < *std::get<3>(b);
    }
  };
  auto keyOf = [](const OdDbIntegrityFault& f) {
    return Key(OdDbIntegrityFault::kindClass(f.kind), f.object, f.group, &f.detail);
  };
  std::map<Key, int, Less> excused;
  for (const OdDbIntegrityFault& f : before) ++excused[keyOf(f)];
  std::vector<OdDbIntegrityFault> added;
  for (const OdDbIntegrityFault& f : after) {
    auto it = excused.find(keyOf(f));
    if (it != excused.end() && it->second > 0) {
      --it->second;
      continue;
    }
    added.push_back(f);
  }
  return added;
}
