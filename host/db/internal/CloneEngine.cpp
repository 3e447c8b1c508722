// Cloning between databases: every reference of a copy is mapped into the destination.
#include "db/internal/CloneEngine.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbIdMapping.h"
#include "db/OdDbRegApp.h"
#include "db/OdError.h"
#include "db/internal/KtAppData.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/OdDbReferenceIndex.h"
#include "db/internal/References.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace kt::clone {

using kt::dxf::Tag;
using kt::dxf::TagList;
using kt::dxf::ValueType;

namespace {

// Handles (5, 105), the type name (0), subclass markers (100), group brackets (102) and 1004 data
// are structure rather than text, so they are compared and copied as raw bytes and never go
// through a code page.
bool isTextCode(int code) {
  if (code == 5 || code == 105) return false;
  return kt::dxf::valueTypeOf(code) == ValueType::String && code != 100 && code != 102 &&
         code != 0 && code != 1004;
}

// Goes by way of UTF-8, which also resolves escapes: `\U+00E9` in an ANSI_1252 source becomes a
// real character first and is then written in whatever form the target page has. With equal pages
// nothing is touched, so escapes stay as they were written.
void recode(OdDbObject& obj, const kt::dxf::CodePage& from, const kt::dxf::CodePage& to) {
  if (from == to) return;
  for (Tag& t : obj.tags()) {
    if (isTextCode(t.code)) t.value = to.fromUtf8(from.toUtf8(t.value));
  }
}

// The parts of a record's groups that say where it stands rather than what it holds.
struct Span {
  long begin;
  long end;  // one past the last group
};
struct Parts {
  long handle = -1;
  long owner = -1;
  std::vector<Span> groups;  // 102 groups before the data ({ACAD_XDICTIONARY, ...)
  long bodyBegin = 1;        // the first group of the data
  long xdata = 0;            // the first 1001, or the end
};
const char* const kXDictionary = "{ACAD_XDICTIONARY";

bool closesGroup(const Tag& t) {
  return t.code == 102 && !t.value.empty() && t.value.back() == '}' && t.value[0] != '{';
}

Parts partsOf(const TagList& l) {
  Parts p;
  long n = static_cast<long>(l.size());
  const OdDbTableInfo* table = l.empty() ? nullptr : odDbTableNamed(l[0].value);
  int handleCode = table ? table->handleCode : 5;
  long i = 1;
  while (i < n) {
    const Tag& t = l[static_cast<std::size_t>(i)];
    if (p.handle < 0 && t.code == handleCode) {
      p.handle = i++;
    } else if (t.code == 102 && !t.value.empty() && t.value[0] == '{') {
      long end = i + 1;
      while (end < n && !closesGroup(l[static_cast<std::size_t>(end)])) ++end;
      end = std::min(end + 1, n);
      p.groups.push_back(Span{i, end});
      i = end;
    } else if (p.owner < 0 && t.code == 330) {
      p.owner = i++;
    } else {
      break;
    }
  }
  p.bodyBegin = i;
  p.xdata = i;
  while (p.xdata < n && l[static_cast<std::size_t>(p.xdata)].code != 1001) ++p.xdata;
  return p;
}

bool isGroup(const TagList& l, const Span& g, const char* name) {
  return l[static_cast<std::size_t>(g.begin)].value == name;
}

void append(TagList& out, const TagList& from, const Span& g) {
  out.insert(out.end(), from.begin() + g.begin, from.begin() + g.end);
}

/// The XDATA of each application, from `at` (the first 1001) to the end.
std::vector<Span> xdataGroups(const TagList& l, long at) {
  std::vector<Span> groups;
  long n = static_cast<long>(l.size());
  for (long i = at; i < n;) {
    long end = i + 1;
    while (end < n && l[static_cast<std::size_t>(end)].code != 1001) ++end;
    groups.push_back(Span{i, end});
    i = end;
  }
  return groups;
}

/// This program's application, whose XDATA holds values DXF has no group for (R12 files
/// write application names in upper case).
bool isOwnApplication(const std::string& app) {
  return odEqualNoCase(kt::dxf::trim(app), kt::appdata::kAppName);
}

class Cloner {
 public:
  Cloner(OdDbDatabaseImpl& src, OdDbDatabaseImpl& dst, OdDbIdMapping& map)
      : m_src(src), m_dst(dst), m_map(map) {}

  OdDbStub* mapRecord(OdDbStub* srcRec, OdDb::DuplicateRecordCloning drc);
  /// A new block of the destination holding copies of the source's model space.
  OdDbStub* modelSpaceAsBlock(const OdString& name);
  /// Maps the references of `copy` (groups read from the source) into the destination;
  /// `self` is the destination object the groups will belong to (the copy's own by default).
  void translate(OdDbObject& copy, const OdDbStub* srcStub, OdDbStub* destOwner,
                 OdDbStub* self = nullptr);
  OdDbStub* ensureByName(OdDbTableKind kind, const OdString& name);
  /// Does what was left for later (the contents of the blocks mapped, what owned objects
  /// own in turn) until nothing is left; every caller calls it before the copy is used.
  void finish() {
    while (!m_later.empty()) {
      std::function<void()> next = std::move(m_later.back());
      m_later.pop_back();
      next();
    }
  }

