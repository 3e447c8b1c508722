// Dimension styles: every dimension variable, with references to blocks, styles, linetypes.
#pragma once

#include <cmath>
#include <type_traits>

#include "db/DbExport.h"
#include "db/OdCmColor.h"
#include "db/OdDbSymbolTable.h"

class OdDbDimStyleTableRecord;
using OdDbDimStyleTableRecordPtr = OdSmartPtr<OdDbDimStyleTableRecord>;

namespace kt::dimvars {
struct Def;
/// A dimension variable's value, whatever its kind.
struct KT_DB_EXPORT Value {
  double num = 0;
  OdString text;
  OdDbObjectId id;
  OdCmColor color;
};

/// The typed view of a value that the generated getters return.
template <class T>
T valueAs(const Value& v) {
  if constexpr (std::is_same_v<T, bool>) return v.num != 0;
  else if constexpr (std::is_same_v<T, double>) return v.num;
  else if constexpr (std::is_same_v<T, OdString>) return v.text;
  else if constexpr (std::is_same_v<T, OdDbObjectId>) return v.id;
  else if constexpr (std::is_same_v<T, OdCmColor>) return v.color;
  else return static_cast<T>(std::llround(v.num));
}

/// A colour also keeps its index in `num` so table-driven code can compare numbers.
template <class T>
Value makeValue(const T& x) {
  Value v;
  if constexpr (std::is_same_v<T, OdString>) v.text = x;
  else if constexpr (std::is_same_v<T, OdDbObjectId>) v.id = x;
  else if constexpr (std::is_same_v<T, OdCmColor>) { v.color = x; v.num = x.colorIndex(); }
  else v.num = static_cast<double>(x);
  return v;
}
}  // namespace kt::dimvars

/// A dimension style. Each variable has a getter named after it (`dimasz()`) and a setter
/// (`setDimasz()`); a variable the file leaves out has its default. References (arrow
/// blocks, text style, linetypes) are ids; a null id is the default (closed filled arrow,
/// by-block linetype). Values DXF has no group for (DIMMZF, DIMMZS, DIMALTMZF, DIMALTMZS),
/// and numbers of variables newer than the drawing's file version (DIMJOGANG in a DXF 2000
/// file), are kept in this program's own XDATA; DXF 2000 and 2004 keep the linetypes, the
/// fixed extension lines and the text fill in the XDATA forms other programs use.
class KT_DB_EXPORT OdDbDimStyleTableRecord : public OdDbSymbolTableRecord {
  KT_RX_DECLARE_MEMBERS(OdDbDimStyleTableRecord)

 public:
  static OdDbDimStyleTableRecordPtr createObject();

#define KT_DIMVAR(name, Name, type, ...) \
  type name() const;                \
  void set##Name(type value);
#include "db/OdDimVarList.h"
#undef KT_DIMVAR

  /// Table-driven access to any variable (see kt::dimvars::table()).
  kt::dimvars::Value value(const kt::dimvars::Def& def) const;
  void setValue(const kt::dimvars::Def& def, const kt::dimvars::Value& v);

  void initNewTags() override;
  void onAddedToDatabase(OdDbDatabase* db) override;
  OdDbTableKind tableKind() const override;
};

class KT_DB_EXPORT OdDbDimStyleTable : public OdDbSymbolTable {
  KT_RX_DECLARE_MEMBERS(OdDbDimStyleTable)
};
using OdDbDimStyleTablePtr = OdSmartPtr<OdDbDimStyleTable>;

namespace kt::dimvars {

enum class Kind { I16, U16, U8, Bool, Real, Angle, Text, Block, TextStyle, Linetype, Color,
                  LineWeight, Ours };

/// One dimension variable: where the style record and the header keep it (a row of
/// OdDimVarList.h).
struct KT_DB_EXPORT Def {
  const char* name;   // "DIMASZ"
  int code;           // group in DIMSTYLE; 0 when DXF has none
  Kind kind;
  double dflt;        // default of numeric values (degrees for angles); texts: empty
  int headerCode;     // group of $NAME in HEADER; 0 when the header has none
  OdDb::DwgVersion since;  // the first version whose DIMSTYLE has the group
  const char* xdApp;  // the XDATA form of DXF 2000 and 2004: application, null when none
  int xdCode;         //   and the code its value follows
  int r12Code;        // the group R12 names an arrow block in; 0 when none
};

/// The table whose records a variable of the kind names (arrow blocks, text styles,
/// linetypes); kTableKindCount for the kinds that name none.
inline OdDbTableKind tableOf(Kind kind) {
  switch (kind) {
    case Kind::Block: return kBlockRecordTable;
    case Kind::TextStyle: return kStyleTable;
    case Kind::Linetype: return kLtypeTable;
    default: return kTableKindCount;
  }
}

/// The table of all dimension variables, in the order of OdDimVarList.h.
KT_DB_EXPORT const Def* table(std::size_t& count);
KT_DB_EXPORT const Def* find(std::string_view name);
/// The first file version whose DIMSTYLE has a group for the variable.
KT_DB_EXPORT OdDb::DwgVersion firstVersion(const Def& d);

/// Positions in the table, one per line of OdDimVarList.h: the generated accessors use them.
enum Index {
#define KT_DIMVAR(name, ...) kIndex_##name,
#include "db/OdDimVarList.h"
#undef KT_DIMVAR
  kIndexCount
};
inline const Def& def(Index i) {
  std::size_t n;
  return table(n)[i];
}

}  // namespace kt::dimvars
