// The Verify Standards dialog.
#include "KtStandards/dialogs/CKtVerifyStandards.h"

#include <QDialogButtonBox>
#include <QListWidget>
#include <QVBoxLayout>

CKtVerifyStandards::CKtVerifyStandards(QWidget* parent)
    : CKtDialog(parent, true,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_view(new QListWidget(this)) {
  setObjectName("CKtVerifyStandards");
  setWindowTitle(tr("Verify Standards"));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_view);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Close, this);
  layout->addWidget(box);
  connect(box, &QDialogButtonBox::rejected, this, [this] { done(1); });
}

void CKtVerifyStandards::setErrorInfoList(OdArray<CKtVerifyStandardsInfo> list) {
  m_list = list;
  m_view->clear();
  for (const CKtVerifyStandardsInfo& e : m_list) {
    OdSmartPtr<CKtStdsError> err = e.getError();
    if (err.isNull()) continue;
    m_view->addItem(err->objectType().toQString() + ": " + err->objectName().toQString() +
                    " - " + err->errorMessage().toQString());
  }
}
