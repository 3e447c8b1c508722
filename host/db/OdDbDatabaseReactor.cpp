// Default reactor handlers do nothing.
#include "db/OdDbDatabaseReactor.h"

#include "db/OdDbObjectId.h"

// Empty bodies let a reactor override just the events it needs. Because takesChangesById answers
// false by default, a subclass that overrides only entityModifiedById must override that one too
// before it is called.
void OdDbDatabaseReactor::objectAppended(const OdDbDatabase*, const OdDbObject*) {}
void OdDbDatabaseReactor::objectOpenedForModify(const OdDbDatabase*, const OdDbObject*) {}
void OdDbDatabaseReactor::objectModified(const OdDbDatabase*, const OdDbObject*) {}
void OdDbDatabaseReactor::objectErased(const OdDbDatabase*, const OdDbObject*, bool) {}
void OdDbDatabaseReactor::headerSysVarChanged(const OdDbDatabase*, const OdString&) {}
void OdDbDatabaseReactor::goodbye(const OdDbDatabase*) {}
bool OdDbDatabaseReactor::takesChangesById() const { return false; }
void OdDbDatabaseReactor::entityModifiedById(const OdDbDatabase*, const OdDbObjectId&) {}
