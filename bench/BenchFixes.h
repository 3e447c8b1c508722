// A check's violations with the candidate each would be fixed with, for the benchmarks that
// fix a drawing as a user of the Verify Standards dialog's Fix button would.
#pragma once

#include "KtStandards/CKtStandardsPluginImpl.h"
#include "db/OdDbDatabase.h"

#include <string>
#include <vector>

namespace kt::bench {

struct Violations {
  std::vector<OdSmartPtr<CKtStdsError>> errors;
  std::vector<OdSmartPtr<CKtStdsFix>> recommended;  // null where there is none
};

/// Every violation `plugin` finds in `db` against the standards file `standards`.
inline Violations findViolations(CKtStdsPlugins& plugin, OdDbDatabase* db,
                                 const std::string& standards) {
  plugin.SetContext(OdArray<OdDbObjectId>(), true);
  plugin.SetupForAudit(db, CKtString(), {CKtString("standards.dxf")},
                       {CKtString(standards.c_str())});
  Violations v;
  for (plugin.Start(OdSmartPtr<CKtStdsError>()); !plugin.Done(); plugin.Next()) {
    OdSmartPtr<CKtStdsError> e = plugin.GetError();
    int count = 0;
    OdSmartPtr<CKtStdsFix> rec;
    plugin.GetCandidateSummary(e, count, rec);
    v.errors.push_back(e);
    v.recommended.push_back(rec);
  }
  return v;
}

/// The candidate violation i is fixed with: its recommended one, else the first offered;
/// null when none is.
inline OdSmartPtr<CKtStdsFix> candidateOf(CKtStdsPlugins& plugin, const Violations& v,
                                          std::size_t i) {
  if (!v.recommended[i].isNull()) return v.recommended[i];
  OdArray<OdSmartPtr<CKtStdsFix>> all;
  int r = -1;
  plugin.GetAllFixes(v.errors[i], all, r);
  return all.isEmpty() ? OdSmartPtr<CKtStdsFix>() : all[0];
}

}  // namespace kt::bench
