// Cloning between databases: every reference of a copy is mapped into the destination.
#include "db/internal/CloneEngine.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbIdMapping.h"
#include "db/OdDbRegApp.h"
#include "db/OdError.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/OdDbReferenceIndex.h"
#include "db/internal/References.h"

#include <algorithm>

namespace kt::clone {

using kt::dxf::Tag;
using kt::dxf::TagList;
using kt::dxf::ValueType;

namespace {

bool isTextCode(int code) {
  if (code == 5 || code == 105) return false;
  return kt::dxf::valueTypeOf(code) == ValueType::String && code != 100 && code != 102 &&
         code != 0 && code != 1004;
}

void recode(OdDbObject& obj, const kt::dxf::CodePage& from, const kt::dxf::CodePage& to) {
  if (from == to) return;
  for (Tag& t : obj.tags()) {
    if (isTextCode(t.code)) t.value = to.fromUtf8(from.toUtf8(t.value));
  }
}

class Cloner {
 public:
  Cloner(OdDbDatabaseImpl& src, OdDbDatabaseImpl& dst, OdDbIdMapping& map)
      : m_src(src), m_dst(dst), m_map(map) {}

  OdDbStub* mapRecord(OdDbStub* srcRec, OdDb::DuplicateRecordCloning drc);
  /// A new block of the destination holding copies of the source's model space.
  OdDbStub* modelSpaceAsBlock(const OdString& name);
  void translate(OdDbObject& copy, const OdDbStub* srcStub, OdDbStub* destOwner);
  OdDbStub* ensureByName(OdDbTableKind kind, const OdString& name);

 private:
  OdDbStub* mapped(OdDbStub* s) const {
    return m_map.lookup(OdDbObjectId(s)).stub();
  }
  void remember(OdDbStub* s, OdDbStub* d, bool cloned) {
    m_map.assoc(OdDbIdPair(OdDbObjectId(s), OdDbObjectId(d), cloned));
  }
  OdDbObjectPtr copyOf(OdDbStub* s) {
    OdDbObject* obj = m_src.materialize(s);
    OdDbObjectPtr copy = m_dst.createForType(m_src.typeNames[s->type], s->has(kStubEntity));
    copy->tags() = obj->tags();
    toUtf8(*copy, &m_src);
    return copy;
  }
  OdDbStub* translateHandle(OdDbStub* target, const OdDbStub* srcStub, OdDbStub* newStub);
  OdDbStub* counterpart(OdDbStub* target);
  OdDbStub* cloneOwned(OdDbStub* srcObj, OdDbStub* destOwner);
  void cloneBlockContents(OdDbStub* srcRec, OdDbStub* dstRec);
  OdDbStub* cloneEntity(OdDbStub* srcEnt, OdDbStub* dstOwner);
  OdString recordName(OdDbStub* s) {
    auto* r = dynamic_cast<OdDbSymbolTableRecord*>(m_src.materialize(s));
    return r ? r->getName() : OdString();
  }

