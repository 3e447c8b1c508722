// The host's string: conversions, printf-style formatting, comparisons and replacement.
#include "kernel/CKtString.h"

#include <cstdarg>
#include <cstdio>
#include <cwchar>
#include <vector>

CKtString::CKtString(const wchar_t* text)
    : m_s(text ? QString::fromWCharArray(text) : QString()) {}

CKtString::CKtString(const std::wstring& text) : m_s(QString::fromStdWString(text)) {}

CKtString::CKtString(const char* utf8) : m_s(QString::fromUtf8(utf8 ? utf8 : "")) {}

CKtString::CKtString(const OdString& text)
    : m_s(QString::fromUtf8(text.c_str(), static_cast<int>(text.byteLength()))) {}

OdString CKtString::toOdString() const {
  QByteArray bytes = m_s.toUtf8();
  return OdString(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

CKtString& CKtString::format(const wchar_t* fmt, ...) {
  if (!fmt) {
    m_s.clear();
    return *this;
  }
  // vswprintf reports only failure, not the length it needs: grow until it fits.
  std::vector<wchar_t> buffer(256);
  for (;;) {
    va_list args;
    va_start(args, fmt);
    int n = std::vswprintf(buffer.data(), buffer.size(), fmt, args);
    va_end(args);
    if (n >= 0 && static_cast<std::size_t>(n) < buffer.size()) {
      m_s = QString::fromWCharArray(buffer.data(), n);
      return *this;
    }
    if (buffer.size() >= (std::size_t(1) << 24)) {
      // A format that cannot be rendered (an invalid sequence) gives an empty text
      // rather than an endless loop.
      m_s.clear();
      return *this;
    }
    buffer.resize(buffer.size() * 4);
  }
}

CKtString& CKtString::formatA(const char* fmt, ...) {
  if (!fmt) {
    m_s.clear();
    return *this;
  }
  va_list args;
  va_start(args, fmt);
  va_list again;
  va_copy(again, args);
  int n = std::vsnprintf(nullptr, 0, fmt, args);
  va_end(args);
  if (n < 0) {
    va_end(again);
    m_s.clear();
    return *this;
  }
  std::vector<char> buffer(static_cast<std::size_t>(n) + 1);
  std::vsnprintf(buffer.data(), buffer.size(), fmt, again);
  va_end(again);
  m_s = QString::fromUtf8(buffer.data(), n);
  return *this;
}

int CKtString::compare(const CKtString& other) const {
  return m_s.compare(other.m_s, Qt::CaseSensitive);
}

int CKtString::compareNoCase(const CKtString& other) const {
  // The database's rule, so that the module and the tables' look-ups agree on every name.
  return odNameKey(toUtf8()).compare(odNameKey(other.toUtf8()));
}

CKtString& CKtString::makeUpper() {
  m_s = m_s.toUpper();
  return *this;
}

int CKtString::replace(const CKtString& what, const CKtString& with) {
  if (what.m_s.isEmpty()) return 0;
  // Count as QString::replace replaces: left to right, without overlaps.
  int count = 0;
  int at = 0;
  while ((at = m_s.indexOf(what.m_s, at)) >= 0) {
    m_s.replace(at, what.m_s.size(), with.m_s);
    at += with.m_s.size();
    ++count;
  }
  return count;
}

int CKtString::replace(wchar_t what, wchar_t with) {
  return replace(CKtString(std::wstring(1, what)), CKtString(std::wstring(1, with)));
}
