// Keeps a script run from waiting for a user: modal dialogs that open are closed at once.
#pragma once

#include <QObject>

/// While it lives, every modal dialog that is shown is rejected as soon as the event loop
/// runs again, with a line in the message log naming it. `ktcad --script` has no user to
/// answer dialogs; without this a command that asks through one would wait for ever.
class CKtBatchDialogGuard : public QObject {
  Q_OBJECT

 public:
  CKtBatchDialogGuard();
  ~CKtBatchDialogGuard() override;
  int closedCount() const { return m_closed; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  int m_closed = 0;
};
