// Dialog bases of the host: help ids, the standard button box, modal warnings.
#pragma once

#include "kernel/KernelExport.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QMessageBox>

/// A modal dialog with a help id; Help() shows the help of that id. A dialog whose parent is
/// not on screen (a module's hidden object) opens centred over the host's main window, or
/// the screen when the main window is not shown either.
class KT_KERNEL_EXPORT CKtDialog : public QDialog {
  Q_OBJECT

 public:
  /// `flag` is accepted for compatibility (it has no effect here).
  CKtDialog(QWidget* parent, bool flag = true, Qt::WindowFlags flags = Qt::WindowFlags());
  virtual int GetHelpId() const { return 0; }

 public slots:
  virtual void Help();

 protected:
  void showEvent(QShowEvent* event) override;
};

class KT_KERNEL_EXPORT CKtQtDialogButtonBox : public QDialogButtonBox {
  Q_OBJECT

 public:
  explicit CKtQtDialogButtonBox(QWidget* parent = nullptr);
};

class KT_KERNEL_EXPORT CKtMessageBox {
 public:
  /// A modal warning; returns the button pressed.
  static QMessageBox::StandardButton warning(QWidget* parent, const QString& title,
                                             const QString& text,
                                             QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                             QMessageBox::StandardButton defaultButton =
                                                 QMessageBox::NoButton);
};
