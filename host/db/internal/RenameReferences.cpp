// Renaming a record: DXF refers to most records by name, so every such reference follows.
#include "db/internal/References.h"

#include "db/OdDbSymbolTable.h"
#include "db/dxf/internal/Tokenizer.h"
#include "db/internal/OdDbDatabaseImpl.h"

namespace kt::refs {

using kt::dxf::Tag;

void renameReferences(OdDbDatabaseImpl& db, OdDbStub* record, const OdString& oldName,
                      const OdString& newName, const std::vector<OdDbStub*>& candidates) {
  OdDbTableKind kind = tableOf(db, record->owner);
  if (kind == kTableKindCount) return;
  bool r12 = !db.layout.hasSubclasses;
  std::string newRaw = db.encode(newName);
  auto matches = [&](std::string_view raw) {
    return odEqualNoCase(db.codePage.toUtf8(kt::dxf::trim(raw)), oldName.view());
  };
  for (OdDbStub* s : candidates) {
    if (s == record || s->has(kStubErased) || s->has(kStubVirtual)) continue;
    const std::string& type = db.typeNames[s->type];
    bool entity = s->has(kStubEntity);
    // Users by handle need no change: look at the bytes before opening an object.
    if (!s->object) {
      bool hit = false, inXdata = false;
      const char* b = db.bytesAt(s->rawOffset);
      kt::dxf::Tokenizer tz(b, b + s->rawLength, db.fileName);
      kt::dxf::RawTag t;
      while (!hit && tz.next(t)) {
        if (t.code == 1001) inXdata = true;
        hit = tableNamedBy(type, entity, inXdata, r12, t.code) == kind && matches(t.value);
      }
      if (!hit) continue;
    }
    OdDbObject* obj = db.materialize(s);
    bool inXdata = false, changed = false;
    for (Tag& t : obj->tags()) {
      if (t.code == 1001) inXdata = true;
      if (tableNamedBy(type, entity, inXdata, r12, t.code) == kind && matches(t.value)) {
        if (!changed) db.keepForUndo(s);
        t.value = newRaw;
        changed = true;
      }
    }
    if (changed) s->set(kStubDirty);
  }
  // The header names the current records.
  // (Arrow blocks, named without their underscore, are left as they are.)
  for (const HeaderRecordVar& v : headerRecordVars()) {
    if (v.table != kind || v.arrow) continue;
    OdDbHeaderVar* hv = db.findVar(v.name);
    if (!hv) continue;
    for (const Tag& t : hv->tags) {
      if (matches(t.value)) {
        OdDbHeaderVar& w = db.varForWrite(v.name);
        for (Tag& x : w.tags) x.value = newRaw;
        break;
      }
    }
  }
}

}  // namespace kt::refs
