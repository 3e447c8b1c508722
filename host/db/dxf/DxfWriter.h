// Writes a database back as DXF text.
#pragma once

#include <cstddef>
#include <string>

struct OdDbDatabaseImpl;

namespace kt::dxf {

/// Where the text goes, piece by piece.
class DxfSink {
 public:
  virtual ~DxfSink() = default;
  virtual void put(const char* bytes, std::size_t n) = 0;
};

/// The DXF text of the database: what was read and not changed comes out byte for byte.
/// Unchanged parts are handed to the sink straight from the bytes read, in pieces as large
/// as the file allows, so that a file can be written without a copy of the whole text.
void writeDxf(OdDbDatabaseImpl& db, DxfSink& sink);
std::string writeDxf(OdDbDatabaseImpl& db);

}  // namespace kt::dxf
