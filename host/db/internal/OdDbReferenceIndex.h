// The users of every object, built once and kept current as objects change (internal).
#pragma once

#include "db/DbExport.h"
#include "db/OdString.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/OdDbUserList.h"
#include "db/internal/References.h"

#include <cstdint>
#include <initializer_list>
#include <map>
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
class KT_DB_EXPORT OdDbReferenceIndex {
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

  /// For a redirect: the user's references to one record are about to become references
  /// to another and nothing else of it changes, so the objectWillChange its opening for
  /// write brings is skipped; userMoved then moves it between the two lists, before the
  /// user is closed. `alsoUsedTo`: it referred to `to` already.
  void userWillMove(OdDbStub* user) { m_moving = user; }
  void userMoved(OdDbStub* user, OdDbStub* from, OdDbStub* to, bool alsoUsedTo);

  /// How many live objects refer to the target.
  std::size_t count(const OdDbStub* target) const;
  /// Those objects, in handle order.
  std::vector<OdDbStub*> users(const OdDbStub* target);
  /// Every object that uses the name (key: odNameKey) of the table: the users of its
  /// records (erased ones included) and of the name when no record has it.
  std::vector<OdDbStub*> usersOfName(OdDbTableKind table, const std::string& key);
  /// Every object that uses a name of the table that no record has.
  std::vector<OdDbStub*> usersOfMissingNames(OdDbTableKind table);

 private:
  using NameKey = std::pair<int, std::string>;  // table, odNameKey
  /// What an object refers to: targets, and names that name nothing.
  struct Refs {
    std::vector<OdDbStub*> targets;
    std::vector<NameKey> unresolved;
  };
  void collect(OdDbStub* s, kt::refs::NameResolver& names, Refs& out);
  void build();

  OdDbDatabaseImpl& m_db;
  OdDbStub* m_moving = nullptr;
  std::unordered_map<const OdDbStub*, OdDbUserList> m_users;
  std::map<NameKey, OdDbUserList> m_unresolved;
};

/// Keeps the reference index true around a change of what some names of a table name:
/// the users of the names are taken out on construction and put back on destruction
/// (also when the change raised). Does nothing when the database has no index yet.
class KT_DB_EXPORT OdDbNameChangeScope {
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
