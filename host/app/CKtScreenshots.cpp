// Pictures of the main window and of the standards configuration pages.
#include "app/CKtScreenshots.h"

#include "app/CKtMainWindow.h"
#include "kernel/CKtDwgStandardsDialog.h"
#include "kernel/CKtSystemServices.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QThread>

namespace {

// Runs five rounds of event handling with 20 ms pauses, about 100 ms in all, because handling one
// batch of events can post further ones.
void settle() {
  // Layouts and fonts finish on the events that follow showing a widget.
  for (int i = 0; i < 5; ++i) {
    QApplication::processEvents();
    QThread::msleep(20);
  }
}

// The widget must already be shown, since settling only handles events. A failed write is reported
// here, so callers need only combine the results.
bool save(QWidget* w, const QString& path) {
  settle();
  if (w->grab().save(path)) return true;
  GetKtSystemServices()->message(
      QCoreApplication::translate("CKtScreenshots", "Cannot write %1.").arg(path));
  return false;
}

}  // namespace

bool ktTakeScreenshots(CKtMainWindow* window, const QString& folder) {
  CKtDocument* doc = GetKtSystemServices()->documentManager()->current();
  if (!doc) {
    GetKtSystemServices()->message(
        QCoreApplication::translate("CKtScreenshots", "Screenshots need an open drawing."));
    return false;
  }
  QDir().mkpath(folder);
  QDir dir(folder);
  window->show();
  window->raise();
  bool ok = save(window, dir.filePath(QStringLiteral("ktcad-main-window.png")));
  const char* const names[] = {"ktcad-standards-files.png", "ktcad-standards-categories.png",
                               "ktcad-standards-options.png"};
  // Pages count from 1 and the names from 0, so page 1 is saved under names[0].
  for (int page = 1; page <= 3; ++page) {
    CKtDwgStandardsDialog dialog(doc, page, window);
    dialog.show();
    // save() stands left of && so that later pages are still pictured after a failure, while ok
    // stays false.
    ok = save(&dialog, dir.filePath(QLatin1String(names[page - 1]))) && ok;
    dialog.reject();
  }
  return ok;
}
