// Database internals: stubs, reading objects from their bytes, appending, erasing, reactors.
#include "db/internal/OdDbDatabaseImpl.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabaseReactor.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbDimension.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbPlainTableRecords.h"
#include "db/OdDbTextEntities.h"
#include "db/OdDbTextStyleTableRecord.h"
#include "db/OdError.h"
#include "db/dxf/internal/Tokenizer.h"
#include "db/internal/CloneEngine.h"
#include "db/internal/OdDbChangeWatch.h"
#include "db/internal/OdDbReferenceIndex.h"
#include "db/internal/References.h"
#include "db/internal/UndoJournal.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <unordered_map>

using kt::dxf::Tag;
using kt::dxf::TagList;

// Gives up the reference attachObject took on each object. Callers may still hold some of them, so
// the stub pointer and open mode are cleared first: an object that outlives the database must not
// reach a stub that is gone.
OdDbDatabaseImpl::~OdDbDatabaseImpl() {
  stubs.forEach([](OdDbStub* s) {
    if (OdDbObject* obj = s->object) {
      s->object = nullptr;
      obj->m_stub = nullptr;
      obj->m_openMode = OdDb::kNotOpen;
      obj->release();
    }
  });
}

// Makes the stub and tells the undo journal, nothing more. The caller enters it in `handles` and
// sets its flags, owner and object.
OdDbStub* OdDbDatabaseImpl::newStub(uint64_t handle, uint16_t type) {
  OdDbStub* s = stubs.allocate();
  s->db = self;
  s->handle = handle;
  s->type = type;
  if (journal) journal->created(s);
  return s;
}

// Has to be called before the change, while the stub and its object still hold the old state.
// Without a journal it does nothing.
void OdDbDatabaseImpl::keepForUndo(OdDbStub* stub) {
  if (journal) journal->willChange(stub);
}

// The id is the position of the name in typeNames, so names may be added at the end but not moved
// or removed while stubs hold ids.
uint16_t OdDbDatabaseImpl::typeIdOf(std::string_view name) {
  // Entities of one type tend to come in runs.
  static thread_local const OdDbDatabaseImpl* lastDb = nullptr;
  static thread_local uint16_t lastId = 0;
  // The database's address alone proves little, as a new database can get the address of a
  // destroyed one. Comparing the name at the remembered id keeps a stale entry from being used.
  if (lastDb == this && lastId < typeNames.size() && typeNames[lastId] == name) return lastId;
  auto it = typeIndex.find(std::string(name));
  uint16_t id;
  if (it != typeIndex.end()) {
    id = it->second;
  } else {
    id = static_cast<uint16_t>(typeNames.size());
    typeNames.emplace_back(name);
    typeIndex.emplace(std::string(name), id);
  }
  lastDb = this;
  lastId = id;
  return id;
}

// Skips handles already in use: with nextHandle at 40 and 40 and 41 taken, it returns 42 and
// leaves 43. It does not enter the handle in `handles`; the caller does. prepareForWrite later
// uses nextHandle as the seed.
uint64_t OdDbDatabaseImpl::allocateHandle() {
  while (handles.find(nextHandle)) ++nextHandle;
  return nextHandle++;
}

namespace {

using Factory = OdDbObjectPtr (*)();
template <class T>
OdDbObjectPtr make() {
  return OdDbObjectPtr(new T);
}

// Entity types that need a class of their own. A type that is not listed is still kept, as a plain
// OdDbEntity with its groups.
const std::unordered_map<std::string, Factory>& entityFactories() {
  static const std::unordered_map<std::string, Factory> f = {
      {"TEXT", &make<OdDbText>},
      {"ATTRIB", &make<OdDbAttribute>},
      {"ATTDEF", &make<OdDbAttributeDefinition>},
      {"MTEXT", &make<OdDbMText>},
      {"INSERT", &make<OdDbBlockReference>},
      {"DIMENSION", &make<OdDbDimension>},
      {"ARC_DIMENSION", &make<OdDbArcDimension>},
      {"LARGE_RADIAL_DIMENSION", &make<OdDbRadialDimensionLarge>},
      {"LEADER", &make<OdDbLeader>},
      {"ACAD_TABLE", &make<OdDbTable>},
      {"ARCALIGNEDTEXT", &make<OdDbArcAlignedText>},
      {"RTEXT", &make<RText>},
      {"BLOCK", &make<OdDbBlockBegin>},
      {"ENDBLK", &make<OdDbBlockEnd>},
      {"SEQEND", &make<OdDbSequenceEnd>},
  };
  return f;
}

const std::unordered_map<std::string, Factory>& objectFactories() {
  static const std::unordered_map<std::string, Factory> f = {
      {"DICTIONARY", &make<OdDbDictionary>},
      {"ACDBDICTIONARYWDFLT", &make<OdDbDictionaryWithDefault>},
      {"XRECORD", &make<OdDbXrecord>},
  };
  return f;
}

// The record classes of the tables, by their DXF names.
const std::unordered_map<std::string, OdRxClass*>& recordClasses() {
  static const std::unordered_map<std::string, OdRxClass*> c = [] {
    std::unordered_map<std::string, OdRxClass*> m;
    for (int k = 0; k < kTableKindCount; ++k) {
      const OdDbTableInfo& t = odDbTable(static_cast<OdDbTableKind>(k));
      m.emplace(t.dxfName, t.recordClass());
    }
    return m;
  }();
  return c;
}

// The cast is unchecked, so the class must derive from OdDbObject.
OdDbObjectPtr objectOf(const OdRxClass* cls) {
  OdRxObjectPtr obj = cls->create();
  return OdDbObjectPtr(static_cast<OdDbObject*>(obj.get()));
}

}  // namespace

