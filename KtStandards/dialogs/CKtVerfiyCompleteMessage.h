// The summary at the end of a walk through the violations.
#pragma once

#include "KtStandards/KtStandardsExport.h"
#include "kernel/CKtDialog.h"
#include "kernel/CKtString.h"

#include <QStringList>

#include <memory>

namespace Ui {
class CKtVerfiyCompleteMessage;
}

class KT_STANDARDS_EXPORT CKtVerfiyCompleteMessage : public CKtDialog {
  Q_OBJECT

 public:
  explicit CKtVerfiyCompleteMessage(QWidget* parent);
  ~CKtVerfiyCompleteMessage() override;

  void setViolation(int n);
  void setFixed(int n);
  void setManualFixed(int n);
  void setIgnored(int n);
  /// The standards files the check could not read, one "file: why" line each; the note is
  /// shown only when there is one.
  void setUnreadStandardsFiles(const QStringList& lines);
  int GetHelpId() const override { return 3072; }
  Ui::CKtVerfiyCompleteMessage* form() const { return ui.get(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::unique_ptr<Ui::CKtVerfiyCompleteMessage> ui;
  CKtString violations;
  CKtString fixedAutomatically;
  CKtString fixedManually;
  CKtString ignored;
};
