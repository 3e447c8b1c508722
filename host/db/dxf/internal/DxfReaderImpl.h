// The DXF reader's state and steps, shared by the pass over the groups (DxfReader.cpp) and
// the finishing of what it recorded (DxfReaderFinish.cpp).
#pragma once

#include "db/DxfFormat.h"
#include "db/OdError.h"
#include "db/dxf/internal/Tokenizer.h"
#include "db/dxf/internal/UnitScan.h"
#include "db/internal/OdDbDatabaseImpl.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class OdDbSymbolTableRecord;

namespace kt::dxf::reader {

struct TableScan {
  OdDbStub* table = nullptr;
  std::string name;
  long line = 0;
  std::vector<OdDbStub*> records;
  std::vector<long> recordLines;
  uint64_t endOffset = 0;
  uint32_t endLength = 0;
  bool closed = false;
};

struct BlockScan {
  OdDbStub* begin = nullptr;
  std::vector<OdDbStub*> entities;
  OdDbStub* end = nullptr;
  std::string name;
  uint64_t ownerHandle = 0;
  int section = -1;
};

enum class Where { Top, Header, Classes, Tables, Blocks, Entities, Objects, Raw };

// The sections a DXF file has. Those this reader does not model are kept whole and written
// back as read; the names are known all the same.
struct SectionKind {
  const char* name;
  OdDxfSection::Kind kind;
  Where where;
  bool recordsInside;  // kept whole: whether group 0 begins records of its own in it
};
inline constexpr SectionKind kSectionKinds[] = {
    {"HEADER", OdDxfSection::Header, Where::Header, false},
    {"CLASSES", OdDxfSection::Classes, Where::Classes, false},
    {"TABLES", OdDxfSection::Tables, Where::Tables, false},
    {"BLOCKS", OdDxfSection::Blocks, Where::Blocks, false},
    {"ENTITIES", OdDxfSection::Entities, Where::Entities, false},
    {"OBJECTS", OdDxfSection::Objects, Where::Objects, false},
    // The preview image: groups 90 and 310 only.
    {"THUMBNAILIMAGE", OdDxfSection::Raw, Where::Raw, false},
    // Data of other applications, in records of their own types.
    {"ACDSDATA", OdDxfSection::Raw, Where::Raw, true},
};

/// The known section of a name; null for any other.
const SectionKind* sectionKindOf(std::string_view name);
/// The known sections' names, for a message ("HEADER, CLASSES, ... or ACDSDATA").
std::string sectionNames();
/// Group 0 values that only the structure of another section has: met in a section kept
/// whole, they mean that its end was lost and it swallowed what followed.
bool isStructureOfOtherSections(std::string_view v);

// What the scan needs to know of a record type, worked out once per type.
enum TypeTrait : uint8_t {
  kInsert = 1, kPolyline = 2, kOwnHandleCode = 4, kNamed = 8, kChild = 16, kSeqend = 32,
  kTable = 64, kTableRecord = 128
};

uint8_t traitsOf(std::string_view type);

/// The version a file's $ACADVER number is read as. Numbers up to the newest known version
/// are kept as they are (old files compare as older than R12); later ones read as the
/// newest version, and what is no version at all as none.
OdDb::DwgVersion versionOf(long long n);

class Reader {
 public:
  // A UTF-8 byte-order mark some editors put first is read past and kept in the preamble.
  explicit Reader(OdDbDatabaseImpl& db)
      : m_db(db), m_src(db.source), m_bom(db.source.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0),
        m_tz(db.source.data() + m_bom, db.source.data() + db.source.size(), db.fileName) {}

  void run();

 private:
  uint64_t offsetOf(const char* p) const { return static_cast<uint64_t>(p - m_src.data()); }
  [[noreturn]] void fail(long line, const std::string& what, OdResult code = eDxfStructureError) {
    throw OdError_FileFormat(code, m_db.fileName, line, OdString(what));
  }

