// Who refers to what: the index behind purge and the integrity check (internal).
#pragma once

#include "db/OdDbObjectId.h"

#include <functional>
#include <unordered_map>
#include <vector>

struct OdDbDatabaseImpl;
struct OdDbStub;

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
