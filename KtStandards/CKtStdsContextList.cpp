// The plug-ins' list of ids to check.
#include "KtStandards/CKtStdsContextList.h"

void CKtStdsContextList::SetContext(bool all, const OdArray<OdDbObjectId>& ids) {
  if (all || ids.isEmpty()) {
    checkAll = true;
    contextIds.clear();
    return;
  }
  checkAll = false;
  for (const OdDbObjectId& id : ids) {
    contextIds.append(id);
    auditIds.append(id);
  }
}
