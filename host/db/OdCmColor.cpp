// Colour values, the 256-entry index palette and display names.
#include "db/OdCmColor.h"

#include <array>

namespace {

// The index palette DXF readers assume for indices 0..255 (0 stands for black), 0xRRGGBB:
// 1..9 the named colours, 10..249 24 hues of ten shades, 250..255 greys. A drawing whose
// true colour carries the nearest index shows that index the same way in other programs.
const std::array<uint32_t, 256> kPalette = {
    0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF, 0x0000FF, 0xFF00FF, 0xFFFFFF,  // 0
    0x808080, 0xC0C0C0, 0xFF0000, 0xFF7F7F, 0xA50000, 0xA55252, 0x7F0000, 0x7F3F3F,  // 8
    0x4C0000, 0x4C2626, 0x260000, 0x261313, 0xFF3F00, 0xFF9F7F, 0xA52900, 0xA56752,  // 16
    0x7F1F00, 0x7F4F3F, 0x4C1300, 0x4C2F26, 0x260900, 0x261713, 0xFF7F00, 0xFFBF7F,  // 24
    0xA55200, 0xA57C52, 0x7F3F00, 0x7F5F3F, 0x4C2600, 0x4C3926, 0x261300, 0x261C13,  // 32
    0xFFBF00, 0xFFDF7F, 0xA57C00, 0xA59152, 0x7F5F00, 0x7F6F3F, 0x4C3900, 0x4C4226,  // 40
    0x261C00, 0x262113, 0xFFFF00, 0xFFFF7F, 0xA5A500, 0xA5A552, 0x7F7F00, 0x7F7F3F,  // 48
    0x4C4C00, 0x4C4C26, 0x262600, 0x262613, 0xBFFF00, 0xDFFF7F, 0x7CA500, 0x91A552,  // 56
    0x5F7F00, 0x6F7F3F, 0x394C00, 0x424C26, 0x1C2600, 0x212613, 0x7FFF00, 0xBFFF7F,  // 64
    0x52A500, 0x7CA552, 0x3F7F00, 0x5F7F3F, 0x264C00, 0x394C26, 0x132600, 0x1C2613,  // 72
    0x3FFF00, 0x9FFF7F, 0x29A500, 0x67A552, 0x1F7F00, 0x4F7F3F, 0x134C00, 0x2F4C26,  // 80
    0x092600, 0x172613, 0x00FF00, 0x7FFF7F, 0x00A500, 0x52A552, 0x007F00, 0x3F7F3F,  // 88
    0x004C00, 0x264C26, 0x002600, 0x132613, 0x00FF3F, 0x7FFF9F, 0x00A529, 0x52A567,  // 96
    0x007F1F, 0x3F7F4F, 0x004C13, 0x264C2F, 0x002609, 0x135817, 0x00FF7F, 0x7FFFBF,  // 104
    0x00A552, 0x52A57C, 0x007F3F, 0x3F7F5F, 0x004C26, 0x264C39, 0x002613, 0x13581C,  // 112
    0x00FFBF, 0x7FFFDF, 0x00A57C, 0x52A591, 0x007F5F, 0x3F7F6F, 0x004C39, 0x264C42,  // 120
    0x00261C, 0x135858, 0x00FFFF, 0x7FFFFF, 0x00A5A5, 0x52A5A5, 0x007F7F, 0x3F7F7F,  // 128
    0x004C4C, 0x264C4C, 0x002626, 0x135858, 0x00BFFF, 0x7FDFFF, 0x007CA5, 0x5291A5,  // 136
    0x005F7F, 0x3F6F7F, 0x00394C, 0x26427E, 0x001C26, 0x135858, 0x007FFF, 0x7FBFFF,  // 144
    0x0052A5, 0x527CA5, 0x003F7F, 0x3F5F7F, 0x00264C, 0x26397E, 0x001326, 0x131C58,  // 152
    0x003FFF, 0x7F9FFF, 0x0029A5, 0x5267A5, 0x001F7F, 0x3F4F7F, 0x00134C, 0x262F7E,  // 160
    0x000926, 0x131758, 0x0000FF, 0x7F7FFF, 0x0000A5, 0x5252A5, 0x00007F, 0x3F3F7F,  // 168
    0x00004C, 0x26267E, 0x000026, 0x131358, 0x3F00FF, 0x9F7FFF, 0x2900A5, 0x6752A5,  // 176
    0x1F007F, 0x4F3F7F, 0x13004C, 0x2F267E, 0x090026, 0x171358, 0x7F00FF, 0xBF7FFF,  // 184
    0x5200A5, 0x7C52A5, 0x3F007F, 0x5F3F7F, 0x26004C, 0x39267E, 0x130026, 0x1C1358,  // 192
    0xBF00FF, 0xDF7FFF, 0x7C00A5, 0x9152A5, 0x5F007F, 0x6F3F7F, 0x39004C, 0x42264C,  // 200
    0x1C0026, 0x581358, 0xFF00FF, 0xFF7FFF, 0xA500A5, 0xA552A5, 0x7F007F, 0x7F3F7F,  // 208
    0x4C004C, 0x4C264C, 0x260026, 0x581358, 0xFF00BF, 0xFF7FDF, 0xA5007C, 0xA55291,  // 216
    0x7F005F, 0x7F3F6F, 0x4C0039, 0x4C2642, 0x26001C, 0x581358, 0xFF007F, 0xFF7FBF,  // 224
    0xA50052, 0xA5527C, 0x7F003F, 0x7F3F5F, 0x4C0026, 0x4C2639, 0x260013, 0x58131C,  // 232
    0xFF003F, 0xFF7F9F, 0xA50029, 0xA55267, 0x7F001F, 0x7F3F4F, 0x4C0013, 0x4C262F,  // 240
    0x260009, 0x581317, 0x000000, 0x656565, 0x666666, 0x999999, 0xCCCCCC, 0xFFFFFF,  // 248
};

// Callers keep the index within 0..255 themselves, lookUpRGB by its check and lookUpACI by its
// loop bounds, because operator[] on the array does not test it.
const std::array<uint32_t, 256>& palette() { return kPalette; }

}  // namespace

