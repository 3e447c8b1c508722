// Writes a database back as DXF text.
#pragma once

#include <string>

struct OdDbDatabaseImpl;

namespace kt::dxf {

/// The DXF text of the database: what was read and not changed comes out byte for byte.
std::string writeDxf(OdDbDatabaseImpl& db);

}  // namespace kt::dxf
