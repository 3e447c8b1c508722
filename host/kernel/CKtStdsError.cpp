// One standards violation: identity, message, plug-in, properties and the ignored state.
#include "kernel/CKtStdsError.h"

#include "db/OdError.h"

// Holds the data of one violation as plain stored values: the setters check nothing and the
// getters return what was set. Properties live in a map by name, sharing their value objects with
// the caller instead of cloning them.
KT_RX_DEFINE_MODULE_CLASS(CKtStdsError, OdRxObject, odrxCreateInstance<CKtStdsError>, OdString(),
                          OdString())

OdSmartPtr<CKtStdsError> CKtStdsError::createObject() {
  return OdSmartPtr<CKtStdsError>(new CKtStdsError);
}

void CKtStdsError::setBadObjectId(OdDbObjectId id) { m_id = id; }
OdDbObjectId CKtStdsError::badObjectId() { return m_id; }
void CKtStdsError::setObjectType(CKtString type) { m_type = type; }
CKtString CKtStdsError::objectType() { return m_type; }
void CKtStdsError::setErrorMessage(CKtString message) { m_message = message; }
CKtString CKtStdsError::errorMessage() { return m_message; }
void CKtStdsError::setObjectName(CKtString name) { m_name = name; }
CKtString CKtStdsError::objectName() { return m_name; }
void CKtStdsError::setPlugin(OdSmartPtr<CKtStdsPlugins> plugin) { m_plugin = plugin; }
OdSmartPtr<CKtStdsPlugins> CKtStdsError::plugin() { return m_plugin; }
int CKtStdsError::propertyCount() { return static_cast<int>(m_properties.size()); }

OdSmartPtr<OdResBuf> CKtStdsError::property(CKtString name) {
  // find, unlike operator[], adds no empty entry for an unknown name, which would raise
  // propertyCount.
  auto it = m_properties.find(name);
  return it == m_properties.end() ? OdSmartPtr<OdResBuf>() : it->second;
}

void CKtStdsError::addProperty(CKtString name, OdSmartPtr<OdResBuf> value) {
  // A second value under the same name replaces the first, so the count stays the same.
  m_properties[name] = value;
}

// The kind and the plug-in stay as well as the id, type, name and message.
void CKtStdsError::reset() {
  m_properties.clear();
  m_ignored = false;
  m_ignoredBy = CKtString();
}

void CKtStdsError::getIgnored(bool& ignored, CKtString& userName) {
  ignored = m_ignored;
  userName = m_ignoredBy;
}

void CKtStdsError::setIgnored(bool ignored, CKtString userName) {
  m_ignored = ignored;
  // The name is stored even when ignored is false; clearing it takes an empty userName.
  m_ignoredBy = userName;
}

// Returns a copy of the map: adding or removing entries there leaves the violation unchanged, but
// the value objects are shared.
std::map<CKtString, OdSmartPtr<OdResBuf>> CKtStdsError::properties() { return m_properties; }

void CKtStdsError::setKind(Kind kind) { m_kind = kind; }
CKtStdsError::Kind CKtStdsError::kind() { return m_kind; }
