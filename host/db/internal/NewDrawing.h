// The text of a new drawing (internal).
#pragma once

#include "db/DbExport.h"

#include <string>

namespace kt {
/// A DXF 2018 drawing with the tables, blocks and objects every drawing needs.
KT_DB_EXPORT std::string newDrawingDxf();
}  // namespace kt
