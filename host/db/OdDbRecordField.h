// One row per group of a record type: its code, its value when a record leaves it out, what
// a new record starts with, and the first file version whose records have it.
#pragma once

#include "db/DbExport.h"
#include "db/OdDb.h"

class OdDbDatabase;

/// One group of a record type.
struct KT_DB_EXPORT OdDbRecordField {
  int code;
  double dflt;             ///< a number's value when the group is absent
  const char* dfltText;    ///< a text's value when the group is absent
  const char* initial;     ///< the group's text in a new record; null: a new record has none
  OdDb::DwgVersion since;  ///< records of older files have no such group
};

/// True when records of the drawing's file version have the field's group. A file without
/// a version is judged by its form: one without subclass markers is taken for R12. A record
/// outside any drawing (null) has every field.
KT_DB_EXPORT bool odDbHasField(const OdDbDatabase* db, const OdDbRecordField& field);

// A record type lists its groups as an X-macro list LIST(F, OWN), in the order a new record
// has them, one row each:
//   F(getter, Setter, type, group, default, text default, a new record's text, version)
//     a value read and written as it is: `type getter() const` and `void setSetter(type)`
//     are made from the row (the setter writes the group whatever the drawing's version);
//   OWN(row, group, default, text default, a new record's text, version)
//     a group with accessors of the class's own, which read the constant `row`.
// The class declares KT_FIELD_DECLARATIONS(LIST); its source file, with KT_FIELD_CLASS
// defined as the class, has KT_FIELD_DEFINITIONS(LIST): the rows, `kFields` (every row, in
// order) and the made accessors.
#define KT_FIELD_DECLARE_PLAIN(getter, Setter, type, ...) \
  type getter() const;                                    \
  void set##Setter(type value);
#define KT_FIELD_IGNORE(...)
#define KT_FIELD_DECLARATIONS(LIST) LIST(KT_FIELD_DECLARE_PLAIN, KT_FIELD_IGNORE)

#define KT_FIELD_ROW_PLAIN(getter, Setter, type, code, dflt, text, initial, since) \
  constexpr OdDbRecordField kField_##getter{code, dflt, text, initial, OdDb::since};
#define KT_FIELD_ROW_OWN(row, code, dflt, text, initial, since) \
  constexpr OdDbRecordField row{code, dflt, text, initial, OdDb::since};
#define KT_FIELD_REF_PLAIN(getter, ...) &kField_##getter,
#define KT_FIELD_REF_OWN(row, ...) &row,
#define KT_FIELD_DEFINE_PLAIN(getter, Setter, type, ...)                                \
  type KT_FIELD_CLASS::getter() const { return fieldValue<type>(kField_##getter); }     \
  void KT_FIELD_CLASS::set##Setter(type value) { setFieldValue<type>(kField_##getter, value); }
#define KT_FIELD_DEFINITIONS(LIST)                                                     \
  namespace {                                                                          \
  LIST(KT_FIELD_ROW_PLAIN, KT_FIELD_ROW_OWN)                                           \
  constexpr const OdDbRecordField* kFields[] = {LIST(KT_FIELD_REF_PLAIN, KT_FIELD_REF_OWN)}; \
  }                                                                                    \
  LIST(KT_FIELD_DEFINE_PLAIN, KT_FIELD_IGNORE)
