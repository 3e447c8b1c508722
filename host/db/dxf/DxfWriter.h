// Writes a database back as DXF text.
#pragma once

#include "db/DbExport.h"

#include <cstddef>
#include <string>

struct OdDbDatabaseImpl;

namespace kt::dxf {

/// Where the text goes, piece by piece.
class KT_DB_EXPORT DxfSink {
 public:
  virtual ~DxfSink() = default;
  virtual void put(const char* bytes, std::size_t n) = 0;
};

/// The DXF text of the database: what was read and not changed comes out byte for byte.
/// Unchanged parts are handed to the sink straight from the bytes read, in pieces as large
/// as the file allows, so that a file can be written without a copy of the whole text.
KT_DB_EXPORT void writeDxf(OdDbDatabaseImpl& db, DxfSink& sink);
KT_DB_EXPORT std::string writeDxf(OdDbDatabaseImpl& db);

/// Where a file differs from what writeDxf writes of the database now; empty when it holds
/// exactly that. Compares the bytes as the writer makes them with the file's (read back in
/// pieces into one buffer, nothing parsed), and looks at every group written from memory
/// for a line end in its value, which would read back as other groups. Raises
/// std::system_error when the file cannot be read.
KT_DB_EXPORT std::string verifyDxf(OdDbDatabaseImpl& db, int fd);

}  // namespace kt::dxf
