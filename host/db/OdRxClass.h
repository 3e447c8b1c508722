// Run-time class descriptions, their registry and the macros that give a class its RX members.
#pragma once

#include "db/DbExport.h"
#include "db/OdError.h"
#include "db/OdRxObject.h"

#include <map>

using OdPseudoConstructorType = OdRxObjectPtr (*)();

/// Describes one RX class: its name, parent, DXF record name and how to create an
/// instance. Class objects live in the registry until deleteOdRxClass.
class KT_DB_EXPORT OdRxClass : public OdRxObject {
 public:
  OdRxClass(const OdString& name, OdRxClass* parent, OdPseudoConstructorType ctor,
            const OdString& dxfName, const OdString& appName);
  ~OdRxClass() override;

  void addRef() const override {}
  void release() const override {}

  static OdRxClass* desc();
  OdRxClass* isA() const override;

  const OdString& name() const { return m_name; }
  OdRxClass* myParent() const { return m_parent; }
  const OdString& dxfName() const { return m_dxfName; }
  const OdString& appName() const { return m_appName; }
  /// A new instance, null for an abstract class.
  OdRxObjectPtr create() const { return m_ctor ? m_ctor() : OdRxObjectPtr(); }
  bool isDerivedFrom(const OdRxClass* other) const;

  /// Protocol extensions: an object registered on this class for a protocol class.
  OdRxObjectPtr addX(const OdRxClass* protocol, OdRxObject* extension);
  OdRxObject* getX(const OdRxClass* protocol) const;
  OdRxObjectPtr delX(const OdRxClass* protocol);

 private:
  OdString m_name;
  OdRxClass* m_parent;
  OdPseudoConstructorType m_ctor;
  OdString m_dxfName;
  OdString m_appName;
  std::map<const OdRxClass*, OdRxObjectPtr> m_extensions;
};

/// Registers a class. A name already registered raises OdError(eAlreadyRegistered).
KT_DB_EXPORT
OdRxClass* newOdRxClass(const OdString& name, OdRxClass* parent,
                        OdPseudoConstructorType ctor = nullptr,
                        const OdString& dxfName = OdString(),
                        const OdString& appName = OdString());
/// Unregisters and destroys a class; null does nothing.
KT_DB_EXPORT void deleteOdRxClass(OdRxClass* cls);
/// The registered class of that name (exact), null when none.
KT_DB_EXPORT OdRxClass* odrxFindClass(const OdString& name);
/// The registered class whose DXF name is that (exact), null when none.
KT_DB_EXPORT OdRxClass* odrxFindClassByDxfName(const OdString& dxfName);

/// Declares the RX members of a class: desc, isA, queryX, cast and, for classes
/// registered by a module, rxInit/rxUninit.
#define KT_RX_DECLARE_MEMBERS(ClassName)                                         \
 public:                                                                         \
  static OdSmartPtr<ClassName> cast(const OdRxObject* p) {                       \
    if (!p) return OdSmartPtr<ClassName>();                                      \
    OdRxObject* q = p->queryX(ClassName::desc());                                \
    return OdSmartPtr<ClassName>(static_cast<ClassName*>(q));                    \
  }                                                                              \
  static OdRxClass* desc();                                                      \
  OdRxClass* isA() const override;                                               \
  OdRxObject* queryX(const OdRxClass* protocolClass) const override;            \
  static void rxInit();                                                          \
  static void rxUninit();

/// Shared part of the definitions. `queryX` answers the class itself, then extensions
/// registered on the class, then the parent's answer.
#define KT_RX_DEFINE_QUERYX(ClassName, ParentName)                               \
  OdRxClass* ClassName::isA() const { return ClassName::desc(); }                \
  OdRxObject* ClassName::queryX(const OdRxClass* protocolClass) const {          \
    if (protocolClass == ClassName::desc())                                      \
      return const_cast<ClassName*>(this);                                       \
    if (OdRxClass* self = ClassName::desc())                                     \
      if (OdRxObject* ext = self->getX(protocolClass)) return ext;               \
    return ParentName::queryX(protocolClass);                                    \
  }

/// Definitions for a class that a module registers explicitly with rxInit/rxUninit.
/// Registering twice or unregistering without registration asserts and raises errors
/// eAlreadyRegistered (313) and eNotRegistered (255).
#define KT_RX_DEFINE_MODULE_CLASS(ClassName, ParentName, Ctor, DxfName, AppName)  \
  static OdRxClass* g_p##ClassName##Desc = nullptr;                               \
  OdRxClass* ClassName::desc() { return g_p##ClassName##Desc; }                   \
  KT_RX_DEFINE_QUERYX(ClassName, ParentName)                                      \
  void ClassName::rxInit() {                                                      \
    if (g_p##ClassName##Desc) {                                                   \
      odAssert(#ClassName " is already initialized.", __FILE__, __LINE__);        \
      throw OdError(eAlreadyRegistered, #ClassName " is already initialized.");   \
    }                                                                             \
    g_p##ClassName##Desc = newOdRxClass(#ClassName, ParentName::desc(), Ctor,     \
                                        DxfName, AppName);                        \
  }                                                                               \
  void ClassName::rxUninit() {                                                    \
    if (!g_p##ClassName##Desc) {                                                  \
      odAssert(#ClassName " is not initialized yet.", __FILE__, __LINE__);        \
      throw OdError(eNotRegistered, #ClassName " is not initialized yet.");       \
    }                                                                             \
    deleteOdRxClass(g_p##ClassName##Desc);                                        \
    g_p##ClassName##Desc = nullptr;                                               \
  }

/// Definitions for a class of the drawing database itself: registered on first use,
/// so it is always available; rxInit/rxUninit do nothing.
#define KT_RX_DEFINE_BUILTIN_CLASS(ClassName, ParentName, Ctor, DxfName)          \
  OdRxClass* ClassName::desc() {                                                  \
    static OdRxClass* cls = newOdRxClass(#ClassName, ParentName::desc(), Ctor,    \
                                         DxfName, OdString());                    \
    return cls;                                                                   \
  }                                                                               \
  KT_RX_DEFINE_QUERYX(ClassName, ParentName)                                      \
  void ClassName::rxInit() {}                                                     \
  void ClassName::rxUninit() {}

/// A pseudo-constructor creating a T.
template <class T>
OdRxObjectPtr odrxCreateInstance() {
  return OdRxObjectPtr(new T);
}
