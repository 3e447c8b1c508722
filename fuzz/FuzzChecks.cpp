// The fuzz targets' checks: read, write back unchanged, open everything, fix, read again.
#include "FuzzChecks.h"

#include "db/DbIntegrityCheck.h"
#include "db/DbIntegrityGate.h"
#include "db/LinFile.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"

#include <set>
#include <vector>

namespace kt::fuzz {
namespace {

using TableGetter = OdDbObjectId (OdDbDatabase::*)() const;
const TableGetter kTables[] = {
    &OdDbDatabase::getLayerTableId,    &OdDbDatabase::getLinetypeTableId,
    &OdDbDatabase::getTextStyleTableId, &OdDbDatabase::getDimStyleTableId,
    &OdDbDatabase::getBlockTableId,    &OdDbDatabase::getViewportTableId,
    &OdDbDatabase::getViewTableId,     &OdDbDatabase::getUCSTableId,
    &OdDbDatabase::getRegAppTableId};

// Opens what `ktdxf info` and the checks open: every record (by name too) and entity.
std::string openEverything(OdDbDatabase* db) {
  for (TableGetter t : kTables) {
    OdSmartPtr<OdDbSymbolTable> table = (db->*t)().openObject();
    if (table.isNull()) return "a table does not open";
    for (auto it = table->newIterator(); !it->done(); it->step()) {
      OdDbSymbolTableRecordPtr rec = it->getRecord();
      if (rec.isNull()) return "a record of a table is no record";
      OdString name = rec->getName();
      if (!name.isEmpty() && table->getAt(name).isNull()) {
        return "record \"" + name.utf8() + "\" is not found by its name";
      }
      if (auto* layer = dynamic_cast<OdDbLayerTableRecord*>(rec.get())) {
        (void)layer->color();
        (void)layer->isOff();
        (void)layer->linetypeObjectId();
      }
    }
  }
  OdSmartPtr<OdDbSymbolTable> blocks = db->getBlockTableId().openObject();
  for (auto it = blocks->newIterator(); !it->done(); it->step()) {
    OdDbBlockTableRecordPtr btr = it->getRecord();
    if (btr.isNull()) return "a block record is no block record";
    for (OdDbObjectIteratorPtr e = btr->newIterator(); !e->done(); e->step()) {
      OdDbObjectPtr obj = e->objectId().openObject();
      if (auto* ent = dynamic_cast<OdDbEntity*>(obj.get())) {
        (void)ent->layerId();
        (void)ent->linetypeId();
      }
    }
  }
  (void)odDbCheckIntegrity(db);
  return std::string();
}

// The style records the text holds, counted by a scan of its own (group 0 / LAYER, ...
// wherever it stands), against those the drawing read has: a record the reader put out of
// the checks' sight (in a section it keeps whole, among the entities) is a false pass.
std::string hiddenRecords(std::string_view bytes, OdDbDatabase* db) {
  const struct {
    const char* type;
    TableGetter table;
  } kinds[] = {{"LAYER", &OdDbDatabase::getLayerTableId},
               {"LTYPE", &OdDbDatabase::getLinetypeTableId},
               {"STYLE", &OdDbDatabase::getTextStyleTableId},
               {"DIMSTYLE", &OdDbDatabase::getDimStyleTableId}};
  std::size_t inText[std::size(kinds)] = {};
  auto trimmed = [](std::string_view l) {
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    std::size_t b = l.find_first_not_of(" \t"), e = l.find_last_not_of(" \t");
    return b == std::string_view::npos ? std::string_view() : l.substr(b, e - b + 1);
  };
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
  bool codeLine = true, zero = false;
  while (!bytes.empty()) {
    std::size_t nl = bytes.find('\n');
    std::string_view line = trimmed(bytes.substr(0, nl));
    bytes.remove_prefix(nl == std::string_view::npos ? bytes.size() : nl + 1);
    if (codeLine) {
      zero = line == "0";
    } else if (zero) {
      if (line == "EOF") break;
      for (std::size_t k = 0; k < std::size(kinds); ++k) inText[k] += line == kinds[k].type;
    }
    codeLine = !codeLine;
  }
  for (std::size_t k = 0; k < std::size(kinds); ++k) {
    // The getter is taken out of the array first: GCC 12's bounds check of a call made
    // straight through an array element's member pointer reads a stray index and aborts.
    const TableGetter getter = kinds[k].table;
    OdSmartPtr<OdDbSymbolTable> table = (db->*getter)().openObject();
    std::size_t read = 0;
    for (auto it = table->newIterator(); !it->done(); it->step()) ++read;
    if (read < inText[k]) {
      return std::string("the text holds ") + std::to_string(inText[k]) + " " + kinds[k].type +
             " records, the drawing read " + std::to_string(read);
    }
  }
  return std::string();
}

OdDbDatabasePtr readOrNull(std::string_view bytes) {
  try {
    return OdDbDatabase::readDxf(std::string(bytes), "fuzz.dxf");
  } catch (const OdError&) {
    return OdDbDatabasePtr();
  }
}

}  // namespace

std::string readAndWriteBack(std::string_view bytes) {
  OdDbDatabasePtr db = readOrNull(bytes);
  if (db.isNull()) return std::string();
  if (db->writeDxf() != bytes) return "the drawing read is not written back as read";
  try {
    std::string problem = hiddenRecords(bytes, db);
    if (problem.empty()) problem = openEverything(db);
    if (!problem.empty()) return problem;
  } catch (const OdError&) {
    // An object whose groups are refused when it is opened: the drawing says so, fine.
  }
  if (db->writeDxf() != bytes) return "opening objects changed what is written";
  return std::string();
}

std::string readLinetypes(std::string_view bytes) {
  try {
    OdLinFile lin = OdLinFile::parse(bytes, "fuzz.lin");
    for (const OdLinDefinition& d : lin.definitions()) {
      if (d.name.empty()) return "a definition without a name";
      if (!lin.find(d.name)) return "definition \"" + d.name + "\" is not found by its name";
      (void)d.patternLength();
      (void)d.isComplex();
    }
  } catch (const OdError&) {
  }
  return std::string();
}

std::string checkAndFix(std::string_view bytes) {
  OdDbDatabasePtr db = readOrNull(bytes);
  if (db.isNull()) return std::string();
  std::size_t before = 0;
  std::vector<OdDbIntegrityFault> faultsBefore;
  std::vector<OdDbIntegrityFault> watched;
  try {
    faultsBefore = odDbIntegrityFaults(db);
    before = faultsBefore.size();
    // The gate of a fix checks only what the fix touched: it must find what checking the
    // whole drawing before and after finds.
    OdDbIntegrityGate gate(db);
    OdSmartPtr<OdDbSymbolTable> layers = db->getLayerTableId().openObject(OdDb::kForWrite);
    OdSmartPtr<OdDbSymbolTable> linetypes =
        db->getLinetypeTableId().openObject(OdDb::kForWrite);
    // What a fix adds: a linetype and a layer using it.
    OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::createObject();
    lt->setName("KT-FUZZ-LT");
    OdDbObjectId ltId = linetypes->getAt("KT-FUZZ-LT");
    if (ltId.isNull()) ltId = linetypes->add(lt);
    lt.release();
    OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName("KT-FUZZ-LAYER");
    layer->setLinetypeObjectId(ltId);
    OdDbObjectId target = layers->getAt("KT-FUZZ-LAYER");
    if (target.isNull()) target = layers->add(layer);
    layer.release();
    // What a fix does to the first other layer: renamed, or merged into the new one.
    OdDbObjectId old;
    for (auto it = layers->newIterator(); !it->done(); it->step()) {
      OdDbObjectId id = it->getRecordId();
      OdDbSymbolTableRecordPtr rec = it->getRecord();
      if (id != target && !rec.isNull() && rec->getName() != OdString("0")) {
        old = id;
        break;
      }
    }
    layers.release();
    linetypes.release();
    if (!old.isNull()) {
      OdDbSymbolTableRecordPtr rec = old.openObject(OdDb::kForWrite);
      if (!rec->isDependent() && db->usersOf(old).empty()) {
        OdDbObjectIdArray purge;
        purge.append(old);
        db->purge(purge);
        rec.release();
        for (const OdDbObjectId& id : purge) {
          OdDbObjectPtr gone = id.openObject(OdDb::kForWrite);
          if (!gone.isNull()) gone->erase(true);
        }
      } else if (!rec->isDependent()) {
        rec->setName(rec->getName() + OdString("-STD"));
      }
    }
    watched = gate.newFaults();
  } catch (const OdError&) {
    return std::string();  // refused with a reason: nothing was promised
  }
  // The gate of a fix checks the drawing in memory: the file written must hold no fault it
  // did not see. (Memory may know one more: a handle used twice in the file read stays on
  // its list when a fix erases one of the two.)
  std::vector<OdDbIntegrityFault> added = odDbNewFaults(faultsBefore, odDbIntegrityFaults(db));
  auto texts = [](const std::vector<OdDbIntegrityFault>& faults) {
    std::string out;
    for (const OdDbIntegrityFault& f : faults) out += "\n  " + f.text.utf8();
    return out;
  };
  if (odDbNewFaults(added, watched).size() + odDbNewFaults(watched, added).size() > 0) {
    return "the gate found" + texts(watched) + "\nthe whole check" + texts(added);
  }
  std::vector<OdString> inMemory = odDbCheckIntegrity(db);
  std::string written = db->writeDxf();
  OdDbDatabasePtr again;
  try {
    again = OdDbDatabase::readDxf(written, "fixed.dxf");
  } catch (const OdError& e) {
    return std::string("the fixed drawing does not read: ") + e.what();
  }
  std::vector<OdString> inFile = odDbCheckIntegrity(again);
  if (inFile.size() > inMemory.size()) {
    return "the fixed drawing has " + std::to_string(inMemory.size()) + " faults in memory, " +
           std::to_string(inFile.size()) + " as written (" + std::to_string(before) +
           " before); the last: " + (inFile.empty() ? std::string() : inFile.back().utf8());
  }
  if (again->writeDxf() != written) return "the fixed drawing is not written back as read";
  return std::string();
}

}  // namespace kt::fuzz
