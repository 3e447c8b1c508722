// One candidate fix: a record of a standards file with its property values.
#pragma once

#include "db/OdDbObjectId.h"
#include "db/OdResBuf.h"
#include "db/OdRxClass.h"
#include "kernel/CKtString.h"
#include "kernel/KernelExport.h"

#include <map>

// Carries one candidate replacement for an offending record: the standards record's name and id,
// its property values by name, and the file it came from. GetAllFixes lists such objects and
// FixError takes the chosen one.
class KT_KERNEL_EXPORT CKtStdsFix : public OdRxObject {
  KT_RX_DECLARE_MEMBERS(CKtStdsFix)

 public:
  static OdSmartPtr<CKtStdsFix> createObject();

  virtual void setFixObjectName(CKtString name);
  virtual CKtString fixObjectName();
  virtual void setFixObjectId(OdDbObjectId id);
  virtual OdDbObjectId fixObjectId();
  virtual void setFixDescription(CKtString text);
  virtual CKtString fixDescription();
  virtual int propertyCount();
  virtual OdSmartPtr<OdResBuf> property(CKtString name);
  virtual void addProperty(CKtString name, OdSmartPtr<OdResBuf> value);
  virtual void reserved() {}
  virtual void setStandardsFile(CKtString path);
  virtual CKtString standardsFile();

 private:
  CKtString m_name;
  OdDbObjectId m_id;
  CKtString m_description;
  // Keys compare by code unit, so names that differ only in letter case are separate properties.
  std::map<CKtString, OdSmartPtr<OdResBuf>> m_properties;
  CKtString m_file;
};
using CKtStdsFixPtr = OdSmartPtr<CKtStdsFix>;
