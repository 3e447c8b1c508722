// The host commands the kernel itself provides, and their registration.
#pragma once

#include "kernel/CKtCommand.h"
#include "kernel/KernelExport.h"

/// `_DWGSTANDARDS`: the standards configuration dialog, opened on the page its request
/// names (5003 item: 1 standards files, 2 drawing categories, 3 options; 1 when none).
class KT_KERNEL_EXPORT CKtCommandDwgStandards : public CKtCommand {
 public:
  const OdString globalName() const override { return "_DWGSTANDARDS"; }
  const OdString localName() const override;
  CKtString Description() const override;
  int Execute(CKtCommandContext* context) override;
  int GetHelpId() const override { return 3070; }
};

/// `_-DWGSTANDARDS`: the same associations from the command line, for scripts:
/// "Enter an option [List/Add/Remove/Clear]:" until an empty answer.
class KT_KERNEL_EXPORT CKtCommandDwgStandardsLine : public CKtCommand {
 public:
  const OdString globalName() const override { return "_-DWGSTANDARDS"; }
  const OdString localName() const override;
  CKtString Description() const override;
  int Execute(CKtCommandContext* context) override;
};

/// `_LOADSCRIPT` (SCRIPT): runs a script file, one command after the other, with the
/// script flag set; the first command that fails or is cancelled stops it.
class KT_KERNEL_EXPORT CKtCommandLoadScript : public CKtCommand {
 public:
  bool IsUndoStep() const override { return false; }
  const OdString globalName() const override { return "_LOADSCRIPT"; }
  const OdString localName() const override;
  CKtString Description() const override;
  int Execute(CKtCommandContext* context) override;
};

/// Adds the kernel's commands to the command stack (once; later calls do nothing).
KT_KERNEL_EXPORT void ktRegisterKernelCommands();
KT_KERNEL_EXPORT void ktUnregisterKernelCommands();
/// Tells the standards manager (when there is one) that the document's standards
/// configuration changed, so that it reads the associations again.
KT_KERNEL_EXPORT void ktStandardsConfigurationChanged(CKtDocument* doc);
