// The drawing database's string: UTF-8 text with conversions to and from wide text.
#pragma once

#include "db/DbExport.h"

#include <cstddef>
#include <string>
#include <string_view>

/// Immutable-by-convention UTF-8 string. Every name, path and value text of the drawing
/// database is an OdString; files in legacy code pages are converted when read.
class KT_DB_EXPORT OdString {
 public:
  OdString() = default;
  OdString(const char* utf8) : m_s(utf8 ? utf8 : "") {}
  OdString(std::string utf8) : m_s(std::move(utf8)) {}
  OdString(std::string_view utf8) : m_s(utf8) {}
  OdString(const char* utf8, std::size_t bytes) : m_s(utf8, bytes) {}
  OdString(const wchar_t* wide);
  OdString(const std::wstring& wide);

  const char* c_str() const { return m_s.c_str(); }
  const std::string& utf8() const { return m_s; }
  std::string_view view() const { return m_s; }
  std::wstring toWide() const;
  operator std::string_view() const { return m_s; }

  bool isEmpty() const { return m_s.empty(); }
  /// Number of characters (code points), not bytes.
  int getLength() const;
  std::size_t byteLength() const { return m_s.size(); }

  /// Byte-wise comparison (code point order for valid UTF-8); <0, 0, >0.
  int compare(const OdString& other) const { return m_s.compare(other.m_s); }
  /// Comparison ignoring letter case, as symbol-table names are compared.
  int iCompare(const OdString& other) const;
  bool equalsNoCase(const OdString& other) const { return iCompare(other) == 0; }

  OdString makeUpper() const;
  OdString makeLower() const;
  OdString left(int chars) const;
  OdString mid(int first, int chars = -1) const;
  /// Index in characters of the first occurrence, -1 when absent.
  int find(const OdString& what, int start = 0) const;
  OdString replace(const OdString& what, const OdString& with) const;
  OdString trimmed() const;

  OdString& operator+=(const OdString& other) { m_s += other.m_s; return *this; }
  friend OdString operator+(OdString a, const OdString& b) { a.m_s += b.m_s; return a; }
  friend OdString operator+(OdString a, const char* b) { a.m_s += b; return a; }
  friend bool operator==(const OdString& a, const OdString& b) { return a.m_s == b.m_s; }
  friend bool operator!=(const OdString& a, const OdString& b) { return a.m_s != b.m_s; }
  friend bool operator<(const OdString& a, const OdString& b) { return a.m_s < b.m_s; }
  friend bool operator==(const OdString& a, const char* b) { return a.m_s == (b ? b : ""); }
  friend bool operator!=(const OdString& a, const char* b) { return !(a == b); }

  /// printf-style formatting into a new string.
  static OdString format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

  static const OdString kEmpty;

 private:
  std::string m_s;
};

/// The case-insensitive key of a name: the one function by which symbol-table names,
/// dictionary keys and file names are compared without regard to case (simple Unicode
/// upper-casing of the Latin, Greek and Cyrillic letters).
KT_DB_EXPORT std::string odNameKey(std::string_view utf8);
/// True when the two texts are equal ignoring case (same rule as odNameKey).
KT_DB_EXPORT bool odEqualNoCase(std::string_view a, std::string_view b);

struct KT_DB_EXPORT OdStringHash {
  std::size_t operator()(const OdString& s) const { return std::hash<std::string>()(s.utf8()); }
};
