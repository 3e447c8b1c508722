// A check file: the settings of a batch run and the office's name rules, in an INI file.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "kernel/CKtCheckFile.h"

namespace kt::batch {

/// What a check file says. Settings it does not give are unset (the command line's or the
/// defaults hold); paths are taken from the check file's folder.
struct CheckFile {
  QString path;
  QStringList standards;
  /// Where each standards file is named ("office.ini:4"), for messages about it.
  QHash<QString, QString> standardsWhere;
  std::optional<QString> preferred;
  QStringList categories;
  std::optional<int> jobs;
  std::optional<QString> format;
  std::optional<QString> output;
  QStringList exclude;
  std::optional<QString> candidates;
  std::optional<bool> keepGoing;
  std::optional<QString> baseline;
  CKtOfficeRules rules;
};

/// Reads a check file (CKtCheckFile: its rules as the desktop reads them, its [check] section
/// into the settings). False with one message per fault, each naming the file and line
/// ("office.ini:7: ..."), when the file cannot be read or holds an unknown key, a line
/// without "=", a bad pattern or a bad value.
bool readCheckFile(const QString& path, CheckFile& file, QStringList& errors);

/// A commented example of a check file, the one `ktstandards init-config` writes.
QString exampleCheckFile();

}  // namespace kt::batch
