// One candidate fix: the standards record's name, id, description, properties and file.
#include "kernel/CKtStdsFix.h"

#include "db/OdError.h"

// Stores one proposed replacement record as set by its creator, without checking that name, id and
// file belong together. Its property map works by name, like the one of CKtStdsError, so the two
// can be compared name by name.
KT_RX_DEFINE_MODULE_CLASS(CKtStdsFix, OdRxObject, odrxCreateInstance<CKtStdsFix>, OdString(),
                          OdString())

OdSmartPtr<CKtStdsFix> CKtStdsFix::createObject() { return OdSmartPtr<CKtStdsFix>(new CKtStdsFix); }

void CKtStdsFix::setFixObjectName(CKtString name) { m_name = name; }
CKtString CKtStdsFix::fixObjectName() { return m_name; }
void CKtStdsFix::setFixObjectId(OdDbObjectId id) { m_id = id; }
OdDbObjectId CKtStdsFix::fixObjectId() { return m_id; }
void CKtStdsFix::setFixDescription(CKtString text) { m_description = text; }
CKtString CKtStdsFix::fixDescription() { return m_description; }
int CKtStdsFix::propertyCount() { return static_cast<int>(m_properties.size()); }

OdSmartPtr<OdResBuf> CKtStdsFix::property(CKtString name) {
  // Looked up with find, so asking for an unknown name gives null and leaves propertyCount
  // unchanged.
  auto it = m_properties.find(name);
  return it == m_properties.end() ? OdSmartPtr<OdResBuf>() : it->second;
}

void CKtStdsFix::addProperty(CKtString name, OdSmartPtr<OdResBuf> value) {
  // Replaces an earlier value of that name; the pointer is stored, not a clone.
  m_properties[name] = value;
}

void CKtStdsFix::setStandardsFile(CKtString path) { m_file = path; }
CKtString CKtStdsFix::standardsFile() { return m_file; }
