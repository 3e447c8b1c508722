// Helpers shared by the drawing-database tests: fixtures, records and error texts.
#pragma once

#include "db/OdDbDatabase.h"
#include "db/OdDbObjectId.h"
#include "db/OdError.h"
#include "db/OdString.h"

#include <functional>
#include <string>
#include <vector>

class OdDbSymbolTableRecord;

namespace kt::test {

/// A file of the vendored corpus (tests/data/corpus/...).
std::string corpusPath(const std::string& relative);
/// A fixture of these tests (tests/data/db/...).
std::string dbDataPath(const std::string& name);

/// Reads DXF text; the name appears in error texts.
OdDbDatabasePtr readText(const std::string& text, const std::string& name = "fixture.dxf");

/// What running `f` raised: the OdError's code and text; code eOk when nothing was raised.
struct Raised {
  OdResult code = eOk;
  std::string text;
  long line = 0;  // for file-format errors
};
Raised raisedBy(const std::function<void()>& f);

/// New records, appended to their table and closed. Names must be new.
OdDbObjectId addLayer(OdDbDatabase* db, const OdString& name);
OdDbObjectId addLinetype(OdDbDatabase* db, const OdString& name, double dash = 0.5);
OdDbObjectId addTextStyle(OdDbDatabase* db, const OdString& name, const char* font = "txt.shx");
OdDbObjectId addDimStyle(OdDbDatabase* db, const OdString& name);
/// A block definition with one generic entity on `entityLayer` ("0" when empty).
OdDbObjectId addBlock(OdDbDatabase* db, const OdString& name, const OdString& entityLayer = "");
/// A generic entity in model space on the layer.
OdDbObjectId addEntity(OdDbDatabase* db, const OdString& layer = "0");

/// The record of that name in the table, null when none.
OdDbObjectId recordId(OdDbDatabase* db, OdDbObjectId (OdDbDatabase::*table)() const,
                      const OdString& name);

/// The name of a record, "(null)" for a null or erased id.
OdString recordName(const OdDbObjectId& id);

/// Lines of `a` and `b` that differ, as "-old" / "+new" texts (a plain line diff).
std::vector<std::string> changedLines(const std::string& a, const std::string& b);

}  // namespace kt::test
