// The verification summary.
#include "KtStandards/dialogs/CKtVerfiyCompleteMessage.h"

#include "ui_CKtVerfiyCompleteMessage.h"

#include <QStyle>

// Shows the totals at the end of a walk through the violations. The caller sets the counts and the
// list of unread files after construction and before showing the dialog; each count is kept as
// text and copied to its label at once.
CKtVerfiyCompleteMessage::CKtVerfiyCompleteMessage(QWidget* parent)
    : CKtDialog(parent, true,
                Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      ui(new Ui::CKtVerfiyCompleteMessage) {
  ui->setupUi(this);
  QIcon icon = style()->standardIcon(QStyle::SP_MessageBoxInformation);
  ui->label_4->setPixmap(icon.pixmap(QSize(50, 50), QIcon::Normal, QIcon::Off));
  connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// The form class is complete only in this file, so the unique_ptr has to be destroyed here.
CKtVerfiyCompleteMessage::~CKtVerfiyCompleteMessage() = default;

void CKtVerfiyCompleteMessage::setViolation(int n) {
  violations = CKtString(QString("%1").arg(n));
  ui->num_violations->setText(violations.toQString());
}

void CKtVerfiyCompleteMessage::setFixed(int n) {
  fixedAutomatically = CKtString(QString("%1").arg(n));
  ui->num_autoFix->setText(fixedAutomatically.toQString());
}

void CKtVerfiyCompleteMessage::setManualFixed(int n) {
  fixedManually = CKtString(QString("%1").arg(n));
  ui->num_manualFix->setText(fixedManually.toQString());
}

void CKtVerfiyCompleteMessage::setIgnored(int n) {
  ignored = CKtString(QString("%1").arg(n));
  ui->num_Ignored->setText(ignored.toQString());
}

void CKtVerfiyCompleteMessage::setUnreadStandardsFiles(const QStringList& lines) {
  // Visibility is set on every call, so an empty list also hides a note left by an earlier call.
  ui->unreadFilesLabel->setVisible(!lines.isEmpty());
  if (lines.isEmpty()) return;
  ui->unreadFilesLabel->setText(tr("Not read, so left out of this check:") +
                                QStringLiteral("\n  ") + lines.join(QStringLiteral("\n  ")));
}

// Calls QWidget's handler directly, passing over the dialog classes in between.
void CKtVerfiyCompleteMessage::paintEvent(QPaintEvent* event) { QWidget::paintEvent(event); }