 private:
  OdDbStub* mapped(OdDbStub* s) const {
    return m_map.lookup(OdDbObjectId(s)).stub();
  }
  // `cloned` is false when an existing destination record merely stands in for the source's one,
  // true when source data was copied.
  void remember(OdDbStub* s, OdDbStub* d, bool cloned) {
    m_map.assoc(OdDbIdPair(OdDbObjectId(s), OdDbObjectId(d), cloned));
  }
  // The result has its text in UTF-8, not in the destination's page, and its handles are still
  // those of the source. It must be re-encoded and go through translate() before its tags mean
  // anything in the destination.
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
  // Work found on the way, done by finish() rather than at once: blocks that nest, and
  // objects that own others, thousands deep would take the program's stack with them.
  std::vector<std::function<void()>> m_later;
};

// Looks in the destination first and copies from the source only when the name is missing there.
// Null means that the name is empty or that neither side has such a record.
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
      // Only the source's values come over: its extension dictionary, reactors and other
      // programs' data belong to the standards drawing, not to this record.
      keepValuesOnly(*copy);
      fromUtf8(*copy, &m_dst);
      // An R12 file has no owners or subclass markers: a copy from a newer file drops them.
      if (!m_dst.layout.hasSubclasses) toR12Form(*copy);
      remember(srcRec, existing.stub(), true);
      // The copy's handles are the source's; the record's own groups, added after, are not.
      translate(*copy, srcRec, existing.stub()->owner, existing.stub());
      takePlaceOf(*copy, *target, true, true);
      target->assertWriteEnabled();
      target->tags() = copy->tags();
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
  if (kind == kBlockRecordTable) {
    OdDbStub* dstRec = newId.stub();
    m_later.push_back([this, srcRec, dstRec] { cloneBlockContents(srcRec, dstRec); });
  }
  return newId.stub();
}

OdDbStub* Cloner::counterpart(OdDbStub* target) {
  // An entry of a named dictionary (plot styles, materials, styles of other objects)
  // maps to the destination's entry of the same key path.
  OdDbObject* obj = m_src.materialize(target);
  OdDbObjectId ownerId = obj->ownerId();
  // Only one level is followed: the dictionary holding the target must itself be an entry of the
  // named object dictionary. Anything nested deeper, or not in a dictionary, gives null, and
  // translate() then drops the reference.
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
  // A dictionary with a default answers for keys it lacks, so a style unknown to the destination
  // falls back to that default entry.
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
  m_later.push_back([this, copy, srcObj, destOwner] {
    translate(*copy, srcObj, destOwner);
    copy->onTagsLoaded();
  });
  return id.stub();
}

// The order of the tests matters. Existing mappings come first, erased targets are given up, table
// records are mapped by name, objects owned by `srcStub` are copied along under `newStub`, and the
// rest are only matched to an existing dictionary entry. A null result tells translate() to drop
// the reference.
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

// Copies an entity together with its sub-entities, recursively. The copy is not entered in any
// block's entity list: the caller does that for the top entity, while children are listed under
// their parent in m_dst.children.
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
      // Both sides of the link are flagged: the child as a sub-entity, the parent as having
      // children.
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
  // Both lists of the model space end up in the block's single entity list, blockEntities first.
  // The model space record itself is not mapped; its entities get the new block as owner through
  // translate().
  for (const std::vector<OdDbStub*>* list : {&model->blockEntities, &model->sectionEntities}) {
    for (OdDbStub* e : *list) {
      if (!e->has(kStubErased)) db->blockEntities.push_back(cloneEntity(e, dstRec));
    }
  }
  return dstRec;
}

void Cloner::translate(OdDbObject& copy, const OdDbStub* srcStub, OdDbStub* destOwner,
                       OdDbStub* self) {
  TagList& tags = copy.tags();
  bool entity = copy.isKindOf(OdDbEntity::desc());
  std::string type = tags.empty() ? std::string() : std::string(kt::dxf::trim(tags[0].value));
  // The copy's groups are in the form of the drawing it comes from.
  bool r12 = !m_src.layout.hasSubclasses;
  bool sawOwner = false;
  bool inXdata = false;
  TagList out;
  out.reserve(tags.size());
  if (!self) self = copy.stub();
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
    // The records the copy names come along (found in the destination by name, else
    // copied from the source).
    OdDbTableKind kind = kt::refs::tableNamedBy(type, entity, inXdata, r12, t.code);
    if (kind != kTableKindCount) {
      OdString name = m_dst.decode(t.value);
      bool special = kind == kLtypeTable && (name.equalsNoCase("ByLayer") ||
                                             name.equalsNoCase("ByBlock"));
      if (!special && !ensureByName(kind, name) && kind == kLayerTable && !inXdata) {
        // The source lacks the layer too: give the copy a layer to stand on.
        OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
        layer->setName(name);
        OdSmartPtr<OdDbSymbolTable> lt =
            OdDbObjectId(m_dst.tables[kLayerTable]).openObject(OdDb::kForWrite);
        lt->add(layer);
      }
    }
    out.push_back(std::move(t));
  }
  tags.swap(out);
  if (copy.stub()) copy.stub()->set(kStubDirty);
}

}  // namespace

