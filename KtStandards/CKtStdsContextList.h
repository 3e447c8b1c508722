// The ids a check plug-in walks: every checkable record, or only those handed in.
#pragma once

#include "db/OdArray.h"
#include "db/OdDbObjectId.h"

class CKtStdsContextList {
 public:
  /// `all` (or an empty list): check `auditIds`; otherwise append the ids to both lists
  /// and check `contextIds`. Neither list is emptied first.
  void SetContext(bool all, const OdArray<OdDbObjectId>& ids);
  /// The list being checked.
  const OdArray<OdDbObjectId>& activeList() const { return checkAll ? auditIds : contextIds; }
  void clear() {
    auditIds.clear();
    contextIds.clear();
  }

  OdArray<OdDbObjectId> contextIds;
  OdArray<OdDbObjectId> auditIds;
  bool checkAll = true;
};
