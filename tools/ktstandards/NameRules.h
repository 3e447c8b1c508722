// The translation and naming rules of one category, as a check file writes them.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QVector>

namespace kt::batch {

/// One rule of a check file: a pattern of names, and for a translation rule the name of the
/// standards record that replaces a name it matches.
struct NameRule {
  QString text;          // as written: "WALL* = A-WALL", "allow = A-*-????"
  QString where;         // "office.ini:12"
  QRegularExpression pattern;  // case-insensitive, anchored
  QString standardName;  // translation rules only
};

/// The rules of one category (by the plug-in's name, compared ignoring case).
struct CategoryRules {
  QString category;
  QString where;  // the line of the section, for an unknown category
  QVector<NameRule> translations;
  QVector<NameRule> allowed;

  /// The first translation rule whose pattern matches the whole name; null when none does.
  const NameRule* translationFor(const QString& name) const;
  /// True when a naming rule allows the name.
  bool allows(const QString& name) const;
};

/// A pattern with `*` (any run of characters) and `?` (one character), matched against a
/// whole name without regard to case; invalid (with `error` set) for an empty pattern.
QRegularExpression wildcardPattern(const QString& wildcard, QString& error);
/// A regular expression matched against a whole name without regard to case; invalid (with
/// `error` set) when it does not compile.
QRegularExpression regexPattern(const QString& expression, QString& error);

/// The rules of `category` among `all`, null when there are none.
const CategoryRules* rulesFor(const QVector<CategoryRules>& all, const QString& category);

}  // namespace kt::batch
