// Result buffers: typed values in singly linked chains.
#include "db/OdResBuf.h"

#include "db/OdDbDatabase.h"
#include "db/OdError.h"
#include "db/dxf/DxfTag.h"

// Stores typed values as items that link to a follower, forming chains. The type code decides
// through kindOf which field carries the value, and isEqualTo relies on that mapping, while
// setters write their field without checking the code. Object references have two forms, an id and
// a handle, which the setters keep consistent and getObjectId resolves on demand.
KT_RX_DEFINE_BUILTIN_CLASS(OdResBuf, OdRxObject, &odrxCreateInstance<OdResBuf>, "")

OdResBuf::OdResBuf() = default;

OdResBuf::Kind OdResBuf::kindOf(int t) {
  switch (t) {
    case kRtNone: return Kind::None;
    case kRtDouble: case kRtAngle: case kRtOrient: return Kind::Double;
    case kRtPoint2d: case kRtPoint3d: return Kind::Point;
    case kRtInt16: return Kind::Int16;
    case kRtString: return Kind::String;
    case kRtEntName: case kRtPickSet: return Kind::ObjectId;
    case kRtInt32: return Kind::Int32;
    case kRtColor: return Kind::Color;
    default: break;
  }
  // Point codes are picked out first because the DXF switch below has no point case. For example,
  // 11 gives Point here, while 1040 passes on to the switch.
  if ((t >= 10 && t <= 18) || (t >= 110 && t <= 112) || t == 210 ||
      (t >= 1010 && t <= 1013)) {
    return Kind::Point;
  }
  using kt::dxf::ValueType;
  switch (kt::dxf::valueTypeOf(t)) {
    case ValueType::String: return Kind::String;
    case ValueType::Double: return Kind::Double;
    case ValueType::Int8: return Kind::Int8;
    case ValueType::Int16: return Kind::Int16;
    case ValueType::Int32: return Kind::Int32;
    case ValueType::Int64: return Kind::Int64;
    case ValueType::Bool: return Kind::Bool;
    // Handle codes are reported as ObjectId, so kindOf itself never returns Kind::Handle.
    case ValueType::Handle: return Kind::ObjectId;
    case ValueType::Binary: return Kind::Binary;
  }
  return Kind::String;
}

OdResBufPtr OdResBuf::newRb(int restype) {
  OdResBufPtr rb(new OdResBuf);
  rb->m_type = restype;
  return rb;
}

OdResBufPtr OdResBuf::newRb(int restype, const OdString& value) {
  OdResBufPtr rb = newRb(restype);
  rb->setString(value);
  return rb;
}

OdResBufPtr OdResBuf::newRb(int restype, int value) {
  OdResBufPtr rb = newRb(restype);
  rb->m_int = value;
  return rb;
}

OdResBufPtr OdResBuf::newRb(int restype, double value) {
  OdResBufPtr rb = newRb(restype);
  rb->m_double = value;
  return rb;
}

OdResBufPtr OdResBuf::createObject() { return newRb(kDxfText, OdString()); }

// Only the code changes; the stored value stays in its old field and is not converted.
void OdResBuf::setRestype(int restype) { m_type = restype; }

OdString OdResBuf::getString() const { return OdString(m_text); }
// Binary chunks use the same field, so setting either one replaces the other.
void OdResBuf::setString(const OdString& s) { m_text = s.utf8(); }

OdDbObjectId OdResBuf::getObjectId(OdDbDatabase* db) const {
  // A stored id wins. Otherwise the handle is looked up in db on each call and the result is not
  // kept; without a database or with handle 0 the null id is returned.
  if (!m_id.isNull() || !db || m_handle == 0) return m_id;
  return db->getOdDbObjectId(OdDbHandle(m_handle));
}

void OdResBuf::setObjectId(const OdDbObjectId& id) {
  m_id = id;
  m_handle = id.getHandle().value();
}

OdDbHandle OdResBuf::getHandle() const { return OdDbHandle(m_handle); }
void OdResBuf::setHandle(const OdDbHandle& h) {
  m_handle = h.value();
  // Clears the id, since getObjectId would otherwise go on returning the old object.
  m_id = OdDbObjectId();
}

OdResBufPtr OdResBuf::setNext(const OdResBufPtr& next) {
  m_next = next;
  // Returning the follower lets calls be chained to build a list from front to back.
  return next;
}

OdResBufPtr OdResBuf::insert(const OdResBufPtr& rb) {
  if (rb.isNull()) return rb;
  OdResBufPtr oldNext = m_next;
  m_next = rb;
  // Inserting B-C after A in A-D gives A-B-C-D. The chain of rb must not lead back to this item,
  // or last() would never end.
  rb->last()->m_next = oldNext;
  return rb;
}

OdResBufPtr OdResBuf::last() const {
  const OdResBuf* p = this;
  while (p->m_next) p = p->m_next.get();
  return OdResBufPtr(p);
}

bool OdResBuf::isEqualTo(const OdResBuf& o) const {
  // Equal values under different codes differ: the text "x" under 1 is not equal to "x" under
  // 5005.
  if (m_type != o.m_type) return false;
  switch (kindOf(m_type)) {
    case Kind::None: return true;
    case Kind::String: case Kind::Binary: return m_text == o.m_text;
    case Kind::Double: return m_double == o.m_double;
    case Kind::Point: return m_point == o.m_point;
    case Kind::Color: return m_color == o.m_color;
    case Kind::ObjectId: case Kind::Handle:
      // Both forms must agree, so an item holding only a handle differs from one holding a
      // non-null id with that handle.
      return m_id == o.m_id && m_handle == o.m_handle;
    default: return m_int == o.m_int;
  }
}
