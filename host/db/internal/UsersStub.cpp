// TEMPORARY stand-in until the users index lands.
#include "db/DbReferences.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"

// Finds the users of a record by walking the entities of the blocks and asking odDbRefersTo about
// each. Nothing is remembered between calls, so each costs a pass over the drawing, and
// isReferenced builds the whole list just to see whether it is empty. redirectUsers makes the same
// walk but changes entities as it goes.
OdDbObjectIdArray OdDbDatabase::usersOf(const OdDbObjectId& record) const {
  OdDbObjectIdArray out;
  OdSmartPtr<OdDbSymbolTable> blocks = getBlockTableId().openObject();
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    OdDbBlockTableRecordPtr btr = OdDbBlockTableRecord::cast(it->getRecord());
    for (OdDbObjectIteratorPtr e = btr->newIterator(); !e->done(); e->step()) {
      if (odDbRefersTo(e->objectId(), record)) out.append(e->objectId());
    }
  }
  return out;
}
bool OdDbDatabase::isReferenced(const OdDbObjectId& r) const { return !usersOf(r).isEmpty(); }
int OdDbDatabase::redirectUsers(const OdDbObjectId& from, const OdDbObjectId& to, unsigned, bool) {
  int n = 0;
  OdSmartPtr<OdDbSymbolTable> blocks = getBlockTableId().openObject();
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    OdDbBlockTableRecordPtr btr = OdDbBlockTableRecord::cast(it->getRecord());
    // Blocks from external references are passed over here, though usersOf does report their
    // entities.
    if (btr->isFromExternalReference()) continue;
    for (OdDbObjectIteratorPtr e = btr->newIterator(); !e->done(); e->step()) {
      // Tested by id first, so that entities without the reference are not opened for write.
      if (!odDbRefersTo(e->objectId(), from)) continue;
      OdDbEntityPtr ent = e->entity(OdDb::kForWrite);
      if (ent->layerId() == from) { ent->setLayer(to, false); ++n; }
    }
  }
  return n;
}