  void detectLayout();
  void onTag(const RawTag& t);
  bool atScannedUnit();
  void takeScanned(const ScannedUnit& u);
  void closeUnit(const char* at);
  void startSection(const RawTag& t);
  void onZero(const RawTag& t);
  void onGroup(const RawTag& t);
  OdDbStub* startStub(const RawTag& t, bool entity);
  void startEntity(const RawTag& t, std::vector<OdDbStub*>* topLevel);
  void refuseTableRecord(const RawTag& t, const OdDbStub* s);
  void finish();
  void finishTables();
  void checkRecord(const OdDbSymbolTableRecord& r, const std::string& type, long line);
  void finishBlocks();
  void finishEntities();
  void finishHeader();
  void assignMissingHandles();

  // The type id of a record name; runs of one type and a few alternating types are the
  // common case, so the last ones are tried first.
  uint16_t typeOf(std::string_view name) {
    for (uint16_t id : m_recentTypes) {
      if (id && m_db.typeNames[id] == name) return id;
    }
    uint16_t id = m_db.typeIdOf(name);
    m_recentTypes[m_recentNext] = id;
    m_recentNext = (m_recentNext + 1) % 8;
    if (m_traits.size() <= id) m_traits.resize(id + 1u, 0xFF);
    if (m_traits[id] == 0xFF) m_traits[id] = traitsOf(name);
    return id;
  }
  uint8_t traits(const OdDbStub* s) const { return m_traits[s->type]; }

  OdDbDatabaseImpl& m_db;
  std::string_view m_src;
  std::size_t m_bom;
  Tokenizer m_tz;
  uint16_t m_recentTypes[8] = {};
  unsigned m_recentNext = 0;
  std::vector<uint8_t> m_traits;

  Where m_where = Where::Top;
  OdDxfSection* m_section = nullptr;
  bool m_expectSectionName = false;
  long m_sectionLine = 0;
  // Where each known section begins, 0 before it is seen.
  long m_sectionLines[std::size(kSectionKinds)] = {};
  const SectionKind* m_sectionKind = nullptr;

  // The unit being read: from its 0 group to the next one.
  const char* m_unitStart = nullptr;
  OdDbStub* m_stub = nullptr;
  uint64_t* m_spanOffset = nullptr;  // structural spans (section ends, ENDTAB, ...)
  uint32_t* m_spanLength = nullptr;
  bool m_sawHandle = false;
  bool m_sawOwner = false;
  int m_handleCode = 5;
  int m_braceDepth = 0;
  bool m_attribsFollow = false;
  bool m_paperSpace = false;
  uint64_t m_ownerHandle = 0;
  bool m_wantName = false;
  std::string m_name;

  // Header variable being read.
  OdDbHeaderVar* m_var = nullptr;

  std::vector<TableScan> m_tables;
  std::vector<BlockScan> m_blocks;
  OdDbStub* m_complexParent = nullptr;
  const OdDbStub* m_childrenOf = nullptr;
  std::vector<OdDbStub*>* m_children = nullptr;
  std::vector<OdDbStub*>* m_entityList = nullptr;
  struct EntityOwner {
    OdDbStub* stub;
    uint64_t owner;
    bool paper;
  };
  std::vector<EntityOwner> m_entityOwners;
  std::vector<OdDbStub*> m_noHandle;
  uint64_t m_maxHandle = 0;
  bool m_sawSubclass = false;
  bool m_sawAny = false;
  bool m_done = false;

  // Units the scan threads read ahead (none for small texts): the slice they are taken
  // from, the next one's index in it, and where the next one starts (null: no more).
  std::unique_ptr<UnitScan> m_scan;
  std::size_t m_sliceIndex = 0;
  std::size_t m_unitIndex = 0;
  UnitScan::Slice* m_slice = nullptr;  // the one being taken from
  const char* m_nextUnit = nullptr;
  long m_sliceLine = 0;
};

}  // namespace kt::dxf::reader
