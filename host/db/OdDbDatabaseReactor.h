// Notifications a database sends about its objects.
#pragma once

#include "db/DbExport.h"
#include "db/OdRxObject.h"

class OdDbDatabase;
class OdDbObject;
class OdDbObjectId;

/// Receives object events of the databases it is attached to. Handlers run on the thread
/// that changed the object; they may open other objects but must not erase the object
/// they are told about.
class KT_DB_EXPORT OdDbDatabaseReactor : public OdRxObject {
 public:
  /// An object was added to the database (still open, usually for write).
  virtual void objectAppended(const OdDbDatabase* db, const OdDbObject* obj);
  /// A write-opened object is about to change for the first time since it was opened.
  virtual void objectOpenedForModify(const OdDbDatabase* db, const OdDbObject* obj);
  /// A changed object was closed.
  virtual void objectModified(const OdDbDatabase* db, const OdDbObject* obj);
  /// An object was erased (erased true) or unerased (false).
  virtual void objectErased(const OdDbDatabase* db, const OdDbObject* obj, bool erased);
  /// A header variable was changed.
  virtual void headerSysVarChanged(const OdDbDatabase* db, const OdString& name);
  /// The database is about to be destroyed: the reactor is detached afterwards.
  virtual void goodbye(const OdDbDatabase* db);
  /// True when the reactor can be told of an entity the database changed in its bytes,
  /// without opening it (references re-pointed by redirectUsers), by its id alone. While
  /// any attached reactor answers false (the default), such changes open the entity and
  /// come through objectOpenedForModify and objectModified like any other.
  virtual bool takesChangesById() const;
  /// An entity changed in its bytes; called once per change, and only when
  /// takesChangesById() is true.
  virtual void entityModifiedById(const OdDbDatabase* db, const OdDbObjectId& id);
};
