// Handle text conversions.
#include "db/OdDbHandle.h"

#include "db/dxf/DxfTag.h"

// Converts handles to and from hexadecimal text; unparsable text becomes 0, the null handle.
OdDbHandle::OdDbHandle(const OdString& hex) {
  auto v = kt::dxf::parseHandle(hex.view());
  m_value = v ? *v : 0;
}

OdString OdDbHandle::ascii() const { return OdString(kt::dxf::formatHandle(m_value)); }
