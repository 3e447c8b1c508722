// The text forms in which checks that compare values as text write reals, colours and refs.
#pragma once

#include "KtStandards/KtStandardsExport.h"
#include "db/OdCmColor.h"
#include "db/OdDbObjectId.h"
#include "db/OdRxClass.h"
#include "kernel/CKtString.h"

namespace kt::stds {

/// A real with four decimals, trailing zeros trimmed down to one decimal ("2.5", "3.0",
/// "-0.0"); from 1e6 in magnitude, and for a value that is not a number, "%.4E"
/// ("2.5000E+06"). The decimal point is always a full stop.
KT_STANDARDS_EXPORT CKtString realText(double value);
/// "true" or "false".
KT_STANDARDS_EXPORT CKtString boolText(bool value);
/// A text as it is; an empty text as two double quotation marks, so that an empty value is
/// never shown as nothing.
KT_STANDARDS_EXPORT CKtString quotedText(const CKtString& value);
/// The name of the record an id refers to, the same in any drawing: "Null" for a null or
/// erased id, the record's name for a symbol-table record, "<ClassName>" for anything else.
KT_STANDARDS_EXPORT CKtString referenceText(const OdDbObjectId& id);
/// "<" + the class name + ">"; "<>" for null.
KT_STANDARDS_EXPORT CKtString classText(const OdRxClass* cls);
/// By method: "ByLayer", "ByBlock", the translated "Foreground" and "None", the display
/// name of an indexed colour, the translated "ByColor" followed by " rR:gG:bB" for a true
/// colour, "???" for any other method.
KT_STANDARDS_EXPORT CKtString colorText(const OdCmColor& color);

}  // namespace kt::stds
