// Symbol tables (layers, linetypes, styles, ...) and the base of their records.
#pragma once

#include "db/DbExport.h"
#include "db/OdDbObject.h"
#include "db/OdDbRecordField.h"
#include "db/OdDbTableInfo.h"

#include <cmath>
#include <cstddef>
#include <type_traits>

#include <unordered_map>
#include <vector>

class OdDbSymbolTableRecord;
class OdDbSymbolTableIterator;
using OdDbSymbolTableRecordPtr = OdSmartPtr<OdDbSymbolTableRecord>;
using OdDbSymbolTableIteratorPtr = OdSmartPtr<OdDbSymbolTableIterator>;

/// A named record of a symbol table. Names are unique in their table, compared without
/// regard to case.
class KT_DB_EXPORT OdDbSymbolTableRecord : public OdDbObject {
  KT_RX_DECLARE_MEMBERS(OdDbSymbolTableRecord)

 public:
  OdString getName() const;
  /// Renames the record; a name another record of the table has raises eDuplicateKey,
  /// an empty name eInvalidInput (shape-file text styles keep theirs).
  void setName(const OdString& name);
  /// True for records that come from an external reference ("XREF|NAME", flag 16).
  bool isDependent() const;
  bool isResolved() const;
  /// The table this record type belongs in; kTableKindCount for a record of no known type.
  virtual OdDbTableKind tableKind() const { return kTableKindCount; }
  /// The subclass marker of this record type ("AcDbLayerTableRecord"); null for a record of
  /// no known type.
  const char* recordSubclass() const {
    OdDbTableKind kind = tableKind();
    return kind == kTableKindCount ? nullptr : odDbTable(kind).recordSubclass;
  }

 protected:
  /// The groups every record starts with: type, handle, owner, markers, name and flags.
  void initRecordTags();
  /// A new record's groups: initRecordTags, then each row's text for a new record, in order.
  template <std::size_t N>
  void initFields(const OdDbRecordField* const (&fields)[N]) {
    initRecordTags();
    for (const OdDbRecordField* f : fields) {
      if (f->initial) m_tags.emplace_back(f->code, f->initial);
    }
  }
  /// Takes out the groups of the rows that records of the record's drawing have none of.
  template <std::size_t N>
  void dropNewerFields(const OdDbRecordField* const (&fields)[N]) {
    for (const OdDbRecordField* f : fields) {
      if (odDbHasField(database(), *f)) continue;
      while (hasTag(f->code, recordSubclass())) removeTag(f->code, recordSubclass());
    }
  }
  /// A group of the record's own subclass, by its row: its value, or the row's default.
  template <class T>
  T fieldValue(const OdDbRecordField& f) const {
    const char* sub = recordSubclass();
    if constexpr (std::is_same_v<T, double>) return tagDouble(f.code, sub, f.dflt);
    else if constexpr (std::is_same_v<T, OdString>) return tagString(f.code, sub, f.dfltText);
    else if constexpr (std::is_same_v<T, OdDbObjectId>) return tagId(f.code, sub);
    else if constexpr (std::is_same_v<T, bool>) return tagInt(f.code, sub, std::llround(f.dflt));
    else return static_cast<T>(tagInt(f.code, sub, std::llround(f.dflt)));
  }
  /// Writes a group of the record's own subclass, adding it when absent.
  template <class T>
  void setFieldValue(const OdDbRecordField& f, const T& value) {
    const char* sub = recordSubclass();
    if constexpr (std::is_same_v<T, double>) setTagDouble(f.code, sub, value);
    else if constexpr (std::is_same_v<T, OdString>) setTagString(f.code, sub, value);
    else if constexpr (std::is_same_v<T, OdDbObjectId>) setTagId(f.code, sub, value);
    else setTagInt(f.code, sub, static_cast<long long>(value));
  }
  int16_t flags() const;
  void setFlags(int16_t flags);
  friend class OdDbSymbolTable;
};

/// A symbol table: its records in file order and an index by name.
class KT_DB_EXPORT OdDbSymbolTable : public OdDbObject {
  KT_RX_DECLARE_MEMBERS(OdDbSymbolTable)

 public:
  /// The id of the record of that name (ignoring case), null when none; erased records
  /// count only when asked.
  OdDbObjectId getAt(const OdString& name, bool getErased = false) const;
  /// The record of that name opened in the mode, null when none.
  OdDbSymbolTableRecordPtr getAt(const OdString& name, OdDb::OpenMode mode,
                                 bool getErased = false) const;
  bool has(const OdString& name) const { return !getAt(name).isNull(); }
  /// True when the id is a record of this table (erased ones included).
  bool has(const OdDbObjectId& id) const;
  /// Appends a record that belongs to no database yet; raises eDuplicateKey for a name the
  /// table has, eInvalidInput for an empty one.
  OdDbObjectId add(OdDbSymbolTableRecord* record);
  OdDbSymbolTableIteratorPtr newIterator(bool atBeginning = true,
                                         bool skipDeleted = true) const;
  /// Number of records that are not erased (kept as records come and go, not counted).
  int count() const { return m_live; }
  /// Of those, the ones written to a file (block records of R12 files live in memory only).
  int writtenCount() const { return m_live - m_liveVirtual; }

  // For the database and the file reader.
  const std::vector<OdDbStub*>& records() const { return m_records; }
  void attachRecord(OdDbStub* record, const OdString& name);
  /// The record's erased flag changed (the database's setErased, the only place it does).
  void recordErasedChanged(const OdDbStub* record);
  void renameRecord(OdDbStub* record, const OdString& oldName, const OdString& newName);
  /// The records filed under a name key (odNameKey), erased ones included; null when none.
  const std::vector<OdDbStub*>* recordsWithKey(const std::string& key) const {
    auto it = m_byName.find(key);
    return it == m_byName.end() ? nullptr : &it->second;
  }
  uint64_t endOffset = 0;  // "0 ENDTAB" as read
  uint32_t endLength = 0;

 private:
  std::vector<OdDbStub*> m_records;
  std::unordered_map<std::string, std::vector<OdDbStub*>> m_byName;
  int m_live = 0;         // records not erased
  int m_liveVirtual = 0;  // of those, the ones in memory only
};

/// Walks the records of a table in file order.
class KT_DB_EXPORT OdDbSymbolTableIterator : public OdRxObject {
 public:
  OdDbSymbolTableIterator(const OdDbSymbolTable* table, bool skipDeleted);
  void start(bool atBeginning = true, bool skipDeleted = true);
  bool done() const;
  void step(bool forward = true, bool skipDeleted = true);
  OdDbObjectId getRecordId() const;
  OdDbSymbolTableRecordPtr getRecord(OdDb::OpenMode mode = OdDb::kForRead,
                                     bool openErased = false) const;
  /// Moves to the record with that id; false when the table has none.
  bool seek(const OdDbObjectId& id);

 private:
  void skip(bool forward, bool skipDeleted);
  OdSmartPtr<OdDbSymbolTable> m_table;
  long m_pos = 0;
};
