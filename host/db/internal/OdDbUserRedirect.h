// Re-pointing the users of one record to another record of its table (internal).
#pragma once

#include "db/DbExport.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/References.h"

#include <string>
#include <unordered_map>
#include <vector>

/// Rewrites the references to `from` in one user at a time, and in the header.
class KT_DB_EXPORT OdDbUserRedirect {
 public:
  OdDbUserRedirect(OdDbDatabaseImpl& db, OdDbStub* from, OdDbStub* to, OdDbTableKind table);

  /// The OdDbUserKinds bit of a user: entity, symbol-table record or other object.
  static unsigned kindOf(const OdDbDatabaseImpl& db, const OdDbStub* user);
  /// True when the user is owned, at any depth, by the block of an external reference.
  /// `blocks` remembers the answer per block record across calls (most users of a record
  /// share a few blocks, and reading a block's flags costs more than the rest of the test).
  static bool inExternalReference(OdDbDatabaseImpl& db, const OdDbStub* user,
                                  std::unordered_map<const OdDbStub*, bool>& blocks);

  /// Makes the user's references to `from` refer to `to`: an entity that nobody has open
  /// and no reactor listens for has the values of those groups replaced in a copy of its
  /// bytes, any other user is opened for write. False (and the user unchanged, not
  /// notified) when it has none.
  bool redirectObject(OdDbStub* user);
  /// Header variables that name `from` name `to`; false when none did.
  bool redirectHeader();

 private:
  enum class BytePath { kChanged, kUnchanged, kNotSuited };
  /// The user's bytes, copied with the new values, become its bytes, as opening, changing
  /// and closing it would leave them (written back as appendTags writes); kNotSuited, and
  /// nothing done, for what writing back would refuse or the groups cannot say (an
  /// implied style).
  BytePath redirectBytes(OdDbStub* user);
  bool bytePathSuits(const OdDbStub* user) const;
  /// The copy in m_bytes becomes the user's bytes.
  BytePath commitBytes(OdDbStub* user, bool alsoUsedTo);
  /// True when writing back the groups of [b, e) would give the same bytes.
  static bool laidOutAsWritten(const char* b, const char* e, const std::string& eol);

  struct ByteSite {
    int group;
    bool byHandle;
    const char* value;  // where the value (trimmed for names) is in the bytes
  };

  OdDbDatabaseImpl& m_db;
  OdDbStub* m_from;
  OdDbStub* m_to;
  OdDbTableKind m_table;
  std::string m_toRaw;     // the name of `to`, in the file's code page
  std::string m_toHandle;  // its handle, as DXF writes it
  kt::refs::NameResolver m_names;  // no record changes while users are redirected
  // For users read from their bytes, which stay where they are (a user's new bytes are a
  // copy): names are remembered by their bytes, with no copy and no allocation per user.
  kt::refs::NameResolver m_byteNames;
  bool m_toFitsLine = true;        // the new values hold no line end
  std::vector<ByteSite> m_byteSites;  // kept across users: no allocation per user
  std::string m_bytes;
  std::vector<OdDbDatabaseReactor*> m_reactors;
};
