// The module's three commands: DRAWINGSTANDARDS, VERIFYSTANDARDS and INTERSTATEVERIFY.
#pragma once

#include "kernel/CKtCommand.h"

/// Opens the host's standards configuration on its first page.
class CKtCommandDrawingStandards : public CKtCommand {
 public:
  const OdString globalName() const override { return "_DRAWINGSTANDARDS"; }
  const OdString localName() const override;
  CKtString Description() const override;
  int Execute(CKtCommandContext* context) override;
  int GetHelpId() const override { return 3071; }
};

/// Verifies the active drawing: checks the preconditions, then runs the verification pass
/// with the Verify Standards dialog.
class CKtCommandVerifyStandards : public CKtCommand {
 public:
  CKtCommandVerifyStandards();
  const OdString globalName() const override { return "_VERIFYSTANDARDS"; }
  const OdString localName() const override;
  CKtString Description() const override;
  int Execute(CKtCommandContext* context) override;
  int GetHelpId() const override { return 3072; }
  /// True when a standards file cannot be found or there is no usable association; shows
  /// the matching prompt and sets `cancelled` when the user declines it.
  bool CheckStandardsFileMissing();
  bool cancelled = false;
};

/// The live check of the objects collected since the last command.
class CKtCommandInterStateVerify : public CKtCommand {
 public:
  CKtCommandInterStateVerify();
  const OdString globalName() const override { return "_INTERSTATEVERIFY"; }
  const OdString localName() const override { return "INTERSTATEVERIFY"; }
  CKtString Description() const override;
  int Execute(CKtCommandContext* context) override;
  int GetHelpId() const override { return 0; }
};