// Must run once per object: the ANSI_1252 byte E9 becomes C3 A9, and a second pass would read
// those as two characters. A null database leaves the text alone.
void toUtf8(OdDbObject& obj, const OdDbDatabaseImpl* src) {
  if (src) recode(obj, src->codePage, kt::dxf::CodePage::utf8());
}

// The reverse step, also to be run once: C3 A9 becomes E9 for ANSI_1252, and a second pass would
// find E9 invalid as UTF-8 and write `\U+FFFD`.
void fromUtf8(OdDbObject& obj, const OdDbDatabaseImpl* dest) {
  if (dest) recode(obj, kt::dxf::CodePage::utf8(), dest->codePage);
}

// Strips groups by code alone, whatever the object type, up to the first 1001; XDATA is kept
// whole. The handle in group 5 or 105 survives.
void toR12Form(OdDbObject& obj) {
  TagList& tags = obj.tags();
  TagList out;
  bool inXdata = false;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const Tag& t = tags[i];
    if (t.code == 1001) inXdata = true;
    if (!inXdata) {
      // The whole bracketed group goes, including inner codes that the list below would let
      // through.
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
  c.finish();
}

OdDbObjectId insertModelSpace(OdDbDatabaseImpl& src, OdDbDatabaseImpl& dest,
                              const OdString& name, OdDbIdMapping& map) {
  map.setOrigDb(src.self);
  map.setDestDb(dest.self);
  Cloner c(src, dest, map);
  OdDbStub* block = c.modelSpaceAsBlock(name);
  c.finish();
  return OdDbObjectId(block);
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
  c.finish();
}

void takePlaceOf(OdDbObject& to, const OdDbObject& from, bool keepXData, bool keepExtDict) {
  const TagList& f = from.tags();
  TagList& t = to.tags();
  if (t.empty()) return;
  Parts mine = partsOf(f);
  Parts theirs = partsOf(t);
  TagList out;
  out.reserve(t.size() + f.size());
  out.push_back(t[0]);
  // Handle, extension dictionary, reactors and application groups, owner: the identity
  // of the place, in the order commercial programs write them.
  if (mine.handle >= 0) out.push_back(f[static_cast<std::size_t>(mine.handle)]);
  const Parts& dictFrom = keepExtDict ? mine : theirs;
  const TagList& dictTags = keepExtDict ? f : t;
  for (const Span& g : dictFrom.groups) {
    if (isGroup(dictTags, g, kXDictionary)) append(out, dictTags, g);
  }
  for (const Span& g : mine.groups) {
    if (!isGroup(f, g, kXDictionary)) append(out, f, g);
  }
  if (mine.owner >= 0) out.push_back(f[static_cast<std::size_t>(mine.owner)]);
  // The data: everything of `to` after its head and before its XDATA.
  out.insert(out.end(), t.begin() + theirs.bodyBegin, t.begin() + theirs.xdata);
  if (!keepXData) {
    out.insert(out.end(), t.begin() + theirs.xdata, t.end());
  } else {
    // Other programs' data stay with the place; this program's data are values of the
    // record and come with it.
    for (const Span& g : xdataGroups(f, mine.xdata)) {
      if (!isOwnApplication(f[static_cast<std::size_t>(g.begin)].value)) append(out, f, g);
    }
    for (const Span& g : xdataGroups(t, theirs.xdata)) {
      if (isOwnApplication(t[static_cast<std::size_t>(g.begin)].value)) append(out, t, g);
    }
  }
  t.swap(out);
}

void keepValuesOnly(OdDbObject& obj) {
  TagList& t = obj.tags();
  if (t.empty()) return;
  Parts p = partsOf(t);
  TagList out;
  out.reserve(t.size());
  out.push_back(t[0]);
  if (p.handle >= 0) out.push_back(t[static_cast<std::size_t>(p.handle)]);
  if (p.owner >= 0) out.push_back(t[static_cast<std::size_t>(p.owner)]);
  out.insert(out.end(), t.begin() + p.bodyBegin, t.begin() + p.xdata);
  for (const Span& g : xdataGroups(t, p.xdata)) {
    if (isOwnApplication(t[static_cast<std::size_t>(g.begin)].value)) append(out, t, g);
  }
  t.swap(out);
}

}  // namespace kt::clone
