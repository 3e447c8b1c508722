// Dictionaries (named entries, iterated in key order) and xrecords (typed data).
#pragma once

#include "db/DbExport.h"
#include "db/OdDbObject.h"

#include <map>
#include <vector>

class OdDbDictionary;
class OdDbDictionaryIterator;
class OdDbXrecord;
using OdDbDictionaryPtr = OdSmartPtr<OdDbDictionary>;
using OdDbDictionaryIteratorPtr = OdSmartPtr<OdDbDictionaryIterator>;
using OdDbXrecordPtr = OdSmartPtr<OdDbXrecord>;

/// Entries keyed by name; keys compare without regard to case and iterate in that order.
class KT_DB_EXPORT OdDbDictionary : public OdDbObject {
  KT_RX_DECLARE_MEMBERS(OdDbDictionary)

 public:
  static OdDbDictionaryPtr createObject();

  OdDbObjectId getAt(const OdString& key) const;
  OdDbObjectPtr getAt(const OdString& key, OdDb::OpenMode mode) const;
  bool has(const OdString& key) const { return !getAt(key).isNull(); }
  bool has(const OdDbObjectId& id) const;
  /// Stores an object under the key and makes the dictionary its owner; an object that
  /// belongs to no database is appended to the dictionary's. An entry already under the
  /// key is replaced, and its object erased with everything it owns.
  OdDbObjectId setAt(const OdString& key, OdDbObject* object);
  OdString nameAt(const OdDbObjectId& id) const;
  /// Removes the entry (the object stays, without owner); false when there is none.
  bool remove(const OdString& key);
  bool remove(const OdDbObjectId& id);
  int numEntries() const;
  OdDbDictionaryIteratorPtr newIterator() const;

  bool isTreatElementsAsHard() const;
  void setTreatElementsAsHard(bool hard);

  void initNewTags() override;
  void onTagsLoaded() override;

  struct Entry {
    OdString key;
    OdDbObjectId id;
  };
  /// Entries in key order (erased objects left out).
  std::vector<Entry> entries() const;
  /// Drops the entry naming the stub without the write check: the database calls it when
  /// the object is erased.
  void removeEntryOf(OdDbStub* s);

 private:
  void rewriteEntries();
  std::map<std::string, Entry> m_entries;  // by case-insensitive key
};

class KT_DB_EXPORT OdDbDictionaryIterator : public OdRxObject {
 public:
  explicit OdDbDictionaryIterator(std::vector<OdDbDictionary::Entry> entries);
  OdString name() const;
  OdDbObjectId objectId() const;
  OdDbObjectPtr getObject(OdDb::OpenMode mode = OdDb::kForRead) const;
  bool done() const { return m_pos >= m_entries.size(); }
  bool next() { if (!done()) ++m_pos; return !done(); }

 private:
  std::vector<OdDbDictionary::Entry> m_entries;
  std::size_t m_pos = 0;
};

/// ACDBDICTIONARYWDFLT: a dictionary with a default entry (plot style names).
class KT_DB_EXPORT OdDbDictionaryWithDefault : public OdDbDictionary {
  KT_RX_DECLARE_MEMBERS(OdDbDictionaryWithDefault)
 public:
  OdDbObjectId defaultId() const;
};

/// An xrecord: a chain of typed values under a dictionary.
class KT_DB_EXPORT OdDbXrecord : public OdDbObject {
  KT_RX_DECLARE_MEMBERS(OdDbXrecord)

 public:
  static OdDbXrecordPtr createObject();
  /// The data as a chain; null when the xrecord holds nothing.
  OdResBufPtr rbChain() const;
  /// Replaces the data. Object references resolve in `db` (or the xrecord's database).
  void setFromRbChain(const OdResBuf* chain, OdDbDatabase* db = nullptr);
  void initNewTags() override;
};
