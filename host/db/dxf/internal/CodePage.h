// Conversion of DXF string values between the code page a file declares and UTF-8.
#pragma once

#include "db/DbExport.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace kt::dxf {

/// The encoding of the string values of one DXF file: the code page named by the header
/// variable $DWGCODEPAGE for files before R2007 (AC1021), UTF-8 from R2007 on.
///
/// Besides the bytes of the code page, values may carry the escapes `\U+XXXX` (a Unicode
/// code point, four hex digits; two escapes for a surrogate pair) and `\M+nXXXX` (a
/// double-byte character of an East Asian code page n: 1 = 932, 2 = 950, 3 = 949,
/// 4 = 1361, 5 = 936). Both are decoded in every mode, UTF-8 files included.
///
/// A CodePage is a small value; copies are cheap and all members may be called from
/// several threads at once.
class KT_DB_EXPORT CodePage {
 public:
  /// ANSI_1252, the code page DXF readers assume when a file names none.
  CodePage() = default;

  /// The code page for a $DWGCODEPAGE value such as `ANSI_1252`, `DOS850`, `ISO8859-2`
  /// or `UTF-8`, compared ignoring case and surrounding blanks. Unknown or empty names
  /// give ANSI_1252.
  static CodePage forDxfName(std::string_view dwgCodePage);
  /// True when forDxfName() knows `dwgCodePage` (rather than falling back to ANSI_1252).
  static bool isKnownDxfName(std::string_view dwgCodePage);
  /// UTF-8, the encoding of R2007 and later files.
  static CodePage utf8();
  /// True when `text` is well-formed UTF-8 (no overlong forms, surrogates or truncation).
  static bool isValidUtf8(std::string_view text);

  /// The canonical $DWGCODEPAGE name (`ANSI_1252`, `UTF-8`, ...), upper case.
  std::string_view dxfName() const;
  bool isUtf8() const;

  /// Decodes a value as read from the file into UTF-8 and resolves the `\U+` and `\M+`
  /// escapes. Never fails: bytes that are not valid in this code page, and escapes whose
  /// bytes decode to nothing, become U+FFFD; malformed escapes (`\U+12`, `\U+ZZZZ`) are
  /// kept as literal text. Pure ASCII without a backslash is returned as it is.
  std::string toUtf8(std::string_view raw) const;

  /// Encodes UTF-8 text for writing in this code page. Characters the page cannot
  /// represent are written as `\U+XXXX` (upper-case hex; above U+FFFF as a surrogate
  /// pair), invalid UTF-8 bytes as `\U+FFFD`. In UTF-8 mode the text is returned as it is.
  std::string fromUtf8(std::string_view utf8) const;

  friend bool operator==(CodePage a, CodePage b) { return a.m_index == b.m_index; }
  friend bool operator!=(CodePage a, CodePage b) { return a.m_index != b.m_index; }

 private:
  explicit CodePage(std::uint8_t index) : m_index(index) {}

  std::uint8_t m_index = 0;  // row of the code page table in CodePage.cpp
};

}  // namespace kt::dxf
