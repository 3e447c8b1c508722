// The host's string: what every name, path and message of the module is held in.
#pragma once

#include "db/OdString.h"
#include "kernel/KernelExport.h"

#include <QString>
#include <string>

/// A wide string with conversions to QString, OdString and wide text. Ordering (operator<)
/// is plain code-unit order, as maps keyed by CKtString iterate.
class KT_KERNEL_EXPORT CKtString {
 public:
  CKtString() = default;
  CKtString(const wchar_t* text);
  CKtString(const std::wstring& text);
  CKtString(const char* utf8);
  CKtString(const QString& text) : m_s(text) {}
  CKtString(const OdString& text);

  QString toQString() const { return m_s; }
  operator QString() const { return m_s; }
  OdString toOdString() const;
  operator OdString() const { return toOdString(); }
  std::wstring toWide() const { return m_s.toStdWString(); }
  std::string toUtf8() const { return m_s.toStdString(); }

  /// printf-style formatting with a wide format ("%ls" for wide texts), replacing the
  /// content; returns *this.
  CKtString& format(const wchar_t* fmt, ...);
  /// The same with a narrow (UTF-8) format.
  CKtString& formatA(const char* fmt, ...) __attribute__((format(printf, 2, 3)));

  /// <0, 0, >0 by code units.
  int compare(const CKtString& other) const;
  /// <0, 0, >0 ignoring letter case.
  int compareNoCase(const CKtString& other) const;
  bool equalNoCase(const CKtString& other) const { return compareNoCase(other) == 0; }

  CKtString& makeUpper();
  /// Replaces every occurrence; returns the number replaced.
  int replace(const CKtString& what, const CKtString& with);
  int replace(wchar_t what, wchar_t with);
  CKtString left(int count) const { return CKtString(m_s.left(count)); }
  CKtString mid(int first, int count = -1) const { return CKtString(m_s.mid(first, count)); }
  int find(const CKtString& what, int start = 0) const { return m_s.indexOf(what.m_s, start); }
  int getLength() const { return m_s.size(); }
  bool isEmpty() const { return m_s.isEmpty(); }

  CKtString& operator+=(const CKtString& o) { m_s += o.m_s; return *this; }
  friend CKtString operator+(const CKtString& a, const CKtString& b) { return CKtString(a.m_s + b.m_s); }
  friend CKtString operator+(const CKtString& a, const wchar_t* b) { return a + CKtString(b); }
  friend CKtString operator+(const wchar_t* a, const CKtString& b) { return CKtString(a) + b; }
  friend bool operator==(const CKtString& a, const CKtString& b) { return a.m_s == b.m_s; }
  friend bool operator!=(const CKtString& a, const CKtString& b) { return a.m_s != b.m_s; }
  friend bool operator<(const CKtString& a, const CKtString& b) { return a.m_s < b.m_s; }

 private:
  QString m_s;
};
