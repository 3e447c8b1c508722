// The standards manager slot, and the RX class of the check plug-in base.
#include "kernel/CKtStdsManager.h"

#include "db/OdError.h"
#include "kernel/CKtStdsPlugins.h"

namespace {
CKtStdsManager* g_manager = nullptr;
}  // namespace

CKtStdsManager::~CKtStdsManager() = default;

void SetKtStandardManager(CKtStdsManager* manager) { g_manager = manager; }

CKtStdsManager* GetKtStandardManager() { return g_manager; }

// Abstract: the module registers it and creates only its own derived plug-ins.
KT_RX_DEFINE_MODULE_CLASS(CKtStdsPlugins, OdRxObject, nullptr, OdString(), OdString())
