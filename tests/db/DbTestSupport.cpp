// Helpers shared by the drawing-database tests.
#include "DbTestSupport.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTextStyleTableRecord.h"

#include <algorithm>
#include <sstream>

namespace kt::test {

// Builds fixture paths, reads DXF text, captures raised errors and puts records into a drawing for
// the tests to work on. The table helpers create a record, name it and hand it to the append
// template, which opens the table for writing and returns the new id. recordId and recordName go
// from name to id and back, so a test can match records of two drawings whose ids differ.
// changedLines stands apart from the database and compares two plain texts.
std::string corpusPath(const std::string& relative) {
  return std::string(KT_SOURCE_DIR) + "/tests/data/corpus/" + relative;
}

std::string dbDataPath(const std::string& name) {
  return std::string(KT_SOURCE_DIR) + "/tests/data/db/" + name;
}

OdDbDatabasePtr readText(const std::string& text, const std::string& name) {
  return OdDbDatabase::readDxf(text, OdString(name));
}

// Handlers are tried in order, so the file-format one comes first to keep the line number; for
// other OdErrors the line stays 0. An exception of neither type passes on to the caller.
Raised raisedBy(const std::function<void()>& f) {
  Raised r;
  try {
    f();
  } catch (const OdError_FileFormat& e) {
    r.code = e.code();
    r.text = e.description().utf8();
    r.line = e.line();
  } catch (const OdError& e) {
    r.code = e.code();
    r.text = e.description().utf8();
  }
  return r;
}

namespace {
// The caller has to name Table, since it cannot be deduced from an untyped id.
template <class Table>
OdDbObjectId append(OdDbObjectId tableId, OdDbSymbolTableRecord* rec) {
  OdSmartPtr<Table> table = tableId.openObject(OdDb::kForWrite);
  return table->add(rec);
}
}  // namespace

OdDbObjectId addLayer(OdDbDatabase* db, const OdString& name) {
  OdDbLayerTableRecordPtr rec = OdDbLayerTableRecord::createObject();
  rec->setName(name);
  return append<OdDbLayerTable>(db->getLayerTableId(), rec);
}

OdDbObjectId addLinetype(OdDbDatabase* db, const OdString& name, double dash) {
  OdDbLinetypeTableRecordPtr rec = OdDbLinetypeTableRecord::createObject();
  rec->setName(name);
  // A positive length draws and a negative one is a gap: the default dash of 0.5 gives the pattern
  // 0.5, -0.25.
  OdDbLinetypeDash d, g;
  d.length = dash;
  g.length = -dash / 2;
  rec->setDashes({d, g});
  return append<OdDbLinetypeTable>(db->getLinetypeTableId(), rec);
}

OdDbObjectId addTextStyle(OdDbDatabase* db, const OdString& name, const char* font) {
  OdDbTextStyleTableRecordPtr rec = OdDbTextStyleTableRecord::createObject();
  rec->setName(name);
  rec->setFileName(font);
  return append<OdDbTextStyleTable>(db->getTextStyleTableId(), rec);
}

OdDbObjectId addDimStyle(OdDbDatabase* db, const OdString& name) {
  OdDbDimStyleTableRecordPtr rec = OdDbDimStyleTableRecord::createObject();
  rec->setName(name);
  return append<OdDbDimStyleTable>(db->getDimStyleTableId(), rec);
}

OdDbObjectId addBlock(OdDbDatabase* db, const OdString& name, const OdString& entityLayer) {
  OdDbBlockTableRecordPtr rec = OdDbBlockTableRecord::createObject();
  rec->setName(name);
  OdDbObjectId id = append<OdDbBlockTable>(db->getBlockTableId(), rec);
  OdDbEntityPtr e = OdDbEntity::createObject();
  rec->appendOdDbEntity(e);
  // Set only once the entity is in the block; an empty name skips the call and keeps the layer the
  // entity already has.
  if (!entityLayer.isEmpty()) e->setLayer(entityLayer);
  return id;
}

OdDbObjectId addEntity(OdDbDatabase* db, const OdString& layer) {
  OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject(OdDb::kForWrite);
  OdDbEntityPtr e = OdDbEntity::createObject();
  OdDbObjectId id = ms->appendOdDbEntity(e);
  e->setLayer(layer);
  return id;
}

// The member pointer picks the table, for example &OdDbDatabase::getLayerTableId, and opening it
// as the base class lets one function serve the different tables.
OdDbObjectId recordId(OdDbDatabase* db, OdDbObjectId (OdDbDatabase::*table)() const,
                      const OdString& name) {
  OdSmartPtr<OdDbSymbolTable> t = (db->*table)().openObject();
  return t->getAt(name);
}

OdString recordName(const OdDbObjectId& id) {
  OdSmartPtr<OdDbSymbolTableRecord> rec = OdDbSymbolTableRecord::cast(id.openObject());
  // Two ids that both fail give the same text, so test for null before comparing records by name.
  return rec.isNull() ? OdString("(null)") : rec->getName();
}

std::vector<std::string> changedLines(const std::string& a, const std::string& b) {
  // A final newline adds no empty line, so texts differing only in that newline split alike.
  auto split = [](const std::string& s) {
    std::vector<std::string> lines;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  };
  std::vector<std::string> x = split(a), y = split(b);
  // Longest common subsequence: the files are small enough for the quadratic table.
  std::size_t n = x.size(), m = y.size();
  // lcs[i][j] is the common length of x from i and y from j. The extra row and column of zeros end
  // the recurrence, and filling from the back lets the walk below run forwards.
  std::vector<std::vector<uint32_t>> lcs(n + 1, std::vector<uint32_t>(m + 1, 0));
  for (std::size_t i = n; i-- > 0;) {
    for (std::size_t j = m; j-- > 0;) {
      lcs[i][j] = x[i] == y[j] ? lcs[i + 1][j + 1] + 1 : std::max(lcs[i + 1][j], lcs[i][j + 1]);
    }
  }
  std::vector<std::string> out;
  std::size_t i = 0, j = 0;
  // A tie favours removal, so a changed line gives "-old" before "+new": for p,q against p,r the
  // walk skips p, finds 0 >= 0, and emits "-q" then "+r". Testing j == m first keeps lcs[i][j + 1]
  // within the row.
  while (i < n || j < m) {
    if (i < n && j < m && x[i] == y[j]) {
      ++i;
      ++j;
    } else if (i < n && (j == m || lcs[i + 1][j] >= lcs[i][j + 1])) {
      out.push_back("-" + x[i++]);
    } else {
      out.push_back("+" + y[j++]);
    }
  }
  return out;
}

}  // namespace kt::test
