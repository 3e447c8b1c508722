// Identifiers of drawing objects, ordered by handle.
#pragma once

#include "db/DbExport.h"
#include "db/OdDb.h"
#include "db/OdDbHandle.h"
#include "db/OdSmartPtr.h"
#include "db/OdString.h"

class OdDbDatabase;
class OdDbObject;
struct OdDbStub;
using OdDbObjectPtr = OdSmartPtr<OdDbObject>;

/// Names one object of one database for as long as the database lives, erased objects
/// included. Ids order by handle (then by database), so sets of ids iterate in a
/// deterministic order.
class KT_DB_EXPORT OdDbObjectId {
 public:
  OdDbObjectId() = default;
  explicit OdDbObjectId(OdDbStub* stub) : m_stub(stub) {}

  static const OdDbObjectId kNull;

  bool isNull() const { return m_stub == nullptr; }
  /// Non-null and belonging to a database.
  bool isValid() const;
  bool isErased() const;
  OdDbHandle getHandle() const;
  OdDbDatabase* database() const;
  /// The object's DXF record type ("LINE"), as its group 0 gives it, known without opening
  /// the object (counting the entities of a big drawing opens none); empty for a null id.
  OdString dxfName() const;

  /// The object opened in the given mode; null for a null id, or an erased object unless
  /// openErased is true.
  OdDbObjectPtr openObject(OdDb::OpenMode mode = OdDb::kForRead, bool openErased = false) const;
  /// As openObject, but raises OdError (eNullObjectId, eWasErased) instead of giving null.
  OdDbObjectPtr safeOpenObject(OdDb::OpenMode mode = OdDb::kForRead,
                               bool openErased = false) const;

  OdDbStub* stub() const { return m_stub; }
  void setNull() { m_stub = nullptr; }

  friend bool operator==(const OdDbObjectId& a, const OdDbObjectId& b) {
    return a.m_stub == b.m_stub;
  }
  friend bool operator!=(const OdDbObjectId& a, const OdDbObjectId& b) {
    return a.m_stub != b.m_stub;
  }
  friend KT_DB_EXPORT bool operator<(const OdDbObjectId& a, const OdDbObjectId& b);
  friend bool operator>(const OdDbObjectId& a, const OdDbObjectId& b) { return b < a; }
  friend bool operator<=(const OdDbObjectId& a, const OdDbObjectId& b) { return !(b < a); }
  friend bool operator>=(const OdDbObjectId& a, const OdDbObjectId& b) { return !(a < b); }

 private:
  OdDbStub* m_stub = nullptr;
};

/// Kinds of reference, as DXF tells them apart; they carry the same id.
class KT_DB_EXPORT OdDbHardPointerId : public OdDbObjectId {
 public:
  OdDbHardPointerId() = default;
  OdDbHardPointerId(const OdDbObjectId& id) : OdDbObjectId(id) {}
};
class KT_DB_EXPORT OdDbSoftPointerId : public OdDbObjectId {
 public:
  OdDbSoftPointerId() = default;
  OdDbSoftPointerId(const OdDbObjectId& id) : OdDbObjectId(id) {}
};
class KT_DB_EXPORT OdDbHardOwnershipId : public OdDbObjectId {
 public:
  OdDbHardOwnershipId() = default;
  OdDbHardOwnershipId(const OdDbObjectId& id) : OdDbObjectId(id) {}
};
class KT_DB_EXPORT OdDbSoftOwnershipId : public OdDbObjectId {
 public:
  OdDbSoftOwnershipId() = default;
  OdDbSoftOwnershipId(const OdDbObjectId& id) : OdDbObjectId(id) {}
};

struct KT_DB_EXPORT OdDbObjectIdHash {
  std::size_t operator()(const OdDbObjectId& id) const {
    return std::hash<const void*>()(id.stub());
  }
};
