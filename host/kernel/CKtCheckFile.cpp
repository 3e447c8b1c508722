// Reading check files line by line, so that rules keep their order and faults their line.
#include "kernel/CKtCheckFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace {

// The position of the first "=" outside double quotes, -1 when there is none.
int equalsAt(const QString& line) {
  bool quoted = false;
  for (int i = 0; i < line.size(); ++i) {
    // A quote toggles the state before the "=" test, so in `"A=B" = WALL` the "=" at index 2 is
    // passed over and 6 is returned.
    if (line[i] == QLatin1Char('"')) quoted = !quoted;
    if (line[i] == QLatin1Char('=') && !quoted) return i;
  }
  return -1;
}

bool isRunSection(const QString& name) {
  return name.compare(QLatin1String(CKtCheckFile::kRunSection), Qt::CaseInsensitive) == 0;
}

// Carries the current place and section from one line to the next, so lines must come in file
// order. It holds references to the rules, the error list and the settings handler, which must
// outlive it.
class Reader {
 public:
  Reader(const QString& path, CKtOfficeRules& rules, QStringList& errors,
         const CKtCheckFile::SettingLine& setting)
      : m_rules(rules), m_errors(errors), m_setting(setting), m_shown(path) {}

  void line(int number, const QString& raw) {
    // Set before anything can fail: faults, sections, rules and settings of this line all take
    // their place from it, as in "office.ini:12".
    m_where = QStringLiteral("%1:%2").arg(m_shown).arg(number);
    const QString text = raw.trimmed();
    // Comments are whole lines only: in `A = B ; note` the value is "B ; note". A pattern that
    // begins with "#" or ";" has to be quoted.
    if (text.isEmpty() || text.startsWith(QLatin1Char(';')) || text.startsWith(QLatin1Char('#')))
      return;
    if (text.startsWith(QLatin1Char('['))) {
      if (!text.endsWith(QLatin1Char(']')) || text.size() < 3) {
        fault(QCoreApplication::translate("CKtCheckFile",
                                          "a section of the form [NAME] expected, found \"%1\"")
                  .arg(text));
        return;
      }
      section(text.mid(1, text.size() - 2).trimmed());
      return;
    }
    int eq = equalsAt(text);
    if (eq < 0) {
      fault(QCoreApplication::translate("CKtCheckFile",
                                        "a line of the form KEY = VALUE expected, found \"%1\"")
                .arg(text));
      return;
    }
    const QString key = CKtCheckFile::unquoted(text.left(eq));
    // The value keeps its quotes here: a settings handler can then still tell a quoted comma from
    // a separator, as listOf does, and rule() unquotes for itself.
    const QString value = text.mid(eq + 1).trimmed();
    if (m_section.isEmpty()) {
      fault(QCoreApplication::translate("CKtCheckFile",
                                        "\"%1\" stands before any section ([check] or a category)")
                .arg(key));
    } else if (isRunSection(m_section)) {
      // Without a handler the run settings are skipped without a fault, so the same file can be
      // read for its rules alone.
      if (!m_setting) return;
      const QString problem = m_setting(key, value, m_where);
      if (!problem.isEmpty()) fault(problem);
    } else {
      rule(key, value, text);
    }
  }

 private:
  // Only records the fault; reading goes on, so one pass can report several bad lines.
  void fault(const QString& what) { m_errors << m_where + QStringLiteral(": ") + what; }

  void section(const QString& name) {
    m_section = name;
    m_category = isRunSection(name) ? nullptr : &m_rules.section(name, m_where);
  }