  OdDbDatabaseImpl& m_src;
  OdDbDatabaseImpl& m_dst;
  OdDbIdMapping& m_map;
};

OdDbStub* Cloner::ensureByName(OdDbTableKind kind, const OdString& name) {
  if (name.isEmpty()) return nullptr;
  OdDbSymbolTable* dt = m_dst.table(kind);
  OdDbObjectId have = dt->getAt(name);
  if (!have.isNull()) return have.stub();
  if (m_src.tables[kind]) {
    OdDbObjectId srcId = m_src.table(kind)->getAt(name);
    if (!srcId.isNull()) return mapRecord(srcId.stub(), OdDb::kDrcIgnore);
  }
  return nullptr;
}

OdDbStub* Cloner::mapRecord(OdDbStub* srcRec, OdDb::DuplicateRecordCloning drc) {
  if (OdDbStub* d = mapped(srcRec)) return d;
  OdDbTableKind kind = kt::refs::tableOf(m_src, srcRec->owner);
  if (kind == kTableKindCount) return nullptr;
  OdString name = recordName(srcRec);
  OdDbSymbolTable* dt = m_dst.table(kind);
  OdDbObjectId existing = dt->getAt(name);
  if (!existing.isNull()) {
    if (drc == OdDb::kDrcReplace && kind != kBlockRecordTable) {
      OdDbObjectPtr target = existing.openObject(OdDb::kForWrite);
      OdDbObjectPtr copy = copyOf(srcRec);
      fromUtf8(*copy, &m_dst);
      remember(srcRec, existing.stub(), true);
      // Keep the existing record's identity; take everything else from the source.
      takePlaceOf(*copy, *target, false, true);
      target->assertWriteEnabled();
      target->tags() = copy->tags();
      // An R12 file has no owners or subclass markers: a copy from a newer file drops them.
      if (!m_dst.layout.hasSubclasses) toR12Form(*target);
      translate(*target, srcRec, existing.stub()->owner);
      // The copy's groups are in the source's form: adapt them to this file's version.
      target->onAddedToDatabase(m_dst.self);
      return existing.stub();
    }
    if (drc != OdDb::kDrcMangleName && drc != OdDb::kDrcXrefMangleName) {
      remember(srcRec, existing.stub(), false);
      return existing.stub();
    }
    OdString base = name;
    for (int i = 0; !dt->getAt(name).isNull(); ++i) {
      name = OdString::format("$%d$", i) + base;
    }
  }
  OdDbObjectPtr copy = copyOf(srcRec);
  auto* rec = dynamic_cast<OdDbSymbolTableRecord*>(copy.get());
  if (!rec) return nullptr;
  if (rec->getName() != name) rec->setName(name);
  OdSmartPtr<OdDbSymbolTable> table = OdDbObjectId(m_dst.tables[kind]).openObject(OdDb::kForWrite);
  OdDbObjectId newId = table->add(rec);
  remember(srcRec, newId.stub(), true);
  translate(*copy, srcRec, m_dst.tables[kind]);
  if (kind == kBlockRecordTable) cloneBlockContents(srcRec, newId.stub());
  return newId.stub();
}

OdDbStub* Cloner::counterpart(OdDbStub* target) {
  // An entry of a named dictionary (plot styles, materials, styles of other objects)
  // maps to the destination's entry of the same key path.
  OdDbObject* obj = m_src.materialize(target);
  OdDbObjectId ownerId = obj->ownerId();
  if (ownerId.isNull() || !m_src.nod) return nullptr;
  auto* dict = dynamic_cast<OdDbDictionary*>(m_src.materialize(ownerId.stub()));
  if (!dict) return nullptr;
  OdString key = dict->nameAt(OdDbObjectId(target));
  auto* nod = dynamic_cast<OdDbDictionary*>(m_src.materialize(m_src.nod));
  if (!nod || key.isEmpty()) return nullptr;
  OdString dictKey = nod->nameAt(ownerId);
  if (dictKey.isEmpty() || !m_dst.nod) return nullptr;
  auto* dnod = dynamic_cast<OdDbDictionary*>(m_dst.materialize(m_dst.nod));
  OdDbObjectId dd = dnod ? dnod->getAt(dictKey) : OdDbObjectId();
  if (dd.isNull()) return nullptr;
  auto* ddict = dynamic_cast<OdDbDictionary*>(m_dst.materialize(dd.stub()));
  OdDbObjectId entry = ddict ? ddict->getAt(key) : OdDbObjectId();
  if (entry.isNull() && dynamic_cast<OdDbDictionaryWithDefault*>(ddict)) {
    entry = static_cast<OdDbDictionaryWithDefault*>(ddict)->defaultId();
  }
  return entry.stub();
}

OdDbStub* Cloner::cloneOwned(OdDbStub* srcObj, OdDbStub* destOwner) {
  if (OdDbStub* d = mapped(srcObj)) return d;
  OdDbObjectPtr copy = copyOf(srcObj);
  OdDbObjectId id = m_dst.appendNew(copy, destOwner);
  remember(srcObj, id.stub(), true);
  translate(*copy, srcObj, destOwner);
  copy->onTagsLoaded();
  return id.stub();
}

OdDbStub* Cloner::translateHandle(OdDbStub* target, const OdDbStub* srcStub, OdDbStub* newStub) {
  if (!target || target->db != m_src.self) return nullptr;
  if (OdDbStub* d = mapped(target)) return d;
  if (target->has(kStubErased)) return nullptr;
  if (target->owner && kt::refs::tableOf(m_src, target->owner) != kTableKindCount &&
      !target->has(kStubEntity)) {
    return mapRecord(target, OdDb::kDrcIgnore);
  }
  OdDbObject* obj = m_src.materialize(target);
  if (srcStub && obj->ownerId().stub() == srcStub) return cloneOwned(target, newStub);
  return counterpart(target);
}

OdDbStub* Cloner::cloneEntity(OdDbStub* srcEnt, OdDbStub* dstOwner) {
  OdDbObjectPtr copy = copyOf(srcEnt);
  OdDbObjectId id = m_dst.appendNew(copy, dstOwner);
  remember(srcEnt, id.stub(), true);
  translate(*copy, srcEnt, dstOwner);
  auto kids = m_src.children.find(srcEnt);
  if (kids != m_src.children.end()) {
    for (OdDbStub* k : kids->second) {
      if (k->has(kStubErased)) continue;
      OdDbStub* nk = cloneEntity(k, id.stub());
      nk->set(kStubSubEntity);
      m_dst.children[id.stub()].push_back(nk);
      id.stub()->set(kStubHasChildren);
    }
  }
  copy->onTagsLoaded();
  return id.stub();
}

void Cloner::cloneBlockContents(OdDbStub* srcRec, OdDbStub* dstRec) {
  auto* sb = static_cast<OdDbBlockTableRecord*>(m_src.materialize(srcRec));
  auto* db = static_cast<OdDbBlockTableRecord*>(m_dst.materialize(dstRec));
  std::string name = m_dst.encode(db->getName());
  // The record got its BLOCK and ENDBLK when it was added; they take the source's data
  // (base point, description, XDATA) and keep their own handles.
  auto adoptMarker = [&](OdDbStub* from, OdDbStub* to) {
    if (!to) return;
    OdDbObject* target = m_dst.materialize(to);
    m_dst.objectWillChange(to);
    if (from) {
      OdDbObjectPtr copy = copyOf(from);
      fromUtf8(*copy, &m_dst);
      takePlaceOf(*copy, *target, false, false);
      target->tags() = copy->tags();
      if (!m_dst.layout.hasSubclasses) toR12Form(*target);
      remember(from, to, true);
      translate(*target, from, dstRec);
    }
    for (Tag& t : target->tags()) {
      if (t.code == 2 || t.code == 3) t.value = name;
    }
    to->set(kStubDirty);
    if (m_dst.refIndex) m_dst.refIndex->objectChanged(to);
  };
  adoptMarker(sb->blockBegin, db->blockBegin);
  for (OdDbStub* e : sb->blockEntities) {
    if (!e->has(kStubErased)) db->blockEntities.push_back(cloneEntity(e, dstRec));
  }
  adoptMarker(sb->blockEnd, db->blockEnd);
}

OdDbStub* Cloner::modelSpaceAsBlock(const OdString& name) {
  m_dst.table(kBlockRecordTable);
  OdSmartPtr<OdDbSymbolTable> blocks =
      OdDbObjectId(m_dst.tables[kBlockRecordTable]).openObject(OdDb::kForWrite);
  OdDbBlockTableRecordPtr rec = OdDbBlockTableRecord::createObject();
  rec->setName(name);
  // Adding the record gives it its BLOCK and ENDBLK and its place in the BLOCKS section.
  OdDbObjectId id = blocks->add(rec);
  OdDbStub* dstRec = id.stub();
  auto* model = static_cast<OdDbBlockTableRecord*>(m_src.materialize(m_src.modelSpace));
  auto* db = static_cast<OdDbBlockTableRecord*>(m_dst.materialize(dstRec));
  for (const std::vector<OdDbStub*>* list : {&model->blockEntities, &model->sectionEntities}) {
    for (OdDbStub* e : *list) {
      if (!e->has(kStubErased)) db->blockEntities.push_back(cloneEntity(e, dstRec));
    }
  }
  return dstRec;
}

void Cloner::translate(OdDbObject& copy, const OdDbStub* srcStub, OdDbStub* destOwner) {
  TagList& tags = copy.tags();
  bool entity = copy.isKindOf(OdDbEntity::desc());
  std::string type = tags.empty() ? std::string() : std::string(kt::dxf::trim(tags[0].value));
  bool sawOwner = false;
  bool inXdata = false;
  TagList out;
  out.reserve(tags.size());
  OdDbStub* self = copy.stub();
  for (std::size_t i = 0; i < tags.size(); ++i) {
    Tag t = tags[i];
    if (t.code == 1001) {
      inXdata = true;
      odDbRegisterApp(m_dst.self, OdString(t.value));
    }
    if (t.code == 102 && t.value == "{ACAD_REACTORS") {
      while (i < tags.size() && !(tags[i].code == 102 && tags[i].value == "}")) ++i;
      continue;
    }
    if (!inXdata && t.code == 330 && !sawOwner) {
      sawOwner = true;
      if (destOwner) t.value = kt::dxf::formatHandle(destOwner->handle);
      out.push_back(std::move(t));
      continue;
    }
    if (kt::dxf::isHandleReferenceCode(t.code)) {
      uint64_t h = kt::dxf::parseHandle(t.value).value_or(0);
      if (h == 0) {
        out.push_back(std::move(t));
        continue;
      }
      OdDbStub* d = translateHandle(m_src.stubOf(h), srcStub, self);
      if (!d) continue;  // nothing to point at in the destination: drop the reference
      t.value = kt::dxf::formatHandle(d->handle);
      out.push_back(std::move(t));
      continue;
    }
    if (!inXdata) {
      OdDbTableKind kind = kTableKindCount;
      if (entity && t.code == 8) kind = kLayerTable;
      else if ((entity || type == "LAYER") && t.code == 6) kind = kLtypeTable;
      else if (entity && t.code == 7) kind = kStyleTable;
      else if (entity && t.code == 3 && kt::refs::usesDimStyle(type)) kind = kDimstyleTable;
      else if (entity && t.code == 2 && (type == "INSERT" || type == "DIMENSION")) {
        kind = kBlockRecordTable;
      }
      if (kind != kTableKindCount) {
        OdString name = m_dst.decode(t.value);
        bool special = kind == kLtypeTable && (name.equalsNoCase("ByLayer") ||
                                               name.equalsNoCase("ByBlock"));
        if (!special && !ensureByName(kind, name) && kind == kLayerTable) {
          // The source lacks the layer too: give the copy a layer to stand on.
          OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
          layer->setName(name);
          OdSmartPtr<OdDbSymbolTable> lt =
              OdDbObjectId(m_dst.tables[kLayerTable]).openObject(OdDb::kForWrite);
          lt->add(layer);
        }
      }
    } else if (t.code == 1003) {
      ensureByName(kLayerTable, m_dst.decode(t.value));
    }
    out.push_back(std::move(t));
  }
  tags.swap(out);
  if (copy.stub()) copy.stub()->set(kStubDirty);
}

}  // namespace

void toUtf8(OdDbObject& obj, const OdDbDatabaseImpl* src) {
  if (src) recode(obj, src->codePage, kt::dxf::CodePage::utf8());
}

void fromUtf8(OdDbObject& obj, const OdDbDatabaseImpl* dest) {
  if (dest) recode(obj, kt::dxf::CodePage::utf8(), dest->codePage);
}

void toR12Form(OdDbObject& obj) {
  TagList& tags = obj.tags();
  TagList out;
  bool inXdata = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const Tag& t = tags[i];
    if (t.code == 1001) inXdata = true;
    if (!inXdata) {
      if (t.code == 102) {
        while (i < tags.size() && !(tags[i].code == 102 && tags[i].value == "}")) ++i;
        continue;
      }
      int c = t.code;
      if (c == 100 || c == 330 || c == 360 || (c >= 290 && c <= 299) ||
          (c >= 340 && c <= 349) || (c >= 370 && c <= 399) || (c >= 420 && c <= 459)) {
        continue;
      }
    }
    out.push_back(t);
  }
  tags.swap(out);
}

