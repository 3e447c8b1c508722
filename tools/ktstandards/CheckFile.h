// A check file: the settings of a batch run and the office's name rules, in an INI file.
#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <optional>

#include "NameRules.h"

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
  QVector<CategoryRules> rules;
};

/// Reads a check file: INI syntax as QSettings writes it (sections, `key = value`, `;`
/// comments, lists separated by commas, double quotes around a value or key that holds
/// them), read in order so that rules keep theirs. False with one message per fault, each
/// naming the file and line ("office.ini:7: ..."), when the file cannot be read or holds an
/// unknown key, a line without "=", a bad pattern or a bad value.
bool readCheckFile(const QString& path, CheckFile& file, QStringList& errors);

/// A commented example of a check file, the one `ktstandards init-config` writes.
QString exampleCheckFile();

}  // namespace kt::batch
