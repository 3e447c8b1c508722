// Enumerations of the drawing database: open modes, lineweights, versions, cloning.
#pragma once

#include "db/DbExport.h"

#include <cstdint>

namespace OdDb {

enum OpenMode { kNotOpen = -1, kForRead = 0, kForWrite = 1, kForNotify = 2 };

/// Lineweights in hundredths of a millimetre, plus the three special values.
enum LineWeight : int32_t {
  kLnWt000 = 0, kLnWt005 = 5, kLnWt009 = 9, kLnWt013 = 13, kLnWt015 = 15, kLnWt018 = 18,
  kLnWt020 = 20, kLnWt025 = 25, kLnWt030 = 30, kLnWt035 = 35, kLnWt040 = 40, kLnWt050 = 50,
  kLnWt053 = 53, kLnWt060 = 60, kLnWt070 = 70, kLnWt080 = 80, kLnWt090 = 90, kLnWt100 = 100,
  kLnWt106 = 106, kLnWt120 = 120, kLnWt140 = 140, kLnWt158 = 158, kLnWt200 = 200,
  kLnWt211 = 211,
  kLnWtByLayer = -1, kLnWtByBlock = -2, kLnWtByLwDefault = -3
};

/// The lineweights a record may have besides the three special values, thinnest first.
inline constexpr LineWeight kStandardLineWeights[] = {
    kLnWt000, kLnWt005, kLnWt009, kLnWt013, kLnWt015, kLnWt018, kLnWt020, kLnWt025,
    kLnWt030, kLnWt035, kLnWt040, kLnWt050, kLnWt053, kLnWt060, kLnWt070, kLnWt080,
    kLnWt090, kLnWt100, kLnWt106, kLnWt120, kLnWt140, kLnWt158, kLnWt200, kLnWt211};

/// DXF file versions, by their $ACADVER number.
enum DwgVersion {
  kDHL_Unknown = 0,
  kDHL_AC1006 = 1006,  // R10 and older: handled like R12
  kDHL_AC1009 = 1009,  // R11/R12
  kDHL_AC1012 = 1012,  // R13
  kDHL_AC1014 = 1014,  // R14
  kDHL_AC1015 = 1015,  // 2000
  kDHL_AC1018 = 1018,  // 2004
  kDHL_AC1021 = 1021,  // 2007: UTF-8
  kDHL_AC1024 = 1024,  // 2010
  kDHL_AC1027 = 1027,  // 2013
  kDHL_AC1032 = 1032,  // 2018
  kDHL_CURRENT = kDHL_AC1032
};

/// What cloning does when the destination already has a record of the same name.
enum DuplicateRecordCloning {
  kDrcNotApplicable = 0,
  kDrcIgnore = 1,          // keep the existing record and map to it
  // The existing record takes the cloned record's values and keeps its own: id,
  // extension dictionary, reactors, other programs' XDATA (see OdDbObject::handOverTo).
  kDrcReplace = 2,
  kDrcXrefMangleName = 3,  // the clone gets the name "XREF$0$NAME"
  kDrcMangleName = 4,      // the clone gets the name "$0$NAME"
  kDrcUnmangleName = 5
};

enum MeasurementValue { kEnglish = 0, kMetric = 1 };

}  // namespace OdDb

struct KT_DB_EXPORT OdGePoint3d {
  double x = 0, y = 0, z = 0;
  OdGePoint3d() = default;
  OdGePoint3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}
  bool operator==(const OdGePoint3d& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const OdGePoint3d& o) const { return !(*this == o); }
};

namespace kt {
/// DXF keeps angles in degrees; the object model speaks radians.
inline constexpr double kPi = 3.14159265358979323846;
inline constexpr double degreesToRadians(double degrees) { return degrees * kPi / 180.0; }
inline constexpr double radiansToDegrees(double radians) { return radians * 180.0 / kPi; }
}  // namespace kt