// The entity flag picks the map, and only non-entities are also looked up among the table records.
// An unknown name gets the plain base class, so its groups can be read and written again without
// being understood.
OdDbObjectPtr OdDbDatabaseImpl::createForType(std::string_view dxfName, bool entity) const {
  std::string name(dxfName);
  const auto& table = entity ? entityFactories() : objectFactories();
  auto it = table.find(name);
  if (it != table.end()) return it->second();
  if (!entity) {
    auto rec = recordClasses().find(name);
    if (rec != recordClasses().end()) return objectOf(rec->second);
  }
  return entity ? OdDbObjectPtr(new OdDbEntity) : OdDbObjectPtr(new OdDbObject);
}

// Takes the database's own reference to the object. An object that was attached before is not
// released: handOver, which replaces one, does that itself.
void OdDbDatabaseImpl::attachObject(OdDbStub* stub, OdDbObject* obj) {
  obj->m_stub = stub;
  obj->m_homeDb = self;
  obj->addRef();
  stub->object = obj;
}

// kTableKindCount stands for a table of no known kind, which gets the general class. A stub
// without bytes in the file keeps the groups its class starts with. onTagsLoaded comes last
// because it works on the groups.
OdDbSymbolTable* OdDbDatabaseImpl::attachTable(OdDbStub* stub, OdDbTableKind kind) {
  OdDbObjectPtr obj = kind == kTableKindCount ? OdDbObjectPtr(new OdDbSymbolTable)
                                               : objectOf(odDbTable(kind).tableClass());
  attachObject(stub, obj);
  if (stub->rawLength) obj->m_tags = parseSpan(stub->rawOffset, stub->rawLength);
  obj->onTagsLoaded();
  return static_cast<OdDbSymbolTable*>(obj.get());
}

OdDbSymbolTable* OdDbDatabaseImpl::table(OdDbTableKind kind) {
  if (!tables[kind]) {
    // A file without this table: one that exists in memory only, until something is added.
    OdDbStub* s = newStub(allocateHandle(), typeIdOf("TABLE"));
    handles.insert(s->handle, s);
    s->set(kStubVirtual | kStubAppended);
    OdDbSymbolTable* t = attachTable(s, kind);
    // realizeTable takes over these two groups by position when the table goes into the file, so
    // they must stay first and in this order.
    t->m_tags = {Tag(0, "TABLE"), Tag(2, odDbTable(kind).dxfName)};
    tables[kind] = s;
  }
  // The table's object must already have been made by attachTable. For a stub of type "TABLE",
  // materialize itself would make a plain OdDbObject, and this cast would be wrong.
  return static_cast<OdDbSymbolTable*>(materialize(tables[kind]));
}

// Built at the first request. Until then refIndex is null, and the places that report changes skip
// it.
OdDbReferenceIndex& OdDbDatabaseImpl::references() {
  if (!refIndex) refIndex.reset(new OdDbReferenceIndex(*this));
  return *refIndex;
}

// To be called while the groups still hold their old values. It records nothing for undo; that
// takes a separate keepForUndo.
void OdDbDatabaseImpl::objectWillChange(OdDbStub* s) {
  if (watch) watch->objectWillChange(s);
  if (refIndex) refIndex->objectWillChange(s);
}

// Makes a block record that exists in memory only, owned by the block record table. The group
// holds the name in the drawing's encoding, while the table is given the decoded name.
OdDbStub* OdDbDatabaseImpl::addVirtualBlockRecord(const OdString& name) {
  OdDbSymbolTable* t = table(kBlockRecordTable);
  OdDbStub* s = newStub(allocateHandle(), typeIdOf("BLOCK_RECORD"));
  handles.insert(s->handle, s);
  s->set(kStubVirtual | kStubAppended);
  s->owner = tables[kBlockRecordTable];
  OdDbObjectPtr obj(new OdDbBlockTableRecord);
  attachObject(s, obj);
  obj->m_tags = {Tag(0, "BLOCK_RECORD"), Tag(100, "AcDbSymbolTableRecord"),
                 Tag(100, "AcDbBlockTableRecord"), Tag(2, encode(name))};
  t->attachRecord(s, name);
  return s;
}

