// Our own XDATA group: key/value pairs under one registered application name.
#include "db/internal/KtAppData.h"

#include "db/OdDbObject.h"

namespace kt::appdata {

// Stores settings as key/value pairs in an object's XDATA under one application name, so that a
// reader gets either the stored value or the default it passes in. The getters share valueOf,
// which finds the value behind a key. The setters build a value and hand it to setValue, which
// rebuilds the whole list and stores it back on the object. Nothing is cached here: the XDATA
// itself is the state.
const char* const kAppName = "KtStandards";

namespace {

OdResBufPtr valueOf(const OdDbObject& obj, const char* key) {
  OdResBufPtr rb = obj.xData(kAppName);
  if (rb.isNull()) return rb;
  for (OdResBufPtr p = rb->next(); !p.isNull(); p = p->next()) {
    if (p->restype() == OdResBuf::kDxfXdAsciiString && p->getString() == key) return p->next();
  }
  return OdResBufPtr();
}

// Builds a new list instead of changing the old one: other pairs are copied in order, a matching
// pair is replaced where it stood, and a new key goes to the end. With isDefault the matching pair
// is just not copied.
void setValue(OdDbObject& obj, const char* key, const OdResBufPtr& value, bool isDefault) {
  OdResBufPtr head = OdResBuf::newRb(OdResBuf::kDxfRegAppName, OdString(kAppName));
  OdResBufPtr tail = head;
  OdResBufPtr old = obj.xData(kAppName);
  bool written = false;
  if (!old.isNull()) {
    for (OdResBufPtr p = old->next(); !p.isNull(); p = p->next()) {
      OdResBufPtr v = p->next();
      bool match = p->restype() == OdResBuf::kDxfXdAsciiString && p->getString() == key;
      if (match) {
        if (!isDefault) {
          tail = tail->setNext(OdResBuf::newRb(OdResBuf::kDxfXdAsciiString, OdString(key)));
          tail = tail->setNext(value);
          written = true;
        }
      } else {
        tail = tail->setNext(OdResBuf::newRb(p->restype(), p->getString()));
        if (!v.isNull()) {
          OdResBufPtr copy = OdResBuf::newRb(v->restype());
          *copy = *v;
          // The copy must stand alone before it is appended, or the rest of the old list could
          // follow it.
          copy->setNext(OdResBufPtr());
          tail = tail->setNext(copy);
        }
      }
      if (v.isNull()) break;
      p = v;
    }
  }
  if (!written && !isDefault) {
    tail = tail->setNext(OdResBuf::newRb(OdResBuf::kDxfXdAsciiString, OdString(key)));
    tail = tail->setNext(value);
  }
  obj.setXData(head);
}

}  // namespace

// A key with nothing behind it gives null in valueOf and so reads as the default.
long long getInt(const OdDbObject& obj, const char* key, long long dflt) {
  OdResBufPtr v = valueOf(obj, key);
  return v.isNull() ? dflt : v->getInt64();
}

double getDouble(const OdDbObject& obj, const char* key, double dflt) {
  OdResBufPtr v = valueOf(obj, key);
  return v.isNull() ? dflt : v->getDouble();
}

OdString getString(const OdDbObject& obj, const char* key, const OdString& dflt) {
  OdResBufPtr v = valueOf(obj, key);
  return v.isNull() ? dflt : v->getString();
}

void setInt(OdDbObject& obj, const char* key, long long v, long long dflt) {
  // 32767 still takes the 16-bit type, 32768 the 32-bit one.
  OdResBufPtr rb = OdResBuf::newRb(v >= -32768 && v <= 32767 ? OdResBuf::kDxfXdInteger16
                                                              : OdResBuf::kDxfXdInteger32);
  rb->setInt64(v);
  setValue(obj, key, rb, v == dflt);
}

void setDouble(OdDbObject& obj, const char* key, double v, double dflt) {
  setValue(obj, key, OdResBuf::newRb(OdResBuf::kDxfXdReal, v), v == dflt);
}

void setString(OdDbObject& obj, const char* key, const OdString& v, const OdString& dflt) {
  setValue(obj, key, OdResBuf::newRb(OdResBuf::kDxfXdAsciiString, v), v == dflt);
}

}  // namespace kt::appdata