// An index outside the palette gives 0, which is also the value of black, so the result alone does
// not tell the two apart: 1 gives 0xFF0000, while -1 and 256 give 0.
uint32_t OdCmEntityColor::lookUpRGB(int aci) {
  if (aci < 0 || aci > 255) return 0;
  return palette()[static_cast<std::size_t>(aci)];
}

// Walks the palette and keeps the entry with the smallest squared distance in red, green and blue.
// Index 0 is left out because a stored 0 means by block, so pure black comes back as 250, the
// first entry after 0 that holds 0x000000.
int16_t OdCmEntityColor::lookUpACI(uint8_t r, uint8_t g, uint8_t b) {
  int best = 1;
  // A negative distance means nothing has been compared yet, so entry 1 is taken whatever its
  // distance.
  long bestDist = -1;
  for (int i = 1; i < 256; ++i) {
    uint32_t c = palette()[static_cast<std::size_t>(i)];
    // The component becomes a signed long before the subtraction; in unsigned arithmetic 0 - 255
    // would wrap to a huge number.
    long dr = static_cast<long>((c >> 16) & 0xFF) - r;
    long dg = static_cast<long>((c >> 8) & 0xFF) - g;
    long db = static_cast<long>(c & 0xFF) - b;
    long d = dr * dr + dg * dg + db * db;
    // The strict comparison lets the lowest index win a tie: 255,0,0 equals entries 1 and 10 and
    // gives 1, and white gives 7 rather than 255.
    if (bestDist < 0 || d < bestDist) { bestDist = d; best = i; }
  }
  return static_cast<int16_t>(best);
}

OdCmColor::OdCmColor(OdCmEntityColor::ColorMethod method) { setColorMethod(method); }

OdCmColor OdCmColor::fromIndex(int16_t index) {
  OdCmColor c;
  c.setColorIndex(index);
  return c;
}

OdCmColor OdCmColor::fromRGB(uint8_t r, uint8_t g, uint8_t b) {
  OdCmColor c;
  c.setRGB(r, g, b);
  return c;
}

// Only the indexed and true-colour methods keep the old value, which is then read in the new
// sense: index 5 switched to kByColor becomes RGB 0x000005. The other methods get a fixed value,
// so that operator== does not see a leftover one.
void OdCmColor::setColorMethod(OdCmEntityColor::ColorMethod method) {
  m_method = method;
  if (method == OdCmEntityColor::kForeground) m_value = 7;
  else if (method != OdCmEntityColor::kByACI && method != OdCmEntityColor::kByColor) m_value = 0;
}

