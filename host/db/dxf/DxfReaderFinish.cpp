// The DXF reader's last steps: handles for objects that had none, the header's version and
// code page, and the tables, blocks and entities put together and checked.
#include "db/dxf/internal/DxfReaderImpl.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"

#include <algorithm>

namespace kt::dxf::reader {

void Reader::assignMissingHandles() {
  uint64_t seed = 0;
  if (const OdDbHeaderVar* v = m_db.findVar("$HANDSEED")) {
    for (const Tag& tag : v->tags) {
      if (tag.code == 5) seed = parseHandle(tag.value).value_or(0);
    }
  }
  m_db.handseedRead = seed;
  m_db.nextHandle = std::max<uint64_t>(seed, m_maxHandle + 1);
  if (m_db.nextHandle == 0) m_db.nextHandle = 1;
  for (OdDbStub* s : m_noHandle) {
    s->set(kStubNoFileHandle);
    s->handle = m_db.allocateHandle();
    m_db.handles.insert(s->handle, s);
  }
  // Handles of duplicates were cleared while reading; they need their own too.
  m_db.stubs.forEach([&](OdDbStub* s) {
    if (s->handle == 0) {
      s->handle = m_db.allocateHandle();
      m_db.handles.insert(s->handle, s);
    }
  });
  m_db.layout.hasHandles = m_maxHandle != 0;
}

void Reader::finishHeader() {
  m_db.version = OdDb::kDHL_Unknown;
  if (const OdDbHeaderVar* v = m_db.findVar("$ACADVER")) {
    for (const Tag& tag : v->tags) {
      std::string_view s = trim(tag.value);
      if (s.size() == 6 && s.substr(0, 2) == "AC") {
        auto n = parseInt(s.substr(2));
        if (n) m_db.version = versionOf(*n);
        if (n && m_db.version != *n) {
          m_db.readNotes.push_back("$ACADVER " + std::string(s) + " is not a version this "
                                   "program knows; read as " +
                                   (m_db.version ? "AC" + std::to_string(m_db.version)
                                                 : std::string("a drawing of no version")));
        }
      }
    }
  }
  // A file that says it is R12 gets R12 records from us, even when its writer put subclass
  // markers into some of its own: R12 readers go by the version.
  bool r12 = m_db.version != OdDb::kDHL_Unknown && m_db.version < OdDb::kDHL_AC1012;
  m_db.layout.hasSubclasses = m_db.version >= OdDb::kDHL_AC1012 || (m_sawSubclass && !r12);
  if (m_db.version >= OdDb::kDHL_AC1021) {
    m_db.codePage = CodePage::utf8();
  } else {
    std::string page;
    if (const OdDbHeaderVar* v = m_db.findVar("$DWGCODEPAGE")) {
      for (const Tag& tag : v->tags) {
        if (tag.code == 3) page = std::string(trim(tag.value));
      }
    }
    m_db.codePage = CodePage::forDxfName(page);
  }
}

void Reader::finish() {
  finishHeader();
  assignMissingHandles();
  finishTables();
  finishBlocks();
  finishEntities();
  if (m_db.objectsSection >= 0) {
    for (OdDbStub* s : m_db.sections[static_cast<std::size_t>(m_db.objectsSection)].items) {
      if (m_db.typeNames[s->type] == "DICTIONARY") {
        m_db.nod = s;
        break;
      }
    }
  }
}

// Everything after this relies on what is checked here: a table holds records of its own
// type only (a block record is written into as one), each record has its subclass marker
// and its name, and each table is there once.
void Reader::finishTables() {
  long firstLine[kTableKindCount] = {};
  for (TableScan& ts : m_tables) {
    if (ts.name.empty()) fail(ts.line, "a table name (group 2) expected after TABLE");
    const OdDbTableInfo* info = odDbTableNamed(ts.name);
    if (!info) {
      fail(ts.line, std::string("a table name (") + odDbTableNames() + ") expected, found " +
                        quoteValue(ts.name));
    }
    OdDbTableKind kind = info->kind;
    if (firstLine[kind]) {
      fail(ts.line, "one " + ts.name + " table expected, found a second (the first begins at "
                    "line " + std::to_string(firstLine[kind]) + ")");
    }
    firstLine[kind] = ts.line;
    auto* table = m_db.attachTable(ts.table, kind);
    table->endOffset = ts.endOffset;
    table->endLength = ts.endLength;
    m_db.tables[kind] = ts.table;
    for (std::size_t i = 0; i < ts.records.size(); ++i) {
      OdDbStub* rec = ts.records[i];
      long line = ts.recordLines[i];
      const std::string& type = m_db.typeNames[rec->type];
      if (type != ts.name) {
        fail(line, "only " + ts.name + " records expected in the " + ts.name + " table, found " +
                       quoteValue(type));
      }
      rec->owner = ts.table;
      OdDbObject* obj = m_db.materialize(rec);
      m_db.validateValues(rec);
      auto* r = dynamic_cast<OdDbSymbolTableRecord*>(obj);
      if (!r) fail(line, "a symbol table record expected, found " + quoteValue(type));
      checkRecord(*r, type, line);
      table->attachRecord(rec, r->getName());
    }
  }
}

void Reader::checkRecord(const OdDbSymbolTableRecord& r, const std::string& type, long line) {
  // Fields are found after their subclass marker: a record with markers but not its own
  // would read with no name, and a change would append a second set of groups to it.
  // (Records without any marker read as a whole; R12 writers that add markers elsewhere
  // leave them off records.)
  const char* own = r.recordSubclass();
  bool anyMarker = false, ownMarker = false;
  // A record names itself once: with two names, programs differ in the one they read
  // (this one the first, others the last), and a check would pass what they show.
  const Tag* name = nullptr;
  int braces = 0;
  for (const Tag& t : r.tags()) {
    if (t.code == 1001) break;
    if (t.code == 102) braces += !t.value.empty() && t.value[0] == '{' ? 1 : (braces ? -1 : 0);
    if (t.code == 2 && braces == 0) {
      if (name) {
        fail(line, "one name (group 2) expected in this " + type + " record, found two: " +
                       quoteValue(name->value) + " and " + quoteValue(t.value));
      }
      name = &t;
    }
    if (t.code != 100) continue;
    anyMarker = true;
    if (own && t.value == own) ownMarker = true;
  }
  if (own && anyMarker && !ownMarker) {
    fail(line, std::string("the subclass marker 100 / ") + own + " expected in this " + type +
                   " record");
  }
  // Text styles of shape files have no name; every other record is found by its name.
  if (!odDbTable(r.tableKind()).unnamedRecords && r.getName().isEmpty()) {
    fail(line, "a name (group 2) expected in this " + type + " record");
  }
}

void Reader::finishBlocks() {
  OdDbSymbolTable* table = m_db.table(kBlockRecordTable);
  for (BlockScan& bs : m_blocks) {
    OdDbStub* rec = nullptr;
    if (bs.ownerHandle) {
      OdDbStub* s = m_db.stubOf(bs.ownerHandle);
      if (s && s->owner == m_db.tables[kBlockRecordTable]) rec = s;
    }
    if (!rec) {
      OdDbObjectId id = table->getAt(m_db.decode(bs.name));
      if (!id.isNull()) rec = id.stub();
    }
    auto* btr = rec ? dynamic_cast<OdDbBlockTableRecord*>(m_db.materialize(rec)) : nullptr;
    if (!btr || btr->blockBegin) {
      rec = m_db.addVirtualBlockRecord(m_db.decode(bs.name));
      btr = static_cast<OdDbBlockTableRecord*>(m_db.materialize(rec));
    }
    btr->blockBegin = bs.begin;
    btr->blockEnd = bs.end;
    btr->blockEntities = std::move(bs.entities);
    bs.begin->owner = rec;
    if (bs.end) bs.end->owner = rec;
    for (OdDbStub* e : btr->blockEntities) e->owner = rec;
    m_db.sections[static_cast<std::size_t>(bs.section)].items.push_back(rec);
  }
}

void Reader::finishEntities() {
  OdDbSymbolTable* table = m_db.table(kBlockRecordTable);
  auto space = [&](const char* name) {
    OdDbObjectId id = table->getAt(name);
    return id.isNull() ? m_db.addVirtualBlockRecord(name) : id.stub();
  };
  m_db.modelSpace = space("*Model_Space");
  m_db.paperSpace = space("*Paper_Space");
  OdDbStub* btrTable = m_db.tables[kBlockRecordTable];
  m_db.materialize(m_db.modelSpace);
  static_cast<OdDbBlockTableRecord*>(m_db.modelSpace->object)
      ->sectionEntities.reserve(m_entityOwners.size());
  // Entities come in long runs of one owner: look each owner up once per run.
  uint64_t lastOwner = 0;
  bool lastPaper = false;
  OdDbBlockTableRecord* lastRecord = nullptr;
  OdDbStub* lastStub = nullptr;
  for (const EntityOwner& eo : m_entityOwners) {
    if (!lastRecord || eo.owner != lastOwner || eo.paper != lastPaper) {
      OdDbStub* rec = nullptr;
      if (eo.owner) {
        OdDbStub* s = m_db.stubOf(eo.owner);
        if (s && s->owner == btrTable && s != btrTable) rec = s;
      }
      if (!rec) rec = eo.paper ? m_db.paperSpace : m_db.modelSpace;
      lastOwner = eo.owner;
      lastPaper = eo.paper;
      lastStub = rec;
      lastRecord = static_cast<OdDbBlockTableRecord*>(m_db.materialize(rec));
    }
    eo.stub->owner = lastStub;
    lastRecord->sectionEntities.push_back(eo.stub);
  }
}

}  // namespace kt::dxf::reader