// A code whose spelling in the file differed from the usual one is written as it was read, so
// untouched groups come out with the same bytes. parseSpan fills codeText for this.
void OdDbDatabaseImpl::appendTags(std::string& out, const TagList& tags) const {
  for (const Tag& t : tags) {
    if (t.codeText.empty()) appendCode(out, t.code);
    else out += t.codeText;
    out += layout.lineEnd;
    out += t.value;
    out += layout.lineEnd;
  }
}

// Turns the object's groups into bytes and points the stub at them, after which it no longer
// counts as dirty. On failure it returns false and leaves the stub as it was, so the object
// remains the only holder of the change.
bool OdDbDatabaseImpl::writeBack(OdDbStub* stub) {
  const OdDbObject* obj = stub->object;
  if (!obj) return false;
  for (const Tag& t : obj->m_tags) {
    // A line break inside a value would add a line to its group, and each code and value after it
    // would be read one line off.
    if (t.value.find_first_of("\r\n") != std::string::npos) return false;
  }
  std::string text;
  appendTags(text, obj->m_tags);
  // rawLength has 32 bits; a longer text would be cut off when read back.
  if (text.size() > UINT32_MAX) return false;
  stub->rawOffset = rewritten.append(text, source.size() + 1);
  stub->rawLength = static_cast<uint32_t>(text.size());
  stub->set(kStubDirty, false);
  return true;
}

// Reads the groups of a span into a list, the reverse of appendTags. A length of zero gives an
// empty list without touching the offset.
TagList OdDbDatabaseImpl::parseSpan(uint64_t offset, uint32_t length) const {
  TagList tags;
  if (!length) return tags;
  const char* b = bytesAt(offset);
  // Two lines a group: counted first, the list grows once.
  tags.reserve(static_cast<std::size_t>(std::count(b, b + length, '\n') / 2 + 1));
  kt::dxf::Tokenizer tz(b, b + length, fileName);
  kt::dxf::RawTag t;
  std::string expected;
  while (tz.next(t)) {
    tags.emplace_back(t.code, std::string(t.value));
    expected.clear();
    appendCode(expected, t.code);
    // The original spelling is kept only where it differs. With a code width of 3, code 0 is
    // expected as two spaces and "0"; a bare "0" in the file is remembered, and the usual form
    // leaves codeText empty.
    if (t.codeText != expected) tags.back().codeText = std::string(t.codeText);
  }
  return tags;
}

void OdDbDatabaseImpl::appendCode(std::string& out, int code) const {
  // Every tag of every object opened or written comes through here: no printf.
  char digits[16];
  char* end = std::to_chars(digits, digits + sizeof digits, code).ptr;
  int n = static_cast<int>(end - digits);
  // Pads on the left to the drawing's own width: with a width of 3, code 70 gets one space and
  // 1070 none.
  if (n < layout.codeWidth) out.append(static_cast<std::size_t>(layout.codeWidth - n), ' ');
  out.append(digits, static_cast<std::size_t>(n));
}

// Makes the object from its bytes on first use and returns the same one afterwards. The pointer is
// the database's and carries no reference for the caller. The stub is linked before the groups are
// read, and onTagsLoaded runs once both are in place.
OdDbObject* OdDbDatabaseImpl::materialize(OdDbStub* stub) {
  if (stub->object) return stub->object;
  OdDbObjectPtr obj = createForType(typeNames[stub->type], stub->has(kStubEntity));
  attachObject(stub, obj);
  obj->m_tags = parseSpan(stub->rawOffset, stub->rawLength);
  obj->onTagsLoaded();
  return obj.get();
}

// Checks that the numeric groups of an object hold numbers and throws at the first that does not.
// The line it reports is right only while the groups still match the source text one for one, so
// it belongs before any edit.
void OdDbDatabaseImpl::validateValues(OdDbStub* stub) {
  OdDbObject* obj = materialize(stub);
  const TagList& tags = obj->m_tags;
  for (std::size_t i = 0; i < tags.size(); ++i) {
    const Tag& t = tags[i];
    using kt::dxf::ValueType;
    ValueType vt = kt::dxf::valueTypeOf(t.code);
    bool ok = true;
    const char* what = "";
    switch (vt) {
      case ValueType::Double:
        ok = kt::dxf::parseDouble(t.value).has_value();
        what = "a number";
        break;
      case ValueType::Int8: case ValueType::Int16: case ValueType::Int32:
      case ValueType::Int64: case ValueType::Bool:
        // An integer group may also hold a real, so "1.0" passes.
        ok = kt::dxf::parseInt(t.value).has_value() || kt::dxf::parseDouble(t.value).has_value();
        what = "an integer";
        break;
      // Some writers put names where handles belong; such a reference reads as none.
      default:
        break;
    }
    if (!ok) {
      long line = lineOfOffset(stub->rawOffset) + 2 * static_cast<long>(i) + 1;
      throw OdError_FileFormat(eDxfValueError, fileName, line,
                               OdString(std::string(what) + " expected for group code " +
                                        std::to_string(t.code) + ", found " +
                                        kt::dxf::quoteValue(t.value)));
    }
  }
}

