// The module object the host loads: commands, manager, plug-ins and document events.
#pragma once

#include "KtStandards/CKtStandardsCommands.h"
#include "db/OdRxModule.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtStdsPlugins.h"

#include <vector>

class CKtStandardsModule : public OdRxModule, public CKtDocumentManagerReactor {
 public:
  ~CKtStandardsModule() override;

  void initApp() override;
  void uninitApp() override;

  void DocumentToBeDestroyed(CKtDocument* doc) override;
  void DocumentDestroyed(CKtDocument* doc, const CKtString& fileName) override;
  void DocumentToBeDeactivated(CKtDocument* doc) override;
  void DocumentBecameCurrent(CKtDocument* doc) override;

  /// Creates the check plug-ins, gives them the manager and registers them, in the order
  /// every verification pass follows.
  void addPlugins();

 private:
  OdStaticRxObject<CKtCommandDrawingStandards> drawingStandards;
  OdStaticRxObject<CKtCommandVerifyStandards> verifyStandards;
  OdStaticRxObject<CKtCommandInterStateVerify> interStateVerify;
  /// The plug-in most recently created by addPlugins.
  OdSmartPtr<CKtStdsPlugins> plugin;
  // Plug-ins are static objects (their reference counting does nothing); the module that
  // made them deletes them.
  std::vector<CKtStdsPlugins*> createdPlugins;
};
