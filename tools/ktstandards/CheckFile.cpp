// Reading check files line by line, so that rules keep their order and faults their line.
#include "CheckFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace kt::batch {

namespace {

const char* const kRunSection = "check";
// Keys are compared with regard to case, and the list also fills the message for an unknown key. A
// new key needs an entry here and a branch in Reader::setting(); with the entry alone it would be
// accepted and have no effect.
const char* const kRunKeys[] = {"standards", "preferred", "categories", "jobs",     "format",
                                "output",    "exclude",   "candidates", "keep-going", "baseline"};

// A value or key without its surrounding double quotes ("\"" inside stands for one).
QString unquoted(const QString& text) {
  // Spaces are trimmed before the quotes are looked for, so spaces inside the quotes survive. The
  // size test keeps a lone quote, which both starts and ends the text, as it is.
  QString t = text.trimmed();
  if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
    return t.mid(1, t.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
  }
  return t;
}

// The items of a list value: separated by commas outside double quotes.
QStringList listOf(const QString& value) {
  // The quotes stay in each item while splitting, so that unquoted() can strip them afterwards:
  // "a,b", c gives the two items a,b and c.
  QStringList items;
  QString item;
  bool quoted = false;
  for (QChar c : value) {
    if (c == QLatin1Char('"')) quoted = !quoted;
    if (c == QLatin1Char(',') && !quoted) {
      items << unquoted(item);
      item.clear();
    } else {
      item += c;
    }
  }
  items << unquoted(item);
  // Empty items are dropped, so a trailing comma or a doubled one adds nothing.
  items.removeAll(QString());
  return items;
}

// The position of the first "=" outside double quotes, -1 when there is none.
int equalsAt(const QString& line) {
  // In "A=B" = C the second sign is found, because the first lies inside quotes. In A=B=C the
  // first one splits the line, leaving B=C as the value.
  bool quoted = false;
  for (int i = 0; i < line.size(); ++i) {
    if (line[i] == QLatin1Char('"')) quoted = !quoted;
    if (line[i] == QLatin1Char('=') && !quoted) return i;
  }
  return -1;
}

// Takes the lines of one check file in order and fills the CheckFile. The current section and
// position are kept between calls, because what a line means depends on the section header before
// it.
class Reader {
 public:
  // For a path without a folder part, m_dir becomes ".", so relative entries then resolve against
  // the current directory.
  Reader(const QString& path, CheckFile& file, QStringList& errors)
      : m_file(file), m_errors(errors), m_dir(QFileInfo(path).path()) {
    m_shown = path;
  }

  // Comments are recognised only at the start of a line; a semicolon after a value belongs to the
  // value. A pattern that begins with ;, # or [ must therefore be quoted to be read as a rule.
  void line(int number, const QString& raw) {
    m_where = QStringLiteral("%1:%2").arg(m_shown).arg(number);
    const QString text = raw.trimmed();
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
      return;
    if (text.startsWith(QLatin1Char('['))) {
      if (!text.endsWith(QLatin1Char(']')) || text.size() < 3) {
        fault(QStringLiteral("a section of the form [NAME] expected, found \"%1\"").arg(text));
        return;
      }
      section(text.mid(1, text.size() - 2).trimmed());
      return;
    }
    int eq = equalsAt(text);
    if (eq < 0) {
      fault(QStringLiteral("a line of the form KEY = VALUE expected, found \"%1\"").arg(text));
      return;
    }
    // The key is unquoted at once, but the value keeps its quotes because listOf() needs them to
    // tell separating commas from commas inside an item.
    const QString key = unquoted(text.left(eq)), value = text.mid(eq + 1).trimmed();
    if (m_section.isEmpty()) {
      fault(QStringLiteral("\"%1\" stands before any section ([check] or a category)").arg(key));
    } else if (m_section.compare(QLatin1String(kRunSection), Qt::CaseInsensitive) == 0) {
      setting(key, value);
    } else {
      rule(key, value, text);
    }
  }