// Lines count from 1. Each call counts from the start of the source, which suits error messages
// but not loops. An offset past the source gives its last line.
long OdDbDatabaseImpl::lineOfOffset(uint64_t offset) const {
  uint64_t end = std::min<uint64_t>(offset, source.size());
  return 1 + static_cast<long>(std::count(source.begin(), source.begin() + static_cast<long>(end), '\n'));
}

// Gives the object a stub and a handle, adapts its groups to this drawing and leaves it open for
// write. Only objects that are neither entities nor records get their place in the file here; the
// caller must add an entity or record to the lists of its owner. An object that already has a stub
// is refused before anything changes.
OdDbObjectId OdDbDatabaseImpl::appendNew(OdDbObject* obj, OdDbStub* owner) {
  if (obj->m_stub) throw OdError(eAlreadyInDb, "The object already belongs to a drawing");
  bool entity = obj->isKindOf(OdDbEntity::desc());
  bool record = obj->isKindOf(OdDbSymbolTableRecord::desc());
  OdDbDatabase* home = obj->m_homeDb;
  uint64_t h = allocateHandle();
  OdDbStub* s = newStub(h, typeIdOf(obj->dxfName().view()));
  handles.insert(h, s);
  s->set(kStubAppended | kStubDirty | kStubNew);
  appendedSinceLoad = true;
  if (entity) s->set(kStubEntity);
  s->owner = owner;
  // Objects outside a database hold UTF-8 text; this drawing may use a code page. A copy
  // of another drawing's object has its references mapped into this drawing.
  if (home && home != self) kt::clone::adoptForeign(*this, *obj);
  else kt::clone::fromUtf8(*obj, this);
  auto* rec = record ? static_cast<OdDbSymbolTableRecord*>(obj) : nullptr;
  int handleCode = rec && rec->tableKind() != kTableKindCount
                       ? odDbTable(rec->tableKind()).handleCode
                       : 5;
  auto handleAt = std::find_if(obj->m_tags.begin(), obj->m_tags.end(),
                               [&](const Tag& t) { return t.code == handleCode; });
  // The handle group is overwritten where there is one, otherwise put right after the leading
  // group 0. A drawing without handles must not have the group at all, though the stub keeps its
  // handle in memory.
  if (layout.hasHandles) {
    std::string hex = kt::dxf::formatHandle(h);
    if (handleAt != obj->m_tags.end()) {
      handleAt->value = hex;
    } else {
      obj->m_tags.insert(obj->m_tags.begin() + (obj->m_tags.empty() ? 0 : 1), Tag(handleCode, hex));
    }
  } else if (handleAt != obj->m_tags.end()) {
    obj->m_tags.erase(handleAt);
    s->set(kStubNoFileHandle);
  }
  attachObject(s, obj);
  obj->m_openMode = OdDb::kForWrite;
  if (watch) watch->objectAppended(s);
  if (!layout.hasSubclasses) {
    kt::clone::toR12Form(*obj);
  } else if (owner) {
    // Both flags are saved and put back around setOwnerId, so that setting the owner here does not
    // count as a modification of the object.
    bool saveChanged = obj->m_changed, saveNotified = obj->m_notifiedModify;
    obj->m_notifiedModify = true;
    obj->setOwnerId(OdDbObjectId(owner));
    if (owner->has(kStubNoFileHandle)) {
      // The owner has no handle in the file (a table written without one): a group naming
      // the handle it has in memory would point at nothing once written.
      auto own = std::find_if(obj->m_tags.begin() + 1, obj->m_tags.end(),
                              [](const Tag& t) { return t.code == 330 || t.code == 100; });
      // The search stops at the first 330 or 100. A 330 after a subclass marker is a reference of
      // that subclass, not the owner, and stays.
      if (own != obj->m_tags.end() && own->code == 330) obj->m_tags.erase(own);
    }
    obj->m_changed = saveChanged;
    obj->m_notifiedModify = saveNotified;
  }
  if (home && home != self) obj->m_homeDb = self;
  if (!entity && !record) {
    OdDbStub* nodStub = nod;
    // The first dictionary added without an owner becomes the root dictionary if the drawing has
    // none.
    if (!nodStub && obj->dxfName() == "DICTIONARY" && !owner) nod = s;
    int sec = objectsSection;
    if (sec < 0) {
      ensureObjectsSection();
      sec = objectsSection;
    }
    sections[static_cast<std::size_t>(sec)].items.push_back(s);
  }
  obj->onAddedToDatabase(self);
  // The new object is open for write: the reference index counts it when it is closed.
  return OdDbObjectId(s);
}

// The loop runs over a copy because a reactor may add or remove reactors while it is being told.
// One added meanwhile misses this event; one removed meanwhile is still called, so it must live
// until the loop ends.
void OdDbDatabaseImpl::fireAppended(const OdDbObject* obj) {
  auto copy = reactors;
  for (OdDbDatabaseReactor* r : copy) r->objectAppended(self, obj);
}

