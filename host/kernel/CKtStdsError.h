// One standards violation: the offending record and its compared property values.
#pragma once

#include "db/OdDbObjectId.h"
#include "db/OdResBuf.h"
#include "db/OdRxClass.h"
#include "kernel/CKtString.h"
#include "kernel/CKtStdsPlugins.h"
#include "kernel/KernelExport.h"

#include <map>

class KT_KERNEL_EXPORT CKtStdsError : public OdRxObject {
  KT_RX_DECLARE_MEMBERS(CKtStdsError)

 public:
  /// What is wrong with the record, as a value: code that needs to know never reads the
  /// (translated) message.
  enum class Kind { Unknown, Name, Properties };

  static OdSmartPtr<CKtStdsError> createObject();

  virtual void reserved() {}
  virtual void setBadObjectId(OdDbObjectId id);
  virtual OdDbObjectId badObjectId();
  virtual void setObjectType(CKtString type);
  virtual CKtString objectType();
  virtual void setErrorMessage(CKtString message);
  virtual CKtString errorMessage();
  virtual void setObjectName(CKtString name);
  virtual CKtString objectName();
  virtual void setPlugin(OdSmartPtr<CKtStdsPlugins> plugin);
  virtual OdSmartPtr<CKtStdsPlugins> plugin();
  virtual int propertyCount();
  /// The value stored under the name; null when there is none.
  virtual OdSmartPtr<OdResBuf> property(CKtString name);
  virtual void addProperty(CKtString name, OdSmartPtr<OdResBuf> value);
  /// Forgets the properties and the ignored state (the identity stays).
  virtual void reset();
  virtual void getIgnored(bool& ignored, CKtString& userName);
  virtual void setIgnored(bool ignored, CKtString userName);
  virtual std::map<CKtString, OdSmartPtr<OdResBuf>> properties();
  virtual void setKind(Kind kind);
  /// Unknown for violations of plug-ins that do not set it.
  virtual Kind kind();

 private:
  OdDbObjectId m_id;
  CKtString m_type;
  CKtString m_message;
  CKtString m_name;
  OdSmartPtr<CKtStdsPlugins> m_plugin;
  std::map<CKtString, OdSmartPtr<OdResBuf>> m_properties;
  Kind m_kind = Kind::Unknown;
  bool m_ignored = false;
  CKtString m_ignoredBy;
};
using CKtStdsErrorPtr = OdSmartPtr<CKtStdsError>;
