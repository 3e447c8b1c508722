// Object handles: the 64-bit numbers by which DXF objects refer to each other.
#pragma once

#include "db/DbExport.h"
#include "db/OdString.h"

#include <cstdint>

class KT_DB_EXPORT OdDbHandle {
 public:
  OdDbHandle() = default;
  OdDbHandle(uint64_t v) : m_value(v) {}
  /// Parses hexadecimal text; invalid text gives the null handle.
  explicit OdDbHandle(const OdString& hex);

  bool isNull() const { return m_value == 0; }
  uint64_t value() const { return m_value; }
  operator uint64_t() const { return m_value; }
  /// Upper-case hexadecimal, "0" for null.
  OdString ascii() const;

 private:
  uint64_t m_value = 0;
};