  // Reached only under a category heading, since line() turns away lines before any section and
  // sends run settings to the handler; m_category is therefore not null here.
  void rule(const QString& key, const QString& rawValue, const QString& text) {
    const QString value = CKtCheckFile::unquoted(rawValue);
    if (key.isEmpty() || value.isEmpty()) {
      fault(QCoreApplication::translate(
                "CKtCheckFile",
                "a rule of the form PATTERN = STANDARD NAME (or allow = PATTERN) expected, "
                "found \"%1\"")
                .arg(text));
      return;
    }
    CKtNameRule r;
    r.text = key + QStringLiteral(" = ") + value;
    r.where = m_where;
    QString error;
    // A quoted key is a pattern even when it reads "allow".
    const bool quotedKey = text.startsWith(QLatin1Char('"'));
    // Case counts: `Allow = X` is a translation of the name "Allow", not an allowed pattern.
    if (!quotedKey && key == QLatin1String("allow")) {
      r.pattern = CKtOfficeRules::wildcardPattern(value, error);
      if (error.isEmpty()) m_category->allowed.append(r);
    } else if (!quotedKey && key == QLatin1String("allow-regex")) {
      r.pattern = CKtOfficeRules::regexPattern(value, error);
      if (error.isEmpty()) m_category->allowed.append(r);
    } else {
      // `WAND* = WALL` makes the pattern from "WAND*" and takes "WALL" as the standard name. A
      // rule is appended only when its pattern is good, in file order.
      r.pattern = CKtOfficeRules::wildcardPattern(key, error);
      r.standardName = value;
      if (error.isEmpty()) m_category->translations.append(r);
    }
    // Both texts go into one arg() call, so a "%2" within the line itself is not taken for a place
    // marker.
    if (!error.isEmpty())
      fault(QCoreApplication::translate("CKtCheckFile", "bad pattern in \"%1\": %2")
                .arg(text, error));
  }

  CKtOfficeRules& m_rules;
  QStringList& m_errors;
  const CKtCheckFile::SettingLine& m_setting;
  QString m_shown;
  QString m_where;
  QString m_section;
  // The category section being read (null in [check]); taken again at every section, since
  // adding one may move the others.
  CKtCategoryRules* m_category = nullptr;
};

}  // namespace

// An explicit setting wins, and "None" turns the search off. Otherwise the first standards file
// with an .ini beside it decides; an empty result means no check file.
QString CKtCheckFile::find(const QString& setting, const QStringList& standardsPaths) {
  const QString named = setting.trimmed();
  if (named.compare(QLatin1String("None"), Qt::CaseInsensitive) == 0) return QString();
  // A file that is named but missing is the setting's fault, which reading it reports.
  if (!named.isEmpty()) return named;
  for (const QString& standards : standardsPaths) {
    const QFileInfo info(standards);
    // Only the last suffix is replaced: "office.v2.dws" looks for "office.v2.ini".
    const QString beside = info.dir().filePath(info.completeBaseName() + QStringLiteral(".ini"));
    if (QFileInfo(beside).isFile()) return beside;
  }
  return QString();
}

// Spaces outside the quotes are dropped and those inside kept. `\"` becomes a plain quote only in
// quoted text, and the size test leaves a lone quote as it is.
QString CKtCheckFile::unquoted(const QString& text) {
  QString t = text.trimmed();
  if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
    return t.mid(1, t.size() - 2).replace(QStringLiteral("\\\""), QStringLiteral("\""));
  }
  return t;
}

// Splits at commas outside quotes: `A, "B,C",` gives "A" and "B,C", the empty item after the last
// comma being removed.
QStringList CKtCheckFile::listOf(const QString& value) {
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
  items.removeAll(QString());
  return items;
}

// Earlier rules are dropped first, so a file that cannot be opened leaves just the path. After
// faulty lines the result is false, but the good rules remain in `rules`.
bool CKtCheckFile::read(const QString& path, CKtOfficeRules& rules, QStringList& errors,
                        const SettingLine& setting) {
  rules = CKtOfficeRules();
  rules.path = path;
  if (QFileInfo(path).isDir()) {
    errors << QCoreApplication::translate("CKtCheckFile", "check file %1: is a folder").arg(path);
    return false;
  }
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
    errors << QCoreApplication::translate("CKtCheckFile", "check file %1: %2")
                  .arg(path, in.exists() ? in.errorString()
                                         : QCoreApplication::translate("CKtCheckFile",
                                                                       "there is no such file"));
    return false;
  }
  QTextStream text(&in);
  // Has to precede the first read, or the text would be decoded with the locale's encoding.
  text.setCodec("UTF-8");
  // The list may already hold errors from elsewhere; only those added from here on make this read
  // fail.
  const int before = errors.size();
  Reader reader(path, rules, errors, setting);
  // Raised before each line is handled, so the first is 1; blank and comment lines count too.
  int number = 0;
  while (!text.atEnd()) reader.line(++number, text.readLine());
  return errors.size() == before;
}
