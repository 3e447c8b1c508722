// One compared property of a check, as data: key, label, value type, reader and equality rules.
#pragma once

#include "KtStandards/KtStandardsExport.h"
#include "db/OdDbObject.h"
#include "db/OdResBuf.h"
#include "kernel/CKtString.h"

#include <cstdint>
#include <vector>

/// How two values of a property are compared. A check names one rule for detection, one for
/// choosing candidates and one for the preview, because the layer check (for one) compares
/// colours by index when detecting but whole when offering and previewing.
enum class KtCompare {
  Never,        ///< never counts as a difference (the value is carried, not compared)
  Exact,        ///< same type and the same value; texts case-sensitive, colours whole
  TextNoCase,   ///< texts equal ignoring case (the database's name rule)
  Real,         ///< reals whose difference lies within the row's tolerance, bounds included
  ColorIndex,   ///< colours with the same colour index
};

using KtValues = std::vector<OdResBufPtr>;

/// One row of a check's property table. `read` takes a record of the check's table, of the
/// drawing or of a standards drawing alike, and returns its value as the violation and fix
/// records carry it (never null).
struct KT_STANDARDS_EXPORT CKtStdsProperty {
  const char* key;    ///< stable id, independent of translation ("color")
  const char* label;  ///< the property's name, source text translated in the check's context
  int type;           ///< result-buffer type of the value (OdResBuf::kRtString ...)
  OdResBufPtr (*read)(OdDbObject* record);
  KtCompare detect;   ///< drawing record against the same-named standards record
  KtCompare offer;    ///< a standards record is offered when some row differs by this rule
  KtCompare preview;  ///< a row of the preview when the values differ by this rule
  double tolerance = 0.0;
};

namespace kt::stds {

/// True when the two values are equal by `rule`; two nulls are equal, a null and a value
/// are not (except under Never, where nothing differs).
KT_STANDARDS_EXPORT
bool sameValue(KtCompare rule, const OdResBuf* a, const OdResBuf* b, double tolerance);

/// A key of the values under the rows' offer rules: two value lists that are equal by every
/// rule have the same key, so lists of different keys differ without being compared. Rows
/// compared with a tolerance take no part.
KT_STANDARDS_EXPORT
std::uint64_t offerKey(const std::vector<CKtStdsProperty>& rows, const KtValues& values);

/// The values of every row of `rows` for `record`, in row order.
KT_STANDARDS_EXPORT
KtValues readValues(const std::vector<CKtStdsProperty>& rows, OdDbObject* record);

/// Result-buffer constructors the property readers share.
KT_STANDARDS_EXPORT OdResBufPtr textValue(const CKtString& text);
KT_STANDARDS_EXPORT OdResBufPtr textValue(const OdString& text);
KT_STANDARDS_EXPORT OdResBufPtr realValue(double value);
KT_STANDARDS_EXPORT OdResBufPtr int16Value(int value);
KT_STANDARDS_EXPORT OdResBufPtr int32Value(int value);
KT_STANDARDS_EXPORT OdResBufPtr boolValue(bool value);
KT_STANDARDS_EXPORT OdResBufPtr colorValue(const OdCmColor& color);
/// The text of a value; empty for null or a value that holds no text.
KT_STANDARDS_EXPORT CKtString textOf(const OdResBuf* value);

}  // namespace kt::stds
