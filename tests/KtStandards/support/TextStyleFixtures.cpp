// Text styles for the text style check tests.
#include "TextStyleFixtures.h"

#include "StandardsFixtures.h"
#include "db/OdDbAnnotative.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTextStyleTableRecord.h"

namespace kt::test {

// Writes text styles straight into a drawing's style table from StyleSpec values. addStyles looks
// each name up afresh, so a later spec can change a style that an earlier one made;
// saveStyleStandards runs it on a new database and stores that through save, and styleId finds a
// style again by name.
OdDbObjectId addStyles(OdDbDatabase* db, const std::vector<StyleSpec>& styles) {
  // Stays null, and is returned so, when the list is empty.
  OdDbObjectId last;
  for (const StyleSpec& s : styles) {
    OdSmartPtr<OdDbSymbolTable> t = db->getTextStyleTableId().openObject(OdDb::kForWrite);
    // A shape file entry gets a record of its own, so it can't overwrite a text style of the same
    // name.
    OdDbObjectId existing = s.shapeFile ? OdDbObjectId() : t->getAt(OdString(s.name));
    OdDbTextStyleTableRecordPtr rec =
        existing.isNull() ? OdDbTextStyleTableRecord::createObject()
                          : OdDbTextStyleTableRecordPtr(existing.openObject(OdDb::kForWrite));
    rec->setName(OdString(s.name));
    rec->setFileName(OdString(s.font));
    rec->setBigFontFileName(OdString(s.bigFont));
    rec->setTextSize(s.height);
    rec->setXScale(s.width);
    rec->setObliquingAngle(s.obliqueRadians);
    rec->setIsUpsideDown(s.upsideDown);
    rec->setIsVertical(s.vertical);
    rec->setIsBackwards(s.backwards);
    rec->setIsShapeFile(s.shapeFile);
    if (existing.isNull()) t->add(rec);
    if (!s.typeface.empty()) rec->setFont(OdString(s.typeface), s.bold, s.italic, 0, 34);
    // With both flags false the call is left out, so an existing style keeps its annotative state.
    if (s.annotative || s.matchOrientation)
      odDbSetAnnotative(*rec, s.annotative, s.matchOrientation);
    last = rec->objectId();
  }
  return last;
}

std::string saveStyleStandards(const std::string& dir, const std::string& name,
                               const std::vector<StyleSpec>& styles) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  addStyles(db, styles);
  return save(db, dir, name);
}

OdDbObjectId styleId(OdDbDatabase* db, const std::string& name) {
  OdSmartPtr<OdDbSymbolTable> t = db->getTextStyleTableId().openObject();
  return t->getAt(OdString(name));
}

}  // namespace kt::test
