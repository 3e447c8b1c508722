// Reading the [check] section of check files into the run's settings, line by line, so that
// every fault names its line.
#include "CheckFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace kt::batch {

namespace {

// The [check] lines of one check file, into its settings; the rule sections are read by the
// kernel's reader, which the desktop shares. Each value is checked as it is read, so that
// its fault names its line even when the command line overrides it.
class Settings {
 public:
  Settings(const QString& path, CheckFile& file) : m_file(file), m_dir(QFileInfo(path).path()) {}

  QString line(const QString& key, const QString& rawValue, const QString& where) {
    const OptionSpec* option = optionOfCheckKey(key);
    if (!option) {
      return QStringLiteral("unknown key \"%1\" in [check]: the keys are %2")
          .arg(key, checkKeys().join(QStringLiteral(", ")));
    }
    const QString value = CKtCheckFile::unquoted(rawValue);
    if (value.isEmpty()) return QStringLiteral("\"%1\" has no value").arg(key);
    if (!option->repeatable && m_given.contains(option)) {
      return QStringLiteral("\"%1\" is given twice").arg(key);
    }
    m_given.insert(option);
    const QStringList items =
        option->repeatable ? CKtCheckFile::listOf(rawValue) : QStringList{value};
    QStringList problems;
    // A check file may come with a project from anywhere: the files it names are those of
    // its own folder, unless it gives a path whole (which the run then says).
    const bool takesPath = option->value && (qstrcmp(option->value, "FILE") == 0 ||
                                             qstrcmp(option->value, "DIR") == 0);
    for (const QString& item : items) {
      if (takesPath) {
        const QString outside = outsideFolder(item);
        if (!outside.isEmpty() && QFileInfo(item).isRelative()) {
          problems << QStringLiteral("%1 \"%2\" leads out of the folder of the check file "
                                     "(to %3); give the path whole to use a file there")
                          .arg(key, item, outside);
          continue;
        }
        if (!outside.isEmpty()) {
          m_file.notes << QStringLiteral("%1: %2 is %3, outside the folder of the check file")
                              .arg(where, key, item);
        }
      }
      // The reader puts the file and line in front of what is wrong.
      OptionValue v{key, item, where, m_dir};
      BatchOptions scratch;
      Result<> r = option->apply(v, scratch);
      if (r) {
        m_file.settings.append(CheckSetting{option, v});
      } else {
        for (QString e : r.errors()) {
          if (e.startsWith(where + QStringLiteral(": "))) e.remove(0, where.size() + 2);
          problems << e;
        }
      }
    }
    return problems.join(QStringLiteral("; "));
  }

 private:
  // Where `path` leads when it leaves the check file's folder; empty when it stays in it.
  QString outsideFolder(const QString& path) const {
    const QString folder = QDir::cleanPath(QFileInfo(m_dir).absoluteFilePath());
    const QString target =
        QDir::cleanPath(QFileInfo(path).isAbsolute() ? path : folder + QLatin1Char('/') + path);
    const QString relative = QDir(folder).relativeFilePath(target);
    const bool inside = relative != QLatin1String("..") &&
                        !relative.startsWith(QLatin1String("../")) &&
                        !QFileInfo(relative).isAbsolute();
    return inside ? QString() : target;
  }

  CheckFile& m_file;
  QString m_dir;
  QSet<const OptionSpec*> m_given;
};

}  // namespace

Result<CheckFile> readCheckFile(const QString& path) {
  CheckFile file;
  file.path = path;
  Settings settings(path, file);
  QStringList errors;
  const bool read = CKtCheckFile::read(
      path, file.rules, errors,
      [&](const QString& key, const QString& value, const QString& where) {
        return settings.line(key, value, where);
      });
  if (!read) return Failure(errors);
  return file;
}

QString exampleCheckFile() {
  return QStringLiteral(
             "; A check file of ktstandards: ktstandards check --config THIS-FILE "
             "DRAWING|FOLDER...\n"
             "; Options given on the command line override what is written here. Paths are "
             "taken\n"
             "; from the folder of this file.\n"
             "\n") +
         exampleCheckSection() +
         QStringLiteral(
             "\n"
             "; One section per category, named as the module names it: [Layers], [Line "
             "Styles], ...\n"
             "; ktcad applies these rules too: name this file in its standards options, or "
             "keep it\n"
             "; as NAME.ini beside the standards file NAME.dws, where ktcad (and ktstandards "
             "without\n"
             "; --config) finds it.\n"
             "[Layers]\n"
             "; Translation rules: OLD PATTERN = STANDARD NAME, in order, the first match "
             "wins; * and ?\n"
             "; are wildcards and names are compared without regard to case. fix gives a "
             "name\n"
             "; violation the standards record its rule names.\n"
             ";WALL* = A-WALL\n"
             ";TEXT = A-ANNO-TEXT\n"
             "; Naming rules: names that follow one are not name violations (wildcards, or "
             "a\n"
             "; regular expression matched against the whole name).\n"
             ";allow = A-*-????\n"
             ";allow-regex = [A-Z]-[A-Z]{4}-[A-Z0-9]{4}\n");
}

}  // namespace kt::batch