// Gives back what setColorIndex was given: 0, 256 and 257 follow from the method, and the cast
// restores a negative index, -5 being kept as 0xFFFB. For a true colour the palette is searched on
// each call and the RGB cannot be recovered from the result.
int16_t OdCmColor::colorIndex() const {
  switch (m_method) {
    case OdCmEntityColor::kByLayer: return 256;
    case OdCmEntityColor::kByBlock: return 0;
    case OdCmEntityColor::kByACI: return static_cast<int16_t>(m_value);
    case OdCmEntityColor::kForeground: return 7;
    case OdCmEntityColor::kByColor:
      return OdCmEntityColor::lookUpACI(red(), green(), blue());
    case OdCmEntityColor::kNone: return 257;
    default: return static_cast<int16_t>(m_value);
  }
}

// The names are dropped because operator== compares them, and leftover ones would make two colours
// of the same index unequal. Index 7 is stored as kByACI, so it differs from a kForeground colour
// although colorIndex() gives 7 for both.
void OdCmColor::setColorIndex(int16_t index) {
  m_name = OdString();
  m_book = OdString();
  if (index == 256) { m_method = OdCmEntityColor::kByLayer; m_value = 0; }
  else if (index == 0) { m_method = OdCmEntityColor::kByBlock; m_value = 0; }
  else if (index == 257) { m_method = OdCmEntityColor::kNone; m_value = 0; }
  else { m_method = OdCmEntityColor::kByACI; m_value = static_cast<uint32_t>(index) & 0xFFFF; }
}

void OdCmColor::setRGB(uint8_t r, uint8_t g, uint8_t b) {
  m_method = OdCmEntityColor::kByColor;
  m_value = (static_cast<uint32_t>(r) << 16) | (static_cast<uint32_t>(g) << 8) | b;
}

// Methods without a colour of their own, such as by layer, give 0 like black does; check the
// method first where that matters.
uint32_t OdCmColor::rgb() const {
  if (m_method == OdCmEntityColor::kByColor) return m_value & 0xFFFFFF;
  if (m_method == OdCmEntityColor::kByACI) return OdCmEntityColor::lookUpRGB(colorIndex());
  if (m_method == OdCmEntityColor::kForeground) return 0xFFFFFF;
  return 0;
}

// The components go through rgb(), so an indexed colour answers with its palette entry: index 30
// gives 255, 127 and 0.
uint8_t OdCmColor::red() const { return static_cast<uint8_t>((rgb() >> 16) & 0xFF); }
uint8_t OdCmColor::green() const { return static_cast<uint8_t>((rgb() >> 8) & 0xFF); }
uint8_t OdCmColor::blue() const { return static_cast<uint8_t>(rgb() & 0xFF); }

void OdCmColor::setNames(const OdString& colorName, const OdString& bookName) {
  m_name = colorName;
  m_book = bookName;
}

OdString OdCmColor::colorNameForDisplay() const {
  switch (m_method) {
    case OdCmEntityColor::kByLayer: return "ByLayer";
    case OdCmEntityColor::kByBlock: return "ByBlock";
    case OdCmEntityColor::kForeground: return "Foreground";
    case OdCmEntityColor::kNone: return "None";
    case OdCmEntityColor::kByACI: {
      static const char* const names[] = {"", "red", "yellow", "green", "cyan",
                                          "blue", "magenta", "white"};
      int16_t i = colorIndex();
      // Slot 0 of the names only lines the array up with the indices and is not read; index 8 is
      // shown as "8".
      if (i >= 1 && i <= 7) return names[i];
      return OdString::format("%d", i);
    }
    case OdCmEntityColor::kByColor:
      // The book name alone decides here: without one the RGB numbers are shown, even if a colour
      // name is set.
      if (!m_book.isEmpty()) return m_book + "$" + m_name;
      return OdString::format("%u,%u,%u", red(), green(), blue());
    default:
      return OdString::format("%u", m_value);
  }
}

// Index 1 packs to 0xC3000001 and the true colour 255,0,0 to 0xC2FF0000. The names have no place
// in the word.
uint32_t OdCmColor::color() const {
  return (static_cast<uint32_t>(m_method) << 24) | (m_value & 0xFFFFFF);
}

void OdCmColor::setColor(uint32_t word) {
  m_method = static_cast<OdCmEntityColor::ColorMethod>(word >> 24);
  m_value = word & 0xFFFFFF;
  // An index is held in 16 bits, as setColorIndex stores it, so that both ways of setting it
  // compare equal.
  if (m_method == OdCmEntityColor::kByACI) m_value &= 0xFFFF;
}

// Compares how the colour is given, not how it looks: index 1 and the true colour 255,0,0 have the
// same rgb() but are not equal.
bool OdCmColor::operator==(const OdCmColor& o) const {
  return m_method == o.m_method && m_value == o.m_value && m_name == o.m_name &&
         m_book == o.m_book;
}
