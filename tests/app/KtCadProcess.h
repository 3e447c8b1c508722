// Runs a real ktcad process for a test: headless, with its own settings file and module.
#pragma once

#include <QString>
#include <QStringList>

namespace kt::test {

/// How a ktcad run ended.
struct KtCadOutcome {
  int exitCode = -1;  // -1 when it crashed or did not finish within a minute
  QString errors;     // standard error: the message log of a script run
  QString output;     // standard output
};

/// Runs build/bin/ktcad with `args` in `dir`, with no display, the settings file
/// `dir`/settings.ini and the module `module` (a path; empty: the library the test module
/// variant 0 builds).
KtCadOutcome runKtCad(const QString& dir, const QStringList& args,
                      const QString& module = QString());

}  // namespace kt::test
