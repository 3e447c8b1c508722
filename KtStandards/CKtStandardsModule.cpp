// The module object: start and stop of the module, document events, and the entry points.
#include "KtStandards/CKtStandardsModule.h"

#include "KtStandards/CKtStdsManagerImpl.h"
#include "KtStandards/KtBatchEntry.h"
#include "KtStandards/KtDimStylePluginImpl/CKtDimStylePluginImpl.h"
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"
#include "KtStandards/KtLineStylePluginImpl/CKtLineStylePluginImpl.h"
#include "KtStandards/KtTextStylePluginImpl/CKtTextStylePluginImpl.h"
#include "db/OdEdEditor.h"
#include "kernel/CKtSystemServices.h"

namespace {
// Brings the standards module up and down inside the host and offers C entry points that run a
// pass without the command. Start-up registers the commands, installs the global manager,
// registers the runtime classes, attaches the reactors and finally adds the plug-ins. Shutdown
// detaches the commands and reactors before it deletes the manager, then unregisters the classes.
// The plug-ins outlive the manager and go with the module object. Document events keep the manager
// on the current document, and the pass functions reach it through the same global pointer.
OdRxModule* g_module = nullptr;
// Given to the module wrapper as a callback. Once it has run, odrxCreateModuleObject builds a new
// object instead of returning the old pointer.
void clearModulePointer() { g_module = nullptr; }

/// The check plug-ins, in registry order, which is the order of every verification pass. A
/// new check adds its row here and nothing else in the module.
struct PluginClass {
  void (*rxInit)();
  void (*rxUninit)();
  OdSmartPtr<CKtStdsPlugins> (*create)();
};
// P needs static rxInit, rxUninit and createObject members. The lambda captures nothing, so it
// converts to the plain function pointer the row stores.
template <class P>
PluginClass pluginClass() {
  return {&P::rxInit, &P::rxUninit, [] { return OdSmartPtr<CKtStdsPlugins>(P::createObject()); }};
}
const std::vector<PluginClass>& pluginClasses() {
  // Built on the first call, so it does not depend on the order in which static objects are
  // initialized.
  static const std::vector<PluginClass> classes = {
      pluginClass<CKtDimStylePluginImpl>(),
      pluginClass<CKtLayerPluginImpl>(),
      pluginClass<CKtLineStylePluginImpl>(),
      pluginClass<CKtTextStylePluginImpl>(),
  };
  return classes;
}
}  // namespace

CKtStandardsModule::~CKtStandardsModule() {
  // The smart pointer lets go first, because it refers to the last of the objects deleted below.
  plugin.release();
  for (CKtStdsPlugins* p : createdPlugins) delete p;
  createdPlugins.clear();
}

void CKtStandardsModule::initApp() {
  if (OdEdCommandStack* stack = odedRegCmds()) {
    stack->addCommand(&drawingStandards);
    stack->addCommand(&verifyStandards);
    stack->addCommand(&interStateVerify);
  }
  auto* manager = new CKtStdsManagerImpl;
  SetKtStandardManager(manager);
  // The base class is registered before the checks derived from it; uninitApp goes the other way
  // round.
  CKtStdsPlugins::rxInit();
  for (const PluginClass& c : pluginClasses()) c.rxInit();
  CKtSystemServices* services = GetKtSystemServices();
  CKtDocumentManager* docs = services ? services->documentManager() : nullptr;
  if (docs) {
    docs->addReactor(this);
    // A document that is already open sends no event for having become current, so it is given to
    // the manager here.
    if (CKtDocument* doc = ACTIVE_DOCUMENT()) manager->init(doc);
  }
  odedEditor()->addReactor(manager->editorReactorObject());
  addPlugins();
}

void CKtStandardsModule::addPlugins() {
  CKtStdsManager* manager = GetKtStandardManager();
  if (!manager) return;
  for (const PluginClass& c : pluginClasses()) {
    OdSmartPtr<CKtStdsPlugins> p = c.create();
    // The raw pointer is noted for the destructor, since dropping the smart pointers frees
    // nothing. Initialize comes before addPlugin, so the manager receives a plug-in that already
    // knows it.
    createdPlugins.push_back(p.get());
    plugin = p;
    plugin->Initialize(manager);
    manager->addPlugin(plugin);
  }
}

