// Who refers to what: the index behind purge and the integrity check (internal).
#pragma once

#include "db/OdDbObjectId.h"
#include "db/internal/OdDbDatabaseImpl.h"

#include <functional>
#include <string_view>
#include <unordered_map>
#include <vector>

/// How many live objects refer to each object, by handle or by record name. Built on
/// first use from every object's groups, then kept current as objects change.
struct OdDbReferenceIndex {
  explicit OdDbReferenceIndex(OdDbDatabaseImpl& db);

  /// Before a change: the object's references are taken out.
  void objectWillChange(OdDbStub* s);
  /// After a change: the object's references are counted again (none when erased).
  void objectChanged(OdDbStub* s);
  int count(const OdDbStub* target) const;

  OdDbDatabaseImpl& db;
  std::unordered_map<const OdDbStub*, int> counts;
  std::unordered_map<const OdDbStub*, bool> counted;  // whose references are in `counts`
};

namespace kt::refs {

/// True for the entity types whose group 3 names their dimension style.
bool usesDimStyle(std::string_view type);
/// The table of the record that group `code` of an object of `type` names by name, or
/// kTableKindCount: an entity's layer, linetype, text style, dimension style or block, a
/// layer's linetype, a table style's text style, the arrow blocks of an R12 dimension
/// style, and the layer names of XDATA (`inXdata`: the group follows a 1001).
OdDbTableKind tableNamedBy(std::string_view type, bool entity, bool inXdata, bool r12, int code);

/// The header variables that name a record, with the record's table.
struct HeaderRecordVar {
  const char* name;
  OdDbTableKind table;
};
inline constexpr HeaderRecordVar kHeaderRecordVars[] = {
    {"$CLAYER", kLayerTable},    {"$CELTYPE", kLtypeTable},  {"$TEXTSTYLE", kStyleTable},
    {"$DIMSTYLE", kDimstyleTable}, {"$DIMTXSTY", kStyleTable}, {"$DIMLTYPE", kLtypeTable},
    {"$DIMLTEX1", kLtypeTable},  {"$DIMLTEX2", kLtypeTable}};

/// Calls `f(target)` for every object the stub's groups refer to (owner and reactor
/// links excluded), by handle or by record name.
void forEachReference(OdDbDatabaseImpl& db, OdDbStub* s,
                      const std::function<void(OdDbStub*)>& f);
/// The objects whose lifetime is tied to the stub's (extension dictionary and what it
/// holds, dictionary entries it owns, a block's entities, sub-entities).
void forEachOwned(OdDbDatabaseImpl& db, OdDbStub* s, const std::function<void(OdDbStub*)>& f);
/// A record was renamed from `oldName`: every reference by name (entities, layers,
/// XDATA layer names, the header's current records) takes the new name.
void renameReferences(OdDbDatabaseImpl& db, OdDbStub* record, const OdString& oldName,
                      const OdString& newName);
/// Records the header variables name (current layer, linetype, styles).
std::vector<OdDbStub*> headerReferences(OdDbDatabaseImpl& db);

}  // namespace kt::refs
