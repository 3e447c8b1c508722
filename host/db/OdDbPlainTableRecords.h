// Viewport, view, UCS and registered-application records: tables the checks need by name.
#pragma once

#include "db/DbExport.h"
#include "db/OdDbSymbolTable.h"

/// The small tables whose records the checks only need by name.
#define KT_DECLARE_PLAIN_RECORD(Record, Table)                \
  class KT_DB_EXPORT Record : public OdDbSymbolTableRecord {  \
    KT_RX_DECLARE_MEMBERS(Record)                             \
   public:                                                    \
    static OdSmartPtr<Record> createObject();                 \
    void initNewTags() override;                              \
    OdDbTableKind tableKind() const override;                 \
  };                                                          \
  using Record##Ptr = OdSmartPtr<Record>;                     \
  class KT_DB_EXPORT Table : public OdDbSymbolTable {         \
    KT_RX_DECLARE_MEMBERS(Table)                              \
  };                                                          \
  using Table##Ptr = OdSmartPtr<Table>;

// Declares four record classes, their four table classes and a smart pointer alias for each, all
// from one macro. Token pasting forms the alias names: OdDbViewTableRecord yields
// OdDbViewTableRecordPtr. The createObject, initNewTags and recordSubclass declared here get their
// bodies from the matching macro in the .cpp, so a further pair needs a line in both places.
KT_DECLARE_PLAIN_RECORD(OdDbViewportTableRecord, OdDbViewportTable)
KT_DECLARE_PLAIN_RECORD(OdDbViewTableRecord, OdDbViewTable)
KT_DECLARE_PLAIN_RECORD(OdDbUCSTableRecord, OdDbUCSTable)
KT_DECLARE_PLAIN_RECORD(OdDbRegAppTableRecord, OdDbRegAppTable)
#undef KT_DECLARE_PLAIN_RECORD
