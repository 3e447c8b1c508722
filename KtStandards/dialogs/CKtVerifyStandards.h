// The Verify Standards dialog: walks the violations of a verification pass.
#pragma once

#include "KtStandards/CKtVerifyStandardsInfo.h"
#include "kernel/CKtDialog.h"

class QListWidget;

class CKtVerifyStandards : public CKtDialog {
  Q_OBJECT

 public:
  explicit CKtVerifyStandards(QWidget* parent);
  void setErrorInfoList(OdArray<CKtVerifyStandardsInfo> list);
  const OdArray<CKtVerifyStandardsInfo>& errorInfoList() const { return m_list; }
  int GetHelpId() const override { return 3072; }

 private:
  OdArray<CKtVerifyStandardsInfo> m_list;
  QListWidget* m_view;
};
