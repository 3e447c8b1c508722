// The rules of the integrity check, object by object (internal): shared by the check of a
// whole drawing and by the gate that checks only what a change touched.
#pragma once

#include "db/DbIntegrityCheck.h"
#include "db/internal/OdDbDatabaseImpl.h"

#include <string>
#include <vector>

namespace kt::integrity {

using Faults = std::vector<OdDbIntegrityFault>;

/// The faults whose subject is the object: its references, its owner, its BLOCK; none for
/// an erased or virtual object (which no file holds).
void checkObject(OdDbDatabaseImpl& db, OdDbStub* s, Faults& out);
/// The records of the table filed under the name key (odNameKey) other than the first:
/// look-ups find the first only.
void checkName(OdDbDatabaseImpl& db, OdDbTableKind table, const std::string& key,
               Faults& out);

}  // namespace kt::integrity
