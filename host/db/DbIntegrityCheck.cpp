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
#include <unordered_set>

namespace {

using kt::dxf::Tag;
using kt::integrity::Faults;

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

void checkObject(OdDbDatabaseImpl& db, OdDbStub* s, Faults& faults) {
  if (s->has(kStubErased) || s->has(kStubVirtual)) return;
  // An entity not in memory yet is opened rather than decoded in place, so that closing
  // it gives its memory back: checking a big drawing must not keep every entity.
  OdDbObjectPtr opened;
  if (!s->object && s->has(kStubEntity)) opened = OdDbObjectId(s).openObject(OdDb::kForRead);
  OdDbObject* obj = opened.isNull() ? db.materialize(s) : opened.get();
  const std::string& type = db.typeNames[s->type];
  bool entity = s->has(kStubEntity);
  bool dimLike = kt::refs::usesDimStyle(type);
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
      std::string named = kt::dxf::formatHandle(h);
      // A handle only memory has (of an object written without one) is none in the file.
      if (!target || target->has(kStubVirtual) || target->has(kStubNoFileHandle)) {
        add(faults, K::kUnknownHandle, s, t.code, named,
            describe(db, s) + OdString::format(": group %d refers to handle %s, which no "
                                               "object has", t.code, t.value.c_str()));
      } else if (target->has(kStubErased)) {
        add(faults, K::kErasedTarget, s, t.code, named,
            describe(db, s) + OdString::format(": group %d refers to erased object %s",
                                               t.code, t.value.c_str()));
      } else if (owner && db.layout.hasSubclasses) {
        bool record = s->owner && !entity && s->owner != target &&
                      dynamic_cast<OdDbSymbolTable*>(s->owner->object) &&
                      !s->owner->has(kStubVirtual);
        bool ent = entity && !s->has(kStubSubEntity) && s->owner && s->owner != target &&
                   !s->owner->has(kStubVirtual);
        if (record || ent) {
          add(faults, K::kOwnerMismatch, s, t.code, named,
              describe(db, s) + ": its owner group names " + t.value.c_str() + ", but " +
                  describe(db, s->owner) + " holds it");
        }
        if (auto* dict = dynamic_cast<OdDbDictionary*>(target->object ? target->object
                                                                        : db.materialize(target))) {
          // An entry naming a handle only memory has lists nothing once written.
          bool listed = dict->has(OdDbObjectId(s)) && !s->has(kStubNoFileHandle);
          bool xdict = dynamic_cast<OdDbDictionary*>(obj) != nullptr;
          if (!listed && !xdict) {
            add(faults, K::kNotListedByOwner, s, t.code, named,
                describe(db, s) + ": its owner " + describe(db, target) + " does not list it");
          }
        }
      }
      continue;
    }
    if (inXdata || !entity) {
      if (!inXdata && type == "LAYER" && t.code == 6) {
        OdString name = db.decode(t.value);
        if (db.table(kLtypeTable)->getAt(name).isNull()) {
          add(faults, K::kMissingRecord, s, t.code, odNameKey(name.view()),
              describe(db, s) + ": linetype \"" + name + "\" does not exist");
        }
      }
      continue;
    }
    OdDbTableKind kind = kTableKindCount;
    const char* what = "";
    if (t.code == 8) { kind = kLayerTable; what = "layer"; }
    else if (t.code == 6) { kind = kLtypeTable; what = "linetype"; }
    else if (t.code == 7 && type != "INSERT") { kind = kStyleTable; what = "text style"; }
    else if (t.code == 3 && dimLike) { kind = kDimstyleTable; what = "dimension style"; }
    else if (t.code == 2 && (type == "INSERT")) { kind = kBlockRecordTable; what = "block"; }
    if (kind == kTableKindCount) continue;
    OdString name = db.decode(std::string(kt::dxf::trim(t.value)));
    if (kind == kLtypeTable && (name.equalsNoCase("ByLayer") || name.equalsNoCase("ByBlock"))) {
      continue;
    }
    if (name.isEmpty()) continue;
    // Files without the table (entities-only DXF) name records they never define.
    if (!db.tables[kind] || db.tables[kind]->has(kStubVirtual)) continue;
    if (db.table(kind)->getAt(name).isNull()) {
      add(faults, K::kMissingRecord, s, t.code, odNameKey(name.view()),
          describe(db, s) + ": " + what + " \"" + name + "\" does not exist");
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
  db.stubs.forEach([&](OdDbStub* s) {
    if (s->has(kStubErased) || s->has(kStubVirtual)) return;
    if (!s->has(kStubNoFileHandle) && s->handle > maxHandle) maxHandle = s->handle;
    kt::integrity::checkObject(db, s, faults);
  });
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
