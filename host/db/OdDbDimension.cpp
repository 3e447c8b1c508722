// Dimension-style references of dimensions and leaders; block references.
#include "db/OdDbDimension.h"

#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"

// Registers the dimension, leader and block reference classes under their DXF names, and resolves
// the records they refer to. An entity stores a name, not an id: getters look that name up in the
// drawing's dimension style or block table through nameRef(), and setters check the given id and
// store its record's name through setNameRef(). A new block reference gets its initial tags from
// initNewTags(), called by createObject().
KT_RX_DEFINE_BUILTIN_CLASS(OdDbDimension, OdDbEntity, &odrxCreateInstance<OdDbDimension>,
                           "DIMENSION")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbArcDimension, OdDbDimension,
                           &odrxCreateInstance<OdDbArcDimension>, "ARC_DIMENSION")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbRadialDimensionLarge, OdDbDimension,
                           &odrxCreateInstance<OdDbRadialDimensionLarge>,
                           "LARGE_RADIAL_DIMENSION")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbLeader, OdDbEntity, &odrxCreateInstance<OdDbLeader>, "LEADER")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbBlockReference, OdDbEntity,
                           &odrxCreateInstance<OdDbBlockReference>, "INSERT")

OdDbObjectId OdDbDimension::dimensionStyle() const {
  // The section comes from the virtual styleSubclass(), which the setter uses too, so one override
  // moves both together.
  return nameRef(3, styleSubclass(), "Standard", &OdDbDatabase::getDimStyleTableId);
}

void OdDbDimension::setDimensionStyle(const OdDbObjectId& style) {
  setNameRef(3, styleSubclass(), style, &OdDbDatabase::getDimStyleTableId, "dimension style");
}

OdDbObjectId OdDbLeader::dimensionStyle() const {
  return nameRef(3, "AcDbLeader", "Standard", &OdDbDatabase::getDimStyleTableId);
}

void OdDbLeader::setDimensionStyle(const OdDbObjectId& style) {
  setNameRef(3, "AcDbLeader", style, &OdDbDatabase::getDimStyleTableId, "dimension style");
}

OdSmartPtr<OdDbBlockReference> OdDbBlockReference::createObject() {
  OdSmartPtr<OdDbBlockReference> p(new OdDbBlockReference);
  p->initNewTags();
  return p;
}

void OdDbBlockReference::initNewTags() {
  OdDbEntity::initNewTags();
  // This relies on the base call having rebuilt the list with group 0 first; before that call,
  // index 0 could be missing.
  m_tags[0].value = "INSERT";
  m_tags.emplace_back(100, "AcDbBlockReference");
  // The name stays empty until setBlockTableRecord() stores one.
  m_tags.emplace_back(2, "");
  m_tags.emplace_back(10, "0.0");
  m_tags.emplace_back(20, "0.0");
  m_tags.emplace_back(30, "0.0");
}

OdDbObjectId OdDbBlockReference::blockTableRecord() const {
  return nameRef(2, "AcDbBlockReference", "", &OdDbDatabase::getBlockTableId);
}

void OdDbBlockReference::setBlockTableRecord(const OdDbObjectId& block) {
  setNameRef(2, "AcDbBlockReference", block, &OdDbDatabase::getBlockTableId, "block");
}
