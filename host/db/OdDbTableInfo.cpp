// The table rows, and the classes of each table and its records made from them.
#include "db/OdDbTableInfo.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbPlainTableRecords.h"
#include "db/OdDbTextStyleTableRecord.h"

#include <cassert>
#include <string>

#define KT_TABLE(kind, Name, dxf, word, sub, handleCode, unnamed, var, code, dflt)    \
  KT_RX_DEFINE_BUILTIN_CLASS(OdDb##Name##Record, OdDbSymbolTableRecord,                \
                             &odrxCreateInstance<OdDb##Name##Record>, dxf)             \
  KT_RX_DEFINE_BUILTIN_CLASS(OdDb##Name, OdDbSymbolTable, &odrxCreateInstance<OdDb##Name>, \
                             "")                                                        \
  OdDbTableKind OdDb##Name##Record::tableKind() const { return kind; }
#include "db/OdDbTableList.h"
#undef KT_TABLE

namespace {

const OdDbTableInfo kTables[] = {
#define KT_TABLE(kind, Name, dxf, word, sub, handleCode, unnamed, var, code, dflt)       \
  {kind, dxf, word, sub, handleCode, unnamed, {var, code, dflt}, &OdDb##Name::desc,      \
   &OdDb##Name##Record::desc},
#include "db/OdDbTableList.h"
#undef KT_TABLE
};
static_assert(sizeof kTables / sizeof kTables[0] == kTableKindCount, "one row per kind");

}  // namespace

const OdDbTableInfo& odDbTable(OdDbTableKind kind) {
  assert(kind >= 0 && kind < kTableKindCount && "a table kind");
  return kTables[kind];
}

const OdDbTableInfo* odDbTableNamed(std::string_view dxfName) {
  for (const OdDbTableInfo& t : kTables) {
    if (dxfName == t.dxfName) return &t;
  }
  return nullptr;
}

const char* odDbTableNames() {
  static const std::string names = [] {
    std::string s;
    for (const OdDbTableInfo& t : kTables) {
      if (!s.empty()) s += t.kind + 1 == kTableKindCount ? " or " : ", ";
      s += t.dxfName;
    }
    return s;
  }();
  return names.c_str();
}
