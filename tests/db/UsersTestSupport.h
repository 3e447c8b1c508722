// Helpers of the users-index tests: the users recomputed by a walk over every object.
#pragma once

#include "db/OdDbDatabase.h"

#include <string>
#include <vector>

namespace kt::test {

/// Expects usersOf of every object of the drawing to list what a walk over every live
/// object finds (each object's references recomputed from its groups).
void expectUsersMatchScan(OdDbDatabase* db);
/// The first live object of the DXF type, in handle order; null when none.
OdDbObjectId firstOfType(OdDbDatabase* db, const char* type);
/// The layer of that name, null when none.
OdDbObjectId layerId(OdDbDatabase* db, const char* name);
/// An R12 drawing of `entities` LINEs and TEXTs on 40 layers (two with a dashed linetype),
/// texts on five styles or none, every 97th entity on a layer the table lacks: big enough
/// for the index to be built on several threads.
std::string generatedDrawing(int entities);
/// The drawings of tests/data/db and tests/data/corpus that read without an error.
std::vector<std::string> readableDrawings();

}  // namespace kt::test
