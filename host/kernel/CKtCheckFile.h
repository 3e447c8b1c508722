// Reading a check file: INI lines in order, its category sections into the office's rules,
// the lines of its [check] section handed to the program that runs checks by it.
#pragma once

#include "kernel/CKtOfficeRules.h"
#include "kernel/KernelExport.h"

#include <QString>
#include <QStringList>

#include <functional>

/// The check file of an office or a project: INI syntax as QSettings writes it (sections,
/// `key = value`, comments after `;` or `#`, lists separated by commas, double quotes around
/// a value or key that holds commas, `=` or quotes). It is read line by line, so that rules
/// keep their order and every fault names its line ("office.ini:7: ...").
class KT_KERNEL_EXPORT CKtCheckFile {
 public:
  /// The section of a batch run's settings; every other section is a category.
  static constexpr const char* kRunSection = "check";

  /// Is handed each line of the [check] section: its key (unquoted), its value as written
  /// after "=" (trimmed, quotes kept, so that lists can be split) and where it stands
  /// ("office.ini:4"). Returns what is wrong with the line, empty when nothing is.
  using SettingLine =
      std::function<QString(const QString& key, const QString& value, const QString& where)>;

  /// Reads the file at `path` (shown in messages as given): its rules into `rules`
  /// (replaced), its [check] lines to `setting` (without one they are not looked at).
  /// False with one message per fault, in the order of the lines, when the file cannot be
  /// read or holds a line without "=", a section that is not [NAME], a key before any
  /// section, a rule without a pattern or a name, a bad pattern, or a setting `setting`
  /// refuses.
  static bool read(const QString& path, CKtOfficeRules& rules, QStringList& errors,
                   const SettingLine& setting = SettingLine());

  /// The check file that applies to a drawing whose standards files are `standardsPaths`
  /// (in the order of the check, the preferred one first), by the host setting `setting`
  /// (CKtStandardsSettings::checkFile): the path it names; none when it says "None" (any
  /// case); when it is empty, NAME.ini beside the first standards file NAME.dws (or any
  /// other extension) beside which there is such a file. Empty when none applies.
  static QString find(const QString& setting, const QStringList& standardsPaths);

  /// A value or key without its surrounding double quotes ("\"" inside stands for one).
  static QString unquoted(const QString& text);
  /// The items of a list value: separated by commas outside double quotes, each unquoted;
  /// empty items are dropped.
  static QStringList listOf(const QString& value);
};
