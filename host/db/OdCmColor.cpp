// Colour values, the 256-entry index palette and display names.
#include "db/OdCmColor.h"

#include <array>
#include <cmath>

namespace {

// The index palette: 1..9 named colours, 10..249 in 24 hues of 10 shades each (even
// shades saturated, odd ones pastel, darker in five steps), 250..255 greys.
std::array<uint32_t, 256> buildPalette() {
  std::array<uint32_t, 256> p{};
  const uint32_t fixed[10] = {0x000000, 0xFF0000, 0xFFFF00, 0x00FF00, 0x00FFFF,
                              0x0000FF, 0xFF00FF, 0xFFFFFF, 0x808080, 0xC0C0C0};
  for (int i = 0; i < 10; ++i) p[i] = fixed[i];
  const double value[5] = {1.0, 0.8, 0.6, 0.5, 0.3};
  for (int i = 10; i < 250; ++i) {
    int hueStep = (i - 10) / 10;
    int shade = (i - 10) % 10;
    double h = hueStep * 15.0;
    double v = value[shade / 2];
    double s = (shade % 2) ? 0.5 : 1.0;
    double c = v * s;
    double hp = h / 60.0;
    double x = c * (1 - std::fabs(std::fmod(hp, 2.0) - 1));
    double r = 0, g = 0, b = 0;
    if (hp < 1) { r = c; g = x; }
    else if (hp < 2) { r = x; g = c; }
    else if (hp < 3) { g = c; b = x; }
    else if (hp < 4) { g = x; b = c; }
    else if (hp < 5) { r = x; b = c; }
    else { r = c; b = x; }
    double m = v - c;
    auto byte = [](double f) { return static_cast<uint32_t>(std::lround(f * 255.0)); };
    p[i] = (byte(r + m) << 16) | (byte(g + m) << 8) | byte(b + m);
  }
  const uint32_t greys[6] = {0x33, 0x50, 0x69, 0x82, 0xBE, 0xFF};
  for (int i = 0; i < 6; ++i) p[250 + i] = greys[i] * 0x010101;
  return p;
}

const std::array<uint32_t, 256>& palette() {
  static const std::array<uint32_t, 256> p = buildPalette();
  return p;
}

}  // namespace

uint32_t OdCmEntityColor::lookUpRGB(int aci) {
  if (aci < 0 || aci > 255) return 0;
  return palette()[static_cast<std::size_t>(aci)];
}

int16_t OdCmEntityColor::lookUpACI(uint8_t r, uint8_t g, uint8_t b) {
  int best = 1;
  long bestDist = -1;
  for (int i = 1; i < 256; ++i) {
    uint32_t c = palette()[static_cast<std::size_t>(i)];
    long dr = static_cast<long>((c >> 16) & 0xFF) - r;
    long dg = static_cast<long>((c >> 8) & 0xFF) - g;
    long db = static_cast<long>(c & 0xFF) - b;
    long d = dr * dr + dg * dg + db * db;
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

void OdCmColor::setColorMethod(OdCmEntityColor::ColorMethod method) {
  m_method = method;
  if (method == OdCmEntityColor::kForeground) m_value = 7;
  else if (method != OdCmEntityColor::kByACI && method != OdCmEntityColor::kByColor) m_value = 0;
}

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

uint32_t OdCmColor::rgb() const {
  if (m_method == OdCmEntityColor::kByColor) return m_value & 0xFFFFFF;
  if (m_method == OdCmEntityColor::kByACI) return OdCmEntityColor::lookUpRGB(colorIndex());
  if (m_method == OdCmEntityColor::kForeground) return 0xFFFFFF;
  return 0;
}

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
      if (i >= 1 && i <= 7) return names[i];
      return OdString::format("%d", i);
    }
    case OdCmEntityColor::kByColor:
      if (!m_book.isEmpty()) return m_book + "$" + m_name;
      return OdString::format("%u,%u,%u", red(), green(), blue());
    default:
      return OdString::format("%u", m_value);
  }
}

uint32_t OdCmColor::color() const {
  return (static_cast<uint32_t>(m_method) << 24) | (m_value & 0xFFFFFF);
}

void OdCmColor::setColor(uint32_t word) {
  m_method = static_cast<OdCmEntityColor::ColorMethod>(word >> 24);
  m_value = word & 0xFFFFFF;
  if (m_method == OdCmEntityColor::kByACI) m_value &= 0xFFFF;
}

bool OdCmColor::operator==(const OdCmColor& o) const {
  return m_method == o.m_method && m_value == o.m_value && m_name == o.m_name &&
         m_book == o.m_book;
}
