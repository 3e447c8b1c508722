// Symbol tables: records in file order, look-up by name, adding and renaming records.
#include "db/OdDbSymbolTable.h"

#include "db/OdDbDatabase.h"
#include "db/OdError.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/internal/OdDbChangeWatch.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/OdDbReferenceIndex.h"
#include "db/internal/References.h"

// Keeps each table's records twice, as a vector in file order and as buckets of stubs under a
// normalized name key, and keeps the two in step when records are added or renamed. Names
// themselves live in the records' group 2 tags, so a rename has to change the tag, the table's
// index and the references by name together. Erased records stay in both structures; look-ups,
// counts and iterators filter them by the stub's flag.
KT_RX_DEFINE_BUILTIN_CLASS(OdDbSymbolTableRecord, OdDbObject, nullptr, "")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbSymbolTable, OdDbObject, nullptr, "TABLE")

bool odDbHasField(const OdDbDatabase* db, const OdDbRecordField& field) {
  if (!db || field.since <= OdDb::kDHL_AC1009) return true;
  OdDb::DwgVersion v = db->version();
  if (v == OdDb::kDHL_Unknown) return db->impl()->layout.hasSubclasses;
  return v >= field.since;
}

OdString OdDbSymbolTableRecord::getName() const { return tagString(2, recordSubclass()); }

void OdDbSymbolTableRecord::setName(const OdString& name) {
  OdString old = getName();
  if (old == name) return;
  if (name.isEmpty()) throw OdError(eInvalidInput, "A record name cannot be empty");
  if (m_stub && m_stub->owner) {
    auto* table = static_cast<OdDbSymbolTable*>(m_stub->db->impl()->materialize(m_stub->owner));
    OdDbObjectId other = table->getAt(name);
    if (!other.isNull() && other.stub() != m_stub) {
      throw OdError(eDuplicateKey, OdString("The name \"") + name + "\" is already in use");
    }
    assertWriteEnabled();
    OdDbDatabaseImpl& db = *m_stub->db->impl();
    // What used either name is taken out of the users index around the change; the
    // index (built now if need be) also tells which objects to look at.
    if (!old.isEmpty()) db.references();
    OdDbNameChangeScope users(db, m_stub, {old, name});
    table->renameRecord(m_stub, old, name);
    setTagString(2, recordSubclass(), name);
    // DXF names layers, linetypes, styles and blocks where they are used: those follow.
    if (!old.isEmpty()) kt::refs::renameReferences(db, m_stub, old, name, users.users());
    users.finish();
    if (auto* btr = dynamic_cast<OdDbBlockTableRecord*>(this)) {
      if (OdDbStub* begin = btr->blockBegin) {
        if (OdDbChangeWatch* w = m_stub->db->impl()->watch) w->objectWillChange(begin);
        m_stub->db->impl()->keepForUndo(begin);
        OdDbObject* b = m_stub->db->impl()->materialize(begin);
        for (kt::dxf::Tag& t : b->tags()) {
          if (t.code == 2 || t.code == 3) t.value = encode(name);
        }
        begin->set(kStubDirty);
      }
    }
    return;
  }
  setTagString(2, recordSubclass(), name);
}

int16_t OdDbSymbolTableRecord::flags() const {
  return static_cast<int16_t>(tagInt(70, recordSubclass(), 0));
}

void OdDbSymbolTableRecord::setFlags(int16_t f) { setTagInt(70, recordSubclass(), f); }

// Either sign is enough: a record named "XREF|WALLS" is dependent even when its flags are 0.
bool OdDbSymbolTableRecord::isDependent() const {
  return (flags() & 16) != 0 || getName().view().find('|') != std::string_view::npos;
}

bool OdDbSymbolTableRecord::isResolved() const { return (flags() & 32) != 0; }

void OdDbSymbolTableRecord::initRecordTags() {
  const OdDbTableInfo& table = odDbTable(tableKind());
  m_tags.clear();
  m_tags.emplace_back(0, table.dxfName);
  m_tags.emplace_back(table.handleCode, "0");
  m_tags.emplace_back(330, "0");
  m_tags.emplace_back(100, "AcDbSymbolTableRecord");
  m_tags.emplace_back(100, table.recordSubclass);
  m_tags.emplace_back(2, "");
  m_tags.emplace_back(70, "0");
}

OdDbObjectId OdDbSymbolTable::getAt(const OdString& name, bool getErased) const {
  auto it = m_byName.find(odNameKey(name.view()));
  if (it == m_byName.end()) return OdDbObjectId();
  // A bucket can hold an erased record next to a live one of the same name, so the search goes on
  // past erased stubs instead of stopping at the first.
  for (OdDbStub* s : it->second) {
    if (getErased || !s->has(kStubErased)) return OdDbObjectId(s);
  }
  return OdDbObjectId();
}

OdDbSymbolTableRecordPtr OdDbSymbolTable::getAt(const OdString& name, OdDb::OpenMode mode,
                                                bool getErased) const {
  OdDbObjectId id = getAt(name, getErased);
  if (id.isNull()) return OdDbSymbolTableRecordPtr();
  return OdDbSymbolTableRecordPtr(id.openObject(mode, getErased));
}