 private:
  // Reading goes on after a fault, so one run reports the faults of the whole file.
  // readCheckFile() notices them by the growth of the list.
  void fault(const QString& what) { m_errors << m_where + QStringLiteral(": ") + what; }

  // With the check file in /etc/kt, ../a.dws becomes /etc/a.dws. Absolute paths are returned
  // unchanged, without cleaning.
  QString path(const QString& p) const {
    return QFileInfo(p).isAbsolute() ? p : QDir::cleanPath(m_dir + QLatin1Char('/') + p);
  }

  // A category section that appears again continues the first one: its rules are appended in file
  // order, and the recorded position stays that of the first header. The [check] section gets no
  // CategoryRules entry.
  void section(const QString& name) {
    m_section = name;
    if (name.compare(QLatin1String(kRunSection), Qt::CaseInsensitive) == 0) return;
    for (int i = 0; i < m_file.rules.size(); ++i) {
      if (m_file.rules[i].category.compare(name, Qt::CaseInsensitive) == 0) {
        m_rules = i;
        return;
      }
    }
    m_file.rules.append(CategoryRules{name, m_where, {}, {}});
    m_rules = m_file.rules.size() - 1;
  }

  // A setting that may be given once.
  template <class T>
  bool once(std::optional<T>& slot, const QString& key) {
    if (!slot) return true;
    fault(QStringLiteral("\"%1\" is given twice").arg(key));
    return false;
  }

  // Takes the value with its quotes for the list settings and derives the unquoted form for the
  // single ones. List settings add up over repeated lines, while the others go through once().
  void setting(const QString& key, const QString& rawValue) {
    const QString value = unquoted(rawValue);
    bool known = false;
    for (const char* k : kRunKeys) known = known || key == QLatin1String(k);
    if (!known) {
      QStringList keys;
      for (const char* k : kRunKeys) keys << QLatin1String(k);
      fault(QStringLiteral("unknown key \"%1\" in [check]: the keys are %2")
                .arg(key, keys.join(QStringLiteral(", "))));
      return;
    }
    // A pair of quotes with nothing between them counts as no value too.
    if (value.isEmpty()) {
      fault(QStringLiteral("\"%1\" has no value").arg(key));
      return;
    }
    if (key == QLatin1String("standards")) {
      for (const QString& s : listOf(rawValue)) {
        m_file.standards << path(s);
        // The resolved path is the key, so lookups must use the form stored in standards. A file
        // listed twice keeps its later position here.
        m_file.standardsWhere.insert(path(s), m_where);
      }
    } else if (key == QLatin1String("categories")) {
      m_file.categories << listOf(rawValue);
    } else if (key == QLatin1String("exclude")) {
      m_file.exclude << listOf(rawValue);
    } else if (key == QLatin1String("preferred")) {
      if (once(m_file.preferred, key)) m_file.preferred = path(value);
    } else if (key == QLatin1String("output")) {
      if (once(m_file.output, key)) m_file.output = path(value);
    } else if (key == QLatin1String("baseline")) {
      if (once(m_file.baseline, key)) m_file.baseline = path(value);
    } else if (key == QLatin1String("format")) {
      if (once(m_file.format, key)) m_file.format = value;
    } else if (key == QLatin1String("candidates")) {
      if (!once(m_file.candidates, key)) return;
      if (value != QLatin1String("all") && value != QLatin1String("recommended")) {
        fault(QStringLiteral("candidates expects all or recommended, not \"%1\"").arg(value));
        return;
      }
      m_file.candidates = value;
    } else if (key == QLatin1String("jobs")) {
      if (!once(m_file.jobs, key)) return;
      bool ok = false;
      int n = value.toInt(&ok);
      // Text such as "8 cores" fails the conversion, while 0 and -2 convert but fall below the
      // minimum.
      if (!ok || n < 1) {
        fault(QStringLiteral("jobs expects a whole number of at least 1, not \"%1\"").arg(value));
        return;
      }
      m_file.jobs = n;
    } else if (key == QLatin1String("keep-going")) {
      if (!once(m_file.keepGoing, key)) return;
      // Lower-casing first lets Yes and TRUE through as well.
      const QString v = value.toLower();
      if (v == QLatin1String("true") || v == QLatin1String("yes") || v == QLatin1String("1")) {
        m_file.keepGoing = true;
      } else if (v == QLatin1String("false") || v == QLatin1String("no") ||
                 v == QLatin1String("0")) {
        m_file.keepGoing = false;
      } else {
        fault(QStringLiteral("keep-going expects true or false, not \"%1\"").arg(value));
      }
    }
  }

