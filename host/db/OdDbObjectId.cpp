// Object ids: opening objects, erased state and the ordering by handle.
#include "db/OdDbObjectId.h"

#include "db/OdDbDatabase.h"
#include "db/OdDbObject.h"
#include "db/OdError.h"
#include "db/internal/OdDbDatabaseImpl.h"

// Answers questions about an id from the stub it points at: handle, database, erased flag and type
// index are read there, so none of them needs the object opened. Opening goes through the
// database, which materializes the object behind the stub; safeOpenObject builds on openObject and
// turns its null result into an exception.
const OdDbObjectId OdDbObjectId::kNull;

bool OdDbObjectId::isValid() const { return m_stub && m_stub->db; }

bool OdDbObjectId::isErased() const { return m_stub && m_stub->has(kStubErased); }

OdDbHandle OdDbObjectId::getHandle() const { return m_stub ? m_stub->handle : 0; }

OdDbDatabase* OdDbObjectId::database() const { return m_stub ? m_stub->db : nullptr; }

OdString OdDbObjectId::dxfName() const {
  // The reader files every object under its trimmed type name, as dxfName() gives it.
  if (!m_stub || !m_stub->db) return OdString();
  return OdString(m_stub->db->impl()->typeNames[m_stub->type]);
}

OdDbObjectPtr OdDbObjectId::openObject(OdDb::OpenMode mode, bool openErased) const {
  if (!m_stub || !m_stub->db) return OdDbObjectPtr();
  if (m_stub->has(kStubErased) && !openErased) return OdDbObjectPtr();
  OdDbObject* obj = m_stub->db->impl()->materialize(m_stub);
  // A write request replaces whatever mode the object had. A read request only lifts it out of
  // kNotOpen, so it does not demote an object already open for write.
  if (mode == OdDb::kForWrite) {
    obj->m_openMode = OdDb::kForWrite;
  } else if (obj->m_openMode == OdDb::kNotOpen) {
    obj->m_openMode = OdDb::kForRead;
  }
  return OdDbObjectPtr(obj);
}

OdDbObjectPtr OdDbObjectId::safeOpenObject(OdDb::OpenMode mode, bool openErased) const {
  if (!m_stub) throw OdError(eNullObjectId);
  OdDbObjectPtr p = openObject(mode, openErased);
  if (p.isNull()) {
    throw OdError(eWasErased, OdString("Object ") + getHandle().ascii() + " was erased");
  }
  return p;
}

bool operator<(const OdDbObjectId& a, const OdDbObjectId& b) {
  uint64_t ha = a.m_stub ? a.m_stub->handle : 0;
  uint64_t hb = b.m_stub ? b.m_stub->handle : 0;
  if (ha != hb) return ha < hb;
  // Handles can coincide between drawings, so the database address decides next; std::less gives
  // unrelated pointers a total order, which plain < does not guarantee.
  const void* da = a.m_stub ? static_cast<const void*>(a.m_stub->db) : nullptr;
  const void* db = b.m_stub ? static_cast<const void*>(b.m_stub->db) : nullptr;
  return std::less<const void*>()(da, db);
}
