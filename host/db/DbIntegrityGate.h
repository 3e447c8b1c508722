// The integrity gate of a fix: the faults a change added, found by checking what it touched.
#pragma once

#include "db/DbExport.h"
#include "db/DbIntegrityCheck.h"
#include "db/OdDbObjectId.h"

#include <memory>
#include <vector>

class OdDbDatabase;

/// Watches a drawing from construction to destruction and tells which faults the changes
/// made meanwhile added. Each object is checked before its first change, and so is every
/// object whose soundness hangs on it (the users of a record erased or renamed, of a name
/// that comes to name another record, the entries of a dictionary); they are checked again
/// when asked. What it costs follows what changed, not the size of the drawing: an entity
/// whose reference to a record is re-pointed to another live record of the table in its
/// bytes is not looked at, as that cannot add a fault. The answer is what
/// odDbNewFaults(odDbIntegrityFaults before, after) gives, for the objects checked.
/// One gate watches a drawing at a time; the drawing must outlive it.
class KT_DB_EXPORT OdDbIntegrityGate {
 public:
  explicit OdDbIntegrityGate(OdDbDatabase* db);
  ~OdDbIntegrityGate();
  OdDbIntegrityGate(const OdDbIntegrityGate&) = delete;
  OdDbIntegrityGate& operator=(const OdDbIntegrityGate&) = delete;

  /// The faults the changes since construction added, by kind and object.
  std::vector<OdDbIntegrityFault> newFaults();
  /// The symbol-table records added, changed or erased since construction (renamed ones
  /// among them), and those that name a record renamed, added or erased meanwhile, in the
  /// order they were first met.
  std::vector<OdDbObjectId> changedRecords() const;
  /// How many objects were checked before their change (a figure for benchmarks).
  std::size_t objectsWatched() const;

 private:
  class Watch;
  std::unique_ptr<Watch> m_watch;
};
