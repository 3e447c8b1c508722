// What an entity looks like: its points, arcs, texts and block, read from its groups.
#pragma once

#include "db/DbExport.h"
#include "db/OdDbObjectId.h"

#include <string>
#include <vector>

class OdDbEntity;

/// A point in the entity's plane (its object coordinate system).
struct KT_DB_EXPORT DbPoint2d {
  double x = 0.0;
  double y = 0.0;
};

/// A vertex of a polyline or of a hatch boundary: the bulge is the tangent of a quarter of
/// the included angle of the arc to the next vertex (0 straight, negative clockwise).
struct KT_DB_EXPORT DbVertex {
  DbPoint2d p;
  double bulge = 0.0;
  double startWidth = 0.0;
  double endWidth = 0.0;
};

/// One closed or open chain of vertices.
struct KT_DB_EXPORT DbLoop {
  std::vector<DbVertex> vertices;
  bool closed = false;
};

/// The geometry of one entity, as far as drawing it needs: what the entity's groups give,
/// nothing computed. Angles are in radians; texts are UTF-8 with their formatting codes.
/// Values the entity lacks keep their DXF defaults.
struct KT_DB_EXPORT DbEntityGeometry {
  enum Kind {
    kNone,       ///< a type that is not read here (solid, point, image, ...)
    kLine,       ///< start and end in `loops[0]`
    kPolyline,   ///< LWPOLYLINE and POLYLINE: `loops[0]`, bulges and widths
    kCircle,     ///< `center`, `radius`
    kArc,        ///< `center`, `radius`, `startAngle` to `endAngle` counter-clockwise
    kEllipse,    ///< `center`, `majorAxis` (relative), `ratio`, `startAngle`..`endAngle`
                 ///< as parameters
    kSpline,     ///< `degree`, `knots`, `controlPoints`, `weights`, `fitPoints`, `closed`
    kText,       ///< TEXT, ATTRIB and ATTDEF
    kMText,      ///< `position`, `height`, `referenceWidth`, `attachment`, `direction`
    kInsert,     ///< `block`, `position`, `scaleX/Y`, `rotation`, columns and rows
    kHatch,      ///< boundary `loops` (arcs and ellipse edges given as bulged vertices)
    kDimension,  ///< `block`: the anonymous block that draws it
    kBlockBegin, ///< BLOCK: `position` is the block's base point
    kSolid,      ///< SOLID and TRACE: the filled outline in `loops[0]`, corners in order
  };
  Kind kind = kNone;

  std::vector<DbLoop> loops;
  DbPoint2d center;
  double radius = 0.0;
  double startAngle = 0.0;
  double endAngle = 0.0;
  DbPoint2d majorAxis;
  double ratio = 1.0;

  int degree = 3;
  bool closed = false;
  std::vector<double> knots;
  std::vector<DbPoint2d> controlPoints;
  std::vector<double> weights;  ///< empty, or one per control point
  std::vector<DbPoint2d> fitPoints;

  DbPoint2d position;     ///< insertion point (TEXT 10, MTEXT 10, INSERT 10)
  DbPoint2d alignPoint;   ///< TEXT 11, used unless both alignments are 0
  double height = 0.0;
  double rotation = 0.0;
  double widthFactor = 1.0;
  int hAlign = 0;         ///< TEXT 72: 0 left, 1 centre, 2 right, 3 aligned, 4 middle, 5 fit
  int vAlign = 0;         ///< TEXT 73 (ATTRIB 74): 0 baseline, 1 bottom, 2 middle, 3 top
  bool backwards = false;
  bool upsideDown = false;
  bool invisible = false;  ///< an attribute with flag 1, not shown
  double referenceWidth = 0.0;  ///< MTEXT 41: wrapping width, 0 for none
  int attachment = 1;           ///< MTEXT 71: 1 top left .. 9 bottom right
  std::string text;

  OdDbObjectId block;     ///< INSERT and DIMENSION: the block record; null when missing
  double scaleX = 1.0;
  double scaleY = 1.0;
  int columns = 1;
  int rows = 1;
  double columnSpacing = 0.0;
  double rowSpacing = 0.0;
  bool hasAttributes = false;  ///< INSERT 66: attributes and an end marker follow it
  /// INSERT and DIMENSION read without look-ups: the block's name, for the caller to find.
  std::string blockName;
  /// Read without look-ups, an old-style POLYLINE: its vertices were not read.
  bool needsSubEntities = false;

  /// True when the entity's plane is seen from below (extrusion 0,0,-1): its x axis runs
  /// the other way. Other tilted planes are drawn as if flat.
  bool mirroredPlane = false;

  /// Reads `entity` (open for read). Never raises for odd values: a group that does not
  /// parse keeps the default. Vertices of an old-style POLYLINE and the block of an INSERT
  /// are looked up in the entity's database; a missing block leaves `block` null. Without
  /// `lookUp` nothing else of the database is opened (so that threads may read copies of
  /// entities at once): `blockName` names the block and `needsSubEntities` tells a polyline
  /// whose vertices are left out.
  /// With `subEntities` (copies of the entity's sub-entities, as
  /// OdDbDatabase::readEntityCopies gives them) a polyline's vertices are read from those.
  static DbEntityGeometry read(const OdDbEntity& entity, bool lookUp = true,
                               const std::vector<const OdDbEntity*>* subEntities = nullptr);
};