void CKtStandardsModule::uninitApp() {
  if (OdEdCommandStack* stack = odedRegCmds()) {
    stack->removeCmd(&drawingStandards);
    stack->removeCmd(&verifyStandards);
    stack->removeCmd(&interStateVerify);
  }
  CKtSystemServices* services = GetKtSystemServices();
  if (CKtDocumentManager* docs = services ? services->documentManager() : nullptr) {
    docs->removeReactor(this);
  }
  if (CKtStdsManager* manager = GetKtStandardManager()) {
    auto* impl = dynamic_cast<CKtStdsManagerImpl*>(manager);
    if (impl) {
      // The editor reactor is obtained from the manager, so it is detached while the manager still
      // exists.
      odedEditor()->removeReactor(impl->editorReactorObject());
      // Drawings that stay open must not keep a reactor into the deleted manager.
      impl->removeAllReactors();
    }
    delete manager;
  }
  // Code that asks for the manager tests for null, so the global pointer must not keep the deleted
  // address.
  SetKtStandardManager(nullptr);
  for (const PluginClass& c : pluginClasses()) c.rxUninit();
  CKtStdsPlugins::rxUninit();
}

void CKtStandardsModule::DocumentBecameCurrent(CKtDocument* doc) {
  if (!doc) return;
  if (CKtStdsManager* manager = GetKtStandardManager()) manager->init(doc);
}

void CKtStandardsModule::DocumentToBeDestroyed(CKtDocument* doc) {
  if (auto* manager = dynamic_cast<CKtStdsManagerImpl*>(GetKtStandardManager())) {
    // The reactor is taken off while the document and its database still exist.
    manager->removeReactor(doc);
  }
}

void CKtStandardsModule::DocumentDestroyed(CKtDocument*, const CKtString&) {}
void CKtStandardsModule::DocumentToBeDeactivated(CKtDocument*) {}

extern "C" {

// Creates the module object on the first call; later calls return the same one and ignore their
// arguments.
__attribute__((visibility("default"))) OdRxModule* odrxCreateModuleObject(
    void* sysData, const OdString& moduleName) {
  if (!g_module) {
    g_module = new OdRxModuleWrapper<CKtStandardsModule>(sysData, moduleName, &clearModulePointer);
  }
  return g_module;
}

__attribute__((visibility("default"))) void odrxGetAPIVersion(int& major, int& minor,
                                                              int& majorBuild, int& minorBuild) {
  major = kOdApiMajor;
  minor = kOdApiMinor;
  majorBuild = kOdApiMajorBuild;
  minorBuild = kOdApiMinorBuild;
}

__attribute__((visibility("default"))) void deleteModuleObject() { g_module = nullptr; }

namespace {
// Runs a pass with the given files, or with the document's own set-up when count is 0 or paths is
// null. A missing manager, document or entries array gives kKtPassNotRun, as does any result other
// than Ran or Stopped.
int runPass(CKtDocument* document, const char* const* paths, int count,
            const OdArray<OdDbObjectId>& ids, OdArray<CKtVerifyStandardsInfo>* entries) {
  auto* manager = dynamic_cast<CKtStdsManagerImpl*>(GetKtStandardManager());
  if (!manager || !document || !entries) return kKtPassNotRun;
  if (count > 0 && paths) {
    std::vector<CKtString> files;
    for (int i = 0; i < count; ++i) files.push_back(CKtString(paths[i]));
    manager->useStandardsFiles(document, files);
  } else {
    manager->init(document);
  }
  switch (manager->collectViolations(document->database(), ids, *entries, false)) {
    case CKtPassResult::Ran: return kKtPassRan;
    case CKtPassResult::Stopped: return kKtPassStopped;
    default: return kKtPassNotRun;
  }
}
}  // namespace

__attribute__((visibility("default"))) int KtStandardsRunPass(
    CKtDocument* document, const char* const* paths, int count,
    OdArray<CKtVerifyStandardsInfo>* entries) {
  return runPass(document, paths, count, OdArray<OdDbObjectId>(), entries);
}

__attribute__((visibility("default"))) int KtStandardsRunPassOn(
    CKtDocument* document, const char* const* paths, int count, const OdDbObjectId* ids,
    int idCount, OdArray<CKtVerifyStandardsInfo>* entries) {
  // An empty list would mean the whole drawing in runPass, so a call with idCount 0 is turned away
  // rather than widened.
  if (!ids || idCount <= 0) return kKtPassNotRun;
  OdArray<OdDbObjectId> list;
  for (int i = 0; i < idCount; ++i) list.append(ids[i]);
  return runPass(document, paths, count, list, entries);
}

}  // extern "C"
