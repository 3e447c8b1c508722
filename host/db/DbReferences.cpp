// Reference tests on objects' groups, opened or not.
#include "db/DbReferences.h"

#include "db/OdDbDatabase.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/References.h"

bool odDbRefersTo(const OdDbObjectId& object, const OdDbObjectId& target) {
  OdDbStub* s = object.stub();
  OdDbStub* t = target.stub();
  // The null tests come first because the database test reads through both stubs.
  if (!s || !t || !s->db || s->db != t->db) return false;
  bool found = false;
  // A hit stays in found, so references visited after it cannot clear it.
  kt::refs::forEachReference(*s->db->impl(), s, [&](OdDbStub* r) { found = found || r == t; });
  return found;
}
