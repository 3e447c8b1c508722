// Loading the standards module through its entry points.
#include "kernel/CKtModuleLoader.h"

#include "db/OdError.h"
#include "db/OdRxModule.h"
#include "kernel/CKtStdsManager.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <dlfcn.h>

#include <list>

namespace {

// The texts of this file share one translation context, named where lupdate can see it.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(CKtModuleLoader)
};

}  // namespace

void CKtModuleLoader::report(const QString& text) const {
  if (m_report) m_report(text);
  else GetKtSystemServices()->message(CKtString(text));
}

void* CKtModuleLoader::symbol(const char* name) const {
  // Tests the module and not the handle, because unload() clears only the module pointer. During
  // initApp() the members are not set yet, so this gives null then too.
  return m_module ? dlsym(m_handle, name) : nullptr;
}

QString CKtModuleLoader::defaultPath() {
  QString env = qEnvironmentVariable("KTCAD_MODULE");
  if (!env.isEmpty()) return env;
  QString configured =
      CKtStandardsSettings::openSettings()->value(QStringLiteral("Module/Path")).toString();
  if (!configured.isEmpty()) return configured;
  const QString name = QStringLiteral("/libKtStandards.so");
  // Asked before the application object too (a batch run's cache keys the module).
  QString beside = CKtSystemServices::programFolder() + name;
  // Installed, the module shares the private library folder with the kernel.
  QString kernel = CKtSystemServices::kernelFolder();
  QString installed = kernel.isEmpty() ? beside : kernel + name;
  // The library beside the program wins when it exists. When neither exists the result is still
  // that path, so the failure to load names the program's folder.
  return QFileInfo(beside).exists() || !QFileInfo(installed).exists() ? beside : installed;
}

// Once a module is loaded, a further call returns true without looking at the path. The members
// are set only after initApp() succeeds, so after a failed load unload() has nothing to do.
bool CKtModuleLoader::load(const QString& path) {
  if (m_module) return true;
  QByteArray file = QFile::encodeName(path);
  // RTLD_NOW makes unresolved symbols fail here and not at some later call; RTLD_LOCAL keeps the
  // module's symbols from serving libraries loaded afterwards, so they are reached through dlsym.
  void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    report(
        Tr::tr("The standards module was not loaded: %1").arg(QString::fromLocal8Bit(dlerror())));
    return false;
  }
  auto create = reinterpret_cast<OdRxCreateModuleFn>(dlsym(handle, "odrxCreateModuleObject"));
  auto version = reinterpret_cast<OdRxGetApiVersionFn>(dlsym(handle, "odrxGetAPIVersion"));
  auto destroy = reinterpret_cast<OdRxDeleteModuleFn>(dlsym(handle, "deleteModuleObject"));
  // All three entry points are needed before anything is created, as the last one is required
  // later to stop the module.
  if (!create || !version || !destroy) {
    report(Tr::tr("%1 is not a module of this host: it lacks the entry point %2.")
               .arg(path, QLatin1String(!create    ? "odrxCreateModuleObject"
                                        : !version ? "odrxGetAPIVersion"
                                                   : "deleteModuleObject")));
    dlclose(handle);
    return false;
  }
  int major = 0, minor = 0, majorBuild = 0, minorBuild = 0;
  version(major, minor, majorBuild, minorBuild);
  // All four numbers must be equal: a module that differs only in the last one is refused as well.
  // This is checked before the module creates any object.
  if (major != kOdApiMajor || minor != kOdApiMinor || majorBuild != kOdApiMajorBuild ||
      minorBuild != kOdApiMinorBuild) {
    report(Tr::tr("%1 was built for interface version %2.%3.%4.%5; this host offers %6.%7.%8.%9. "
                  "The module was not loaded.")
               .arg(path)
               .arg(major)
               .arg(minor)
               .arg(majorBuild)
               .arg(minorBuild)
               .arg(kOdApiMajor)
               .arg(kOdApiMinor)
               .arg(kOdApiMajorBuild)
               .arg(kOdApiMinorBuild));
    dlclose(handle);
    return false;
  }
  OdRxModule* module = nullptr;
  try {
    // The module is given its library's name without folder and last suffix:
    // "/opt/libKtStandards.so" becomes "libKtStandards".
    module = create(handle, CKtString(QFileInfo(path).completeBaseName()).toOdString());
    if (!module) {
      report(Tr::tr("%1 gave no module object; the module was not loaded.").arg(path));
      // No module object exists and initApp() has not run, so the library can be closed, unlike
      // after a failed start.
      dlclose(handle);
      return false;
    }
    module->initApp();
  } catch (const OdError& e) {
    // A module that failed half-way may have registered things: keep its code mapped.
    report(Tr::tr("The standards module failed to start: %1")
               .arg(CKtString(e.description()).toQString()));
    return false;
  } catch (const std::exception& e) {
    report(
        Tr::tr("The standards module failed to start: %1").arg(QString::fromLocal8Bit(e.what())));
    return false;
  }
  m_handle = handle;
  m_module = module;
  m_deleteModuleObject = destroy;
  // Must follow initApp(), since only plug-ins already registered with the manager receive their
  // saved state.
  applyCategorySettings();
  return true;
}

void CKtModuleLoader::unload() {
  if (!m_module) return;
  OdRxModule* module = m_module;
  // Cleared before the module stops, so isLoaded() and symbol() already answer as unloaded while
  // uninitApp() runs, and a second unload() returns at once.
  m_module = nullptr;
  try {
    module->uninitApp();
  } catch (const std::exception& e) {
    report(Tr::tr("The standards module failed to stop: %1").arg(QString::fromLocal8Bit(e.what())));
  }
  // Runs even when uninitApp() threw a standard exception, which is only reported. The local
  // pointer is needed for the last step because the member is already null.
  m_deleteModuleObject();
  module->deleteModule();
}

void CKtModuleLoader::applyCategorySettings() {
  CKtStdsManager* manager = GetKtStandardManager();
  if (!manager) return;
  std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
  manager->getPluginList(plugins);
  CKtStandardsSettings* settings = GetKtSystemServices()->standardsSettings();
  for (const OdSmartPtr<CKtStdsPlugins>& p : plugins) {
    // The saved state is looked up by class id, not by the displayed category name.
    if (!p.isNull()) p->setEnabled(settings->categoryEnabled(p->classId()));
  }
}
