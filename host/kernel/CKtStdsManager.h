// The standards manager interface, and the host's slot for the one manager.
#pragma once

#include "db/OdArray.h"
#include "db/OdDbObjectId.h"
#include "kernel/CKtString.h"
#include "kernel/CKtStdsPlugins.h"
#include "kernel/KernelExport.h"

#include <list>
#include <vector>

class CKtDocument;
class OdDbDatabase;

/// What the host and the module's own code reach the standards manager through.
class KT_KERNEL_EXPORT CKtStdsManager {
 public:
  virtual ~CKtStdsManager();
  virtual std::vector<CKtString> getDwsPathArray() = 0;
  virtual void setDwsPathArray(std::vector<CKtString> paths) = 0;
  virtual void getPluginDescription(OdSmartPtr<CKtStdsPlugins> plugin, CKtString& name,
                                    CKtString& version, CKtString& description,
                                    CKtString& author, CKtString& href) = 0;
  virtual void addPlugin(OdSmartPtr<CKtStdsPlugins> plugin) = 0;
  virtual void removePlugin(OdSmartPtr<CKtStdsPlugins> plugin) = 0;
  virtual bool getPluginList(std::list<OdSmartPtr<CKtStdsPlugins>>& plugins) = 0;
  virtual CKtString getCurrentPlugin() = 0;
  virtual void setCurrentPlugin(CKtString classId) = 0;
  virtual OdSmartPtr<CKtStdsPlugins> getPluginAt(CKtString classId) = 0;
  virtual bool init(CKtDocument* document) = 0;
  virtual bool checkForErrors(const OdDbDatabase* db, OdArray<OdDbObjectId> ids,
                              bool showDialog) = 0;
  virtual void createVerficationDialog() = 0;
  virtual void showVerficationDialog(bool show) = 0;
  virtual void restoreVerificationDialog(CKtDocument* document) = 0;
  virtual void startProcessing() = 0;
  virtual void endProcessing() = 0;
  virtual bool insideProcessing() = 0;
};

/// The one manager slot: null when empty. The host does not own the manager.
KT_KERNEL_EXPORT void SetKtStandardManager(CKtStdsManager* manager);
KT_KERNEL_EXPORT CKtStdsManager* GetKtStandardManager();
