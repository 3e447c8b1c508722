// The users of every object, built once and kept current as objects change (internal).
#pragma once

#include "db/OdString.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/References.h"

#include <cstdint>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

/// Which live objects refer to each object (owner and reactor links excluded), by handle
/// or by record name, and which use a name that no live record has. Built in one pass over
/// the drawing; afterwards an object's references are taken out before it changes and put
/// in again after, and the users of a name are taken out and put back around a change of
/// what the name names (a record added, renamed, erased, unerased or handed over).
/// Invariant: an object is in the index (kStubIndexed) exactly with the references its
/// groups have now.
class OdDbReferenceIndex {
 public:
  explicit OdDbReferenceIndex(OdDbDatabaseImpl& db);

  /// Before a change: the object's references are taken out (nothing when not in).
  void objectWillChange(OdDbStub* s);
  /// After a change: the object's references are put in (nothing when erased, virtual,
  /// open for write or already in).
  void objectChanged(OdDbStub* s);
  /// Takes out every object that uses the name (key: odNameKey) of the table: users of
  /// each record of the name, erased ones included, and of the name when no record has it.
  /// The caller puts them back with objectChanged after the change.
  std::vector<OdDbStub*> takeOutUsersOfName(OdDbTableKind table, const std::string& key);

  /// How many live objects refer to the target.
  std::size_t count(const OdDbStub* target) const;
  /// Those objects, in handle order.
  std::vector<OdDbStub*> users(const OdDbStub* target);

 private:
  /// Users of one target: a vector in handle order where taken-out entries are marked
  /// (low bit of the pointer) until the next compaction, and a set of those put in since.
  /// Taking out and putting in cost a logarithm, even for a layer with 100,000 users.
  struct ByHandle {
    bool operator()(const OdDbStub* a, const OdDbStub* b) const {
      return a->handle != b->handle ? a->handle < b->handle : a < b;
    }
  };
  struct UserList {
    std::vector<OdDbStub*> sorted;
    std::set<OdDbStub*, ByHandle> added;
    std::size_t dead = 0;
    std::size_t size() const { return sorted.size() - dead + added.size(); }
    void insert(OdDbStub* u);
    void remove(OdDbStub* u);
    void normalize();
  };
  using NameKey = std::pair<int, std::string>;  // table, odNameKey
  /// What an object refers to: targets, and names that name nothing.
  struct Refs {
    std::vector<OdDbStub*> targets;
    std::vector<NameKey> unresolved;
  };
  void collect(OdDbStub* s, kt::refs::NameResolver& names, Refs& out);
  void build();

  OdDbDatabaseImpl& m_db;
  std::unordered_map<const OdDbStub*, UserList> m_users;
  std::map<NameKey, UserList> m_unresolved;
};

/// Keeps the reference index true around a change of what some names of a table name:
/// the users of the names are taken out on construction and put back on destruction
/// (also when the change raised). Does nothing when the database has no index yet.
class OdDbNameChangeScope {
 public:
  OdDbNameChangeScope(OdDbDatabaseImpl& db, OdDbStub* record,
                      std::initializer_list<OdString> names);
  ~OdDbNameChangeScope() { finish(); }
  /// Puts the users back now (before reactors hear of the change).
  void finish();
  OdDbNameChangeScope(const OdDbNameChangeScope&) = delete;
  OdDbNameChangeScope& operator=(const OdDbNameChangeScope&) = delete;
  /// The objects taken out: every object that may use one of the names.
  const std::vector<OdDbStub*>& users() const { return m_users; }

 private:
  OdDbDatabaseImpl& m_db;
  std::vector<OdDbStub*> m_users;
};
