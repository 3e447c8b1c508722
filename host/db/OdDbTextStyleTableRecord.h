// Text styles: font files, size, width, obliquing, flags and the TrueType description.
#pragma once

#include "db/DbExport.h"
#include "db/OdDbSymbolTable.h"

class OdDbTextStyleTableRecord;
using OdDbTextStyleTableRecordPtr = OdSmartPtr<OdDbTextStyleTableRecord>;

// The groups of a text style, in the order a new style has them (OdDbRecordField.h).
#define KT_TEXT_STYLE_FIELDS(F, OWN)                                                \
  /* The fixed text height; 0 when not fixed. */                                   \
  F(textSize, TextSize, double, 40, 0, "", "0.0", kDHL_AC1009)                      \
  F(xScale, XScale, double, 41, 1, "", "1.0", kDHL_AC1009)                          \
  OWN(kOblique, 50, 0, "", "0.0", kDHL_AC1009) /* degrees */                        \
  OWN(kGeneration, 71, 0, "", "0", kDHL_AC1009) /* 2 backwards, 4 upside down */    \
  F(priorSize, PriorSize, double, 42, 0, "", "2.5", kDHL_AC1009)                    \
  F(fileName, FileName, OdString, 3, 0, "", "txt", kDHL_AC1009)                      \
  F(bigFontFileName, BigFontFileName, OdString, 4, 0, "", "", kDHL_AC1009)

class KT_DB_EXPORT OdDbTextStyleTableRecord : public OdDbSymbolTableRecord {
  KT_RX_DECLARE_MEMBERS(OdDbTextStyleTableRecord)

 public:
  static OdDbTextStyleTableRecordPtr createObject();

  KT_FIELD_DECLARATIONS(KT_TEXT_STYLE_FIELDS)
  /// Radians (DXF stores degrees).
  double obliquingAngle() const;
  void setObliquingAngle(double radians);
  bool isBackwards() const;
  void setIsBackwards(bool v);
  bool isUpsideDown() const;
  void setIsUpsideDown(bool v);
  bool isVertical() const;
  void setIsVertical(bool v);
  /// A shape-file entry (no text font; usually unnamed).
  bool isShapeFile() const;
  void setIsShapeFile(bool v);

  /// The TrueType description; an empty typeface means a font file (SHX) style.
  void font(OdString& typeface, bool& bold, bool& italic, int& charset,
            int& pitchAndFamily) const;
  void setFont(const OdString& typeface, bool bold, bool italic, int charset,
               int pitchAndFamily);
  /// True for a font-file (SHX) style: the font file has the extension ".shx" (any case)
  /// or none, and the record has no TrueType description. An empty font file counts as SHX.
  bool isShxFont() const;

  void initNewTags() override;
  OdDbTableKind tableKind() const override;
};

class KT_DB_EXPORT OdDbTextStyleTable : public OdDbSymbolTable {
  KT_RX_DECLARE_MEMBERS(OdDbTextStyleTable)
};
using OdDbTextStyleTablePtr = OdSmartPtr<OdDbTextStyleTable>;
