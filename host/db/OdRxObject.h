// Root of the RX object system: reference counting, run-time classes and casts.
#pragma once

#include "db/DbExport.h"
#include "db/OdSmartPtr.h"
#include "db/OdString.h"

#include <atomic>

class OdRxClass;
using OdRxObjectPtr = OdSmartPtr<OdRxObject>;

/// Base of every reference-counted object of the drawing database and of the host's RX
/// classes. An object starts with no reference; smart pointers add and drop them, and the
/// last release deletes it (static objects override both to do nothing).
class KT_DB_EXPORT OdRxObject {
 public:
  OdRxObject() = default;
  OdRxObject(const OdRxObject&) {}
  OdRxObject& operator=(const OdRxObject&) { return *this; }
  virtual ~OdRxObject();

  virtual void addRef() const { m_refs.fetch_add(1, std::memory_order_relaxed); }
  virtual void release() const {
    if (m_refs.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
  }
  virtual long numRefs() const { return m_refs.load(std::memory_order_relaxed); }

  static OdRxClass* desc();
  virtual OdRxClass* isA() const;
  /// The object itself when it is of the class (or derived from it), else a protocol
  /// extension registered for the class on this object's class chain, else null. The
  /// result carries no extra reference.
  virtual OdRxObject* queryX(const OdRxClass* protocolClass) const;
  bool isKindOf(const OdRxClass* cls) const;
  static OdRxObjectPtr cast(const OdRxObject* p) { return OdRxObjectPtr(p); }

 protected:
  mutable std::atomic<long> m_refs{0};
};

/// Wraps T so that reference counting does nothing: for objects owned as members or
/// statics whose lifetime is that of their owner.
template <class T>
class OdStaticRxObject : public T {
 public:
  using T::T;
  void addRef() const override {}
  void release() const override {}
  long numRefs() const override { return 1; }
};

template <class T>
void OdSmartPtr<T>::addRef() const {
  if (m_p) static_cast<const OdRxObject*>(m_p)->addRef();
}

template <class T>
void OdSmartPtr<T>::releaseObj(T* p) {
  static_cast<const OdRxObject*>(p)->release();
}

template <class T>
void OdSmartPtr<T>::assignChecked(const OdRxObject* p) {
  m_p = nullptr;
  if (!p) return;
  OdRxObject* q = p->queryX(T::desc());
  if (!q) odThrowNotThatKindOfClass(p, T::desc());
  m_p = static_cast<T*>(q);
  addRef();
}
