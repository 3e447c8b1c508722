// Starting ktcad the way a user's script run would, with what a test needs kept apart.
#include "tests/app/KtCadProcess.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <gtest/gtest.h>

namespace kt::test {

KtCadOutcome runKtCad(const QString& dir, const QStringList& args, const QString& module) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert("KTCAD_SETTINGS", dir + "/settings.ini");
  env.insert("KTCAD_MODULE",
             module.isEmpty() ? QStringLiteral(KT_BINARY_DIR "/bin/libKtTestModule0.so") : module);
  env.insert("LSAN_OPTIONS", KT_KTCAD_LSAN_OPTIONS);
  env.remove("DISPLAY");
  env.remove("QT_QPA_PLATFORM");  // ktcad must choose the headless platform itself
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(dir);
  p.start(KT_BINARY_DIR "/bin/ktcad", args);
  EXPECT_TRUE(p.waitForFinished(60000));
  KtCadOutcome r;
  r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.errors = QString::fromUtf8(p.readAllStandardError());
  r.output = QString::fromUtf8(p.readAllStandardOutput());
  return r;
}

}  // namespace kt::test
