// The DXF reader: one pass over the groups, recording structure and object spans.
#include "db/dxf/DxfReader.h"

#include "db/dxf/internal/DxfReaderImpl.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntity.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"

#include <algorithm>

namespace kt::dxf {
namespace reader {

const SectionKind* sectionKindOf(std::string_view name) {
  for (const SectionKind& k : kSectionKinds) {
    if (name == k.name) return &k;
  }
  return nullptr;
}

std::string sectionNames() {
  std::string out;
  constexpr std::size_t n = std::size(kSectionKinds);
  for (std::size_t i = 0; i < n; ++i) {
    if (i) out += i + 1 == n ? " or " : ", ";
    out += kSectionKinds[i].name;
  }
  return out;
}

bool isStructureOfOtherSections(std::string_view v) {
  return v == "TABLE" || v == "ENDTAB" || v == "BLOCK" || v == "ENDBLK" || v == "CLASS" ||
         odDbTableNamed(v) != nullptr;
}

uint8_t traitsOf(std::string_view type) {
  uint8_t t = 0;
  if (type == "INSERT") t |= kInsert;
  if (type == "POLYLINE") t |= kPolyline;
  if (const OdDbTableInfo* table = odDbTableNamed(type)) {
    t |= kTableRecord;
    // Records whose handle is not in group 5 (dimension styles: 105).
    if (table->handleCode != 5) t |= kOwnHandleCode;
  }
  if (type == "TABLE") t |= kNamed | kTable;
  if (type == "BLOCK") t |= kNamed;
  if (type == "ATTRIB" || type == "VERTEX" || type == "SEQEND") t |= kChild;
  if (type == "SEQEND") t |= kSeqend;
  return t;
}

OdDb::DwgVersion versionOf(long long n) {
  if (n <= 0) return OdDb::kDHL_Unknown;
  if (n > OdDb::kDHL_CURRENT) return OdDb::kDHL_CURRENT;
  return static_cast<OdDb::DwgVersion>(n);
}

void Reader::detectLayout() {
  const char* nl = static_cast<const char*>(std::memchr(m_src.data(), '\n', m_src.size()));
  if (nl && nl > m_src.data() && nl[-1] == '\r') m_db.layout.lineEnd = "\r\n";
  // "  0" is the common layout; "0" means codes are not padded. Comments (999) before
  // the first section say nothing about it: the code line of the first 0 group does.
  std::size_t line = m_bom;
  while (line < m_src.size()) {
    std::size_t lead = line;
    while (lead < m_src.size() && m_src[lead] == ' ') ++lead;
    if (m_src.compare(lead, 1, "0") == 0 && lead + 1 < m_src.size() &&
        (m_src[lead + 1] == '\n' || m_src[lead + 1] == '\r')) {
      m_db.layout.codeWidth = lead > line ? static_cast<int>(lead - line) + 1 : 0;
      break;
    }
    // Skip this group: its code line and its value line.
    for (int skip = 0; skip < 2 && line < m_src.size(); ++skip) {
      std::size_t nl = m_src.find('\n', line);
      line = nl == std::string_view::npos ? m_src.size() : nl + 1;
    }
  }
}

void Reader::closeUnit(const char* at) {
  if (m_unitStart) {
    uint64_t off = offsetOf(m_unitStart);
    uint32_t len = static_cast<uint32_t>(at - m_unitStart);
    if (m_stub) {
      m_stub->rawOffset = off;
      m_stub->rawLength = len;
      if (m_stub->has(kStubEntity)) {
        if (m_where == Where::Entities && !m_stub->has(kStubSubEntity)) {
          m_entityOwners.push_back({m_stub, m_ownerHandle, m_paperSpace});
        }
        uint8_t tr = traits(m_stub);
        if (((tr & kInsert) && m_attribsFollow) || (tr & kPolyline)) {
          m_complexParent = m_stub;
        }
      }
      if (!m_sawHandle) m_noHandle.push_back(m_stub);
    } else if (m_spanOffset) {
      *m_spanOffset = off;
      *m_spanLength = len;
    }
  }
  m_unitStart = nullptr;
  m_stub = nullptr;
  m_spanOffset = nullptr;
  m_spanLength = nullptr;
}

OdDbStub* Reader::startStub(const RawTag& t, bool entity) {
  // Blanks around the type are no part of it ("LAYER  " is a LAYER); the bytes stay as read.
  uint16_t typeId = typeOf(trim(t.value));
  uint8_t tr = m_traits[typeId];
  OdDbStub* s = m_db.newStub(0, typeId);
  if (entity) s->set(kStubEntity);
  m_stub = s;
  m_unitStart = t.start;
  m_sawHandle = false;
  m_sawOwner = false;
  m_braceDepth = 0;
  m_attribsFollow = false;
  m_paperSpace = false;
  m_ownerHandle = 0;
  m_handleCode = (tr & kOwnHandleCode) ? handleCodeOfType(m_db.typeNames[typeId]) : 5;
  m_wantName = (tr & kNamed) != 0;
  m_name.clear();
  return s;
}

void Reader::refuseTableRecord(const RawTag& t, const OdDbStub* s) {
  // Out of its table a record is out of every check's sight: the table's structure is lost.
  if (traits(s) & kTableRecord) {
    const std::string& type = m_db.typeNames[s->type];
    fail(t.line, type + " records expected only in the " + type + " table, found one in "
                 "section " + m_section->name + " (the structure of the TABLES section is lost?)");
  }
}

void Reader::startEntity(const RawTag& t, std::vector<OdDbStub*>* topLevel) {
  OdDbStub* s = startStub(t, true);
  refuseTableRecord(t, s);
  uint8_t tr = traits(s);
  if (m_complexParent && (tr & kChild)) {
    s->set(kStubSubEntity);
    s->owner = m_complexParent;
    if (m_childrenOf != m_complexParent) {
      // Elements of the map stay where they are when it grows.
      m_children = &m_db.children[m_complexParent];
      m_children->reserve(4);  // an attribute or two and the end marker, mostly
      m_childrenOf = m_complexParent;
    }
    m_children->push_back(s);
    m_complexParent->set(kStubHasChildren);
    if (tr & kSeqend) m_complexParent = nullptr;
    return;
  }
  m_complexParent = nullptr;
  if (topLevel) topLevel->push_back(s);
}

void Reader::startSection(const RawTag& t) {
  m_db.sections.emplace_back();
  m_section = &m_db.sections.back();
  m_section->beginOffset = offsetOf(t.start);
  m_unitStart = t.start;
  m_spanOffset = &m_section->beginOffset;
  m_spanLength = &m_section->beginLength;
  m_expectSectionName = true;
  m_sectionLine = t.line;
}

void Reader::onZero(const RawTag& t) {
  std::string_view v = trim(t.value);
  if (m_expectSectionName) {
    fail(t.line, "section name (group 2) expected after SECTION, found group 0");
  }
  // A section kept whole holds what it holds, but not what only another section has.
  if (m_where == Where::Raw && v != "ENDSEC" && v != "SECTION" && v != "EOF") {
    if (!m_sectionKind->recordsInside || isStructureOfOtherSections(v)) {
      fail(t.line, "ENDSEC expected in section " + m_section->name + ", found " +
                       quoteValue(v) + " (the section's end is lost?)");
    }
    return;
  }
  if (m_where == Where::Header && m_var) {
    m_var->rawLength = static_cast<uint32_t>(t.start - m_src.data() - m_var->rawOffset);
    m_var = nullptr;
  }
  closeUnit(t.start);

  if (m_where == Where::Top) {
    if (v == "SECTION") {
      startSection(t);
      return;
    }
    if (v == "EOF") {
      m_db.hasEof = true;
      m_db.eofOffset = offsetOf(t.start);
      m_db.eofLength = m_src.size() - m_db.eofOffset;
      // Only blanks, DOS end-of-file marks or NULs may follow.
      const char* p = m_tz.position();
      for (; p < m_src.data() + m_src.size(); ++p) {
        char c = *p;
        if (c != ' ' && c != '\r' && c != '\n' && c != '\t' && c != '\x1A' && c != '\0') {
          fail(m_tz.line(), "data after EOF (the file must end with 0 / EOF)");
        }
      }
      m_done = true;
      return;
    }
    fail(t.line, "SECTION or EOF expected, found " + quoteValue(v));
  }

  if (v == "ENDSEC") {
    if (m_where == Where::Tables && !m_tables.empty() && !m_tables.back().closed) {
      fail(t.line, "ENDTAB expected before ENDSEC (table " + m_tables.back().name + ")");
    }
    if (m_where == Where::Blocks && !m_blocks.empty() && !m_blocks.back().end) {
      fail(t.line, "ENDBLK expected before ENDSEC (block " + m_blocks.back().name + ")");
    }
    m_complexParent = nullptr;
    m_section->endOffset = offsetOf(t.start);
    m_unitStart = t.start;
    m_spanOffset = &m_section->endOffset;
    m_spanLength = &m_section->endLength;
    m_where = Where::Top;
    m_section = nullptr;
    return;
  }
  if (v == "SECTION" || v == "EOF") {
    fail(t.line, "ENDSEC expected before " + std::string(v) + " (section " + m_section->name +
                     " is not closed)");
  }
  if (v.empty()) fail(t.line, "an object type expected after group 0, found an empty value");

  switch (m_where) {
    case Where::Header:
      fail(t.line, "ENDSEC expected in HEADER, found " + quoteValue(v));
    case Where::Classes:
      // Anything else means the section's end was lost and it swallowed the tables.
      if (v != "CLASS") {
        fail(t.line, "CLASS or ENDSEC expected in CLASSES, found " + quoteValue(v));
      }
      m_db.classUnits.emplace_back(offsetOf(t.start), 0);
      m_unitStart = t.start;
      m_spanOffset = &m_db.classUnits.back().first;
      m_spanLength = &m_db.classUnits.back().second;
      return;
    case Where::Tables: {
      bool open = !m_tables.empty() && !m_tables.back().closed;
      if (v == "TABLE") {
        if (open) fail(t.line, "ENDTAB expected before TABLE (table " + m_tables.back().name + ")");
        m_tables.emplace_back();
        m_tables.back().line = t.line;
        m_tables.back().table = startStub(t, false);
        m_section->items.push_back(m_tables.back().table);
        return;
      }
      if (v == "ENDTAB") {
        if (!open) fail(t.line, "ENDTAB without TABLE");
        TableScan& ts = m_tables.back();
        ts.closed = true;
        ts.endOffset = offsetOf(t.start);
        m_unitStart = t.start;
        m_spanOffset = &ts.endOffset;
        m_spanLength = &ts.endLength;
        return;
      }
      if (!open) fail(t.line, "TABLE expected, found " + quoteValue(v));
      m_tables.back().records.push_back(startStub(t, false));
      m_tables.back().recordLines.push_back(t.line);
      return;
    }
    case Where::Blocks: {
      bool open = !m_blocks.empty() && !m_blocks.back().end;
      if (v == "BLOCK") {
        if (open) fail(t.line, "ENDBLK expected before BLOCK (block " + m_blocks.back().name + ")");
        m_blocks.emplace_back();
        m_blocks.back().section = static_cast<int>(m_db.sections.size()) - 1;
        m_complexParent = nullptr;
        m_blocks.back().begin = startStub(t, true);
        return;
      }
      if (!open) fail(t.line, "BLOCK expected, found " + quoteValue(v));
      if (v == "ENDBLK") {
        m_complexParent = nullptr;
        m_blocks.back().end = startStub(t, true);
        return;
      }
      startEntity(t, &m_blocks.back().entities);
      return;
    }
    case Where::Entities:
      startEntity(t, &m_section->items);
      return;
    case Where::Objects:
      m_section->items.push_back(startStub(t, false));
      refuseTableRecord(t, m_section->items.back());
      return;
    case Where::Raw:
    case Where::Top:
      return;
  }
}

void Reader::onGroup(const RawTag& t) {
  if (m_expectSectionName) {
    m_expectSectionName = false;
    if (t.code != 2) fail(t.line, "section name (group 2) expected after SECTION");
    std::string name(trim(t.value));
    m_section->name = name;
    const SectionKind* kind = sectionKindOf(name);
    // A misspelt name would keep what follows as an opaque section: a TABLES section so
    // kept leaves a drawing without style records that checks as clean.
    if (!kind) {
      fail(t.line, "a section name (" + sectionNames() + ") expected, found " +
                       quoteValue(name));
    }
    // A second HEADER, TABLES, ... would be merged into the first or hidden by it.
    long& first = m_sectionLines[kind - kSectionKinds];
    if (first) {
      fail(m_sectionLine, "one " + name + " section expected, found a second (the first "
                          "begins at line " + std::to_string(first) + ")");
    }
    first = m_sectionLine;
    m_sectionKind = kind;
    m_section->kind = kind->kind;
    m_where = kind->where;
    const int index = static_cast<int>(m_db.sections.size()) - 1;
    if (kind->where == Where::Blocks) m_db.blocksSection = index;
    if (kind->where == Where::Entities) {
      m_section->items.reserve(m_src.size() / 160 + 16);
      m_db.entitiesSection = index;
    }
    if (kind->where == Where::Objects && m_db.objectsSection < 0) m_db.objectsSection = index;
    return;
  }
  if (m_where == Where::Header) {
    if (t.code == 9) {
      if (m_var) {
        m_var->rawLength = static_cast<uint32_t>(t.start - m_src.data() - m_var->rawOffset);
      } else {
        closeUnit(t.start);  // the section's begin span ends at the first variable
      }
      m_db.header.emplace_back();
      m_var = &m_db.header.back();
      m_var->name = std::string(trim(t.value));
      m_var->rawOffset = offsetOf(t.start);
      return;
    }
    if (m_var) {
      Tag tag(t.code, std::string(t.value));
      m_var->tags.push_back(std::move(tag));
    }
    return;
  }
  if (!m_stub) return;
  switch (t.code) {
    case 5:
    case 105:
      if (t.code == m_handleCode && !m_sawHandle) {
        auto h = parseHandle(t.value);
        if (!h && !trim(t.value).empty()) {
          fail(t.line, "handle (hexadecimal) expected, found " + quoteValue(t.value),
               eDxfValueError);
        }
        if (h && *h) {
          m_sawHandle = true;
          m_stub->handle = *h;
          if (*h > m_maxHandle) m_maxHandle = *h;
          if (!m_db.handles.insert(*h, m_stub)) {
            m_db.duplicateHandles.push_back({*h, t.line});
            // A second object with the same handle keeps its bytes but gets a handle of
            // its own in memory; the checker reports the duplicate.
            m_stub->handle = 0;
            m_sawHandle = false;
          }
        }
      }
      break;
    case 102:
      if (!t.value.empty() && t.value[0] == '{') ++m_braceDepth;
      else if (m_braceDepth > 0) --m_braceDepth;
      break;
    case 330:
      if (!m_sawOwner && m_braceDepth == 0) {
        m_sawOwner = true;
        auto h = parseHandle(t.value);
        m_ownerHandle = h ? *h : 0;
      }
      break;
    case 66:
      m_attribsFollow = parseInt(t.value).value_or(0) != 0;
      break;
    case 67:
      m_paperSpace = parseInt(t.value).value_or(0) != 0;
      break;
    case 100:
      m_sawSubclass = true;
      break;
    case 2:
      if (m_wantName) {
        m_wantName = false;
        m_name = std::string(trim(t.value));
        // Only the TABLE being read names a table: one among the entities is an entity.
        if ((traits(m_stub) & kTable) && !m_tables.empty() && m_tables.back().table == m_stub) {
          m_tables.back().name = m_name;
        } else if (!m_blocks.empty() && m_blocks.back().begin == m_stub) {
          m_blocks.back().name = m_name;
        }
      }
      break;
    default:
      break;
  }
  if (t.code == 330 && !m_blocks.empty() && m_blocks.back().begin == m_stub &&
      m_blocks.back().ownerHandle == 0) {
    m_blocks.back().ownerHandle = m_ownerHandle;
  }
}

void Reader::run() {
  checkAsciiDxf(m_src, m_db.fileName.utf8());
  detectLayout();
  // Drawings hold an object per 150 to 250 bytes: reserving spares the copies (and the
  // page faults) of growing; what is not used is never touched.
  m_db.handles.reserve(m_src.size() / 200 + 64);
  m_entityOwners.reserve(m_src.size() / 160 + 16);
  // Block references with attributes and polylines: about one per 1,200 bytes of drawing.
  m_db.children.reserve(m_src.size() / 1200 + 16);
  if (unsigned threads = UnitScan::threadsFor(m_src.size())) {
    m_scan = std::make_unique<UnitScan>(m_src.data() + m_bom, m_src.data() + m_src.size(),
                                        m_db.fileName, threads);
    m_nextUnit = m_src.data() + m_bom;
  }
  RawTag t;
  while (!m_done) {
    if (m_nextUnit && m_tz.position() >= m_nextUnit && atScannedUnit()) continue;
    if (!m_tz.next(t)) break;
    onTag(t);
  }
  // No value holds a NUL byte: one before the end-of-file group is damage (after it, padding).
  const char* nul =
      m_scan ? m_scan->firstNul()
             : static_cast<const char*>(std::memchr(m_src.data(), '\0', m_src.size()));
  if (nul && (!m_done || offsetOf(nul) < m_db.eofOffset)) {
    long line = 1 + static_cast<long>(std::count(m_src.data(), nul, '\n'));
    throw OdError_FileFormat(eUnsupportedFileFormat, m_db.fileName, line,
                             "this is not a DXF file (binary data: a NUL byte)");
  }
  if (!m_done) {
    if (m_section) {
      fail(m_tz.line(), "the file ends inside section " + m_section->name +
                            ": ENDSEC and EOF expected");
    }
    fail(m_tz.line(), m_sawAny ? "the file ends without 0 / EOF (SECTION or EOF expected)"
                             : "the file is empty");
  }
  m_scan.reset();
  finish();
}

void Reader::onTag(const RawTag& t) {
  if (!m_sawAny) {
    m_sawAny = true;
    m_db.preambleLength = 0;
  }
  if (t.code == 0) {
    if (m_where == Where::Top && m_db.sections.empty() && !m_unitStart) {
      m_db.preambleLength = offsetOf(t.start);
    }
    onZero(t);
  } else if (t.code == 999 && m_where == Where::Top) {
    return;  // comments between sections travel with the span before them
  } else {
    if (m_where == Where::Top && !m_expectSectionName) {
      fail(t.line, "group 0 (SECTION or EOF) expected, found group " + std::to_string(t.code));
    }
    onGroup(t);
  }
}

// The reading has come to or past where the next scanned unit starts. At it, its group 0
// is read as ever, and when it began a record whose groups the reader need not see one by
// one, the rest is taken from the scan and the reading goes on after the unit. True when a
// unit was taken (its group 0 at least).
bool Reader::atScannedUnit() {
  const char* pos = m_tz.position();
  for (;;) {
    if (m_slice) {
      // Inside a slice the reading meets every unit's start (a unit read group by group
      // ends where the next begins); anything else and the slice is left.
      if (m_unitIndex < m_slice->units.size() && pos == m_nextUnit) break;
      std::vector<ScannedUnit>().swap(m_slice->units);  // done with: its memory goes
      m_slice = nullptr;
      ++m_sliceIndex;
    }
    if (m_sliceIndex >= m_scan->sliceCount()) {
      m_nextUnit = nullptr;
      return false;
    }
    UnitScan::Slice& slice = m_scan->slice(m_sliceIndex);
    // A slice the reading passed (or one with nothing) is of no use: its first unit is not
    // where a group begins.
    if (!slice.first || pos > slice.first) {
      std::vector<ScannedUnit>().swap(slice.units);
      ++m_sliceIndex;
      continue;
    }
    m_nextUnit = slice.first;
    if (pos < slice.first) return false;
    m_slice = &slice;  // scanned: no more waiting for it
    m_unitIndex = 0;
    m_sliceLine = m_tz.line();
  }
  const ScannedUnit& u = m_slice->units[m_unitIndex++];
  const char* start = pos;
  m_nextUnit = start + u.length;
  RawTag t;
  m_tz.next(t);
  onTag(t);
  if (m_done || !m_stub || m_unitStart != start || m_wantName ||
      !(u.flags & ScannedUnit::kPlain) || (u.handle && m_db.stubOf(u.handle))) {
    return true;  // its groups are read one by one (a duplicate handle is said so there)
  }
  takeScanned(u);
  long next = m_unitIndex < m_slice->units.size() ? m_slice->units[m_unitIndex].line
                                                  : m_slice->lines;
  m_tz.seek(m_nextUnit, m_sliceLine + next);
  return true;
}

// What onGroup would have made of the unit's groups.
void Reader::takeScanned(const ScannedUnit& u) {
  if (u.handle) {
    m_sawHandle = true;
    m_stub->handle = u.handle;
    if (u.handle > m_maxHandle) m_maxHandle = u.handle;
    m_db.handles.insert(u.handle, m_stub);
  }
  m_ownerHandle = u.owner;
  m_attribsFollow = (u.flags & ScannedUnit::kAttribs) != 0;
  m_paperSpace = (u.flags & ScannedUnit::kPaper) != 0;
  if (u.flags & ScannedUnit::kSubclass) m_sawSubclass = true;
}

}  // namespace reader

using reader::Reader;

void readDxf(OdDbDatabaseImpl& db) {
  Reader r(db);
  r.run();
}

void checkAsciiDxf(std::string_view bytes, const std::string& fileName) {
  std::string where = fileName.empty() ? std::string() : fileName + ": ";
  if (bytes.empty()) {
    throw OdError_FileFormat(eDxfSyntaxError, OdString(fileName), 1,
                             "the file is empty (0 / SECTION expected)");
  }
  if (odDbIsBinaryDxf(bytes)) {
    throw OdError(eUnsupportedFileFormat,
                  OdString(where + "this is a binary DXF file; only ASCII DXF can be read "
                                   "(save the drawing as ASCII DXF)"));
  }
  if (odDbIsDwg(bytes)) {
    std::string head(bytes.substr(0, 6));
    throw OdError(eUnsupportedFileFormat,
                  OdString(where + "this is a DWG drawing (version " + head +
                           "); save it as DXF to check it"));
  }
  // Any NUL byte in the first kilobyte, before an EOF, means a binary file of some other
  // kind. (The reader refuses one anywhere before the end-of-file group.)
  std::size_t nul = bytes.substr(0, 1024).find('\0');
  if (nul != std::string_view::npos &&
      bytes.substr(0, nul).find("EOF") == std::string_view::npos) {
    long line = 1 + static_cast<long>(std::count(bytes.begin(), bytes.begin() + nul, '\n'));
    throw OdError_FileFormat(eUnsupportedFileFormat, OdString(fileName), line,
                             "this is not a DXF file (binary data: a NUL byte)");
  }
  // A DXF file begins with a group 0 (0 / SECTION), after comments and a byte-order mark.
  // Nothing of a file that does not is shown: a path a drawing names may lead to any file of
  // the machine.
  std::string_view rest = bytes.substr(bytes.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0);
  auto nextLine = [&rest]() {
    std::size_t nl = rest.find('\n');
    std::string_view l = rest.substr(0, nl);
    rest.remove_prefix(nl == std::string_view::npos ? rest.size() : nl + 1);
    return trim(l);
  };
  for (long line = 1; !rest.empty(); line += 2) {
    std::string_view code = nextLine();
    nextLine();  // its value
    if (code == "999") continue;
    if (code == "0") return;  // the reader says what is wrong with the rest
    throw OdError_FileFormat(eUnsupportedFileFormat, OdString(fileName), line,
                             "this is not a drawing (a DXF file begins with 0 / SECTION)");
  }
}

}  // namespace kt::dxf