void cloneRecords(OdDbDatabaseImpl& src, const std::vector<OdDbObjectId>& ids, OdDbStub* owner,
                  OdDbIdMapping& map, OdDb::DuplicateRecordCloning drc) {
  OdDbDatabase* destDb = map.destDb() ? map.destDb() : (owner ? owner->db : nullptr);
  if (!destDb) throw OdError(eInvalidInput, "Cloning needs a destination drawing");
  map.setOrigDb(src.self);
  Cloner c(src, *destDb->impl(), map);
  for (const OdDbObjectId& id : ids) {
    OdDbStub* s = id.stub();
    if (!s || s->db != src.self) throw OdError(eWrongDatabase, "Only objects of this drawing can be cloned");
    if (!c.mapRecord(s, drc)) {
      throw OdError(eInvalidInput, "Only symbol-table records and blocks can be cloned");
    }
  }
}

OdDbObjectId insertModelSpace(OdDbDatabaseImpl& src, OdDbDatabaseImpl& dest,
                              const OdString& name, OdDbIdMapping& map) {
  map.setOrigDb(src.self);
  map.setDestDb(dest.self);
  Cloner c(src, dest, map);
  return OdDbObjectId(c.modelSpaceAsBlock(name));
}

void adoptForeign(OdDbDatabaseImpl& dest, OdDbObject& obj) {
  OdDbDatabase* home = obj.database();
  TagList& tags = obj.tags();
  // Foreign extension dictionaries and reactors are not carried over.
  TagList kept;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    if (tags[i].code == 102 && (tags[i].value == "{ACAD_XDICTIONARY" ||
                                tags[i].value == "{ACAD_REACTORS")) {
      while (i < tags.size() && !(tags[i].code == 102 && tags[i].value == "}")) ++i;
      continue;
    }
    kept.push_back(tags[i]);
  }
  tags.swap(kept);
  fromUtf8(obj, &dest);
  if (!home || home == dest.self) return;
  OdDbIdMapping map(dest.self);
  Cloner c(*home->impl(), dest, map);
  // The object's own texts are now in the destination's encoding; decode them as such.
  c.translate(obj, nullptr, nullptr);
}

