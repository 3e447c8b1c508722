// Integrity check: walks every object once and reports what does not hold together.
#include "db/DbIntegrityCheck.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbSymbolTable.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/References.h"

#include <algorithm>
#include <unordered_map>

namespace {

using kt::dxf::Tag;

// Gives the type and handle, as in LAYER 2A "Walls"; the name is added only for a table record
// whose object is in memory, since the cast of a null object gives null.
OdString describe(OdDbDatabaseImpl& db, const OdDbStub* s) {
  OdString what = OdString(db.typeNames[s->type]) + " " + OdString(kt::dxf::formatHandle(s->handle));
  if (auto* r = dynamic_cast<OdDbSymbolTableRecord*>(s->object)) {
    what += OdString(" \"") + r->getName() + "\"";
  }
  return what;
}

}  // namespace

// Needs a non-null database. It reports duplicate handles noted earlier, then walks the objects to
// test their references, owners and names, then looks for equal names within each table, and last
// compares $HANDSEED with the largest handle. That last test relies on the maximum gathered during
// the walk, so it has to follow it.
std::vector<OdString> odDbCheckIntegrity(OdDbDatabase* database) {
  std::vector<OdString> faults;
  OdDbDatabaseImpl& db = *database->impl();
  for (const auto& d : db.duplicateHandles) {
    faults.push_back(OdString::format("line %ld: handle %s is used by two objects", d.second,
                                      kt::dxf::formatHandle(d.first).c_str()));
  }
  uint64_t maxHandle = 0;
  db.stubs.forEach([&](OdDbStub* s) {
    // Erased and virtual objects are neither checked nor counted towards the largest handle.
    if (s->has(kStubErased) || s->has(kStubVirtual)) return;
    if (!s->has(kStubNoFileHandle) && s->handle > maxHandle) maxHandle = s->handle;
    // An entity not in memory yet is opened rather than decoded in place, so that closing
    // it gives its memory back: checking a big drawing must not keep every entity.
    OdDbObjectPtr opened;
    if (!s->object && s->has(kStubEntity)) opened = OdDbObjectId(s).openObject(OdDb::kForRead);
    // The pointer in opened keeps the entity open until the end of this round, so obj must not be
    // kept beyond it.
    OdDbObject* obj = opened.isNull() ? db.materialize(s) : opened.get();
    const std::string& type = db.typeNames[s->type];
    bool entity = s->has(kStubEntity);
    bool dimLike = kt::refs::usesDimStyle(type);
    if (auto* btr = dynamic_cast<OdDbBlockTableRecord*>(obj)) {
      // A layout's block is exempt from this test.
      if (!btr->blockBegin && !btr->isLayout()) {
        faults.push_back(describe(db, s) + ": the BLOCKS section has no BLOCK for it");
      }
    }
    // XDATA runs to the end of the object, so inXdata is never reset. Depth keeps the 330 groups
    // inside {ACAD_REACTORS and the like from being taken for the owner.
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
        // Only the first plain 330 is the owner. It is marked as seen before the test for 0, so
        // that a null owner does not make a later 330, such as a hatch's source object, pass for
        // one.
        if (owner) sawOwner = true;
        // Handle 0 is a null reference and legal; text that does not parse is treated the same.
        if (h == 0) continue;
        OdDbStub* target = db.stubOf(h);
        // A handle only memory has (of an object written without one) is none in the file.
        if (!target || target->has(kStubVirtual) || target->has(kStubNoFileHandle)) {
          faults.push_back(describe(db, s) + OdString::format(": group %d refers to handle %s, "
                                                              "which no object has", t.code,
                                                              t.value.c_str()));
        } else if (target->has(kStubErased)) {
          faults.push_back(describe(db, s) + OdString::format(": group %d refers to erased "
                                                              "object %s", t.code, t.value.c_str()));
        } else if (owner && db.layout.hasSubclasses) {
          // The group is compared with the owner the database works with. For records this is done
          // only when that owner is a symbol table, for entities only when they are not
          // sub-entities, and in neither case when the owner is virtual.
          bool record = s->owner && !entity && s->owner != target &&
                        dynamic_cast<OdDbSymbolTable*>(s->owner->object) &&
                        !s->owner->has(kStubVirtual);
          bool ent = entity && !s->has(kStubSubEntity) && s->owner && s->owner != target &&
                     !s->owner->has(kStubVirtual);
          if (record || ent) {
            faults.push_back(describe(db, s) + ": its owner group names " + t.value.c_str() +
                             ", but " + describe(db, s->owner) + " holds it");
          }
          // An owner that is a dictionary must also have an entry for the object. It may not be in
          // memory yet, so it is brought in first.
          if (auto* dict = dynamic_cast<OdDbDictionary*>(target->object ? target->object
                                                                          : db.materialize(target))) {
            // An entry naming a handle only memory has lists nothing once written.
            bool listed = dict->has(OdDbObjectId(s)) && !s->has(kStubNoFileHandle);
            // Objects that are dictionaries themselves are let off, as an extension dictionary is
            // owned without being listed.
            bool xdict = dynamic_cast<OdDbDictionary*>(obj) != nullptr;
            if (!listed && !xdict) {
              faults.push_back(describe(db, s) + ": its owner " + describe(db, target) +
                               " does not list it");
            }
          }
        }
        continue;
      }
      // From here on only an entity's own groups are checked for record names; among other
      // objects, only a layer's linetype is.
      if (inXdata || !entity) {
        if (!inXdata && type == "LAYER" && t.code == 6) {
          OdString name = db.decode(t.value);
          if (db.table(kLtypeTable)->getAt(name).isNull()) {
            faults.push_back(describe(db, s) + ": linetype \"" + name + "\" does not exist");
          }
        }
        continue;
      }
      // The count of table kinds serves as "this group names no record".
      OdDbTableKind kind = kTableKindCount;
      const char* what = "";
      if (t.code == 8) { kind = kLayerTable; what = "layer"; }
      else if (t.code == 6) { kind = kLtypeTable; what = "linetype"; }
      else if (t.code == 7 && type != "INSERT") { kind = kStyleTable; what = "text style"; }
      else if (t.code == 3 && dimLike) { kind = kDimstyleTable; what = "dimension style"; }
      else if (t.code == 2 && (type == "INSERT")) { kind = kBlockRecordTable; what = "block"; }
      if (kind == kTableKindCount) continue;
      OdString name = db.decode(std::string(kt::dxf::trim(t.value)));
      // These two names stand for the linetype of the layer or block, so they need no record of
      // their own.
      if (kind == kLtypeTable && (name.equalsNoCase("ByLayer") || name.equalsNoCase("ByBlock"))) {
        continue;
      }
      if (name.isEmpty()) continue;
      // Files without the table (entities-only DXF) name records they never define.
      if (!db.tables[kind] || db.tables[kind]->has(kStubVirtual)) continue;
      if (db.table(kind)->getAt(name).isNull()) {
        faults.push_back(describe(db, s) + ": " + what + " \"" + name + "\" does not exist");
      }
    }
  });
  // Names are unique in a table without regard to case: of two, look-ups find one only.
  for (OdDbStub* tableStub : db.tables) {
    if (!tableStub || tableStub->has(kStubVirtual)) continue;
    auto* table = static_cast<OdDbSymbolTable*>(db.materialize(tableStub));
    // Made anew for each table, because a layer and a text style may share a name.
    std::unordered_map<std::string, OdDbStub*> seen;
    for (OdDbStub* r : table->records()) {
      // An erased record leaves its name free for another.
      if (r->has(kStubErased)) continue;
      auto* rec = dynamic_cast<OdDbSymbolTableRecord*>(db.materialize(r));
      if (!rec || rec->getName().isEmpty()) continue;
      // emplace keeps the first record under a key. With three records of one name, the second and
      // the third are each reported against the first.
      auto [it, added] = seen.emplace(odNameKey(rec->getName().view()), r);
      if (!added) {
        faults.push_back(describe(db, r) + ": " + describe(db, it->second) +
                         " has the same name (names are compared without regard to case)");
      }
    }
  }
  if (db.layout.hasHandles) {
    uint64_t seed = 0;
    if (const OdDbHeaderVar* v = db.findVar("$HANDSEED")) {
      // A seed that does not parse becomes 0, which can never be above the largest handle and so
      // is reported below.
      for (const Tag& t : v->tags) seed = kt::dxf::parseHandle(t.value).value_or(0);
      // Objects added since the file was read: the next save writes the seed that follows.
      if (db.appendedSinceLoad) seed = std::max(seed, db.nextHandle);
      // The seed is the next handle to give out, so equality is a fault too: with 2F as the
      // largest handle, a seed of 2F is reported and 30 passes.
      if (seed <= maxHandle) {
        faults.push_back(OdString::format("$HANDSEED %s is not above the largest handle %s",
                                          kt::dxf::formatHandle(seed).c_str(),
                                          kt::dxf::formatHandle(maxHandle).c_str()));
      }
    }
  }
  return faults;
}
