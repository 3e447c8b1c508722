// Matching names against the translation and naming rules of a check file.
#include "kernel/CKtOfficeRules.h"

#include <QCoreApplication>

#include <map>

#include "kernel/CKtStdsPlugins.h"

namespace {

// Decides what a check file's rules say about a name. The static pattern builders turn rule text
// into anchored expressions, section() gathers the rules by category, and rulesFor() picks the
// category whose rules are then tried in order until one matches. The match below adds no
// anchoring of its own, so a whole-name match depends on the pattern having been built anchored.
// Lookups return pointers into the vectors, which stay usable only while those vectors are
// unchanged.
bool matchesWhole(const QRegularExpression& re, const QString& name) {
  return re.match(name).hasMatch();
}

}  // namespace

// Order matters: with "WALL* = A-WALL" ahead of a rule for "WALL-EXT", the name "WALL-EXT" gets
// A-WALL and the later rule is not reached.
const CKtNameRule* CKtCategoryRules::translationFor(const QString& name) const {
  for (const CKtNameRule& r : translations) {
    if (matchesWhole(r.pattern, name)) return &r;
  }
  return nullptr;
}

const CKtNameRule* CKtCategoryRules::allowedBy(const QString& name) const {
  for (const CKtNameRule& r : allowed) {
    if (matchesWhole(r.pattern, name)) return &r;
  }
  return nullptr;
}

const CKtCategoryRules* CKtOfficeRules::rulesFor(const QString& category) const {
  for (const CKtCategoryRules& c : categories) {
    if (c.category.compare(category, Qt::CaseInsensitive) == 0) return &c;
  }
  return nullptr;
}

const CKtCategoryRules* CKtOfficeRules::rulesFor(CKtStdsPlugins& plugin) const {
  const QStringList names = plugin.names();
  // Walks the sections and not the plug-in's names, so if two sections name the same category
  // under different names, the earlier one is returned.
  for (const CKtCategoryRules& c : categories) {
    if (names.contains(c.category, Qt::CaseInsensitive)) return &c;
  }
  return nullptr;
}

// Checks the sections against the plug-ins given; null entries are skipped. An empty result means
// that each section names a category of its own.
QStringList CKtOfficeRules::unknownCategories(
    const std::list<OdSmartPtr<CKtStdsPlugins>>& plugins) const {
  QStringList shown, keys, faults;
  for (const OdSmartPtr<CKtStdsPlugins>& p : plugins) {
    if (p.isNull()) continue;
    shown << p->CategoryName().toQString();
    keys << p->Key().toQString();
  }
  // Which section named each category first: two would be two lists of rules for one.
  std::map<CKtStdsPlugins*, const CKtCategoryRules*> named;
  for (const CKtCategoryRules& c : categories) {
    CKtStdsPlugins* plugin = nullptr;
    for (const OdSmartPtr<CKtStdsPlugins>& p : plugins) {
      if (!p.isNull() && p->names().contains(c.category, Qt::CaseInsensitive)) plugin = p.get();
    }
    if (!plugin) {
      faults << QCoreApplication::translate(
                    "CKtOfficeRules", "%1: unknown category [%2]: the categories are %3 (keys: %4)")
                    .arg(c.where, c.category, shown.join(QStringLiteral(", ")),
                         keys.join(QStringLiteral(", ")));
      continue;
    }
    // emplace() leaves an existing entry alone, so a second section for a plug-in gets the first
    // one back for the message. This happens with different names for one category, such as
    // "Dimension Styles" and "dimension-styles"; section() has already merged equal names.
    auto [first, added] = named.emplace(plugin, &c);
    if (!added) {
      faults << QCoreApplication::translate("CKtOfficeRules",
                                            "%1: [%2] names the category of [%3] at %4 again")
                    .arg(c.where, c.category, first->second->category, first->second->where);
    }
  }
  return faults;
}

// The returned reference holds only until another section is appended, which may move the vector's
// content. A section found again keeps the place where it was first written.
CKtCategoryRules& CKtOfficeRules::section(const QString& category, const QString& where) {
  for (CKtCategoryRules& c : categories) {
    if (c.category.compare(category, Qt::CaseInsensitive) == 0) return c;
  }
  categories.append(CKtCategoryRules{category, where, {}, {}});
  return categories.last();
}

QRegularExpression CKtOfficeRules::wildcardPattern(const QString& wildcard, QString& error) {
  if (wildcard.isEmpty()) {
    error = QCoreApplication::translate("CKtOfficeRules", "the pattern is empty");
    // A lone opening parenthesis does not compile, which makes the returned expression invalid on
    // purpose.
    return QRegularExpression(QStringLiteral("("));
  }
  // Only * and ? are special: a name may hold brackets, dots and the like.
  QString re;
  for (QChar c : wildcard) {
    if (c == QLatin1Char('*')) re += QStringLiteral(".*");
    else if (c == QLatin1Char('?')) re += QLatin1Char('.');
    else re += QRegularExpression::escape(QString(c));
  }
  return QRegularExpression(
      QRegularExpression::anchoredPattern(re),
      QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
}

QRegularExpression CKtOfficeRules::regexPattern(const QString& expression, QString& error) {
  // Anchoring wraps the expression in a group, so in "WALL|DOOR" both alternatives must match the
  // whole name.
  QRegularExpression re(QRegularExpression::anchoredPattern(expression),
                        QRegularExpression::CaseInsensitiveOption);
  if (expression.isEmpty()) {
    error = QCoreApplication::translate("CKtOfficeRules", "the regular expression is empty");
  } else if (!re.isValid()) {
    error = QCoreApplication::translate("CKtOfficeRules",
                                        "the regular expression does not compile: %1")
                .arg(re.errorString());
  }
  return re;
}
