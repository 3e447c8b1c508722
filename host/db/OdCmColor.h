// Colours of layers and entities: by layer, by block, indexed, true colour and the rest.
#pragma once

#include "db/DbExport.h"
#include "db/OdString.h"

#include <cstdint>

namespace OdCmEntityColor {
/// How a colour is given; the numbers are those DXF packs into colour words.
enum ColorMethod : uint8_t {
  kByLayer = 0xC0,
  kByBlock = 0xC1,
  kByColor = 0xC2,  // true colour (RGB)
  kByACI = 0xC3,    // indexed colour 1..255
  kByPen = 0xC4,
  kForeground = 0xC5,
  kByDgnIndex = 0xC7,
  kNone = 0xC8
};
enum ACIcolorMethod : int16_t { kACIbyBlock = 0, kACIforeground = 7, kACIbyLayer = 256,
                                kACInone = 257 };
/// RGB of an indexed colour 0..255 as 0x00RRGGBB.
KT_DB_EXPORT uint32_t lookUpRGB(int aci);
/// The index 1..255 nearest to an RGB value.
KT_DB_EXPORT int16_t lookUpACI(uint8_t r, uint8_t g, uint8_t b);
}  // namespace OdCmEntityColor

/// A colour value, compared whole: method, index or RGB, and colour-book names.
class KT_DB_EXPORT OdCmColor {
 public:
  OdCmColor() = default;
  explicit OdCmColor(OdCmEntityColor::ColorMethod method);
  /// A colour from an index as entities store it: 0 by block, 256 by layer, 257 none.
  static OdCmColor fromIndex(int16_t index);
  static OdCmColor fromRGB(uint8_t r, uint8_t g, uint8_t b);

  OdCmEntityColor::ColorMethod colorMethod() const { return m_method; }
  void setColorMethod(OdCmEntityColor::ColorMethod method);

  /// The index: 0 by block, 256 by layer, 7 foreground, 257 none, the nearest index
  /// for a true colour.
  int16_t colorIndex() const;
  void setColorIndex(int16_t index);
  void setRGB(uint8_t r, uint8_t g, uint8_t b);
  uint8_t red() const;
  uint8_t green() const;
  uint8_t blue() const;
  /// 0x00RRGGBB of a true colour, or of an indexed colour's palette entry.
  uint32_t rgb() const;

  bool isByLayer() const { return m_method == OdCmEntityColor::kByLayer; }
  bool isByBlock() const { return m_method == OdCmEntityColor::kByBlock; }
  bool isByColor() const { return m_method == OdCmEntityColor::kByColor; }
  bool isByACI() const { return m_method == OdCmEntityColor::kByACI; }
  bool isForeground() const { return m_method == OdCmEntityColor::kForeground; }
  bool isNone() const { return m_method == OdCmEntityColor::kNone; }

  /// Colour-book name pair ("BOOK$COLOR" in DXF 430), empty when not from a book.
  const OdString& bookName() const { return m_book; }
  const OdString& colorName() const { return m_name; }
  void setNames(const OdString& colorName, const OdString& bookName);

  /// Stable display text: "ByLayer", "ByBlock", "red" .. "white" for 1..7, the number for
  /// other indices, "R,G,B" for a true colour, "BOOK$COLOR" for a book colour,
  /// "Foreground", "None".
  OdString colorNameForDisplay() const;

  /// Packed colour word (method in the high byte, index or RGB below), as XDATA and
  /// XRECORDs store AcCmColor values.
  uint32_t color() const;
  void setColor(uint32_t word);

  bool operator==(const OdCmColor& o) const;
  bool operator!=(const OdCmColor& o) const { return !(*this == o); }

 private:
  OdCmEntityColor::ColorMethod m_method = OdCmEntityColor::kByLayer;
  uint32_t m_value = 0;  // index for kByACI, 0x00RRGGBB for kByColor
  OdString m_name;
  OdString m_book;
};
