// Re-pointing the users of one record to another record of its table (internal).
#pragma once

#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/References.h"

#include <string>
#include <unordered_map>

/// Rewrites the references to `from` in one user at a time, and in the header.
class OdDbUserRedirect {
 public:
  OdDbUserRedirect(OdDbDatabaseImpl& db, OdDbStub* from, OdDbStub* to, OdDbTableKind table);

  /// The OdDbUserKinds bit of a user: entity, symbol-table record or other object.
  static unsigned kindOf(const OdDbDatabaseImpl& db, const OdDbStub* user);
  /// True when the user is owned, at any depth, by the block of an external reference.
  /// `blocks` remembers the answer per block record across calls (most users of a record
  /// share a few blocks, and reading a block's flags costs more than the rest of the test).
  static bool inExternalReference(OdDbDatabaseImpl& db, const OdDbStub* user,
                                  std::unordered_map<const OdDbStub*, bool>& blocks);

  /// Opens the user for write and makes its references to `from` refer to `to`; false
  /// (and the user unchanged, not notified) when it has none.
  bool redirectObject(OdDbStub* user);
  /// Header variables that name `from` name `to`; false when none did.
  bool redirectHeader();

 private:
  OdDbDatabaseImpl& m_db;
  OdDbStub* m_from;
  OdDbStub* m_to;
  OdDbTableKind m_table;
  std::string m_toRaw;     // the name of `to`, in the file's code page
  std::string m_toHandle;  // its handle, as DXF writes it
  kt::refs::NameResolver m_names;  // no record changes while users are redirected
};
