// Reading check files line by line, so that rules keep their order and faults their line.
#include "CheckFile.h"

#include <QDir>
#include <QFileInfo>

namespace kt::batch {

namespace {

const char* const kRunKeys[] = {"standards", "preferred", "categories", "jobs",     "format",
                                "output",    "exclude",   "candidates", "keep-going", "baseline"};

// The [check] lines of one check file, into its settings; the rule sections are read by the
// kernel's reader, which the desktop shares.
class Settings {
 public:
  Settings(const QString& path, CheckFile& file) : m_file(file), m_dir(QFileInfo(path).path()) {}

  QString line(const QString& key, const QString& rawValue, const QString& where) {
    const QString value = CKtCheckFile::unquoted(rawValue);
    bool known = false;
    for (const char* k : kRunKeys) known = known || key == QLatin1String(k);
    if (!known) {
      QStringList keys;
      for (const char* k : kRunKeys) keys << QLatin1String(k);
      return QStringLiteral("unknown key \"%1\" in [check]: the keys are %2")
          .arg(key, keys.join(QStringLiteral(", ")));
    }
    if (value.isEmpty()) return QStringLiteral("\"%1\" has no value").arg(key);
    if (key == QLatin1String("standards")) {
      for (const QString& s : CKtCheckFile::listOf(rawValue)) {
        m_file.standards << path(s);
        m_file.standardsWhere.insert(path(s), where);
      }
    } else if (key == QLatin1String("categories")) {
      m_file.categories << CKtCheckFile::listOf(rawValue);
    } else if (key == QLatin1String("exclude")) {
      m_file.exclude << CKtCheckFile::listOf(rawValue);
    } else if (key == QLatin1String("preferred")) {
      if (twice(m_file.preferred)) return givenTwice(key);
      m_file.preferred = path(value);
    } else if (key == QLatin1String("output")) {
      if (twice(m_file.output)) return givenTwice(key);
      m_file.output = path(value);
    } else if (key == QLatin1String("baseline")) {
      if (twice(m_file.baseline)) return givenTwice(key);
      m_file.baseline = path(value);
    } else if (key == QLatin1String("format")) {
      if (twice(m_file.format)) return givenTwice(key);
      m_file.format = value;
    } else if (key == QLatin1String("candidates")) {
      if (twice(m_file.candidates)) return givenTwice(key);
      if (value != QLatin1String("all") && value != QLatin1String("recommended")) {
        return QStringLiteral("candidates expects all or recommended, not \"%1\"").arg(value);
      }
      m_file.candidates = value;
    } else if (key == QLatin1String("jobs")) {
      if (twice(m_file.jobs)) return givenTwice(key);
      bool ok = false;
      int n = value.toInt(&ok);
      if (!ok || n < 1) {
        return QStringLiteral("jobs expects a whole number of at least 1, not \"%1\"").arg(value);
      }
      m_file.jobs = n;
    } else if (key == QLatin1String("keep-going")) {
      if (twice(m_file.keepGoing)) return givenTwice(key);
      const QString v = value.toLower();
      if (v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1")) {
        m_file.keepGoing = true;
      } else if (v == QLatin1String("false") || v == QLatin1String("no") ||
                 v == QLatin1String("0")) {
        m_file.keepGoing = false;
      } else {
        return QStringLiteral("keep-going expects true or false, not \"%1\"").arg(value);
      }
    }
    return QString();
  }

 private:
  QString path(const QString& p) const {
    return QFileInfo(p).isAbsolute() ? p : QDir::cleanPath(m_dir + QLatin1Char('/') + p);
  }

  // A setting that may be given once.
  template <class T>
  static bool twice(const std::optional<T>& slot) {
    return slot.has_value();
  }
  static QString givenTwice(const QString& key) {
    return QStringLiteral("\"%1\" is given twice").arg(key);
  }

  CheckFile& m_file;
  QString m_dir;
};

}  // namespace

bool readCheckFile(const QString& path, CheckFile& file, QStringList& errors) {
  file = CheckFile();
  file.path = path;
  Settings settings(path, file);
  return CKtCheckFile::read(path, file.rules, errors,
                            [&](const QString& key, const QString& value, const QString& where) {
                              return settings.line(key, value, where);
                            });
}

QString exampleCheckFile() {
  return QStringLiteral(
      "; A check file of ktstandards: ktstandards check --config THIS-FILE DRAWING|FOLDER...\n"
      "; Options given on the command line override what is written here. Paths are taken\n"
      "; from the folder of this file.\n"
      "\n"
      "[check]\n"
      "; The standards files, in order (instead of each drawing's own associations).\n"
      ";standards = standards/office.dws, standards/site.dws\n"
      "; The preferred standards file, as the host's setting of that name.\n"
      ";preferred = standards/office.dws\n"
      "; The categories to check (default: every category of the module).\n"
      ";categories = Layers, Text Styles\n"
      "; Drawings checked at once (default: one per core).\n"
      ";jobs = 8\n"
      "; text, json, html, junit or sarif; the report goes to output (default: standard output).\n"
      ";format = junit\n"
      ";output = reports/standards.xml\n"
      "; Files a folder brings in that are not checked (patterns of the path or the name).\n"
      ";exclude = archive/*, *.fixed.dxf\n"
      "; json and html reports: recommended (the recommended candidate and their number) or all.\n"
      ";candidates = recommended\n"
      "; A drawing that cannot be checked becomes a row of the report; the others go on.\n"
      ";keep-going = true\n"
      "; Only violations that are not in this earlier json report count.\n"
      ";baseline = reports/accepted.json\n"
      "\n"
      "; One section per category, named as the module names it: [Layers], [Line Styles], ...\n"
      "[Layers]\n"
      "; Translation rules: OLD PATTERN = STANDARD NAME, in order, the first match wins; * and ?\n"
      "; are wildcards and names are compared without regard to case. fix gives a name\n"
      "; violation the standards record its rule names.\n"
      ";WALL* = A-WALL\n"
      ";TEXT = A-ANNO-TEXT\n"
      "; Naming rules: names that follow one are not name violations (wildcards, or a\n"
      "; regular expression matched against the whole name).\n"
      ";allow = A-*-????\n"
      ";allow-regex = [A-Z]-[A-Z]{4}-[A-Z0-9]{4}\n");
}

}  // namespace kt::batch