void takePlaceOf(OdDbObject& to, const OdDbObject& from, bool keepXData, bool keepExtDict) {
  TagList& t = to.tags();
  const TagList& f = from.tags();
  const OdDbTableInfo* table = f.empty() ? nullptr : odDbTableNamed(f[0].value);
  int handleCode = table ? table->handleCode : 5;
  auto find = [](const TagList& l, int code) -> long {
    for (std::size_t i = 1; i < l.size(); ++i) {
      if (l[i].code == code) return static_cast<long>(i);
    }
    return -1;
  };
  long fh = find(f, handleCode);
  long th = find(t, handleCode);
  if (fh >= 0) {
    if (th >= 0) t[static_cast<std::size_t>(th)].value = f[static_cast<std::size_t>(fh)].value;
    else t.insert(t.begin() + (t.empty() ? 0 : 1), f[static_cast<std::size_t>(fh)]);
  } else if (th >= 0) {
    t.erase(t.begin() + th);
  }
  // Owner: the first 330 before the first subclass marker.
  auto ownerOf = [](const TagList& l) {
    int depth = 0;
    for (std::size_t i = 1; i < l.size(); ++i) {
      if (l[i].code == 102) { depth += l[i].value[0] == '{' ? 1 : -1; continue; }
      if (l[i].code == 100 || l[i].code == 1001) break;
      if (depth == 0 && l[i].code == 330) return static_cast<long>(i);
    }
    return -1L;
  };
  long fo = ownerOf(f), to_ = ownerOf(t);
  if (fo >= 0 && to_ >= 0) t[static_cast<std::size_t>(to_)].value = f[static_cast<std::size_t>(fo)].value;
  if (keepExtDict) {
    TagList group;
    for (std::size_t i = 1; i < f.size(); ++i) {
      if (f[i].code == 102 && f[i].value == "{ACAD_XDICTIONARY") {
        while (i < f.size()) {
          group.push_back(f[i]);
          if (f[i].code == 102 && f[i].value == "}") break;
          ++i;
        }
        break;
      }
    }
    if (!group.empty()) {
      std::size_t at = 1;
      for (std::size_t i = 1; i < t.size(); ++i) {
        if (t[i].code == 5 || t[i].code == 105) { at = i + 1; break; }
      }
      t.insert(t.begin() + static_cast<long>(at), group.begin(), group.end());
    }
  }
  if (keepXData) {
    auto fx = std::find_if(f.begin(), f.end(), [](const Tag& x) { return x.code == 1001; });
    auto tx = std::find_if(t.begin(), t.end(), [](const Tag& x) { return x.code == 1001; });
    t.erase(tx, t.end());
    t.insert(t.end(), fx, f.end());
  }
}

}  // namespace kt::clone
