// The start-up prompts of VERIFYSTANDARDS: missing files, no files, no categories.
#pragma once

#include "KtStandards/KtStandardsExport.h"
#include "kernel/CKtDialog.h"

#include <memory>

namespace Ui {
class CKtMissingStandardsFileDlg;
class CKtNoStandardsFileDlg;
class CKtNoDwgCategoriesSelectedDlg;
}  // namespace Ui

/// "One or more standards files associated with the current drawing could not be located."
class KT_STANDARDS_EXPORT CKtMissingStandardsFileDlg : public CKtDialog {
  Q_OBJECT

 public:
  explicit CKtMissingStandardsFileDlg(QWidget* parent);
  ~CKtMissingStandardsFileDlg() override;
  bool IsRunStdsDlgChecked() const;
  int GetHelpId() const override { return 3072; }

 public slots:
  void clickedRunStds(bool checked);

 private:
  std::unique_ptr<Ui::CKtMissingStandardsFileDlg> ui;
};

/// "The current drawing has no associated standards file."
class KT_STANDARDS_EXPORT CKtNoStandardsFileDlg : public CKtDialog {
  Q_OBJECT

 public:
  explicit CKtNoStandardsFileDlg(QWidget* parent);
  ~CKtNoStandardsFileDlg() override;
  bool IsRunStdsDlgChecked() const;
  int GetHelpId() const override { return 3072; }

 public slots:
  void clickedRunStds(bool checked);

 private:
  std::unique_ptr<Ui::CKtNoStandardsFileDlg> ui;
};

/// "Currently no drawing category is checked."
class KT_STANDARDS_EXPORT CKtNoDwgCategoriesSelectedDlg : public CKtDialog {
  Q_OBJECT

 public:
  explicit CKtNoDwgCategoriesSelectedDlg(QWidget* parent);
  ~CKtNoDwgCategoriesSelectedDlg() override;
  bool IsRunDwgCategoriesChecked() const;
  int GetHelpId() const override { return 3072; }

 public slots:
  void clickedRunDwgCategories(bool checked);

 private:
  std::unique_ptr<Ui::CKtNoDwgCategoriesSelectedDlg> ui;
};
