// Dimension styles and arrow blocks for the dimension style tests.
#pragma once

#include "db/OdDbDatabase.h"
#include "db/OdDbDimStyleTableRecord.h"

#include <string>
#include <utility>
#include <vector>

namespace kt::test {

/// A dimension style: its name and the numeric variables that differ from the defaults
/// (colours by index).
struct DimStyleSpec {
  std::string name;
  std::vector<std::pair<std::string, double>> values;
};

/// Adds the style (or changes the existing one of that name); the style, open for read.
OdDbDimStyleTableRecordPtr addDimStyle(OdDbDatabase* db, const DimStyleSpec& spec);
/// The style of that name, open for read; null when none.
OdDbDimStyleTableRecordPtr dimStyle(OdDbDatabase* db, const std::string& name);
void renameDimStyle(OdDbDatabase* db, const std::string& from, const std::string& to);
/// A block with one line on `layer` (made when missing), for use as an arrow.
OdDbObjectId addArrowBlock(OdDbDatabase* db, const std::string& name,
                           const std::string& layer = "0");

}  // namespace kt::test
