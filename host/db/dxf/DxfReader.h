// Reads the bytes of an ASCII DXF file into a database's layout and stubs.
#pragma once

#include "db/DbExport.h"

#include <string>
#include <string_view>

struct OdDbDatabaseImpl;

namespace kt::dxf {

/// Fills `db` from `db.source`. Only what every later step needs is looked at now
/// (structure, handles, owners, table records); entities and objects are read from
/// their bytes when first opened. Raises OdError / OdError_FileFormat for bad input.
KT_DB_EXPORT void readDxf(OdDbDatabaseImpl& db);

/// Refuses what is not ASCII DXF (binary DXF, DWG, empty files) with a clear message.
KT_DB_EXPORT void checkAsciiDxf(std::string_view bytes, const std::string& fileName);

}  // namespace kt::dxf
