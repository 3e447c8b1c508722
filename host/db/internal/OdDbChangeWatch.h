// What is told of every change of a database before it is made (internal).
#pragma once

#include "db/DbExport.h"
#include "db/internal/OdDbDatabaseImpl.h"

#include <string>

/// Told of each change before it is made, so that it can look at the object as it was:
/// the integrity gate of a fix, which checks only what changed. A database has at most
/// one; the calls come before the users index hears of the change.
class KT_DB_EXPORT OdDbChangeWatch {
 public:
  virtual ~OdDbChangeWatch() = default;
  /// The object's groups are about to change (opened for write, rewritten in place, handed
  /// over, a table's count or list following its records).
  virtual void objectWillChange(OdDbStub* s) = 0;
  /// The object is about to be erased (`erasing`) or unerased, with what it owns.
  virtual void objectWillBeErased(OdDbStub* s, bool erasing) = 0;
  /// What the name (key: odNameKey) names in the table is about to change: a record of
  /// that name is added, renamed to it or from it, erased or unerased.
  virtual void nameWillChange(OdDbTableKind table, const std::string& key) = 0;
  /// A new object is in the database (open for write, its groups still to be set).
  virtual void objectAppended(OdDbStub* s) = 0;
};
