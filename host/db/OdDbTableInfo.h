// The kinds of symbol table, one row each (OdDbTableList.h): what everyone who reads, writes,
// copies or checks a table needs to know of it.
#pragma once

#include <string_view>

class OdRxClass;

/// The symbol tables, in the order a TABLES section lists them.
enum OdDbTableKind {
#define KT_TABLE(kind, ...) kind,
#include "db/DbExport.h"
#include "db/OdDbTableList.h"
#undef KT_TABLE
  kTableKindCount
};

/// The header variable naming a table's current record ("$CLAYER", group 8, "0" when the
/// header has none).
struct KT_DB_EXPORT OdDbCurrentRecordVar {
  const char* name;  ///< null: the table has no current record
  int code;
  const char* dflt;
};

/// One kind of symbol table.
struct KT_DB_EXPORT OdDbTableInfo {
  OdDbTableKind kind;
  const char* dxfName;         ///< group 2 of its TABLE, and the type of its records
  const char* recordWord;      ///< what messages call a record ("text style")
  const char* recordSubclass;  ///< the marker of its records' own groups
  int handleCode;              ///< the group of a record's handle (105 for dimension styles)
  bool unnamedRecords;         ///< records may have no name
  OdDbCurrentRecordVar current;
  OdRxClass* (*tableClass)();   ///< the table's class; its create() makes a table object
  OdRxClass* (*recordClass)();  ///< the records' class; its create() makes a record
};

/// The row of a kind; `kind` must be below kTableKindCount.
KT_DB_EXPORT const OdDbTableInfo& odDbTable(OdDbTableKind kind);
/// The row whose DXF name is `dxfName` (exact: "LAYER"); null when no table has it.
KT_DB_EXPORT const OdDbTableInfo* odDbTableNamed(std::string_view dxfName);
/// The DXF names of every table, for messages ("VPORT, LTYPE, ..., DIMSTYLE or
/// BLOCK_RECORD").
KT_DB_EXPORT const char* odDbTableNames();
