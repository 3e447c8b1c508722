// The live check's notification: the last operation made a non-standard object.
#pragma once

#include "KtStandards/KtStandardsExport.h"
#include "kernel/CKtDialog.h"

#include <memory>

namespace Ui {
class CKtStandardViolationMessage;
}

class KT_STANDARDS_EXPORT CKtStandardViolationMessage : public CKtDialog {
  Q_OBJECT

 public:
  explicit CKtStandardViolationMessage(QWidget* parent);
  ~CKtStandardViolationMessage() override;
  /// True when "Run standards verification" is selected.
  bool runStandardDlg() const { return runVerification; }
  void updateControls();
  int GetHelpId() const override { return 3072; }

 public slots:
  void clickedRunStandard(bool checked);
  void clickedObjUnchanged(bool checked);

 private:
  std::unique_ptr<Ui::CKtStandardViolationMessage> ui;
  bool runVerification = false;
  bool keepUnchanged = true;
};