bool OdDbSymbolTable::has(const OdDbObjectId& id) const {
  OdDbStub* s = id.stub();
  // The last test keeps a table without a stub from matching a record without an owner, as both
  // pointers would be null.
  return s && s->owner == m_stub && m_stub;
}

void OdDbSymbolTable::attachRecord(OdDbStub* record, const OdString& name) {
  m_records.push_back(record);
  m_byName[odNameKey(name.view())].push_back(record);
  if (!record->has(kStubErased)) {
    ++m_live;
    if (record->has(kStubVirtual)) ++m_liveVirtual;
  }
}

void OdDbSymbolTable::recordErasedChanged(const OdDbStub* record) {
  const int step = record->has(kStubErased) ? -1 : 1;
  m_live += step;
  if (record->has(kStubVirtual)) m_liveVirtual += step;
}

// Only the index by name changes; the position in file order stays. An emptied bucket is dropped
// before the new key is filed, which also works when both names share one key.
void OdDbSymbolTable::renameRecord(OdDbStub* record, const OdString& oldName,
                                   const OdString& newName) {
  auto it = m_byName.find(odNameKey(oldName.view()));
  if (it != m_byName.end()) {
    auto& v = it->second;
    v.erase(std::remove(v.begin(), v.end(), record), v.end());
    if (v.empty()) m_byName.erase(it);
  }
  m_byName[odNameKey(newName.view())].push_back(record);
}

OdDbObjectId OdDbSymbolTable::add(OdDbSymbolTableRecord* record) {
  if (!record) throw OdError(eInvalidInput, "No record to add");
  if (record->stub()) throw OdError(eAlreadyInDb, "The record already belongs to a drawing");
  if (!m_stub) throw OdError(eNotInDatabase, "The table belongs to no drawing");
  OdString name = record->getName();
  OdDbTableKind kind = record->tableKind();
  bool mayBeUnnamed = kind != kTableKindCount && odDbTable(kind).unnamedRecords;
  if (name.isEmpty() && !mayBeUnnamed) {
    throw OdError(eInvalidInput, "A record needs a name");
  }
  if (!name.isEmpty() && !getAt(name).isNull()) {
    throw OdError(eDuplicateKey, OdString("The name \"") + name + "\" is already in use");
  }
  assertWriteEnabled();
  OdDbDatabaseImpl* impl = m_stub->db->impl();
  impl->realizeTable(m_stub);
  OdDbObjectId id = impl->appendNew(record, m_stub);
  {
    // Objects that used the name before it named anything now use the new record.
    OdDbNameChangeScope users(*impl, id.stub(), {name});
    attachRecord(id.stub(), name);
  }
  impl->recordCountChanged(m_stub);
  impl->fireAppended(record);
  return id;
}

OdDbSymbolTableIteratorPtr OdDbSymbolTable::newIterator(bool atBeginning,
                                                        bool skipDeleted) const {
  OdDbSymbolTableIteratorPtr it(new OdDbSymbolTableIterator(this, skipDeleted));
  it->start(atBeginning, skipDeleted);
  return it;
}

OdDbSymbolTableIterator::OdDbSymbolTableIterator(const OdDbSymbolTable* table, bool)
    : m_table(table) {}

void OdDbSymbolTableIterator::start(bool atBeginning, bool skipDeleted) {
  long n = static_cast<long>(m_table->records().size());
  // In an empty table a backward start gives -1 and a forward start 0; done() is true for both.
  m_pos = atBeginning ? 0 : n - 1;
  skip(atBeginning, skipDeleted);
}

bool OdDbSymbolTableIterator::done() const {
  return m_pos < 0 || m_pos >= static_cast<long>(m_table->records().size());
}

// Moves on in the walking direction while the position is on an erased record. With B erased in A,
// B, C, a step from A goes to 1 and then to 2, which is C.
void OdDbSymbolTableIterator::skip(bool forward, bool skipDeleted) {
  const auto& r = m_table->records();
  while (m_pos >= 0 && m_pos < static_cast<long>(r.size()) &&
         skipDeleted && r[static_cast<std::size_t>(m_pos)]->has(kStubErased)) {
    m_pos += forward ? 1 : -1;
  }
}

void OdDbSymbolTableIterator::step(bool forward, bool skipDeleted) {
  // Once past either end, stepping has no effect; start or seek sets a new position.
  if (done()) return;
  m_pos += forward ? 1 : -1;
  skip(forward, skipDeleted);
}

OdDbObjectId OdDbSymbolTableIterator::getRecordId() const {
  if (done()) return OdDbObjectId();
  return OdDbObjectId(m_table->records()[static_cast<std::size_t>(m_pos)]);
}

OdDbSymbolTableRecordPtr OdDbSymbolTableIterator::getRecord(OdDb::OpenMode mode,
                                                            bool openErased) const {
  OdDbObjectId id = getRecordId();
  if (id.isNull()) return OdDbSymbolTableRecordPtr();
  // A walk that includes erased records still gets null for them here unless openErased is true as
  // well.
  return OdDbSymbolTableRecordPtr(id.openObject(mode, openErased));
}

bool OdDbSymbolTableIterator::seek(const OdDbObjectId& id) {
  const auto& r = m_table->records();
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (r[i] == id.stub()) {
      m_pos = static_cast<long>(i);
      return true;
    }
  }
  return false;
}
