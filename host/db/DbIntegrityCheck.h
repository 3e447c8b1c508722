// The integrity check of a drawing: references, handles and owners.
#pragma once

#include "db/DbExport.h"
#include "db/OdString.h"

#include <cstdint>
#include <string>
#include <vector>

class OdDbDatabase;

/// What is wrong, as a value: a gate compares faults by kind and object, never by text.
enum class OdDbFaultKind : uint8_t {
  kDuplicateHandle,   // two objects of the file read have one handle
  kNoBlockBegin,      // a block record without its BLOCK
  kUnknownHandle,     // a group names a handle no object has
  kErasedTarget,      // a group names an erased object
  kOwnerMismatch,     // the owner group names another object than the one that holds it
  kNotListedByOwner,  // the owner dictionary does not list the object
  kMissingRecord,     // a name names no record of its table
  kSameName,          // two records of a table whose names differ in case only
  kHandseedLow,       // $HANDSEED not above every handle
  kBlockCycle,        // a block that inserts itself, or blocks that insert one another
};

/// One fault of a drawing.
struct KT_DB_EXPORT OdDbIntegrityFault {
  OdDbFaultKind kind = OdDbFaultKind::kUnknownHandle;
  uint64_t object = 0;  // handle of the object at fault; 0 for the drawing as a whole
  int group = 0;        // group code at fault; 0 when none
  /// What the group names (a handle's text, a name's case-free key, the other record's
  /// handle): a fault stays the same fault when the object is renamed.
  std::string detail;
  OdString text;  // for people: names the object (and its name), the group and the value

  /// Same object, group and detail, and the same kind; what a handle group names (no
  /// object, an erased one, an owner that does not hold or list the object) is one kind
  /// here: the group is at fault whatever its handle names now.
  bool sameAs(const OdDbIntegrityFault& o) const {
    return kindClass(kind) == kindClass(o.kind) && object == o.object && group == o.group &&
           detail == o.detail;
  }
  static OdDbFaultKind kindClass(OdDbFaultKind k) {
    switch (k) {
      case OdDbFaultKind::kErasedTarget:
      case OdDbFaultKind::kOwnerMismatch:
      case OdDbFaultKind::kNotListedByOwner: return OdDbFaultKind::kUnknownHandle;
      default: return k;
    }
  }
};

/// Every fault found: references to handles no object has or to erased objects, records
/// named by entities that the tables lack, duplicate handles, owners that do not hold
/// their objects, a $HANDSEED not above every handle. Empty for a sound drawing.
KT_DB_EXPORT std::vector<OdDbIntegrityFault> odDbIntegrityFaults(OdDbDatabase* db);
/// The texts of odDbIntegrityFaults, in the same order.
KT_DB_EXPORT std::vector<OdString> odDbCheckIntegrity(OdDbDatabase* db);

/// The faults of `after` that `before` does not have (each fault of `before` excuses one
/// like it), in the order of `after`: what a change added, whatever it renamed.
KT_DB_EXPORT
std::vector<OdDbIntegrityFault> odDbNewFaults(const std::vector<OdDbIntegrityFault>& before,
                                              const std::vector<OdDbIntegrityFault>& after);
