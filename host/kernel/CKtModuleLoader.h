// Loading the standards module through its entry points, and stopping it again.
#pragma once

#include "kernel/KernelExport.h"

#include <QString>

#include <functional>
#include <utility>

class OdRxModule;

/// Loads one module library: checks its entry points and interface version, creates its
/// module object and starts it (initApp). Every failure is a message in the log (or for
/// the reporter given) and leaves the host running without the module. The host and the
/// batch checker both load the module through this, so they cannot drift apart.
class KT_KERNEL_EXPORT CKtModuleLoader {
 public:
  using Reporter = std::function<void(const QString&)>;
  /// `report` receives the failures; the default is the host's message log.
  explicit CKtModuleLoader(Reporter report = Reporter()) : m_report(std::move(report)) {}
  ~CKtModuleLoader() { unload(); }
  CKtModuleLoader(const CKtModuleLoader&) = delete;
  CKtModuleLoader& operator=(const CKtModuleLoader&) = delete;

  /// The module to load: KTCAD_MODULE, else the settings' Module/Path, else
  /// libKtStandards.so beside the executable, else beside the kernel library (where an
  /// installed host has it).
  static QString defaultPath();
  /// True when the module was loaded and started.
  bool load(const QString& path);
  /// Stops the module (uninitApp), then deletes its object (deleteModuleObject, then the
  /// object's deleteModule). The library stays mapped: code of it may still be on the
  /// stack of Qt's event handling when the host stops.
  void unload();
  bool isLoaded() const { return m_module != nullptr; }
  OdRxModule* module() const { return m_module; }
  /// A further entry point of the loaded module; null when it has none or none is loaded.
  void* symbol(const char* name) const;

  /// Gives the registered check plug-ins the enabled states kept in the settings.
  static void applyCategorySettings();

 private:
  void report(const QString& text) const;

  Reporter m_report;
  void* m_handle = nullptr;
  OdRxModule* m_module = nullptr;
  void (*m_deleteModuleObject)() = nullptr;
};
