// Text styles: font files, size, width, obliquing, flags and the TrueType description.
#pragma once

#include "db/OdDbSymbolTable.h"

class OdDbTextStyleTableRecord;
using OdDbTextStyleTableRecordPtr = OdSmartPtr<OdDbTextStyleTableRecord>;

class OdDbTextStyleTableRecord : public OdDbSymbolTableRecord {
  KT_RX_DECLARE_MEMBERS(OdDbTextStyleTableRecord)

 public:
  static OdDbTextStyleTableRecordPtr createObject();

  OdString fileName() const;
  void setFileName(const OdString& name);
  OdString bigFontFileName() const;
  void setBigFontFileName(const OdString& name);
  /// The fixed text height; 0 when not fixed.
  double textSize() const;
  void setTextSize(double size);
  double xScale() const;
  void setXScale(double factor);
  /// Radians (DXF stores degrees).
  double obliquingAngle() const;
  void setObliquingAngle(double radians);
  double priorSize() const;
  void setPriorSize(double size);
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

class OdDbTextStyleTable : public OdDbSymbolTable {
  KT_RX_DECLARE_MEMBERS(OdDbTextStyleTable)
};
using OdDbTextStyleTablePtr = OdSmartPtr<OdDbTextStyleTable>;
