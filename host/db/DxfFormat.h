// What the first bytes of a file say about its format.
#pragma once

#include "db/DbExport.h"

#include <string_view>

/// True for the 22-byte sentinel that opens binary DXF files ("... Binary DXF", CR, LF,
/// SUB, NUL), or for "Binary DXF", CR, LF, SUB anywhere in the first 64 bytes.
KT_DB_EXPORT bool odDbIsBinaryDxf(std::string_view head);
/// True for binary drawings (DWG and its relatives), which start with their version
/// ("AC1032", "AC1.40", "MC0.0").
KT_DB_EXPORT bool odDbIsDwg(std::string_view head);
