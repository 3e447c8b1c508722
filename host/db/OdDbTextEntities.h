// Entities that refer to a text style: texts, attributes, multiline and special texts, tables.
#pragma once

#include "db/DbExport.h"
#include "db/OdDbEntity.h"

/// TEXT, and the base of attributes and attribute definitions.
class KT_DB_EXPORT OdDbText : public OdDbEntity {
  KT_RX_DECLARE_MEMBERS(OdDbText)
 public:
  static OdSmartPtr<OdDbText> createObject();
  /// The text style record named by the entity ("Standard" when it names none).
  OdDbObjectId textStyle() const;
  OdString textStyleName() const;
  void setTextStyle(const OdDbObjectId& style);
  OdString textString() const;
  void setTextString(const OdString& text);
  void initNewTags() override;
};
using OdDbTextPtr = OdSmartPtr<OdDbText>;

class KT_DB_EXPORT OdDbAttributeDefinition : public OdDbText {
  KT_RX_DECLARE_MEMBERS(OdDbAttributeDefinition)
 public:
  OdString tag() const;
};
class KT_DB_EXPORT OdDbAttribute : public OdDbText {
  KT_RX_DECLARE_MEMBERS(OdDbAttribute)
 public:
  OdString tag() const;
};

class KT_DB_EXPORT OdDbMText : public OdDbEntity {
  KT_RX_DECLARE_MEMBERS(OdDbMText)
 public:
  OdDbObjectId textStyle() const;
  void setTextStyle(const OdDbObjectId& style);
};

/// Text along an arc (an add-on entity, class AcDbArcAlignedText).
class KT_DB_EXPORT OdDbArcAlignedText : public OdDbEntity {
  KT_RX_DECLARE_MEMBERS(OdDbArcAlignedText)
 public:
  OdDbObjectId textStyle() const;
  void setTextStyle(const OdDbObjectId& style);
};

/// Remote text (an add-on entity, class AcDbRText).
class KT_DB_EXPORT RText : public OdDbEntity {
  KT_RX_DECLARE_MEMBERS(RText)
 public:
  OdDbObjectId textStyle() const;
  void setTextStyle(const OdDbObjectId& style);
};

/// ACAD_TABLE: a table whose rows take their text style from the table style unless the
/// table overrides it.
class KT_DB_EXPORT OdDbTable : public OdDbEntity {
  KT_RX_DECLARE_MEMBERS(OdDbTable)
 public:
  enum RowType { kDataRow = 1, kTitleRow = 2, kHeaderRow = 4, kAllRows = 7 };
  OdDbObjectId textStyle(RowType type) const;
  /// Sets the style of the given rows as overrides of the table.
  void setTextStyle(const OdDbObjectId& style, int rowTypes = kAllRows);
};
