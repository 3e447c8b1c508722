// The office's naming and translation rules: which names a category allows beyond its
// standards files, and which standards record a misnamed record is to become.
#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVector>

#include <list>

#include "db/OdRxClass.h"
#include "kernel/KernelExport.h"

class CKtStdsPlugins;

/// One rule of a check file: a pattern of names, and for a translation rule the name of the
/// standards record that replaces a name it matches.
struct KT_KERNEL_EXPORT CKtNameRule {
  QString text;                // as written: "WALL* = A-WALL", "allow = A-*-????"
  QString where;               // "office.ini:12"
  QRegularExpression pattern;  // case-insensitive, anchored
  QString standardName;        // translation rules only
};

/// The rules of one category (a section of the check file, named as the plug-in names the
/// category, compared ignoring case).
struct KT_KERNEL_EXPORT CKtCategoryRules {
  QString category;
  QString where;  // the line of the section, for an unknown category
  QVector<CKtNameRule> translations;
  QVector<CKtNameRule> allowed;

  /// The first translation rule, in order, whose pattern matches the whole name; null when
  /// none does.
  const CKtNameRule* translationFor(const QString& name) const;
  /// The first naming rule that allows the name; null when none does.
  const CKtNameRule* allowedBy(const QString& name) const;
  bool allows(const QString& name) const { return allowedBy(name) != nullptr; }
};

/// Every rule of one check file, by category. Empty (no category) when there is no check
/// file: then nothing is allowed beyond the standards and no rule chooses a candidate.
class KT_KERNEL_EXPORT CKtOfficeRules {
 public:
  /// The check file the rules come from, as it was named; empty without one.
  QString path;
  QVector<CKtCategoryRules> categories;

  bool isEmpty() const { return categories.isEmpty(); }
  /// The rules of `category`, null when the check file has none for it.
  const CKtCategoryRules* rulesFor(const QString& category) const;
  /// The rules of a plug-in's category: the section named by any of its names (its key, its
  /// CategoryName() whatever the language, its class id: CKtStdsPlugins::names()); null when
  /// there is none.
  const CKtCategoryRules* rulesFor(CKtStdsPlugins& plugin) const;
  /// One fault per section that names none of the plug-ins' categories
  /// ("office.ini:12: unknown category [Layer]: the categories are Dimension Styles, ...
  /// (keys: dimension-styles, ...)") or names a category another section named already.
  QStringList unknownCategories(const std::list<OdSmartPtr<CKtStdsPlugins>>& plugins) const;
  /// The section of that name, added (with `where`) when there is none yet: a category
  /// written twice keeps its rules in the order of the file.
  CKtCategoryRules& section(const QString& category, const QString& where);

  /// A pattern with `*` (any run of characters) and `?` (one character), matched against a
  /// whole name without regard to case; invalid (with `error` set) for an empty pattern.
  static QRegularExpression wildcardPattern(const QString& wildcard, QString& error);
  /// A regular expression matched against a whole name without regard to case; invalid
  /// (with `error` set) when it is empty or does not compile.
  static QRegularExpression regexPattern(const QString& expression, QString& error);
};
