// Loading the standards module through its entry points, and stopping it again.
#pragma once

#include <QString>

class OdRxModule;

/// Loads one module library: checks its entry points and interface version, creates its
/// module object and starts it (initApp). Every failure is a message in the log and leaves
/// the host running without the module.
class CKtModuleLoader {
 public:
  CKtModuleLoader() = default;
  ~CKtModuleLoader() { unload(); }
  CKtModuleLoader(const CKtModuleLoader&) = delete;
  CKtModuleLoader& operator=(const CKtModuleLoader&) = delete;

  /// The module to load: KTCAD_MODULE, else the settings' Module/Path, else
  /// libKtStandards.so beside the executable (or in ../lib for an installed host).
  static QString defaultPath();
  /// True when the module was loaded and started.
  bool load(const QString& path);
  /// Stops the module (uninitApp), then deletes its object (deleteModuleObject, then the
  /// object's deleteModule). The library stays mapped: code of it may still be on the
  /// stack of Qt's event handling when the host stops.
  void unload();
  bool isLoaded() const { return m_module != nullptr; }
  OdRxModule* module() const { return m_module; }

  /// Gives the registered check plug-ins the enabled states kept in the settings.
  static void applyCategorySettings();

 private:
  void* m_handle = nullptr;
  OdRxModule* m_module = nullptr;
  void (*m_deleteModuleObject)() = nullptr;
};
