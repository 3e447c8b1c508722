// The map from source ids to their copies that cloning fills.
#pragma once

#include "db/DbExport.h"
#include "db/OdDbObjectId.h"

#include <map>

class OdDbDatabase;

/// A source id and the id of its copy in the destination database.
class KT_DB_EXPORT OdDbIdPair {
 public:
  OdDbIdPair() = default;
  explicit OdDbIdPair(const OdDbObjectId& key) : m_key(key) {}
  OdDbIdPair(const OdDbObjectId& key, const OdDbObjectId& value, bool cloned)
      : m_key(key), m_value(value), m_cloned(cloned) {}
  const OdDbObjectId& key() const { return m_key; }
  const OdDbObjectId& value() const { return m_value; }
  bool isCloned() const { return m_cloned; }
  void setKey(const OdDbObjectId& k) { m_key = k; }
  void setValue(const OdDbObjectId& v) { m_value = v; }
  void setIsCloned(bool c) { m_cloned = c; }

 private:
  OdDbObjectId m_key;
  OdDbObjectId m_value;
  bool m_cloned = false;
};

class KT_DB_EXPORT OdDbIdMapping {
 public:
  OdDbIdMapping() = default;
  explicit OdDbIdMapping(OdDbDatabase* dest) : m_dest(dest) {}

  OdDbDatabase* destDb() const { return m_dest; }
  void setDestDb(OdDbDatabase* db) { m_dest = db; }
  OdDbDatabase* origDb() const { return m_orig; }
  void setOrigDb(OdDbDatabase* db) { m_orig = db; }

  /// Records that `pair.key()` maps to `pair.value()`.
  void assoc(const OdDbIdPair& pair) { m_map[pair.key()] = pair; }
  /// Fills the pair's value for its key; false when the key was not mapped.
  bool compute(OdDbIdPair& pair) const {
    auto it = m_map.find(pair.key());
    if (it == m_map.end()) return false;
    pair = it->second;
    return true;
  }
  /// The copy of an id, null when it has none.
  OdDbObjectId lookup(const OdDbObjectId& key) const {
    auto it = m_map.find(key);
    return it == m_map.end() ? OdDbObjectId() : it->second.value();
  }
  std::size_t size() const { return m_map.size(); }
  const std::map<OdDbObjectId, OdDbIdPair>& pairs() const { return m_map; }

 private:
  OdDbDatabase* m_dest = nullptr;
  OdDbDatabase* m_orig = nullptr;
  std::map<OdDbObjectId, OdDbIdPair> m_map;
};
