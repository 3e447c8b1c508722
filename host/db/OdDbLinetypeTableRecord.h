// Linetypes: dash patterns, with the text and shape elements of complex linetypes.
#pragma once

#include "db/OdDbSymbolTable.h"

#include <vector>

class OdDbLinetypeTableRecord;
using OdDbLinetypeTableRecordPtr = OdSmartPtr<OdDbLinetypeTableRecord>;

/// One dash of a pattern and the text or shape drawn at its end.
struct OdDbLinetypeDash {
  double length = 0;           // 49: >0 dash, <0 gap, 0 dot
  int16_t flags = 0;           // 74: 1 absolute rotation, 2 text, 4 shape, 8 upright
  int16_t shapeNumber = 0;     // 75
  OdDbObjectId style;          // 340: text style (text) or shape-file style (shape)
  double scale = 1.0;          // 46
  double rotation = 0.0;       // 50, radians in memory (degrees in the file)
  double offsetX = 0.0;        // 44
  double offsetY = 0.0;        // 45
  OdString text;               // 9
  bool operator==(const OdDbLinetypeDash& o) const;
};

class OdDbLinetypeTableRecord : public OdDbSymbolTableRecord {
  KT_RX_DECLARE_MEMBERS(OdDbLinetypeTableRecord)

 public:
  static OdDbLinetypeTableRecordPtr createObject();

  OdString comments() const;
  void setComments(const OdString& text);
  int numDashes() const;
  double patternLength() const;
  void setPatternLength(double length);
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

class OdDbLinetypeTable : public OdDbSymbolTable {
  KT_RX_DECLARE_MEMBERS(OdDbLinetypeTable)
};
using OdDbLinetypeTablePtr = OdSmartPtr<OdDbLinetypeTable>;
