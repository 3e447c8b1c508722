// A small module for the host's loader tests: one command and a manager with two plug-ins.
// KT_TEST_MODULE_VARIANT 1 reports an older interface version; 2 lacks deleteModuleObject.
#include "db/OdEdCommand.h"
#include "db/OdRxModule.h"
#include "kernel/CKtCommand.h"
#include "kernel/CKtSystemServices.h"
#include "tests/kernel/FakeStandards.h"

#ifndef KT_TEST_MODULE_VARIANT
// A build that sets no variant reports the current interface version and exports
// deleteModuleObject.
#define KT_TEST_MODULE_VARIANT 0
#endif

namespace {

class PingCommand : public CKtCommand {
 public:
  const OdString globalName() const override { return "_KTTESTPING"; }
  const OdString localName() const override { return "KTTESTPING"; }
  int Execute(CKtCommandContext*) override {
    GetKtSystemServices()->message(CKtString("pong"));
    return kKtCmdNormal;
  }
};

// The command and both plug-ins are members that get registered by address, so uninitApp must run
// before the module object goes away.
class TestModule : public OdRxModule {
 public:
  void initApp() override {
    odedRegCmds()->addCommand(&m_ping);
    m_manager = new kt::test::FakeManager;
    m_manager->addPlugin(&m_first);
    m_manager->addPlugin(&m_second);
    SetKtStandardManager(m_manager);
    GetKtSystemServices()->message(CKtString("test module started"));
  }
  void uninitApp() override {
    odedRegCmds()->removeCmd(&m_ping);
    // The host's pointer is cleared before the delete, so the manager is no longer the registered
    // one when it is freed.
    SetKtStandardManager(nullptr);
    delete m_manager;
    m_manager = nullptr;
    GetKtSystemServices()->message(CKtString("test module stopped"));
  }

 private:
  OdStaticRxObject<PingCommand> m_ping;
  OdStaticRxObject<kt::test::FakePlugin> m_first{"Test Category A", "{TEST-A}"};
  OdStaticRxObject<kt::test::FakePlugin> m_second{"Test Category B", "{TEST-B}"};
  kt::test::FakeManager* m_manager = nullptr;
};

OdRxModule* g_module = nullptr;
void clearModule() { g_module = nullptr; }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) OdRxModule* odrxCreateModuleObject(
    void* sysData, const OdString& name) {
  // Repeated calls return the same module while g_module is set. The wrapper receives clearModule,
  // so that the pointer can be reset and a later call can build a new module.
  if (!g_module) g_module = new OdRxModuleWrapper<TestModule>(sysData, name, &clearModule);
  return g_module;
}

__attribute__((visibility("default"))) void odrxGetAPIVersion(int& major, int& minor,
                                                              int& majorBuild, int& minorBuild) {
  major = kOdApiMajor;
  // Variant 1 differs in the minor number alone, so a loader must compare more than the major one.
  minor = KT_TEST_MODULE_VARIANT == 1 ? 0 : kOdApiMinor;
  majorBuild = kOdApiMajorBuild;
  minorBuild = kOdApiMinorBuild;
}

#if KT_TEST_MODULE_VARIANT != 2
// This forgets the pointer but deletes nothing.
__attribute__((visibility("default"))) void deleteModuleObject() { clearModule(); }
#endif

}  // extern "C"
