// Renaming a record: DXF refers to most records by name, so every such reference follows.
#include "db/internal/References.h"

#include "db/OdDbSymbolTable.h"
#include "db/dxf/internal/Tokenizer.h"
#include "db/internal/OdDbDatabaseImpl.h"

namespace kt::refs {

using kt::dxf::Tag;

namespace {

// Whether group `code` of an object of `type` names a record of table `kind`.
bool namesRecord(const std::string& type, bool entity, bool inXdata, bool r12, int code,
                 OdDbTableKind kind) {
  if (inXdata) return kind == kLayerTable && code == 1003;
  if (entity) {
    switch (kind) {
      case kLayerTable: return code == 8;
      case kLtypeTable: return code == 6;
      case kStyleTable: return code == 7;
      case kDimstyleTable:
        return code == 3 && (type == "DIMENSION" || type == "LEADER" || type == "TOLERANCE" ||
                             type == "ARC_DIMENSION" || type == "LARGE_RADIAL_DIMENSION");
      case kBlockRecordTable: return code == 2 && (type == "INSERT" || type == "DIMENSION");
      default: return false;
    }
  }
  if (kind == kLtypeTable && type == "LAYER") return code == 6;
  if (kind == kStyleTable && type == "TABLESTYLE") return code == 7;
  if (kind == kBlockRecordTable && type == "DIMSTYLE" && r12) return code >= 5 && code <= 7;
  return false;
}

bool relevant(bool entity, const std::string& type) {
  if (entity) return true;
  return type == "LAYER" || type == "TABLESTYLE" || type == "DIMSTYLE";
}

}  // namespace

void renameReferences(OdDbDatabaseImpl& db, OdDbStub* record, const OdString& oldName,
                      const OdString& newName) {
  OdDbTableKind kind = kTableKindCount;
  for (int k = 0; k < kTableKindCount; ++k) {
    if (db.tables[k] && db.tables[k] == record->owner) kind = static_cast<OdDbTableKind>(k);
  }
  if (kind == kTableKindCount) return;
  bool r12 = !db.layout.hasSubclasses;
  std::string newRaw = db.encode(newName);
  auto matches = [&](std::string_view raw) {
    return odEqualNoCase(db.codePage.toUtf8(kt::dxf::trim(raw)), oldName.view());
  };
  db.stubs.forEach([&](OdDbStub* s) {
    if (s == record || s->has(kStubErased) || s->has(kStubVirtual)) return;
    const std::string& type = db.typeNames[s->type];
    bool entity = s->has(kStubEntity);
    if (!relevant(entity, type) && kind != kLayerTable) return;
    // Most objects do not refer to the record: look at their bytes before opening them.
    if (!s->object) {
      bool hit = false, inXdata = false;
      const char* b = db.source.data() + s->rawOffset;
      kt::dxf::Tokenizer tz(b, b + s->rawLength, db.fileName);
      kt::dxf::RawTag t;
      while (!hit && tz.next(t)) {
        if (t.code == 1001) inXdata = true;
        hit = namesRecord(type, entity, inXdata, r12, t.code, kind) && matches(t.value);
      }
      if (!hit) return;
    }
    OdDbObject* obj = db.materialize(s);
    bool inXdata = false, changed = false;
    for (Tag& t : obj->tags()) {
      if (t.code == 1001) inXdata = true;
      if (namesRecord(type, entity, inXdata, r12, t.code, kind) && matches(t.value)) {
        t.value = newRaw;
        changed = true;
      }
    }
    if (changed) s->set(kStubDirty);
  });
  // The header names the current records.
  static const std::pair<const char*, OdDbTableKind> vars[] = {
      {"$CLAYER", kLayerTable},    {"$CELTYPE", kLtypeTable},  {"$TEXTSTYLE", kStyleTable},
      {"$DIMSTYLE", kDimstyleTable}, {"$DIMTXSTY", kStyleTable}, {"$DIMLTYPE", kLtypeTable},
      {"$DIMLTEX1", kLtypeTable},  {"$DIMLTEX2", kLtypeTable}};
  for (const auto& v : vars) {
    if (v.second != kind) continue;
    OdDbHeaderVar* hv = db.findVar(v.first);
    if (!hv) continue;
    for (const Tag& t : hv->tags) {
      if (matches(t.value)) {
        OdDbHeaderVar& w = db.varForWrite(v.first);
        for (Tag& x : w.tags) x.value = newRaw;
        break;
      }
    }
  }
}

}  // namespace kt::refs
