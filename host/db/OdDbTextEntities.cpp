// Text-style references of texts, attributes, multiline and special texts and tables.
#include "db/OdDbTextEntities.h"

#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"

// Reads and writes the text style of each entity as a style name in group 7, resolved to a record
// id through the drawing's text style table. Most classes differ only in the subclass marker under
// which the group is found; attributes and their definitions inherit the accessors of OdDbText.
// Tables add a second source, the table style, which is consulted when the entity has no group 7
// of its own.
KT_RX_DEFINE_BUILTIN_CLASS(OdDbText, OdDbEntity, &odrxCreateInstance<OdDbText>, "TEXT")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbAttributeDefinition, OdDbText,
                           &odrxCreateInstance<OdDbAttributeDefinition>, "ATTDEF")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbAttribute, OdDbText, &odrxCreateInstance<OdDbAttribute>,
                           "ATTRIB")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbMText, OdDbEntity, &odrxCreateInstance<OdDbMText>, "MTEXT")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbArcAlignedText, OdDbEntity,
                           &odrxCreateInstance<OdDbArcAlignedText>, "ARCALIGNEDTEXT")
KT_RX_DEFINE_BUILTIN_CLASS(RText, OdDbEntity, &odrxCreateInstance<RText>, "RTEXT")
KT_RX_DEFINE_BUILTIN_CLASS(OdDbTable, OdDbEntity, &odrxCreateInstance<OdDbTable>, "ACAD_TABLE")

OdSmartPtr<OdDbText> OdDbText::createObject() {
  OdSmartPtr<OdDbText> p(new OdDbText);
  p->initNewTags();
  return p;
}

void OdDbText::initNewTags() {
  OdDbEntity::initNewTags();
  // The base class has already made the group 0 tag first in the list; only its value is replaced,
  // so the base call must come first.
  m_tags[0].value = "TEXT";
  m_tags.emplace_back(100, "AcDbText");
  m_tags.emplace_back(10, "0.0");
  m_tags.emplace_back(20, "0.0");
  m_tags.emplace_back(30, "0.0");
  m_tags.emplace_back(40, "2.5");
  m_tags.emplace_back(1, "");
  // A TEXT entity in DXF has this marker twice, the second one heading the vertical alignment
  // group.
  m_tags.emplace_back(100, "AcDbText");
}

OdString OdDbText::textStyleName() const { return tagString(7, "AcDbText", "Standard"); }

OdDbObjectId OdDbText::textStyle() const {
  return nameRef(7, "AcDbText", "Standard", &OdDbDatabase::getTextStyleTableId);
}

void OdDbText::setTextStyle(const OdDbObjectId& style) {
  setNameRef(7, "AcDbText", style, &OdDbDatabase::getTextStyleTableId, "text style");
}

OdString OdDbText::textString() const { return tagString(1, "AcDbText"); }
void OdDbText::setTextString(const OdString& t) { setTagString(1, "AcDbText", t); }

OdString OdDbAttributeDefinition::tag() const { return tagString(2, "AcDbAttributeDefinition"); }
OdString OdDbAttribute::tag() const { return tagString(2, "AcDbAttribute"); }

// The style name defaults to "Standard" when group 7 is absent. The table getter is passed as a
// member pointer for nameRef and setNameRef to look the style up.
#define KT_TEXT_STYLE_ACCESSORS(Class, Subclass)                                       \
  OdDbObjectId Class::textStyle() const {                                              \
    return nameRef(7, Subclass, "Standard", &OdDbDatabase::getTextStyleTableId);       \
  }                                                                                    \
  void Class::setTextStyle(const OdDbObjectId& style) {                                \
    setNameRef(7, Subclass, style, &OdDbDatabase::getTextStyleTableId, "text style");  \
  }

KT_TEXT_STYLE_ACCESSORS(OdDbMText, "AcDbMText")
KT_TEXT_STYLE_ACCESSORS(OdDbArcAlignedText, "AcDbArcAlignedText")
KT_TEXT_STYLE_ACCESSORS(RText, "AcDbRText")

OdDbObjectId OdDbTable::textStyle(RowType type) const {
  // A table-level override wins; else the table style's row style.
  int first = findTag(7, "AcDbTable");
  // Only the presence of the group matters here; its name is resolved by nameRef.
  if (first >= 0) return nameRef(7, "AcDbTable", "Standard", &OdDbDatabase::getTextStyleTableId);
  OdDbObjectId styleId = tagId(342, "AcDbTable");
  OdDbObjectPtr style = styleId.openObject();
  OdDbDatabase* db = database();
  // Without a table style to ask, and with no group 7 present, this comes down to the default
  // "Standard".
  if (style.isNull() || !db) {
    return nameRef(7, "AcDbTable", "Standard", &OdDbDatabase::getTextStyleTableId);
  }
  // TABLESTYLE names one style per row type, in the order data, header, title.
  int nth = type == kHeaderRow ? 1 : type == kTitleRow ? 2 : 0;
  int seen = 0;
  for (const kt::dxf::Tag& t : style->tags()) {
    // The counter moves only on group 7 tags, as && stops at other codes. For a header row nth is
    // 1: the first group 7 compares 0, the second compares 1 and is taken.
    if (t.code == 7 && seen++ == nth) {
      OdSmartPtr<OdDbSymbolTable> table = db->getTextStyleTableId().openObject();
      // A style name with no live record gives a null id here; "Standard" is not tried in its
      // place.
      return table->getAt(decode(t.value));
    }
  }
  // Reached when the table style has fewer group 7 tags than the row type needs.
  OdSmartPtr<OdDbSymbolTable> table = db->getTextStyleTableId().openObject();
  return table->getAt("Standard");
}

void OdDbTable::setTextStyle(const OdDbObjectId& style, int) {
  // The override is one group for the whole table: rows of every type take it.
  setNameRef(7, "AcDbTable", style, &OdDbDatabase::getTextStyleTableId, "text style");
}
