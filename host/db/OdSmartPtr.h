// Intrusive reference-counted pointer to RX objects, with checked conversions.
#pragma once

#include "db/DbExport.h"

#include <cstddef>
#include <type_traits>
#include <utility>

class OdRxObject;
class OdRxClass;

enum OdRxObjMod { kOdRxObjAttach };

/// Raises OdError_NotThatKindOfClass naming both classes; out of line to keep the
/// template small.
[[noreturn]] KT_DB_EXPORT
void odThrowNotThatKindOfClass(const OdRxObject* have, const OdRxClass* want);

/// Holds one reference to a T. Converting from a pointer of another class checks the
/// object's class at run time and raises OdError_NotThatKindOfClass when it does not fit;
/// a null pointer always converts to null.
template <class T>
class OdSmartPtr {
 public:
  OdSmartPtr() = default;
  OdSmartPtr(std::nullptr_t) {}
  OdSmartPtr(const T* p) : m_p(const_cast<T*>(p)) { addRef(); }
  OdSmartPtr(const T* p, OdRxObjMod) : m_p(const_cast<T*>(p)) {}
  OdSmartPtr(const OdSmartPtr& o) : m_p(o.m_p) { addRef(); }
  OdSmartPtr(OdSmartPtr&& o) noexcept : m_p(o.m_p) { o.m_p = nullptr; }

  template <class U, std::enable_if_t<std::is_convertible<U*, T*>::value, int> = 0>
  OdSmartPtr(const OdSmartPtr<U>& o) : m_p(o.get()) { addRef(); }

  template <class U, std::enable_if_t<!std::is_convertible<U*, T*>::value, int> = 0>
  OdSmartPtr(const OdSmartPtr<U>& o) { assignChecked(o.get()); }

  template <class U,
            std::enable_if_t<!std::is_convertible<U*, T*>::value &&
                                 std::is_base_of<OdRxObject, U>::value, int> = 0>
  OdSmartPtr(const U* p) { assignChecked(p); }

  ~OdSmartPtr() { releaseRef(); }

  OdSmartPtr& operator=(const OdSmartPtr& o) {
    if (o.m_p != m_p) {
      T* old = m_p;
      m_p = o.m_p;
      addRef();
      if (old) releaseObj(old);
    }
    return *this;
  }
  OdSmartPtr& operator=(OdSmartPtr&& o) noexcept {
    if (this != &o) {
      T* old = m_p;
      m_p = o.m_p;
      o.m_p = nullptr;
      if (old) releaseObj(old);
    }
    return *this;
  }
  OdSmartPtr& operator=(std::nullptr_t) { release(); return *this; }
  OdSmartPtr& operator=(const T* p) { return *this = OdSmartPtr(p); }
  template <class U>
  OdSmartPtr& operator=(const OdSmartPtr<U>& o) { return *this = OdSmartPtr(o); }

  T* get() const { return m_p; }
  T* operator->() const { return m_p; }
  T& operator*() const { return *m_p; }
  operator T*() const { return m_p; }
  bool isNull() const { return m_p == nullptr; }

  /// Drops the reference and becomes null.
  void release() {
    T* old = m_p;
    m_p = nullptr;
    if (old) releaseObj(old);
  }
  /// Takes over a pointer without adding a reference.
  void attach(const T* p) { release(); m_p = const_cast<T*>(p); }
  /// Gives up the pointer without releasing it; the caller owns the reference.
  T* detach() { T* p = m_p; m_p = nullptr; return p; }

 private:
  void addRef() const;
  static void releaseObj(T* p);
  void releaseRef() { if (m_p) releaseObj(m_p); }
  void assignChecked(const OdRxObject* p);

  T* m_p = nullptr;
};

template <class T>
using OdSmartPtrT = OdSmartPtr<T>;
