// Linetype definition files (.lin): their definitions as plain data, read from text.
#pragma once

#include "db/DbExport.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

/// One element of a linetype pattern: a dash length plus, optionally, the text or shape
/// drawn at its end. A `[...]` part of a .lin pattern belongs to the dash before it, as
/// the LTYPE record of a drawing stores it (group codes in the comments).
struct KT_DB_EXPORT OdLinElement {
  /// The element kinds; the numbers are the text and shape bits of group code 74.
  enum Kind { kDashOnly = 0, kText = 2, kShape = 4 };

  double dash = 0;                 // 49: > 0 dash, < 0 gap, 0 dot
  int kind = kDashOnly;            // 74 bits 2 and 4
  bool absoluteRotation = false;   // 74 bit 1: rotation given as A=
  bool upright = false;            // 74 bit 8: rotation given as U=, text kept readable
  std::string text;                // 9: the text of a text element
  std::string styleName;           // text style of a text element (340 in a drawing)
  std::string shapeName;           // shape of a shape element (75 holds its number)
  std::string shapeFile;           // the .shx file holding that shape
  double scale = 1;                // 46: S=
  double rotationDeg = 0;          // 50: R=, A= or U=, converted to degrees
  double offsetX = 0;              // 44: X=
  double offsetY = 0;              // 45: Y=

  bool isComplex() const { return kind != kDashOnly; }
  /// The value of group code 74 for this element.
  int dxfFlags() const { return kind | (absoluteRotation ? 1 : 0) | (upright ? 8 : 0); }
};

/// One `*NAME,description` header with its pattern line.
struct KT_DB_EXPORT OdLinDefinition {
  std::string name;
  std::string description;
  std::vector<OdLinElement> elements;
  int line = 0;  // line number of the *NAME header

  /// Sum of the absolute dash lengths (group code 40); complex parts add no length.
  double patternLength() const;
  bool isComplex() const;
};

/// The definitions of one .lin file, in file order.
class KT_DB_EXPORT OdLinFile {
 public:
  /// Reads the text of a .lin file (UTF-8, or Windows-1252 when it is not valid UTF-8;
  /// a byte-order mark and CR LF line ends are accepted). `fileName` only names the file
  /// in error texts. Throws OdError_FileFormat(eLinFileError, fileName, line, reason) at
  /// the first line that is not a comment, a header or the pattern line of a header.
  static OdLinFile parse(std::string_view text, const std::string& fileName);
  /// Reads a file; throws OdError(eFileNotFound) when there is none at `path`,
  /// OdError(eFileAccessErr) when it cannot be read, and what parse() throws.
  static OdLinFile load(const std::string& path);

  /// The definition of that name, compared ignoring case (odNameKey); the first one
  /// when the file defines a name twice; null when it defines none.
  const OdLinDefinition* find(std::string_view name) const;
  const std::vector<OdLinDefinition>& definitions() const { return m_definitions; }
  const std::string& fileName() const { return m_fileName; }

 private:
  std::string m_fileName;
  std::vector<OdLinDefinition> m_definitions;
  std::unordered_map<std::string, std::size_t> m_byKey;  // odNameKey(name) -> index
};
