// The root RX class, the class registry and checked casts.
#include "db/OdRxClass.h"
#include "db/OdError.h"

#include <mutex>
#include <unordered_map>

namespace {

// Keeps one process-wide map from name to run-time class and answers type questions by following
// parent links. The two root classes enter the map on the first call of their desc(); newOdRxClass
// adds the others and deleteOdRxClass takes them out. Checked smart-pointer conversions go through
// queryX and raise the error built here when it returns null. The mutex guards the map only, not
// the extensions each class holds.
struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, OdRxClass*> byName;
};

Registry& registry() {
  static Registry* r = new Registry;  // never destroyed: classes may outlive statics
  return *r;
}

}  // namespace

OdRxObject::~OdRxObject() = default;

OdRxClass* OdRxObject::desc() {
  static OdRxClass* cls = newOdRxClass("OdRxObject", nullptr);
  return cls;
}

OdRxClass* OdRxObject::isA() const { return OdRxObject::desc(); }

// At this level the object matches only the root class; any other class is looked up among the
// root's extensions, giving null when absent.
OdRxObject* OdRxObject::queryX(const OdRxClass* protocolClass) const {
  if (protocolClass == OdRxObject::desc()) return const_cast<OdRxObject*>(this);
  return OdRxObject::desc()->getX(protocolClass);
}

// isA() is virtual, so the walk starts at the object's actual class. Unlike queryX, extensions do
// not count.
bool OdRxObject::isKindOf(const OdRxClass* cls) const {
  const OdRxClass* mine = isA();
  return mine && cls && mine->isDerivedFrom(cls);
}

void odThrowNotThatKindOfClass(const OdRxObject* have, const OdRxClass* want) {
  OdString haveName = have && have->isA() ? have->isA()->name() : OdString("(unknown)");
  OdString wantName = want ? want->name() : OdString("(unregistered class)");
  throw OdError_NotThatKindOfClass(haveName, wantName);
}

OdRxClass::OdRxClass(const OdString& name, OdRxClass* parent, OdPseudoConstructorType ctor,
                     const OdString& dxfName, const OdString& appName)
    : m_name(name), m_parent(parent), m_ctor(ctor), m_dxfName(dxfName), m_appName(appName) {}

OdRxClass::~OdRxClass() = default;

OdRxClass* OdRxClass::desc() {
  // The parent's desc() runs as an argument, before newOdRxClass takes the non-recursive mutex;
  // calling it under that lock would deadlock.
  static OdRxClass* cls = newOdRxClass("OdRxClass", OdRxObject::desc());
  return cls;
}

OdRxClass* OdRxClass::isA() const { return OdRxClass::desc(); }

// A class counts as derived from itself. Null gives false, since the loop ends before comparing
// it.
bool OdRxClass::isDerivedFrom(const OdRxClass* other) const {
  for (const OdRxClass* c = this; c; c = c->m_parent) {
    if (c == other) return true;
  }
  return false;
}

OdRxObjectPtr OdRxClass::addX(const OdRxClass* protocol, OdRxObject* extension) {
  OdRxObjectPtr old;
  auto it = m_extensions.find(protocol);
  // This reference keeps the replaced extension alive past the overwrite, so the caller receives a
  // usable object.
  if (it != m_extensions.end()) old = it->second;
  m_extensions[protocol] = OdRxObjectPtr(extension);
  return old;
}

OdRxObject* OdRxClass::getX(const OdRxClass* protocol) const {
  auto it = m_extensions.find(protocol);
  return it == m_extensions.end() ? nullptr : it->second.get();
}

OdRxObjectPtr OdRxClass::delX(const OdRxClass* protocol) {
  OdRxObjectPtr old;
  auto it = m_extensions.find(protocol);
  if (it != m_extensions.end()) {
    old = it->second;
    m_extensions.erase(it);
  }
  return old;
}

OdRxClass* newOdRxClass(const OdString& name, OdRxClass* parent, OdPseudoConstructorType ctor,
                        const OdString& dxfName, const OdString& appName) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (r.byName.count(name.utf8())) {
    throw OdError(eAlreadyRegistered, OdString("Class ") + name + " is already registered.");
  }
  auto* cls = new OdRxClass(name, parent, ctor, dxfName, appName);
  r.byName[name.utf8()] = cls;
  return cls;
}

void deleteOdRxClass(OdRxClass* cls) {
  if (!cls) return;
  Registry& r = registry();
  {
    std::lock_guard<std::mutex> lock(r.mutex);
    auto it = r.byName.find(cls->name().utf8());
    if (it != r.byName.end() && it->second == cls) r.byName.erase(it);
  }
  // Deleted only after the lock is released, because dropping the extensions may run destructors
  // that use the registry.
  delete cls;
}

OdRxClass* odrxFindClass(const OdString& name) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  auto it = r.byName.find(name.utf8());
  return it == r.byName.end() ? nullptr : it->second;
}

OdRxClass* odrxFindClassByDxfName(const OdString& dxfName) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  for (auto& kv : r.byName) {
    if (kv.second->dxfName() == dxfName) return kv.second;
  }
  return nullptr;
}
