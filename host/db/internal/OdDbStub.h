// The per-object record behind an object id (internal to the drawing database).
#pragma once

#include "db/DbExport.h"

#include <cstdint>

class OdDbDatabase;
class OdDbObject;

enum OdDbStubFlags : uint16_t {
  kStubErased = 1,
  kStubDirty = 2,        // written from its tags, not from the bytes read
  kStubNoFileHandle = 4, // the file gave the object no handle; none is written
  kStubNew = 8,          // appended and not closed since
  kStubVirtual = 16,     // exists in memory only (block records of R12 files)
  kStubEntity = 32,
  kStubAppended = 64,    // created after loading: has no bytes in the file
  kStubSubEntity = 128,  // attribute, vertex or end-of-sequence of a complex entity
  kStubHasChildren = 256,  // has sub-entities in the database's `children`
  kStubIndexed = 512,    // its references are in the database's reference index
  kStubErasedWithOwner = 1024,  // erased because what owns it was: unerased with it
  kStubJournaled = 2048,  // its state before the open undo step is kept already
};

/// One object of a database: its handle, where its bytes are in the file read, and the
/// object itself once it has been opened. Stubs live as long as their database.
struct KT_DB_EXPORT OdDbStub {
  OdDbDatabase* db = nullptr;
  uint64_t handle = 0;
  OdDbObject* object = nullptr;  // holds one reference while materialized
  OdDbStub* owner = nullptr;     // structural owner; objects of the OBJECTS section use 330
  uint64_t rawOffset = 0;
  uint32_t rawLength = 0;
  uint16_t type = 0;             // index into the database's record-type names
  uint16_t flags = 0;

  bool has(uint16_t f) const { return (flags & f) != 0; }
  void set(uint16_t f, bool on = true) { flags = on ? (flags | f) : (flags & ~f); }
};
