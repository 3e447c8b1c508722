// Who refers to what: the references in an object's groups, by handle or by name (internal).
#pragma once

#include "db/DbExport.h"
#include "db/OdDbObjectId.h"
#include "db/internal/OdDbDatabaseImpl.h"

#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kt::refs {

/// True for the entity types whose group 3 names their dimension style.
KT_DB_EXPORT bool usesDimStyle(std::string_view type);
/// The table of the record that group `code` of an object of `type` names by name, or
/// kTableKindCount: an entity's layer (8), linetype (6), text style (7, of any entity, an
/// INSERT's too) and dimension style (3 of dimensions, leaders and tolerances), the block
/// of an INSERT or a DIMENSION (2: a dimension's picture), a layer's linetype, a table
/// style's text styles (7, one per kind of row), the arrow blocks of an R12 dimension style,
/// and the layer names of XDATA (`inXdata`: the group follows a 1001). The users index,
/// renaming, redirecting, copying and the integrity check all go by it.
KT_DB_EXPORT
OdDbTableKind tableNamedBy(std::string_view type, bool entity, bool inXdata, bool r12, int code);

/// A header variable that names a record.
struct KT_DB_EXPORT HeaderRecordVar {
  std::string name;  // "$CLAYER"
  OdDbTableKind table;
  bool arrow;        // an arrow block, named without the block's leading underscore
};
/// Every header variable that names a record: the tables' current records, then the
/// dimension variables that refer to blocks, text styles and linetypes.
KT_DB_EXPORT const std::vector<HeaderRecordVar>& headerRecordVars();

/// One reference in an object's groups.
struct KT_DB_EXPORT Site {
  OdDbStub* target = nullptr;  // null: a name no live record of `table` has
  OdDbTableKind table = kTableKindCount;  // references by name: the table; by handle: none
  std::string_view value;      // the group's value, trimmed for names
  int group = -1;              // place among the object's groups; -1 for the style implied
                               // by a missing group (texts and dimensions use "Standard")
  int code = 0;
};

/// Finds records by the name a group gives, in the file's code page. A cache remembers the
/// answers: only for a walk during which no record is added, renamed or erased.
class KT_DB_EXPORT NameResolver {
 public:
  enum Cache {
    kNoCache,
    kByView,  // remembers the looked-up bytes themselves: no object's groups may change
    kByCopy   // remembers copies of the names: objects' groups may change
  };
  explicit NameResolver(OdDbDatabaseImpl& db, Cache cache = kNoCache);
  /// The live record of the table that the raw (code-page) name names; null when none.
  OdDbStub* find(OdDbTableKind table, std::string_view raw);
  /// With kByView: a number the caller may keep with the name found by the last find (-1
  /// until set), valid until the next find; null in the other modes.
  int32_t* lastSlot() { return m_last; }
  /// What the record type says about its groups (internal to the walk).
  uint8_t typeBits(uint16_t type);

 private:
  /// The names seen, by their bytes: open addressing with the hash kept beside each entry,
  /// as a walk over a big drawing looks up a name or two in every entity.
  struct ViewEntry {
    uint64_t hash = 0;
    const char* text = nullptr;  // null: empty slot
    uint32_t size = 0;
    uint32_t table = 0;
    OdDbStub* record = nullptr;
    int32_t slot = -1;  // the caller's number for the name
  };
  OdDbStub* findByView(OdDbTableKind table, std::string_view raw);

  OdDbDatabaseImpl& m_db;
  Cache m_mode;
  std::vector<ViewEntry> m_byView;
  std::size_t m_viewCount = 0;
  int32_t* m_last = nullptr;
  std::unordered_map<std::string, OdDbStub*> m_byCopy[kTableKindCount];
  std::vector<uint8_t> m_typeBits;  // by type id; 0 = not worked out yet
};

/// Calls `f(site)` for every reference in the stub's groups (owner and reactor links
/// excluded), by handle or by record name, unresolved names included. With `only`, the
/// references by name to other tables are left out (and not looked up).
KT_DB_EXPORT
void forEachSite(OdDbDatabaseImpl& db, OdDbStub* s, NameResolver& names,
                 const std::function<void(const Site&)>& f,
                 OdDbTableKind only = kTableKindCount);
/// The case-insensitive key under which tables file a raw (code-page) name.
KT_DB_EXPORT std::string nameKey(const OdDbDatabaseImpl& db, std::string_view raw);
/// The table whose records `owner` holds; kTableKindCount when it is no symbol table.
KT_DB_EXPORT OdDbTableKind tableOf(const OdDbDatabaseImpl& db, const OdDbStub* owner);

/// Calls `f(target)` for every object the stub's groups refer to (owner and reactor
/// links excluded), by handle or by record name.
KT_DB_EXPORT
void forEachReference(OdDbDatabaseImpl& db, OdDbStub* s,
                      const std::function<void(OdDbStub*)>& f);
/// The objects whose lifetime is tied to the stub's (extension dictionary and what it
/// holds, dictionary entries it owns, a block's entities, sub-entities).
KT_DB_EXPORT
void forEachOwned(OdDbDatabaseImpl& db, OdDbStub* s, const std::function<void(OdDbStub*)>& f);
/// A record was renamed from `oldName`: every reference by name (entities, layers,
/// XDATA layer names, the header's current records) takes the new name.
/// `candidates` are the objects that may name it (the users of the names old and new).
KT_DB_EXPORT
void renameReferences(OdDbDatabaseImpl& db, OdDbStub* record, const OdString& oldName,
                      const OdString& newName, const std::vector<OdDbStub*>& candidates);
/// Records the header variables name (current layer, linetype, styles).
KT_DB_EXPORT std::vector<OdDbStub*> headerReferences(OdDbDatabaseImpl& db);

}  // namespace kt::refs
