// The 79 compared properties of a dimension style: keys, labels and text forms, as one table.
#pragma once

#include "KtStandards/CKtStdsProperty.h"
#include "KtStandards/KtStandardsExport.h"
#include "db/OdDbDimStyleTableRecord.h"

#include <QString>

#include <vector>

/// One row of a comparison of two dimension styles: the property's key and both text forms.
struct KT_STANDARDS_EXPORT CompareEntry {
  QString name;
  QString firstValue;
  QString secondValue;
};

/// The dimension style property table. Every value is a text (result-buffer type 5005) in
/// a form that does not depend on the drawing it was read from, so records of two drawings
/// compare directly and two reals that print alike are equal.
class KT_STANDARDS_EXPORT CKtDimStyleProperties {
 public:
  /// The 79 rows in check order: the 78 dimension variables ("DIMADEC" .. "DIMALTMZS"),
  /// then "ANNOTATIVE". Keys are upper case and never translated; rows 74 to 78 have an
  /// empty label.
  static const std::vector<CKtStdsProperty>& table();
  /// The rows (all of them, or only those whose two texts differ) for two records; empty
  /// when either record is null, whatever `all` says.
  static std::vector<CompareEntry> compare(const OdDbDimStyleTableRecord* first,
                                           const OdDbDimStyleTableRecord* second, bool all);
  /// The translated label of a key (compared ignoring case); empty for a key without one.
  static QString descriptionFor(const QString& key);
  /// Whether a variable refers to another record: the four arrow blocks, the text style and
  /// the three linetypes.
  static bool isReference(const kt::dimvars::Def& def);
};
