// The rules of the integrity check, object by object (internal): shared by the check of a
// whole drawing and by the gate that checks only what a change touched.
#pragma once

#include "db/DbExport.h"
#include "db/DbIntegrityCheck.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/References.h"

#include <string>
#include <utility>
#include <vector>

namespace kt::integrity {

using Faults = std::vector<OdDbIntegrityFault>;

/// A block reference: the block record that holds the INSERT, the one it inserts.
using InsertEdge = std::pair<OdDbStub*, OdDbStub*>;

/// The faults whose subject is the object: its references, its owner, its BLOCK; none for
/// an erased or virtual object (which no file holds). An INSERT's block goes to `inserts`.
/// `names`, when given, remembers the records names name (for a walk that changes none).
KT_DB_EXPORT
void checkObject(OdDbDatabaseImpl& db, OdDbStub* s, Faults& out,
                 std::vector<InsertEdge>* inserts = nullptr,
                 kt::refs::NameResolver* names = nullptr);
/// One fault per cycle of blocks that insert themselves or one another, found without
/// recursion (a chain of blocks may be thousands deep): its subject is the block of the
/// cycle with the lowest handle.
KT_DB_EXPORT
void checkBlockCycles(OdDbDatabaseImpl& db, const std::vector<InsertEdge>& inserts,
                      Faults& out);
/// The fault of the cycle the block is in, if it is in one, found by following the block
/// references from it (only the blocks it reaches are read).
KT_DB_EXPORT void checkCycleThrough(OdDbDatabaseImpl& db, OdDbStub* block, Faults& out);
/// The records of the table filed under the name key (odNameKey) other than the first:
/// look-ups find the first only.
KT_DB_EXPORT
void checkName(OdDbDatabaseImpl& db, OdDbTableKind table, const std::string& key,
               Faults& out);

}  // namespace kt::integrity
