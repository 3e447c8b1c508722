// Dynamic modules: the object a module library hands its host, and the wrapper around it.
#pragma once

#include "db/DbExport.h"
#include "db/OdError.h"
#include "db/OdRxObject.h"

#include <atomic>

/// The interface a module implements: started by the host after loading, stopped before
/// unloading.
class KT_DB_EXPORT OdRxModule : public OdRxObject {
 public:
  virtual void initApp() = 0;
  virtual void uninitApp() = 0;
  /// The handle the host passed when it created the module object.
  virtual void* sysData() const = 0;
  virtual OdString moduleName() const = 0;
  /// Clears the module library's pointer to its object and destroys the object.
  virtual void deleteModule() = 0;
};

/// Wraps a module class: an atomic reference count (releasing at zero is a programming
/// error), the host's handle and the module's name.
template <class T>
class OdRxModuleWrapper : public T {
 public:
  OdRxModuleWrapper(void* sysData, const OdString& name, void (*clearPointer)())
      : m_sysData(sysData), m_name(name), m_clear(clearPointer) {}

  void addRef() const override { ++m_nLockCount; }
  void release() const override {
    if (m_nLockCount.load() == 0) {
      odAssert("m_nLockCount", __FILE__, __LINE__);
      return;
    }
    --m_nLockCount;
  }
  long numRefs() const override { return m_nLockCount.load(); }
  void* sysData() const override { return m_sysData; }
  OdString moduleName() const override { return m_name; }
  void deleteModule() override {
    if (m_clear) m_clear();
    delete this;
  }

 private:
  mutable std::atomic<long> m_nLockCount{0};
  void* m_sysData;
  OdString m_name;
  void (*m_clear)();
};

/// The entry points a module library exports (with C linkage, so the host finds them).
extern "C" {
using OdRxCreateModuleFn = OdRxModule* (*)(void* sysData, const OdString& moduleName);
using OdRxGetApiVersionFn = void (*)(int& major, int& minor, int& majorBuild, int& minorBuild);
using OdRxDeleteModuleFn = void (*)();
}

/// The interface version this drawing database offers to modules.
constexpr int kOdApiMajor = 4, kOdApiMinor = 1, kOdApiMajorBuild = 1, kOdApiMinorBuild = 0;
