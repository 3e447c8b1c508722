// Viewport, view, UCS and registered-application records, and application registration.
#include "db/OdDbPlainTableRecords.h"

#include "db/OdDbDatabase.h"
#include "db/OdDbRegApp.h"

// Generates the runtime classes and the few methods of four record types that differ only in DXF
// name and subclass marker, and registers application names. createObject gives a record its
// initial tags but no table; it joins a drawing through OdDbSymbolTable::add, as odDbRegisterApp
// shows.
#define KT_DEFINE_PLAIN_RECORD(Record, Table, DxfName, Subclass)                   \
  KT_RX_DEFINE_BUILTIN_CLASS(Record, OdDbSymbolTableRecord,                        \
                             &odrxCreateInstance<Record>, DxfName)                 \
  KT_RX_DEFINE_BUILTIN_CLASS(Table, OdDbSymbolTable, nullptr, "")                  \
  OdSmartPtr<Record> Record::createObject() {                                      \
    OdSmartPtr<Record> p(new Record);                                              \
    p->initNewTags();                                                              \
    return p;                                                                      \
  }                                                                                \
  void Record::initNewTags() { initRecordTags(DxfName, Subclass); }                \
  const char* Record::recordSubclass() const { return Subclass; }

KT_DEFINE_PLAIN_RECORD(OdDbViewportTableRecord, OdDbViewportTable, "VPORT",
                       "AcDbViewportTableRecord")
KT_DEFINE_PLAIN_RECORD(OdDbViewTableRecord, OdDbViewTable, "VIEW", "AcDbViewTableRecord")
KT_DEFINE_PLAIN_RECORD(OdDbUCSTableRecord, OdDbUCSTable, "UCS", "AcDbUCSTableRecord")
KT_DEFINE_PLAIN_RECORD(OdDbRegAppTableRecord, OdDbRegAppTable, "APPID",
                       "AcDbRegAppTableRecord")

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
