// The names under which lineweights are stored, shown and compared.
#pragma once

#include "KtStandards/KtStandardsExport.h"
#include "db/OdDb.h"
#include "kernel/CKtString.h"

/// "ByLayer", "ByBlock", "Default" (translated), "0.00 mm" .. "2.11 mm"; empty for a value
/// that is not a standard lineweight.
KT_STANDARDS_EXPORT CKtString ConvertLineweightToName(OdDb::LineWeight value);
/// Parses a name: a text contained in exactly one of "ByBlock", "ByLayer", "ByDefault"
/// (ignoring case) gives that value; a text in two or three of them (or empty) gives false.
/// Otherwise the numeric names are compared ignoring case; no match leaves `value` as it was
/// and still returns true.
KT_STANDARDS_EXPORT bool convertStringToLineweight(CKtString& text, OdDb::LineWeight& value);
