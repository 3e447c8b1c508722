// Viewport, view, UCS and registered-application records, and application registration.
#include "db/OdDbPlainTableRecords.h"

#include "db/OdDbDatabase.h"
#include "db/OdDbRegApp.h"

#define KT_DEFINE_PLAIN_RECORD(Record)                                             \
  OdSmartPtr<Record> Record::createObject() {                                      \
    OdSmartPtr<Record> p(new Record);                                              \
    p->initNewTags();                                                              \
    return p;                                                                      \
  }                                                                                \
  void Record::initNewTags() { initRecordTags(); }

KT_DEFINE_PLAIN_RECORD(OdDbViewportTableRecord)
KT_DEFINE_PLAIN_RECORD(OdDbViewTableRecord)
KT_DEFINE_PLAIN_RECORD(OdDbUCSTableRecord)
KT_DEFINE_PLAIN_RECORD(OdDbRegAppTableRecord)
#undef KT_DEFINE_PLAIN_RECORD

OdDbObjectId odDbRegisterApp(OdDbDatabase* db, const OdString& appName) {
  // The look-up opens the table for read, so registering a name the drawing already has does not
  // put the table in write mode.
  OdSmartPtr<OdDbSymbolTable> table = db->getRegAppTableId().openObject();
  OdDbObjectId id = table->getAt(appName);
  if (!id.isNull()) return id;
  table = db->getRegAppTableId().openObject(OdDb::kForWrite);
  OdDbRegAppTableRecordPtr rec = OdDbRegAppTableRecord::createObject();
  // The name must be set before add, which rejects an unnamed record of this type. With no owner
  // yet, setName just writes the group 2 tag.
  rec->setName(appName);
  return table->add(rec);
}
