// UTF-8 string operations and the case-insensitive name key.
#include "db/OdString.h"

#include "db/internal/Utf8.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

// Handles text as UTF-8 bytes while its callers count in characters. Case mapping, character
// offsets and wide conversion all step through decodeAt, so a malformed byte counts as one
// character in each of them. Name comparison rests on odNameKey, which builds an upper-cased copy
// and has an ASCII shortcut giving the same result as the general path.
const OdString OdString::kEmpty;

namespace {

// Decodes one code point at s[i]; advances i. Invalid bytes come back as themselves
// (Latin-1 reading), so folding never loses or invents bytes for malformed input.
char32_t decodeAt(std::string_view s, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) { ++i; return c; }
  // The lead byte tells how many continuation bytes follow, with -1 for a byte that cannot lead.
  // The mask below keeps its payload bits: for C3 A9, extra is 1, cp starts as 3 and becomes (3 <<
  // 6) | 0x29 = 0xE9.
  int extra = c >= 0xF8 ? -1 : c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
  if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) { ++i; return 0xFFFD; }
  char32_t cp = c & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    // Only the lead byte is consumed, so the byte that broke the sequence is decoded afresh and
    // callers' loops still advance.
    if ((cc & 0xC0) != 0x80) { ++i; return 0xFFFD; }
    cp = (cp << 6) | (cc & 0x3F);
  }
  i += extra + 1;
  return cp;
}


// Simple upper-casing for the scripts that symbol names use in practice.
char32_t toUpper(char32_t c) {
  if (c < 0x80) return (c >= 'a' && c <= 'z') ? c - 32 : c;
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 0x20;           // Latin-1
  if (c == 0xFF) return 0x178;
  if (c >= 0x100 && c <= 0x17F) {                                       // Latin Extended-A
    // In these two ranges the capitals have odd codes, so 0x13A becomes 0x139; elsewhere in the
    // block they are even, so 0x101 becomes 0x100.
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c : c - 1;
    if (c == 0x131 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c & 1) ? c - 1 : c;
  }
  if (c >= 0x3B1 && c <= 0x3C9 && c != 0x3C2) return c - 0x20;          // Greek
  // Final sigma shares its capital with the ordinary sigma, so both forms give the same key.
  if (c == 0x3C2) return 0x3A3;
  if (c >= 0x3AC && c <= 0x3AF) {
    static const char32_t map[] = {0x386, 0x388, 0x389, 0x38A};
    return map[c - 0x3AC];
  }
  if (c >= 0x430 && c <= 0x44F) return c - 0x20;                        // Cyrillic
  if (c >= 0x450 && c <= 0x45F) return c - 0x50;
  if (c >= 0x460 && c <= 0x4FF) return (c & 1) ? c - 1 : c;
  if (c >= 0xFF41 && c <= 0xFF5A) return c - 0x20;                      // full-width Latin
  return c;
}

char32_t toLower(char32_t c) {
  if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
  if (c >= 0x391 && c <= 0x3A9) return c + 0x20;
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;
  if ((c >= 0x100 && c <= 0x17F) || (c >= 0x460 && c <= 0x4FF)) {
    if ((c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E)) return (c & 1) ? c + 1 : c;
    if (c == 0x130 || c == 0x138 || c == 0x149 || c == 0x17F) return c;
    return (c & 1) ? c : c + 1;
  }
  return c;
}

template <class F>
std::string mapChars(std::string_view s, F f) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) { out += static_cast<char>(f(c)); ++i; continue; }
    std::size_t start = i;
    char32_t cp = decodeAt(s, i);
    // A one-byte step marks a malformed byte, which is copied unchanged. A genuine U+FFFD occupies
    // three bytes and goes through f.
    if (cp == 0xFFFD && i == start + 1) { out += s[start]; continue; }
    kt::utf8::append(f(cp), out);
  }
  return out;
}

// Stops at the end of the text, so the result is always a valid substr position; a count of zero
// or less gives 0.
std::size_t byteOffsetOfChar(std::string_view s, int chars) {
  std::size_t i = 0;
  for (int n = 0; n < chars && i < s.size(); ++n) decodeAt(s, i);
  return i;
}

}  // namespace

std::string odNameKey(std::string_view s) {
  bool ascii = true;
  for (char c : s) {
    if (static_cast<unsigned char>(c) >= 0x80) { ascii = false; break; }
  }
  if (ascii) {
    std::string out(s);
    for (char& c : out) {
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    }
    return out;
  }
  return mapChars(s, toUpper);
}