  // The pattern stands on the right for allow and allow-regex, and on the left for a translation,
  // whose right side is the standard name. standardName stays empty for the naming rules.
  void rule(const QString& key, const QString& rawValue, const QString& text) {
    const QString value = unquoted(rawValue);
    if (key.isEmpty() || value.isEmpty()) {
      fault(QStringLiteral("a rule of the form PATTERN = STANDARD NAME (or allow = PATTERN) "
                           "expected, found \"%1\"")
                .arg(text));
      return;
    }
    // The reference holds for the whole method, since nothing here appends to m_file.rules.
    CategoryRules& rules = m_file.rules[m_rules];
    NameRule r;
    r.text = key + QStringLiteral(" = ") + value;
    r.where = m_where;
    QString error;
    // A quoted key is a pattern even when it reads "allow".
    const bool quotedKey = text.startsWith(QLatin1Char('"'));
    if (!quotedKey && key == QLatin1String("allow")) {
      r.pattern = wildcardPattern(value, error);
      if (error.isEmpty()) rules.allowed.append(r);
    } else if (!quotedKey && key == QLatin1String("allow-regex")) {
      r.pattern = regexPattern(value, error);
      if (error.isEmpty()) rules.allowed.append(r);
    } else {
      r.pattern = wildcardPattern(key, error);
      r.standardName = value;
      // A rule with a bad pattern is left out of its list, and the shared check below reports it.
      if (error.isEmpty()) rules.translations.append(r);
    }
    if (!error.isEmpty()) fault(QStringLiteral("bad pattern in \"%1\": %2").arg(text, error));
  }

  CheckFile& m_file;
  QStringList& m_errors;
  QString m_dir;
  QString m_shown;
  QString m_where;
  QString m_section;
  // An index and not a pointer, because appending a category can move the elements. It is set
  // before rule() can run, since line() calls that only inside a category section.
  int m_rules = -1;  // the category section being read, in m_file.rules
};

}  // namespace

// The result is reset first, so nothing from an earlier read remains. After false, file may hold
// the parts that were read without fault.
bool readCheckFile(const QString& path, CheckFile& file, QStringList& errors) {
  file = CheckFile();
  file.path = path;
  QFile in(path);
  if (QFileInfo(path).isDir()) {
    errors << QStringLiteral("check file %1: is a folder").arg(path);
    return false;
  }
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
    errors << QStringLiteral("check file %1: %2")
                  .arg(path, in.exists() ? in.errorString()
                                         : QStringLiteral("there is no such file"));
    return false;
  }
  QTextStream text(&in);
  // Without this, Qt 5 would decode the text with the locale's codec, and names outside ASCII
  // could differ between machines.
  text.setCodec("UTF-8");
  // The caller's list may already hold messages, so only those added from here on decide the
  // result.
  const int before = errors.size();
  Reader reader(path, file, errors);
  int number = 0;
  while (!text.atEnd()) reader.line(++number, text.readLine());
  return errors.size() == before;
}

// Every setting and rule is commented out, so the text reads without faults and changes no
// setting; only the two section headers are live. Keys shown here must stay in step with kRunKeys.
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
