// What the kernel and application tests share.
#include "KernelTestSupport.h"

#include "kernel/CKtSystemServices.h"

#include <QApplication>
#include <QFile>

#include <cstdlib>

namespace kt::test {

void ensureApplication() {
  if (QCoreApplication::instance()) return;
  static int argc = 1;
  static char name[] = "kt-tests";
  static char* argv[] = {name, nullptr};
  // Never destroyed: objects of the host live as long as the process.
  new QApplication(argc, argv);
}

LogCatcher::LogCatcher() {
  GetKtSystemServices()->setMessageSink([this](const QString& line) { m_lines << line; });
}

LogCatcher::~LogCatcher() { GetKtSystemServices()->setMessageSink(nullptr); }

bool LogCatcher::contains(const QString& text) const {
  for (const QString& l : m_lines) {
    if (l.contains(text)) return true;
  }
  return false;
}

QString useFreshSettings(const QString& scratch) {
  QString path = scratch + QStringLiteral("/settings.ini");
  QFile::remove(path);
  setenv("KTCAD_SETTINGS", path.toLocal8Bit().constData(), 1);
  return path;
}

}  // namespace kt::test
