// The standards manager slot, and the RX class and defaults of the check plug-in base.
#include "kernel/CKtStdsManager.h"

#include "db/OdError.h"
#include "kernel/CKtStdsError.h"
#include "kernel/CKtStdsFix.h"
#include "kernel/CKtStdsPlugins.h"

namespace {
// Holds the process's one pointer to a standards manager, and gives check plug-ins default answers
// built on their own virtual methods: FixResult asks StillViolates, GetCandidateSummary asks
// GetAllFixes.
CKtStdsManager* g_manager = nullptr;
}  // namespace

CKtStdsManager::~CKtStdsManager() = default;

void SetKtStandardManager(CKtStdsManager* manager) { g_manager = manager; }

CKtStdsManager* GetKtStandardManager() { return g_manager; }

// Abstract: the module registers it and creates only its own derived plug-ins.
KT_RX_DEFINE_MODULE_CLASS(CKtStdsPlugins, OdRxObject, nullptr, OdString(), OdString())

CKtFixResult CKtStdsPlugins::FixResult(OdSmartPtr<CKtStdsError> error) {
  CKtString reason;
  // A plug-in that keeps the base StillViolates gets Fixed here for any error, because that
  // default answers false.
  if (!StillViolates(error, reason)) return {CKtFixResult::Kind::Fixed, CKtString()};
  return {CKtFixResult::Kind::StillDiffers, reason};
}

void CKtStdsPlugins::GetCandidateSummary(OdSmartPtr<CKtStdsError> error, int& count,
                                         OdSmartPtr<CKtStdsFix>& recommended) {
  count = 0;
  recommended = OdSmartPtr<CKtStdsFix>();
  if (error.isNull()) return;
  OdArray<OdSmartPtr<CKtStdsFix>> fixes;
  int index = -1;
  GetAllFixes(error, fixes, index);
  count = static_cast<int>(fixes.size());
  // An index left at -1 or out of range leaves the recommendation null while the count still
  // stands.
  if (index >= 0 && index < count) recommended = fixes[static_cast<unsigned>(index)];
}

QStringList CKtStdsPlugins::names() {
  return {Key().toQString(), CategoryName().toQString(), Name().toQString(),
          classId().toQString()};
}

QString CKtStdsPlugins::keyOf(const QString& name) {
  // simplified() runs first, so "  Line   Styles " gives "line-styles" with a single hyphen.
  return name.simplified().toLower().replace(QLatin1Char(' '), QLatin1Char('-'));
}