// The watch and the reference index come before the reactors, so they see the object before a
// reactor can act on it.
void OdDbDatabaseImpl::fireOpenedForModify(const OdDbObject* obj) {
  objectWillChange(obj->m_stub);
  auto copy = reactors;
  for (OdDbDatabaseReactor* r : copy) r->objectOpenedForModify(self, obj);
}

// The reference index is brought up to date first, so a reactor that asks for references gets the
// new ones.
void OdDbDatabaseImpl::fireModified(const OdDbObject* obj) {
  if (refIndex) refIndex->objectChanged(obj->m_stub);
  auto copy = reactors;
  for (OdDbDatabaseReactor* r : copy) r->objectModified(self, obj);
}

void OdDbDatabaseImpl::fireErased(const OdDbObject* obj, bool erased) {
  auto copy = reactors;
  for (OdDbDatabaseReactor* r : copy) r->objectErased(self, obj, erased);
}

void OdDbDatabaseImpl::fireSysVarChanged(const OdString& name) {
  auto copy = reactors;
  for (OdDbDatabaseReactor* r : copy) r->headerSysVarChanged(self, name);
}

OdDbHeaderVar* OdDbDatabaseImpl::findVar(std::string_view name) {
  for (OdDbHeaderVar& v : header) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

const OdDbHeaderVar* OdDbDatabaseImpl::findVar(std::string_view name) const {
  for (const OdDbHeaderVar& v : header) {
    if (v.name == name) return &v;
  }
  return nullptr;
}

// Clearing rawLength drops the variable's bytes from the file, so its groups count from now on. A
// variable that did not exist is added at the end with a name only, and the caller must set its
// groups.
OdDbHeaderVar& OdDbDatabaseImpl::varForWrite(std::string_view name) {
  if (journal) journal->headerWillChange();
  headerDirty = true;
  if (OdDbHeaderVar* v = findVar(name)) {
    v->rawLength = 0;
    return *v;
  }
  header.emplace_back();
  header.back().name = std::string(name);
  return header.back();
}

// Covers the root dictionary, both space blocks, the tables, layer 0 and the three built-in
// linetypes. A record is recognised by the name its object holds, so one whose object has not been
// read yet gives false: materialize it before asking. Names are compared by key, so case does not
// matter.
bool OdDbDatabaseImpl::isUndeletable(const OdDbStub* s) const {
  if (s == nod || s == modelSpace || s == paperSpace) return true;
  if (typeNames[s->type] == "TABLE") return true;
  const OdDbStub* owner = s->owner;
  if (!owner || !s->object) return false;
  auto* rec = dynamic_cast<const OdDbSymbolTableRecord*>(s->object);
  if (!rec) return false;
  std::string key = odNameKey(rec->getName().view());
  if (owner == tables[kLayerTable]) return key == "0";
  if (owner == tables[kLtypeTable]) {
    return key == "BYLAYER" || key == "BYBLOCK" || key == "CONTINUOUS";
  }
  return false;
}

// Brings the table's own groups in line after a record was added, erased or unerased. `gone` is
// the record just erased, or null in the other cases. The table must have updated its records
// before, because the count is taken from it.
void OdDbDatabaseImpl::recordCountChanged(OdDbStub* tableStub, const OdDbStub* gone) {
  if (watch) watch->objectWillChange(tableStub);
  keepForUndo(tableStub);
  auto* t = static_cast<OdDbSymbolTable*>(materialize(tableStub));
  // Kept by the table: counting its records on every erase made merging every layer of a
  // big table cost the square of its size.
  int n = t->writtenCount();
  bool changed = false;
  for (Tag& tag : t->m_tags) {
    // Stops at the first marker of another subclass, where a group 70 would mean something else.
    if (tag.code == 100 && tag.value != "AcDbSymbolTable") break;
    if (tag.code == 70) {
      std::string v = kt::dxf::formatInt(n);
      // Keeps the right alignment of the old value: 12 replacing a 3 that was padded to six
      // characters gets four spaces in front. A number as long as the old text or longer is
      // written bare.
      if (!tag.value.empty() && tag.value[0] == ' ' && v.size() < tag.value.size()) {
        v = std::string(tag.value.size() - v.size(), ' ') + v;
      }
      changed = changed || tag.value != v;
      tag.value = v;
      break;
    }
  }
  if (tableStub == tables[kDimstyleTable]) {
    // The DIMSTYLE table lists the handles of its styles.
    auto& tags = t->m_tags;
    auto first = std::find_if(tags.begin(), tags.end(), [](const Tag& x) {
      return x.code == 100 && x.value == "AcDbDimStyleTable";
    });
    if (first != tags.end()) {
      // The list is the run of 340 groups after the marker and an optional 71: b is its start and
      // e its end.
      auto b = first + 1;
      while (b != tags.end() && b->code == 71) ++b;
      auto e = b;
      while (e != tags.end() && e->code == 340) ++e;
      const std::string handle = gone ? kt::dxf::formatHandle(gone->handle) : std::string();
      // Without `gone`, or when its handle is not found in the list as text, `at` equals e and the
      // whole run is rebuilt below from the records that are neither erased nor virtual.
      auto at = gone ? std::find_if(b, e, [&](const Tag& x) { return x.value == handle; }) : e;
      if (at != e) {
        tags.erase(at);  // one style gone: its handle leaves the list
      } else {
        TagList list;
        for (OdDbStub* r : t->records()) {
          if (!r->has(kStubErased) && !r->has(kStubVirtual)) {
            list.emplace_back(340, kt::dxf::formatHandle(r->handle));
          }
        }
        b = tags.erase(b, e);
        tags.insert(b, list.begin(), list.end());
      }
      changed = true;
    }
  }
  if (changed) tableStub->set(kStubDirty);
}

// Erases or unerases an object with all that goes along with it: its name, its table's count, what
// it owns and the reference counts. A call that would change nothing returns at once, which also
// ends the recursion when ownership leads back to an object already handled.
void OdDbDatabaseImpl::setErased(OdDbStub* s, bool erased) {
  if (s->has(kStubErased) == erased) return;
  keepForUndo(s);
  OdDbObject* obj = materialize(s);
  // The watch, and on erasing the reference index, must hear of it before the flag changes, as
  // they look at the object as it was.
  if (watch) watch->objectWillBeErased(s, erased);
  if (erased && refIndex) refIndex->objectWillChange(s);
  // The record's name names something else (or nothing) from now on.
  auto* rec = dynamic_cast<OdDbSymbolTableRecord*>(obj);
  // The scope spans the change of the flag until finish() below. For anything but a table record
  // it is given no stub.
  OdDbNameChangeScope names(*this, rec ? s : nullptr, {rec ? rec->getName() : OdString()});
  s->set(kStubErased, erased);
  if (s->owner && s->owner->object && !s->has(kStubEntity)) {
    if (auto* table = dynamic_cast<OdDbSymbolTable*>(s->owner->object)) {
      // The order matters: the table updates its records first, and recordCountChanged then writes
      // the resulting count.
      table->recordErasedChanged(s);
      recordCountChanged(s->owner, erased ? s : nullptr);
    }
  }
  // What the object owns goes with it, so that nothing is left pointing at it, and comes
  // back with it when it is unerased (what was erased on its own before stays erased:
  // kStubErasedWithOwner tells them apart).
  auto along = [&](OdDbStub* c, bool record) {
    if (!c) return;
    if (erased) {
      if (c->has(kStubErased)) return;
      // Objects with notices of their own go through the full routine, so their belongings follow
      // them too. For the others only the flag, the undo journal, the watch and the index are
      // handled.
      if (record) {
        setErased(c, true);
      } else {
        // Sub-entities and block markers: no notice of their own.
        if (watch) watch->objectWillBeErased(c, true);
        keepForUndo(c);
        if (refIndex) refIndex->objectWillChange(c);
        c->set(kStubErased);
      }
      // Reached only by what this call erased. If a block holds A, erased earlier, and B, only B
      // gets the mark, so unerasing the block brings back B and leaves A erased.
      c->set(kStubErasedWithOwner);
      return;
    }
    if (!c->has(kStubErasedWithOwner)) return;
    keepForUndo(c);
    c->set(kStubErasedWithOwner, false);
    if (record) {
      setErased(c, false);
    } else {
      if (watch) watch->objectWillBeErased(c, false);
      c->set(kStubErased, false);
      if (refIndex) refIndex->objectChanged(c);
    }
  };
  OdDbObjectId xdict = obj->extensionDictionary();
  along(xdict.stub(), true);
  if (auto* dict = dynamic_cast<OdDbDictionary*>(obj)) {
    for (const auto& e : dict->entries()) {
      OdDbStub* child = e.id.stub();
      if (child && materialize(child)->ownerId().stub() == s) along(child, true);
    }
  }
  if (auto* btr = dynamic_cast<OdDbBlockTableRecord*>(obj)) {
    for (OdDbStub* e : btr->blockEntities) along(e, true);
    for (OdDbStub* e : btr->sectionEntities) along(e, true);
    along(btr->blockBegin, false);
    along(btr->blockEnd, false);
  }
  auto kids = children.find(s);
  if (kids != children.end()) {
    for (OdDbStub* c : kids->second) along(c, false);
  }
  // An object unerased directly must lose the mark, or a later unerase of its owner would take it
  // for one erased along with it.
  if (!erased) s->set(kStubErasedWithOwner, false);
  if (erased) {
    // A dictionary entry naming the object is removed with it.
    OdDbObjectId owner = obj->ownerId();
    if (!owner.isNull() && owner.stub() != s) {
      if (auto* od = dynamic_cast<OdDbDictionary*>(materialize(owner.stub()))) {
        if (od->has(OdDbObjectId(s))) od->removeEntryOf(s);
      }
    }
  }
  names.finish();
  if (refIndex) refIndex->objectChanged(s);
  // Reactors are told last, when name, table, owned objects and index are all settled. The notices
  // of owned objects therefore come before the owner's.
  fireErased(obj, erased);
}

// Puts `to` in the place of `from` under the same stub, so ids that refer to the object stay
// valid. Afterwards `to` is open for write and `from` belongs to no database.
void OdDbDatabaseImpl::handOver(OdDbObject* from, OdDbObject* to, bool keepXData,
                                bool keepExtDict) {
  OdDbStub* s = from->m_stub;
  kt::clone::adoptForeign(*this, *to);
  kt::clone::takePlaceOf(*to, *from, keepXData, keepExtDict);
  OdString oldName, newName;
  auto* oldRec = dynamic_cast<OdDbSymbolTableRecord*>(from);
  auto* newRec = dynamic_cast<OdDbSymbolTableRecord*>(to);
  if (oldRec) oldName = oldRec->getName();
  if (newRec) newName = newRec->getName();
  // Must come before attachObject, while the stub still leads to the old object. The names were
  // read above for the same reason.
  objectWillChange(s);
  OdDbNameChangeScope names(*this, oldRec && newRec && oldName != newName ? s : nullptr,
                            {oldName, newName});
  attachObject(s, to);
  if (auto* fromBlock = dynamic_cast<OdDbBlockTableRecord*>(from)) {
    // The block's place in the file and its entities stay with the id.
    if (auto* toBlock = dynamic_cast<OdDbBlockTableRecord*>(to)) {
      // These links and lists are not part of the groups, so takePlaceOf's work on the groups is
      // not enough and they are moved here. Otherwise the block would lose its contents.
      toBlock->blockBegin = fromBlock->blockBegin;
      toBlock->blockEnd = fromBlock->blockEnd;
      toBlock->blockEntities = std::move(fromBlock->blockEntities);
      toBlock->sectionEntities = std::move(fromBlock->sectionEntities);
    }
  }
  to->m_openMode = OdDb::kForWrite;
  to->m_changed = true;
  to->m_notifiedModify = true;
  from->m_stub = nullptr;
  from->m_openMode = OdDb::kNotOpen;
  // `from` may be destroyed here if nobody else holds it, so nothing after this line may use it.
  from->release();  // the database's reference
  s->set(kStubDirty);
  if (newRec) {
    if (oldRec && s->owner && oldName != newName) {
      // The table files records by name, so it has to be told both names; without this, look-ups
      // would still go by the old one.
      static_cast<OdDbSymbolTable*>(materialize(s->owner))->renameRecord(s, oldName, newName);
    }
  }
  to->onTagsLoaded();
}

// Inserts an empty section before the first one that `before` accepts, or at the end if there is
// none, and returns its index. References into `sections` may be invalid afterwards. The caller
// stores the index of the new section itself.
int OdDbDatabaseImpl::insertSection(OdDxfSection::Kind kind, const char* name,
                                     bool (*before)(const OdDxfSection&)) {
  auto at = std::find_if(sections.begin(), sections.end(), before);
  int index = static_cast<int>(at - sections.begin());
  OdDxfSection sec;
  sec.kind = kind;
  sec.name = name;
  sec.synthesized = true;
  sections.insert(at, std::move(sec));
  for (int* other : {&entitiesSection, &objectsSection, &blocksSection}) {
    // Sections behind the new one move by one: with ENTITIES at 3, inserting at 3 makes it 4. An
    // index of -1, for a section that does not exist, stays as it is.
    if (*other >= index) ++*other;
  }
  if (journal) journal->sectionInserted(index);
  return index;
}

namespace {
// THUMBNAILIMAGE and ACDSDATA close a file; OBJECTS comes before them.
bool isClosingSection(const OdDxfSection& s) {
  return s.name == "THUMBNAILIMAGE" || s.name == "ACDSDATA";
}
}  // namespace

void OdDbDatabaseImpl::ensureObjectsSection() {
  if (objectsSection >= 0) return;
  objectsSection = insertSection(OdDxfSection::Objects, "OBJECTS", &isClosingSection);
}

OdDbStub* OdDbDatabaseImpl::ensureNod() {
  if (nod) return nod;
  // A root dictionary that lives in memory until something is stored in it: reading a
  // drawing without one (R12, minimal files) must not change the drawing.
  OdDbDictionaryPtr dict = OdDbDictionary::createObject();
  OdDbStub* s = newStub(allocateHandle(), typeIdOf("DICTIONARY"));
  handles.insert(s->handle, s);
  s->set(kStubVirtual | kStubAppended | kStubDirty);
  // Only groups the new dictionary already has are filled in. Owner 0 marks it as the root. It is
  // listed in no section until realizeNod puts it there.
  for (Tag& t : dict->m_tags) {
    if (t.code == 5) t.value = kt::dxf::formatHandle(s->handle);
    if (t.code == 330) t.value = "0";
  }
  attachObject(s, dict);
  nod = s;
  return s;
}

// Turns the in-memory root dictionary into one that is written. It does nothing when there is none
// or it is already real, so it may be called before each use.
void OdDbDatabaseImpl::realizeNod() {
  if (!nod || !nod->has(kStubVirtual)) return;
  if (watch) watch->objectWillChange(nod);
  keepForUndo(nod);
  ensureObjectsSection();
  // The root dictionary must come first (and once: undo makes it virtual again, in place).
  auto& items = sections[static_cast<std::size_t>(objectsSection)].items;
  if (items.empty() || items.front() != nod) items.insert(items.begin(), nod);
  nod->set(kStubVirtual, false);
  // Its handle now appears in the file, so prepareForWrite has to check the handle seed.
  appendedSinceLoad = true;
  if (!layout.hasSubclasses) kt::clone::toR12Form(*nod->object);
  if (refIndex) refIndex->objectChanged(nod);
}

void OdDbDatabaseImpl::ensureEntitiesSection() {
  if (entitiesSection >= 0) return;
  // ENTITIES goes before OBJECTS, or before the closing sections in a file without OBJECTS.
  entitiesSection = insertSection(OdDxfSection::Entities, "ENTITIES", [](const OdDxfSection& s) {
    return s.kind == OdDxfSection::Objects || isClosingSection(s);
  });
}

void OdDbDatabaseImpl::ensureBlocksSection() {
  if (blocksSection >= 0) return;
  blocksSection = insertSection(OdDxfSection::Blocks, "BLOCKS", [](const OdDxfSection& s) {
    return s.kind == OdDxfSection::Entities || s.kind == OdDxfSection::Objects;
  });
}

// Raises $HANDSEED above the handles given out since loading; it is never lowered. If the file
// said 40 and nextHandle is 52, it writes 52 and remembers it, so a second call changes nothing.
// Files without handles, or with nothing appended, are left alone.
void OdDbDatabaseImpl::prepareForWrite() {
  if (!layout.hasHandles || !appendedSinceLoad) return;
  // What the steps appended brings the seed up: a consequence of them, no change to undo.
  kt::UndoPause quiet(*this);
  uint64_t seed = nextHandle;
  if (seed <= handseedRead) return;
  OdDbHeaderVar* v = findVar("$HANDSEED");
  if (!v && header.empty()) return;  // a file without HEADER keeps having none
  OdDbHeaderVar& var = varForWrite("$HANDSEED");
  var.tags = {Tag(5, kt::dxf::formatHandle(seed))};
  handseedRead = seed;
}

namespace {
// Where a TABLES section made in memory goes: before the sections that follow it in a file.
bool followsTables(const OdDxfSection& s) {
  return s.kind == OdDxfSection::Blocks || s.kind == OdDxfSection::Entities ||
         s.kind == OdDxfSection::Objects || isClosingSection(s);
}
}  // namespace

// Gives a table that exists in memory only its place in the TABLES section, making the section if
// needed. A table that is already real is left alone.
void OdDbDatabaseImpl::realizeTable(OdDbStub* tableStub) {
  if (!tableStub->has(kStubVirtual)) return;
  if (watch) watch->objectWillChange(tableStub);
  OdDbTableKind kind = kt::refs::tableOf(*this, tableStub);
  keepForUndo(tableStub);
  // R12 files have no block records: their blocks are written from the BLOCKS section.
  if (kind >= kBlockRecordTable) return;
  int sec = -1;
  for (std::size_t i = 0; i < sections.size(); ++i) {
    if (sections[i].kind == OdDxfSection::Tables) sec = static_cast<int>(i);
  }
  if (sec < 0) sec = insertSection(OdDxfSection::Tables, "TABLES", &followsTables);
  // Tables keep their usual order (VPORT, LTYPE, LAYER, ...): some readers rely on it.
  auto& items = sections[static_cast<std::size_t>(sec)].items;
  // The order of the kinds is the order in the file: the table goes before the first one of a
  // higher kind, or at the end.
  auto at = std::find_if(items.begin(), items.end(), [&](const OdDbStub* t) {
    return kt::refs::tableOf(*this, t) > kind;
  });
  // Once: undo makes the table virtual again where it stands.
  if (std::find(items.begin(), items.end(), tableStub) == items.end()) items.insert(at, tableStub);
  OdDbObject* obj = materialize(tableStub);
  // The groups are built anew from the two that table() set, adding a handle, owner and subclass
  // marker only where the drawing's format has them. Without handles the stub is marked, so that
  // appendNew leaves the owner group out of new records.
  TagList tags = {obj->m_tags[0], obj->m_tags[1]};
  if (layout.hasHandles) tags.emplace_back(5, kt::dxf::formatHandle(tableStub->handle));
  else tableStub->set(kStubNoFileHandle);
  if (layout.hasSubclasses) {
    tags.emplace_back(330, "0");
    tags.emplace_back(100, "AcDbSymbolTable");
  }
  // The count is only a place for recordCountChanged to write the real number into; it looks for
  // this group 70 and adds none itself.
  tags.emplace_back(70, "0");
  obj->m_tags = std::move(tags);
  tableStub->set(kStubVirtual, false);
  tableStub->set(kStubDirty);
  appendedSinceLoad = true;
}