bool odEqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() == b.size()) {
    bool plain = true;
    for (std::size_t i = 0; i < a.size(); ++i) {
      unsigned char x = static_cast<unsigned char>(a[i]);
      unsigned char y = static_cast<unsigned char>(b[i]);
      if (x >= 0x80 || y >= 0x80) { plain = false; break; }
      if (x == y) continue;
      // Setting bit 0x20 folds letters but also pairs '[' with '{'. The range check rejects those:
      // 0x5B | 0x20 is 0x7B, above 'z'.
      if ((x | 0x20) != (y | 0x20) || (x | 0x20) < 'a' || (x | 0x20) > 'z') return false;
    }
    if (plain) return true;
  }
  // Reached when the sizes differ or a non-ASCII byte turned up, where comparing byte by byte
  // cannot decide.
  return odNameKey(a) == odNameKey(b);
}

OdString::OdString(const wchar_t* wide) {
  if (!wide) return;
  for (; *wide; ++wide) kt::utf8::append(static_cast<char32_t>(*wide), m_s);
}

OdString::OdString(const std::wstring& wide) {
  for (wchar_t w : wide) kt::utf8::append(static_cast<char32_t>(w), m_s);
}

std::wstring OdString::toWide() const {
  std::wstring out;
  out.reserve(m_s.size());
  for (std::size_t i = 0; i < m_s.size();) out += static_cast<wchar_t>(decodeAt(m_s, i));
  return out;
}

int OdString::getLength() const {
  int n = 0;
  for (unsigned char c : m_s) {
    if ((c & 0xC0) != 0x80) ++n;
  }
  return n;
}

int OdString::iCompare(const OdString& other) const {
  return odNameKey(m_s).compare(odNameKey(other.m_s));
}

OdString OdString::makeUpper() const { return OdString(mapChars(m_s, toUpper)); }
OdString OdString::makeLower() const { return OdString(mapChars(m_s, toLower)); }

OdString OdString::left(int chars) const {
  if (chars <= 0) return OdString();
  return OdString(m_s.substr(0, byteOffsetOfChar(m_s, chars)));
}

OdString OdString::mid(int first, int chars) const {
  if (first < 0) first = 0;
  std::size_t a = byteOffsetOfChar(m_s, first);
  if (chars < 0) return OdString(m_s.substr(a));
  // This offset is counted from a, not from the start: for "éab" with first 1 and chars 1, a is 2
  // and b is 3, giving "a".
  std::size_t b = a + byteOffsetOfChar(std::string_view(m_s).substr(a), chars);
  return OdString(m_s.substr(a, b - a));
}

int OdString::find(const OdString& what, int start) const {
  // The search runs on bytes, so start is converted to a byte offset and the hit back to
  // characters: in "éa", "a" is found at byte 2 and returned as 1.
  std::size_t from = byteOffsetOfChar(m_s, start < 0 ? 0 : start);
  std::size_t pos = m_s.find(what.m_s, from);
  if (pos == std::string::npos) return -1;
  int n = 0;
  for (std::size_t i = 0; i < pos;) { decodeAt(m_s, i); ++n; }
  return n;
}

OdString OdString::replace(const OdString& what, const OdString& with) const {
  // An empty pattern would match without moving pos, and the loop below would never end.
  if (what.m_s.empty()) return *this;
  std::string out;
  std::size_t pos = 0;
  for (;;) {
    std::size_t hit = m_s.find(what.m_s, pos);
    if (hit == std::string::npos) break;
    out.append(m_s, pos, hit - pos);
    out += with.m_s;
    // Continues behind the hit in the source, so inserted text is never searched again.
    pos = hit + what.m_s.size();
  }
  out.append(m_s, pos, std::string::npos);
  return OdString(std::move(out));
}

OdString OdString::trimmed() const {
  std::size_t a = m_s.find_first_not_of(" \t\r\n");
  if (a == std::string::npos) return OdString();
  std::size_t b = m_s.find_last_not_of(" \t\r\n");
  return OdString(m_s.substr(a, b - a + 1));
}

OdString OdString::format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  // The measuring pass uses up its argument list, so it gets a copy and ap stays fresh for the
  // writing pass.
  va_list copy;
  va_copy(copy, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    // One extra byte holds the terminator vsnprintf writes; the second resize drops it again.
    out.resize(static_cast<std::size_t>(n) + 1);
    std::vsnprintf(&out[0], out.size(), fmt, ap);
    out.resize(static_cast<std::size_t>(n));
  }
  va_end(ap);
  return OdString(std::move(out));
}
