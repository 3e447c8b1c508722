// Dialog bases of the host: help by id, the button box that asks its dialog for help.
#include "kernel/CKtDialog.h"

#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>
#include <QScreen>
#include <QShowEvent>

CKtDialog::CKtDialog(QWidget* parent, bool, Qt::WindowFlags flags) : QDialog(parent, flags) {}

void CKtDialog::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  if (event->spontaneous()) return;
  // Over a parent that is on screen, Qt places the dialog itself.
  QWidget* parent = parentWidget();
  if (parent && parent->window()->isVisible()) return;
  QWidget* main = GetKtSystemServices()->mainWindow();
  QRect over = main && main->isVisible() ? main->frameGeometry()
               : screen() ? screen()->availableGeometry()
                          : QRect();
  if (!over.isValid()) return;
  move(over.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
}

void CKtDialog::Help() { GetKtSystemServices()->showHelp(GetHelpId(), windowTitle(), this); }

CKtQtDialogButtonBox::CKtQtDialogButtonBox(QWidget* parent) : QDialogButtonBox(parent) {
  // Forms create the box with its dialog as parent; Help then reaches the dialog's help.
  if (auto* dialog = qobject_cast<CKtDialog*>(parent)) {
    connect(this, &QDialogButtonBox::helpRequested, dialog, &CKtDialog::Help);
  }
}

QMessageBox::StandardButton CKtMessageBox::warning(QWidget* parent, const QString& title,
                                                   const QString& text,
                                                   QMessageBox::StandardButtons buttons,
                                                   QMessageBox::StandardButton defaultButton) {
  return QMessageBox::warning(parent, title, text, buttons, defaultButton);
}
