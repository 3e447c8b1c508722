// Closing the modal dialogs of a script run.
#include "app/CKtBatchDialogGuard.h"

#include "kernel/CKtSystemServices.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QPointer>
#include <QTimer>

// Filters the whole application's events while the guard lives; showing a modal dialog window is
// counted, logged and answered with a queued reject.
CKtBatchDialogGuard::CKtBatchDialogGuard() { qApp->installEventFilter(this); }

CKtBatchDialogGuard::~CKtBatchDialogGuard() { qApp->removeEventFilter(this); }

bool CKtBatchDialogGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) {
    auto* dialog = qobject_cast<QDialog*>(watched);
    if (dialog && dialog->isWindow() && dialog->isModal()) {
      ++m_closed;
      GetKtSystemServices()->message(
          tr("A script run answers no dialogs: \"%1\" was closed.")
              .arg(dialog->windowTitle().isEmpty() ? dialog->objectName() : dialog->windowTitle()));
      // The zero timer lets the show finish before the reject; the guarded pointer turns null if
      // the dialog is destroyed first.
      QPointer<QDialog> guarded(dialog);
      QTimer::singleShot(0, dialog, [guarded] {
        if (guarded) guarded->reject();
      });
    }
  }
  return QObject::eventFilter(watched, event);
}
