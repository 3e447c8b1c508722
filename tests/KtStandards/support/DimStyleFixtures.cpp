// Dimension style drawings for the dimension style tests.
#include "DimStyleFixtures.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbLayerTableRecord.h"
#include "support/StandardsFixtures.h"

namespace kt::test {

// Builds dimension style test data directly in a drawing's symbol tables. Styles are found by
// name, and changing one goes through a write-open of its record, while callers get it back open
// for read. Variable names are resolved through the dimvars definitions, and arrow blocks get
// their layer before the block is made.
OdDbDimStyleTableRecordPtr addDimStyle(OdDbDatabase* db, const DimStyleSpec& spec) {
  OdSmartPtr<OdDbSymbolTable> t = db->getDimStyleTableId().openObject(OdDb::kForWrite);
  OdDbObjectId id = t->getAt(OdString(spec.name));
  OdDbDimStyleTableRecordPtr style;
  if (id.isNull()) {
    style = OdDbDimStyleTableRecord::createObject();
    style->setName(OdString(spec.name));
    id = t->add(style);
  } else {
    style = id.openObject(OdDb::kForWrite);
  }
  for (const auto& [key, number] : spec.values) {
    const kt::dimvars::Def* d = kt::dimvars::find(key);
    // An unknown key throws here, after the style was added and earlier pairs were set.
    if (!d) throw std::invalid_argument("no dimension variable " + key);
    kt::dimvars::Value v;
    v.num = number;
    // One number fills both members, so 2.5 gives num 2.5 and colour index 2.
    v.color = OdCmColor::fromIndex(static_cast<int16_t>(number));
    style->setValue(*d, v);
  }
  // Gives up the write-open pointer before the record is opened again for read.
  style.release();
  return id.openObject();
}

OdDbDimStyleTableRecordPtr dimStyle(OdDbDatabase* db, const std::string& name) {
  OdSmartPtr<OdDbSymbolTable> t = db->getDimStyleTableId().openObject();
  return OdDbDimStyleTableRecord::cast(t->getAt(OdString(name)).openObject());
}

void renameDimStyle(OdDbDatabase* db, const std::string& from, const std::string& to) {
  OdDbDimStyleTableRecordPtr s = dimStyle(db, from);
  // dimStyle() opens for read, so the record is reopened for write; `from` must name an existing
  // style.
  s = s->objectId().openObject(OdDb::kForWrite);
  s->setName(OdString(to));
}

OdDbObjectId addArrowBlock(OdDbDatabase* db, const std::string& name, const std::string& layer) {
  if (layerId(db, layer).isNull()) {
    OdSmartPtr<OdDbSymbolTable> layers = db->getLayerTableId().openObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
    l->setName(OdString(layer));
    layers->add(l);
  }
  return addBlock(db, name, layer, 1);
}

}  // namespace kt::test
