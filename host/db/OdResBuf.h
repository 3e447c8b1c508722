// Typed value lists (result buffers): command requests, XDATA, xrecords, property values.
#pragma once

#include "db/DbExport.h"
#include "db/OdCmColor.h"
#include "db/OdDbObjectId.h"
#include "db/OdRxClass.h"

#include <string>

class OdResBuf;
using OdResBufPtr = OdSmartPtr<OdResBuf>;

/// One typed value and the link to the next one. The type (restype) is either a DXF group
/// code or one of the kRt codes of command requests and property values.
class KT_DB_EXPORT OdResBuf : public OdRxObject {
  KT_RX_DECLARE_MEMBERS(OdResBuf)

 public:
  enum Type {
    kRtNone = 5000,  // end of a request list
    kRtDouble = 5001,
    kRtPoint2d = 5002,
    kRtInt16 = 5003,
    kRtAngle = 5004,
    kRtString = 5005,
    kRtEntName = 5006,
    kRtPickSet = 5007,
    kRtOrient = 5008,
    kRtPoint3d = 5009,
    kRtInt32 = 5010,
    kRtColor = 5011,
    kDxfText = 1,
    kDxfInt32 = 90,
    kDxfInt8 = 280,
    kDxfBool = 290,
    kDxfXTextString = 300,
    kDxfXdAsciiString = 1000,
    kDxfRegAppName = 1001,
    kDxfXdControlString = 1002,
    kDxfXdLayerName = 1003,
    kDxfXdBinaryChunk = 1004,
    kDxfXdHandle = 1005,
    kDxfXdXCoord = 1010,
    kDxfXdReal = 1040,
    kDxfXdDist = 1041,
    kDxfXdScale = 1042,
    kDxfXdInteger16 = 1070,
    kDxfXdInteger32 = 1071
  };

  /// What kind of value a type code carries.
  enum class Kind { None, String, Double, Point, Int8, Int16, Int32, Int64, Bool, Color,
                    ObjectId, Handle, Binary };
  static Kind kindOf(int restype);

  OdResBuf();
  /// A new item of the type; its value is zero or empty.
  static OdResBufPtr newRb(int restype = kRtNone);
  static OdResBufPtr newRb(int restype, const OdString& value);
  static OdResBufPtr newRb(int restype, int value);
  static OdResBufPtr newRb(int restype, double value);
  /// A fresh item without a chosen type: group code 1 with an empty text, which every DXF
  /// reader accepts inside xrecord data.
  static OdResBufPtr createObject();

  int restype() const { return m_type; }
  void setRestype(int restype);

  OdString getString() const;
  void setString(const OdString& s);
  int8_t getInt8() const { return static_cast<int8_t>(m_int); }
  void setInt8(int8_t v) { m_int = v; }
  int16_t getInt16() const { return static_cast<int16_t>(m_int); }
  void setInt16(int16_t v) { m_int = v; }
  int32_t getInt32() const { return static_cast<int32_t>(m_int); }
  void setInt32(int32_t v) { m_int = v; }
  int64_t getInt64() const { return m_int; }
  void setInt64(int64_t v) { m_int = v; }
  bool getBool() const { return m_int != 0; }
  void setBool(bool v) { m_int = v ? 1 : 0; }
  double getDouble() const { return m_double; }
  void setDouble(double v) { m_double = v; }
  OdGePoint3d getPoint3d() const { return m_point; }
  void setPoint3d(const OdGePoint3d& p) { m_point = p; }
  OdCmColor getColor() const { return m_color; }
  void setColor(const OdCmColor& c) { m_color = c; }
  /// Object reference items (handle codes, kRtEntName).
  OdDbObjectId getObjectId(OdDbDatabase* db = nullptr) const;
  void setObjectId(const OdDbObjectId& id);
  OdDbHandle getHandle() const;
  void setHandle(const OdDbHandle& h);
  const std::string& getBinaryChunk() const { return m_text; }
  void setBinaryChunk(const std::string& bytes) { m_text = bytes; }

  OdResBufPtr next() const { return m_next; }
  /// Makes `next` the follower of this item and returns it; the old follower is dropped.
  OdResBufPtr setNext(const OdResBufPtr& next);
  /// Inserts `rb` right after this item (the old follower comes after rb) and returns rb.
  OdResBufPtr insert(const OdResBufPtr& rb);
  /// The last item of the chain starting here.
  OdResBufPtr last() const;

  /// True when type and value are equal (the link is not compared).
  bool isEqualTo(const OdResBuf& other) const;

 private:
  int m_type = kRtNone;
  int64_t m_int = 0;
  double m_double = 0;
  OdGePoint3d m_point;
  OdCmColor m_color;
  OdDbObjectId m_id;
  uint64_t m_handle = 0;
  std::string m_text;
  OdResBufPtr m_next;
};
