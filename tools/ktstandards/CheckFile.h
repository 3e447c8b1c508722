// A check file: the settings of a batch run and the office's name rules, in an INI file.
#pragma once

#include <QString>
#include <QVector>

#include "OptionTable.h"
#include "Result.h"
#include "kernel/CKtCheckFile.h"

namespace kt::batch {

/// One setting of a check file's [check] section: the option it sets and its value, with
/// the line it is written on.
struct CheckSetting {
  const OptionSpec* option;
  OptionValue value;
};

/// What a check file says. Settings it does not give are unset (the command line's or the
/// defaults hold); paths are taken from the check file's folder.
struct CheckFile {
  QString path;
  /// In the order written; a list is one setting per item.
  QVector<CheckSetting> settings;
  CKtOfficeRules rules;
  /// What the run says of the file that is no fault: a path it gives whole that lies outside
  /// its folder ("office.ini:4: output is /srv/reports/x.txt, outside ...").
  QStringList notes;
};

/// Reads a check file (CKtCheckFile: its rules as the desktop reads them, its [check] section
/// into the settings, each checked as the command line checks its option). Fails with one
/// message per fault, each naming the file and line ("office.ini:7: ..."), when the file
/// cannot be read or holds an unknown key, a line without "=", a bad pattern or a bad value,
/// or a relative path that leads out of the check file's folder ("../outside/x.txt").
Result<CheckFile> readCheckFile(const QString& path);

/// A commented example of a check file, the one `ktstandards init-config` writes.
QString exampleCheckFile();

}  // namespace kt::batch
