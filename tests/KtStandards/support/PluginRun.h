// One verification pass of a check plug-in, as the tests see it: violations with candidates.
#pragma once

#include "db/OdDbDatabase.h"
#include "kernel/CKtStdsError.h"
#include "kernel/CKtStdsFix.h"
#include "kernel/CKtStdsPlugins.h"

#include <string>
#include <vector>

namespace kt::test {

/// A violation found by a pass, with the candidates GetAllFixes offered for it.
struct Found {
  std::string name;
  bool nameViolation;
  std::vector<std::string> candidates;  // "NAME@file"
  int recommended;
  OdSmartPtr<CKtStdsError> error;
  std::vector<OdSmartPtr<CKtStdsFix>> fixes;
};

/// Clear, SetContext (ids, or all when empty), SetupForAudit with `paths`, then the walk.
std::vector<Found> runPlugin(CKtStdsPlugins& plugin, OdDbDatabasePtr db,
                             const std::vector<std::string>& paths,
                             OdArray<OdDbObjectId> ids = OdArray<OdDbObjectId>());
/// "NAME:name[C1,C2*] " per violation, the recommended candidate starred.
std::string describe(const std::vector<Found>& found);
/// The preview rows (property labels) of a violation against its candidate `fix`.
std::vector<std::string> previewRows(CKtStdsPlugins& plugin, const Found& found, unsigned fix);

}  // namespace kt::test
