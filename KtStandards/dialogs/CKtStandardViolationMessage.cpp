// The live-check notification.
#include "KtStandards/dialogs/CKtStandardViolationMessage.h"

#include "kernel/CKtDocument.h"
#include "kernel/CKtSystemServices.h"
#include "ui_CKtStandardViolationMessage.h"

#include <QStyle>

CKtStandardViolationMessage::CKtStandardViolationMessage(QWidget* parent)
    : CKtDialog(parent, true,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(new Ui::CKtStandardViolationMessage) {
  ui->setupUi(this);
  if (CKtSystemServices* s = GetKtSystemServices()) {
    // With several drawings open the user must see which one the notice is about.
    QString app = s->applicationDisplayName().toQString();
    CKtDocument* doc = ACTIVE_DOCUMENT();
    setWindowTitle(doc ? QStringLiteral("%1 \u2014 %2").arg(doc->title().toQString(), app) : app);
  }
  connect(ui->runStdVerification, &QRadioButton::clicked, this,
          &CKtStandardViolationMessage::clickedRunStandard);
  connect(ui->keepObjUnchanged, &QRadioButton::clicked, this,
          &CKtStandardViolationMessage::clickedObjUnchanged);
  connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
  QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
  ui->label_4->setPixmap(icon.pixmap(QSize(50, 50), QIcon::Normal, QIcon::Off));
  runVerification = false;
  keepUnchanged = true;
  ui->runStdVerification->setChecked(false);
  ui->keepObjUnchanged->setChecked(true);
}

CKtStandardViolationMessage::~CKtStandardViolationMessage() = default;

void CKtStandardViolationMessage::clickedRunStandard(bool checked) {
  runVerification = checked;
  keepUnchanged = !checked;
  updateControls();
}

void CKtStandardViolationMessage::clickedObjUnchanged(bool checked) {
  keepUnchanged = checked;
  runVerification = !checked;
  updateControls();
}

void CKtStandardViolationMessage::updateControls() {
  // setChecked emits toggled but not clicked, so writing the buttons here does not call the two
  // slots again.
  bool keep = keepUnchanged && !runVerification;
  ui->runStdVerification->setChecked(!keep);
  ui->keepObjUnchanged->setChecked(keep);
}
