// Linetypes: dash patterns, with the text and shape elements of complex linetypes.
#pragma once

#include "db/DbExport.h"
#include "db/OdDbSymbolTable.h"

#include <vector>

class OdDbLinetypeTableRecord;
using OdDbLinetypeTableRecordPtr = OdSmartPtr<OdDbLinetypeTableRecord>;

// The groups of a linetype, in the order a new linetype has them (OdDbRecordField.h): its
// own, then those of each dash of the pattern, which follow the dash's length.
#define KT_LINETYPE_FIELDS(F, OWN)                                                  \
  F(comments, Comments, OdString, 3, 0, "", "", kDHL_AC1009)                        \
  OWN(kAlignment, 72, 65, "", "65", kDHL_AC1009) /* "A" */                          \
  OWN(kDashCount, 73, 0, "", "0", kDHL_AC1009)                                      \
  F(patternLength, PatternLength, double, 40, 0, "", "0.0", kDHL_AC1009)            \
  OWN(kDashLength, 49, 0, "", nullptr, kDHL_AC1009)                                 \
  OWN(kDashFlags, 74, 0, "", nullptr, kDHL_AC1012)                                  \
  OWN(kDashShape, 75, 0, "", nullptr, kDHL_AC1012)                                  \
  OWN(kDashStyle, 340, 0, "", nullptr, kDHL_AC1012)                                 \
  OWN(kDashScale, 46, 1, "", nullptr, kDHL_AC1012)                                  \
  OWN(kDashRotation, 50, 0, "", nullptr, kDHL_AC1012) /* degrees */                 \
  OWN(kDashOffsetX, 44, 0, "", nullptr, kDHL_AC1012)                                \
  OWN(kDashOffsetY, 45, 0, "", nullptr, kDHL_AC1012)                                \
  OWN(kDashText, 9, 0, "", nullptr, kDHL_AC1012)

/// One dash of a pattern and the text or shape drawn at its end.
struct KT_DB_EXPORT OdDbLinetypeDash {
  double length = 0;           // >0 dash, <0 gap, 0 dot
  int16_t flags = 0;           // 1 absolute rotation, 2 text, 4 shape, 8 upright
  int16_t shapeNumber = 0;
  OdDbObjectId style;          // text style (text) or shape-file style (shape)
  double scale = 1.0;
  double rotation = 0.0;       // radians in memory (degrees in the file)
  double offsetX = 0.0;
  double offsetY = 0.0;
  OdString text;
  bool operator==(const OdDbLinetypeDash& o) const;
};

class KT_DB_EXPORT OdDbLinetypeTableRecord : public OdDbSymbolTableRecord {
  KT_RX_DECLARE_MEMBERS(OdDbLinetypeTableRecord)

 public:
  static OdDbLinetypeTableRecordPtr createObject();

  KT_FIELD_DECLARATIONS(KT_LINETYPE_FIELDS)
  int numDashes() const;
  /// What dash `index` has; an index out of range raises OdError_InvalidIndex (here and
  /// in setDashLengthAt).
  double dashLengthAt(int index) const;
  OdDbObjectId shapeStyleAt(int index) const;
  int16_t shapeNumberAt(int index) const;
  OdString textAt(int index) const;
  /// All dashes with their elements.
  std::vector<OdDbLinetypeDash> dashes() const;
  /// Replaces the pattern; the element count (73) follows, the pattern length (40) too
  /// when `updateLength` is set. A style of another drawing raises eWrongDatabase.
  void setDashes(const std::vector<OdDbLinetypeDash>& dashes, bool updateLength = true);
  void setNumDashes(int count);
  void setDashLengthAt(int index, double length);

  void initNewTags() override;
  /// R12 drawings keep only the dashes of a pattern: its text and shape elements go.
  void onAddedToDatabase(OdDbDatabase* db) override;
  OdDbTableKind tableKind() const override;
};

class KT_DB_EXPORT OdDbLinetypeTable : public OdDbSymbolTable {
  KT_RX_DECLARE_MEMBERS(OdDbLinetypeTable)
};
using OdDbLinetypeTablePtr = OdSmartPtr<OdDbLinetypeTable>;
