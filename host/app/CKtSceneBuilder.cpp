// Reading a layout's entities into the drawing view's display list.
#include "app/CKtSceneBuilder.h"

#include "app/CKtRecordTools.h"
#include "db/DbEntityGeometry.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdResBuf.h"
#include "db/OdString.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using Scene = CKtDrawingScene;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2 * kPi;
// Pieces of a full turn: fine enough for a circle filling the window.
constexpr int kTurnPieces = 72;
// From this many entities a layout is read on several threads: fewer are read faster alone.
constexpr std::size_t kThreadsFrom = 20000;

QPointF pt(const DbPoint2d& p) { return QPointF(p.x, p.y); }

// The arc from `a` to `b` that a polyline bulge gives, without its first point.
void appendBulge(std::vector<QPointF>& out, QPointF a, QPointF b, double bulge) {
  // A bulge this small is a straight segment; going on would divide by a sine near zero.
  if (std::fabs(bulge) < 1e-9) {
    out.push_back(b);
    return;
  }
  // A bulge is the tangent of a quarter of the arc's angle, and its sign gives the direction.
  // Bulge 1 gives pi, a half circle run counterclockwise; -1 gives the same clockwise.
  double theta = 4.0 * std::atan(bulge);
  double dx = b.x() - a.x(), dy = b.y() - a.y();
  double chord = std::hypot(dx, dy);
  if (chord < 1e-12) {
    out.push_back(b);
    return;
  }
  // The radius carries the sign of the angle, and the centre's offset below depends on that. From
  // (0,0) to (2,0) with bulge 1, r is 1, h is 0 and the centre is (1,0).
  double r = chord / (2.0 * std::sin(theta / 2.0));
  // The centre lies on the chord's perpendicular bisector.
  double h = r * std::cos(theta / 2.0);
  QPointF mid((a.x() + b.x()) / 2, (a.y() + b.y()) / 2);
  // A positive h puts the centre to the left of the direction from a to b. Beyond a half turn the
  // cosine changes sign and moves the centre to the other side.
  QPointF c(mid.x() - h * dy / chord, mid.y() + h * dx / chord);
  double a0 = std::atan2(a.y() - c.y(), a.x() - c.x());
  // A half circle gets 36 pieces; the minimum of 2 gives even a tiny arc one point between its
  // ends.
  int n = std::max(2, static_cast<int>(std::ceil(std::fabs(theta) / kTwoPi * kTurnPieces)));
  double rr = std::fabs(r);
  for (int i = 1; i < n; ++i) {
    double t = a0 + theta * i / n;
    out.emplace_back(c.x() + rr * std::cos(t), c.y() + rr * std::sin(t));
  }
  // The end point is pushed as given, not computed, so consecutive segments meet exactly.
  out.push_back(b);
}

// Flattens a loop, bulges included, into a run of points. A closed loop comes back to its first
// vertex, so that point appears twice: a square of four vertices gives five points.
std::vector<QPointF> loopPoints(const DbLoop& loop) {
  std::vector<QPointF> out;
  const auto& v = loop.vertices;
  if (v.empty()) return out;
  out.push_back(pt(v[0].p));
  // An open loop has one segment fewer than vertices, so the bulge of its last vertex is not used.
  std::size_t n = loop.closed ? v.size() : v.size() - 1;
  for (std::size_t i = 0; i < n; ++i) {
    appendBulge(out, pt(v[i].p), pt(v[(i + 1) % v.size()].p), v[i].bulge);
  }
  return out;
}

// A point of a B-spline by de Boor's algorithm, in homogeneous form for weights.
QPointF splinePoint(const DbEntityGeometry& g, double u) {
  const int p = g.degree;
  const auto& k = g.knots;
  const int n = static_cast<int>(g.controlPoints.size());
  // Finds the knot interval that holds u. Stopping at n - 1 keeps the end parameter in the last
  // interval, where otherwise it would step past the control points. The knot vector must have n +
  // p + 1 entries, which splinePoints checks before calling.
  int span = p;
  while (span < n - 1 && u >= k[span + 1]) ++span;
  std::vector<double> x(p + 1), y(p + 1), w(p + 1);
  for (int j = 0; j <= p; ++j) {
    int i = std::clamp(span - p + j, 0, n - 1);
    // Coordinates are multiplied by their weight here and divided by the blended weight at the
    // end; without weights each counts as 1.
    double wi = g.weights.empty() ? 1.0 : g.weights[i];
    x[j] = g.controlPoints[i].x * wi;
    y[j] = g.controlPoints[i].y * wi;
    w[j] = wi;
  }
  for (int r = 1; r <= p; ++r) {
    // Runs downwards because each step needs the entry at j - 1 from the previous round; upwards
    // it would already be overwritten.
    for (int j = p; j >= r; --j) {
      int i = span - p + j;
      double den = k[i + p - r + 1] - k[i];
      // Repeated knots make the interval empty, and the factor is then 0 instead of a division by
      // zero.
      double a = den == 0.0 ? 0.0 : (u - k[i]) / den;
      x[j] = (1 - a) * x[j - 1] + a * x[j];
      y[j] = (1 - a) * y[j - 1] + a * y[j];
      w[j] = (1 - a) * w[j - 1] + a * w[j];
    }
  }
  return w[p] == 0.0 ? QPointF(x[p], y[p]) : QPointF(x[p] / w[p], y[p] / w[p]);
}

std::vector<QPointF> splinePoints(const DbEntityGeometry& g) {
  std::vector<QPointF> out;
  const int n = static_cast<int>(g.controlPoints.size());
  // splinePoint indexes knots and control points on the strength of these three conditions, so a
  // spline that fails one must not reach it.
  bool knotsFit = g.degree >= 1 && n > g.degree &&
                  static_cast<int>(g.knots.size()) == n + g.degree + 1;
  if (knotsFit) {
    // The curve is defined only between these two knots, not over the whole vector. With degree 3
    // and 4 control points that is knots 3 to 4.
    double u0 = g.knots[g.degree], u1 = g.knots[n];
    // Eight steps per control point, but at least 16: 4 control points give 32 steps and 33
    // points.
    int steps = std::max(16, n * 8);
    for (int i = 0; i <= steps; ++i) out.push_back(splinePoint(g, u0 + (u1 - u0) * i / steps));
    return out;
  }
  // Without a usable knot vector the fit points (else the frame) show the shape.
  const auto& src = g.fitPoints.size() >= 2 ? g.fitPoints : g.controlPoints;
  for (const DbPoint2d& p : src) out.push_back(pt(p));
  return out;
}

QRectF boundsOf(const QPointF* p, std::size_t n) {
  // Reads the first point unconditionally, so the caller must pass at least one.
  double x0 = p[0].x(), x1 = x0, y0 = p[0].y(), y1 = y0;
  for (std::size_t i = 1; i < n; ++i) {
    x0 = std::min(x0, p[i].x());
    x1 = std::max(x1, p[i].x());
    y0 = std::min(y0, p[i].y());
    y1 = std::max(y1, p[i].y());
  }
  return QRectF(QPointF(x0, y0), QPointF(x1, y1));
}

// A block's bounds grow with each prim; the first one gives them.
void unite(Scene::Block& into, const QRectF& r) {
  // Must be called before the prim is pushed: an empty prim list is what marks the first
  // rectangle. Called afterwards, the first one would be joined with bounds that were never set.
  into.bounds = into.prims.empty() ? r : Scene::join(into.bounds, r);
}

}  // namespace

CKtSceneBuilder::CKtSceneBuilder(OdDbDatabase* db) : m_db(db), m_threadsFrom(kThreadsFrom) {}
CKtSceneBuilder::~CKtSceneBuilder() = default;

// Fills the scene's linetypes and layers from the database and rebuilds the name look-ups that
// styleOf relies on. It accepts an empty scene or one read before, and it must run before any
// entity is added, since it also sets m_scene.
void CKtSceneBuilder::readStyles(Scene& scene) {
  m_layerByKey.clear();
  m_linetypeByKey.clear();
  // The remembered layer goes with the maps, because its index belongs to the scene read before.
  m_lastLayerIndex = -1;
  OdResBufPtr lts = m_db->getSysVar("LTSCALE");
  // A missing scale, or one that is zero or negative, counts as 1.
  scene.linetypeScale = lts.isNull() || lts->getDouble() <= 0 ? 1.0 : lts->getDouble();
  // Records are matched by handle, so that the entities of a scene read before keep
  // their indexes when a record is renamed; records new since then come last.
  std::unordered_map<uint64_t, int> linetypeAt, layerAt;
  for (std::size_t i = 0; i < scene.linetypes.size(); ++i) {
    linetypeAt[scene.linetypes[i].handle] = static_cast<int>(i);
  }
  for (std::size_t i = 0; i < scene.layers.size(); ++i) {
    layerAt[scene.layers[i].handle] = static_cast<int>(i);
  }
  if (auto table = kt::app::symbolTable(m_db->getLinetypeTableId()); !table.isNull()) {
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
      OdDbLinetypeTableRecordPtr lt =
          OdDbLinetypeTableRecord::cast(it->getRecordId().openObject());
      if (lt.isNull()) continue;
      uint64_t handle = it->getRecordId().getHandle().value();
      auto found = linetypeAt.find(handle);
      int index = found != linetypeAt.end() ? found->second
                                             : static_cast<int>(scene.linetypes.size());
      if (found == linetypeAt.end()) scene.linetypes.emplace_back();
      Scene::Linetype& t = scene.linetypes[index];
      t.handle = handle;
      t.name = QString::fromStdString(lt->getName().utf8());
      // A record found again still holds its earlier dashes, which would otherwise be doubled.
      t.dashes.clear();
      for (int i = 0; i < lt->numDashes(); ++i) t.dashes.push_back(lt->dashLengthAt(i));
      m_linetypeByKey[odNameKey(lt->getName().utf8())] = static_cast<int16_t>(index);
    }
  }
  // Layer 0 is index 0: what a block draws on layer 0 takes the reference's layer.
  uint64_t zeroHandle = m_db->getLayerZeroId().getHandle().value();
  if (scene.layers.empty()) {
    scene.layers.emplace_back();
    scene.layers[0].name = QStringLiteral("0");
    // With the handle registered, the table loop below finds this slot and fills it, instead of
    // adding layer 0 a second time at the end.
    scene.layers[0].handle = zeroHandle;
    layerAt[zeroHandle] = 0;
  }
  if (auto table = kt::app::symbolTable(m_db->getLayerTableId()); !table.isNull()) {
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
      OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::cast(it->getRecordId().openObject());
      if (l.isNull()) continue;
      uint64_t handle = it->getRecordId().getHandle().value();
      auto found = layerAt.find(handle);
      int index = found != layerAt.end() ? found->second : static_cast<int>(scene.layers.size());
      if (found == layerAt.end()) scene.layers.emplace_back();
      Scene::Layer& layer = scene.layers[index];
      layer.handle = handle;
      layer.name = QString::fromStdString(l->getName().utf8());
      layer.color = l->color().rgb();
      layer.on = !l->isOff();
      layer.frozen = l->isFrozen();
      layer.weight = static_cast<int16_t>(l->lineWeight());
      // Looks in the linetype map, so the linetype table has to be read before the layers.
      layer.linetype = linetypeIndex(l->linetypeName().utf8());
      // A layer stores a real index into the linetypes, so a negative result falls back to the
      // first.
      if (layer.linetype < 0) layer.linetype = 0;
    }
  }
  // Runs over the scene's list, not the table, so layers that the table no longer lists can still
  // be found by name.
  for (std::size_t i = 0; i < scene.layers.size(); ++i) {
    m_layerByKey[odNameKey(scene.layers[i].name.toStdString())] = static_cast<int>(i);
  }
  m_scene = &scene;
}

// Makes a new scene of one layout: styles first, then the entities, then the counts per type. A
// null block id means model space. A block that does not open still gives a scene, with its styles
// but no entities.
std::unique_ptr<Scene> CKtSceneBuilder::build(const OdDbObjectId& layoutBlock,
                                              const QString& name) {
  auto scene = std::make_unique<Scene>();
  scene->layout = name;
  // These hold indexes into a single scene, so nothing from an earlier build may remain.
  m_blockByHandle.clear();
  m_typeByName.clear();
  m_drawn.clear();
  m_skipped.clear();
  readStyles(*scene);
  OdDbObjectId id = layoutBlock.isNull() ? m_db->getModelSpaceId() : layoutBlock;
  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(id.openObject());
  // The ids are collected first because their number decides how they are read: with the default
  // limit, 19999 are read here one by one and 20000 go to buildInRuns.
  std::vector<OdDbObjectId> ids;
  if (!block.isNull()) {
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
      ids.push_back(it->objectId());
    }
  }
  // Drops this hold on the block record before its entities are opened.
  block = OdDbBlockTableRecordPtr();
  if (ids.size() >= m_threadsFrom) {
    buildInRuns(ids, *scene);
  } else {
    for (const OdDbObjectId& e : ids) {
      OdDbEntityPtr entity = OdDbEntity::cast(e.openObject());
      if (!entity.isNull()) addEntity(*entity, DbEntityGeometry::read(*entity), scene->top, true);
    }
  }
  // The counters are indexed by type number, as typeNames is. Types with a zero count get no entry
  // in the map.
  for (std::size_t i = 0; i < m_drawn.size(); ++i) {
    const QString& type = scene->typeNames()[i];
    if (m_drawn[i] > 0) scene->drawn[type] = m_drawn[i];
    if (m_skipped[i] > 0) scene->skipped[type] = m_skipped[i];
  }
  scene->buildIndex();
  // Ownership passes to the caller, so the builder must not keep a pointer to the scene.
  m_scene = nullptr;
  return scene;
}

// Gives the scene's number for an entity type, remembered by name. It also keeps both counter
// lists long enough for that number, so addEntity can index them without a check.
uint8_t CKtSceneBuilder::typeOf(const std::string& dxfName) {
  auto found = m_typeByName.find(dxfName);
  if (found != m_typeByName.end()) return found->second;
  uint8_t index = m_scene->typeIndex(QString::fromStdString(dxfName));
  m_typeByName.emplace(dxfName, index);
  // A first index of 5 makes both lists 6 long, with the new counters at zero.
  if (m_drawn.size() <= index) {
    m_drawn.resize(index + 1u, 0);
    m_skipped.resize(index + 1u, 0);
  }
  return index;
}

// Returns a valid index for every name, adding a layer to the scene when the name is unknown.
int CKtSceneBuilder::layerIndex(const std::string& name) {
  // Neighbouring entities are mostly on one layer.
  if (m_lastLayerIndex >= 0 && name == m_lastLayer) return m_lastLayerIndex;
  std::string key = odNameKey(name);
  auto found = m_layerByKey.find(key);
  int index;
  if (found != m_layerByKey.end()) {
    index = found->second;
  } else {
    // An entity on a layer the table lacks is drawn with the defaults, as layer 0 is.
    index = static_cast<int>(m_scene->layers.size());
    Scene::Layer layer;
    layer.name = QString::fromStdString(name);
    m_scene->layers.push_back(layer);
    // Recorded under its key so that further entities on this layer share the one entry.
    m_layerByKey[key] = index;
  }
  m_lastLayer = name;
  m_lastLayerIndex = index;
  return index;
}

int16_t CKtSceneBuilder::linetypeIndex(const std::string& name) {
  // Nearly every entity says ByLayer, as the file writes it.
  if (name == "ByLayer") return Scene::kByLayer;
  std::string key = odNameKey(name);
  // Catches the spellings that the exact comparison above lets through but that have the same key.
  if (key == odNameKey("ByLayer")) return Scene::kByLayer;
  if (key == odNameKey("ByBlock")) return Scene::kByBlock;
  auto found = m_linetypeByKey.find(key);
  // An unknown linetype name is treated as ByLayer, so the entity still draws.
  return found == m_linetypeByKey.end() ? int16_t{Scene::kByLayer} : found->second;
}

// Collects what every prim of an entity shares; geometry, bounds and type are filled in later. A
// colour is either a flag, left to be resolved from the layer or the reference, or a fixed value,
// never both.
Scene::Prim CKtSceneBuilder::styleOf(const OdDbEntity& e) {
  Scene::Prim p;
  p.layer = layerIndex(e.layer().utf8());
  OdCmColor c = e.color();
  if (c.isByLayer()) p.flags |= Scene::kColorByLayer;
  else if (c.isByBlock()) p.flags |= Scene::kColorByBlock;
  else p.color = c.rgb();
  p.linetype = linetypeIndex(e.linetype().utf8());
  p.weight = static_cast<int16_t>(e.lineWeight());
  return p;
}

// Adds one entity, and the attributes of a reference, to a block. The geometry is passed in
// because blockIndex has already read it. Only entities of the layout itself are counted, not
// those inside blocks.
void CKtSceneBuilder::addEntity(const OdDbEntity& e, const DbEntityGeometry& g,
                                Scene::Block& into, bool topLevel) {
  const std::string& dxf = e.tags().empty() ? std::string() : e.tags()[0].value;
  Scene::Prim style = styleOf(e);
  style.type = typeOf(dxf);
  bool shown = g.kind != DbEntityGeometry::kNone && g.kind != DbEntityGeometry::kBlockBegin &&
               addGeometry(g, style, into);
  // A type that cannot be drawn, or geometry that is refused, counts as skipped.
  if (topLevel) ++(shown ? m_drawn : m_skipped)[style.type];
  // Only a reference that says so (66) has attributes after it.
  if (g.kind != DbEntityGeometry::kInsert || !g.hasAttributes) return;
  // Attributes belong to the reference but stand where they are, in the owner's space.
  auto attribute = [&](const OdDbEntity& sub) {
    // Other sub-entities, such as the end marker of the sequence, are passed over and not counted.
    if (sub.tags().empty() || sub.tags()[0].value != "ATTRIB") return;
    DbEntityGeometry ag = DbEntityGeometry::read(sub, !m_subEntities);
    Scene::Prim as = styleOf(sub);
    as.type = typeOf(sub.tags()[0].value);
    // A hidden attribute puts no text in the scene but still counts as drawn below.
    if (!ag.invisible) addText(ag, as, into);
    if (topLevel) ++m_drawn[as.type];
  };
  // When the sub-entities are already at hand they are used directly, and nothing is opened
  // through the database.
  if (m_subEntities) {
    for (const OdDbEntity* sub : *m_subEntities) attribute(*sub);
    return;
  }
  for (const OdDbObjectId& id : e.subEntityIds()) {
    OdDbEntityPtr sub = OdDbEntity::cast(id.openObject());
    if (!sub.isNull()) attribute(*sub);
  }
}

// Turns geometry into prims of the given block. The style comes by value, so each case can change
// its copy. True means the entity was handled, not that a prim was added: a hidden text returns
// true and adds nothing.
bool CKtSceneBuilder::addGeometry(const DbEntityGeometry& g, Scene::Prim style,
                                  Scene::Block& into) {
  std::vector<QPointF> pts;
  // A mirrored plane flips the x axis, so points are first computed in the entity's own plane and
  // then have x negated. Bulges are flattened before this, so their direction needs no change.
  auto mirror = [&](std::vector<QPointF>& v) {
    if (g.mirroredPlane) {
      for (QPointF& p : v) p.setX(-p.x());
    }
  };
  switch (g.kind) {
    case DbEntityGeometry::kLine:
    case DbEntityGeometry::kPolyline: {
      if (g.loops.empty() || g.loops[0].vertices.empty()) return false;
      pts = loopPoints(g.loops[0]);
      // A line's end points are world coordinates already, so only a polyline is flipped.
      if (g.kind == DbEntityGeometry::kPolyline) mirror(pts);
      double width = 0;
      for (const DbVertex& v : g.loops[0].vertices) {
        // One width serves the whole path, the largest found: segments of width 0, 2 and 5 are all
        // drawn at 5.
        width = std::max({width, v.startWidth, v.endWidth});
      }
      if (width > 0) {
        style.flags |= Scene::kFilledWidth;
        style.width = static_cast<float>(width);
      }
      // Passed as open even for a closed polyline, because loopPoints has already returned to the
      // first point.
      addPath(pts, style, false, into);
      return true;
    }
    case DbEntityGeometry::kCircle:
    case DbEntityGeometry::kArc: {
      double sweep = kTwoPi;
      if (g.kind == DbEntityGeometry::kArc) {
        // Brings the sweep into one turn, above zero. From 350 to 10 degrees the difference is
        // -340, which becomes 20; equal angles give a full circle.
        sweep = std::fmod(g.endAngle - g.startAngle, kTwoPi);
        if (sweep <= 0) sweep += kTwoPi;
      }
      QPointF c = pt(g.center);
      double start = g.startAngle;
      if (g.mirroredPlane) {
        // Seen from below, the arc runs the other way round from the mirrored end.
        c.setX(-c.x());
        // Mirroring turns an angle t into 180 degrees minus t, so the old end becomes the new
        // start. An arc from 0 to 90 degrees then starts at 90 and ends at 180.
        start = kPi - (start + sweep);
      }
      // An arc stays exact instead of being cut into points. It takes two entries in the point
      // list, the centre and then radius and start angle as a pair, and its sweep travels in the
      // width field. Code reading such a prim must not take these as a path or a line width.
      style.kind = Scene::kArc;
      style.first = static_cast<uint32_t>(m_scene->points.size());
      style.count = 2;
      style.width = static_cast<float>(sweep);
      m_scene->points.push_back(c);
      m_scene->points.emplace_back(g.radius, start);
      // The box of the full circle, also for a short arc: larger than needed, but it contains the
      // arc.
      style.bounds = QRectF(c.x() - g.radius, c.y() - g.radius, 2 * g.radius, 2 * g.radius);
      unite(into, style.bounds);
      into.prims.push_back(style);
      return true;
    }
    case DbEntityGeometry::kEllipse: {
      double sweep = g.endAngle - g.startAngle;
      if (sweep <= 0) sweep += kTwoPi;
      int n = std::max(8, static_cast<int>(std::ceil(sweep / kTwoPi * kTurnPieces)));
      QPointF c = pt(g.center), m = pt(g.majorAxis);
      // The minor axis is the major one turned a quarter counterclockwise and scaled by the ratio:
      // major (4,0) with ratio 0.5 gives (0,2).
      QPointF minor(-m.y() * g.ratio, m.x() * g.ratio);
      // Both ends are included, so a full ellipse of 72 pieces has 73 points, the last on the
      // first.
      for (int i = 0; i <= n; ++i) {
        double t = g.startAngle + sweep * i / n;
        pts.push_back(c + m * std::cos(t) + minor * std::sin(t));
      }
      mirror(pts);
      addPath(pts, style, false, into);
      return true;
    }
    case DbEntityGeometry::kSpline:
      pts = splinePoints(g);
      if (pts.size() < 2) return false;
      mirror(pts);
      addPath(pts, style, g.closed, into);
      return true;
    case DbEntityGeometry::kHatch: {
      bool any = false;
      for (const DbLoop& loop : g.loops) {
        DbLoop closedLoop = loop;
        // A boundary is closed even when its loop is not marked so; the copy leaves the geometry
        // as it was. Each loop becomes a path of its own.
        closedLoop.closed = true;
        std::vector<QPointF> lp = loopPoints(closedLoop);
        if (lp.size() < 2) continue;
        mirror(lp);
        addPath(lp, style, true, into);
        any = true;
      }
      return any;
    }
    case DbEntityGeometry::kSolid: {
      DbLoop corners = g.loops[0];
      // A triangle repeats its third corner.
      if (corners.vertices[2].p.x == corners.vertices[3].p.x &&
          corners.vertices[2].p.y == corners.vertices[3].p.y) {
        // Without the repeated corner the outline has three points and no side of zero length.
        corners.vertices.pop_back();
      }
      // Marked open so that the first corner is not repeated; the closed flag given to addPath
      // joins the ends.
      pts = loopPoints(DbLoop{corners.vertices, false});
      mirror(pts);
      style.flags |= Scene::kFilled;
      addPath(pts, style, true, into);
      return true;
    }
    case DbEntityGeometry::kText:
      if (g.invisible) return true;
      addText(g, style, into);
      return true;
    case DbEntityGeometry::kMText:
      addText(g, style, into);
      return true;
    case DbEntityGeometry::kInsert:
    case DbEntityGeometry::kDimension: {
      if (m_placements) {
        // Read on a thread of its own: the block is read, and the reference placed, after.
        style.kind = Scene::kInsert;
        // For now this indexes the list of placements, not the scene's inserts. The count of 0
        // tells such a prim from a finished one, which addInsert gives 1. Its bounds are not known
        // yet, so the block's are not extended.
        style.first = static_cast<uint32_t>(m_placements->size());
        style.count = 0;
        m_placements->push_back(placementOf(g));
        into.prims.push_back(style);
        return true;
      }
      int block = blockIndex(g.block);
      // Negative for an id that opens no block and for a block still being read, which would
      // contain itself. The entity then counts as skipped.
      if (block < 0) return false;
      place(placementOf(g), block, style, into);
      return true;
    }
    default:
      return false;
  }
}

// Copies what place needs, so the geometry need not be kept. It carries the block's name, not its
// id.
CKtSceneBuilder::Placement CKtSceneBuilder::placementOf(const DbEntityGeometry& g) {
  Placement p;
  p.blockName = g.blockName;
  p.dimension = g.kind == DbEntityGeometry::kDimension;
  p.position = pt(g.position);
  p.scaleX = g.scaleX;
  p.scaleY = g.scaleY;
  p.rotation = g.rotation;
  p.columns = g.columns;
  p.rows = g.rows;
  p.columnSpacing = g.columnSpacing;
  p.rowSpacing = g.rowSpacing;
  p.mirrored = g.mirroredPlane;
  return p;
}

// Adds one insert for each cell of the reference's array. The block must already be read, as its
// base point and bounds are used here.
void CKtSceneBuilder::place(const Placement& p, int block, Scene::Prim style,
                            Scene::Block& into) {
  // A dimension's block is drawn where it stands.
  if (p.dimension) {
    addInsert(block, QTransform(), style, into);
    return;
  }
  const QPointF origin = m_scene->blocks[block].base;
  QTransform base = QTransform::fromTranslate(-origin.x(), -origin.y());
  // Qt applies the left factor first, so a point is rotated about the origin and only then moved
  // to the insertion point.
  QTransform at = QTransform().rotateRadians(p.rotation) *
                  QTransform::fromTranslate(p.position.x(), p.position.y());
  // Comes last, so the position is flipped together with the block's content.
  if (p.mirrored) at *= QTransform::fromScale(-1, 1);
  for (int r = 0; r < p.rows; ++r) {
    for (int c = 0; c < p.columns; ++c) {
      // The order is base point to origin, scale, array step, then rotation and position. The
      // spacing is therefore not scaled but does turn with the reference: column 2 at spacing 10
      // is 20 units along the rotated x axis.
      QTransform xf = base * QTransform::fromScale(p.scaleX, p.scaleY) *
                      QTransform::fromTranslate(c * p.columnSpacing, r * p.rowSpacing) * at;
      addInsert(block, xf, style, into);
    }
  }
}

// Appends the points to the scene's shared list; the prim keeps only where they start and how many
// there are. An empty run adds nothing.
void CKtSceneBuilder::addPath(const std::vector<QPointF>& pts, Scene::Prim style, bool closed,
                              Scene::Block& into) {
  if (pts.empty()) return;
  style.kind = Scene::kPath;
  style.first = static_cast<uint32_t>(m_scene->points.size());
  style.count = static_cast<uint32_t>(pts.size());
  if (closed) style.flags |= Scene::kClosed;
  m_scene->points.insert(m_scene->points.end(), pts.begin(), pts.end());
  style.bounds = boundsOf(pts.data(), pts.size());
  if (style.flags & Scene::kFilledWidth) {
    // Half the width lies on either side of the line, so a width of 4 widens the box by 2 all
    // round.
    style.bounds.adjust(-style.width / 2, -style.width / 2, style.width / 2, style.width / 2);
  }
  unite(into, style.bounds);
  into.prims.push_back(style);
}

void CKtSceneBuilder::addText(const DbEntityGeometry& g, Scene::Prim style, Scene::Block& into) {
  Scene::Text t;
  bool multiline = g.kind == DbEntityGeometry::kMText;
  t.lines = plainText(QString::fromStdString(g.text), multiline);
  // Without a positive height there is nothing to draw or measure, and no prim is added.
  if (t.lines.isEmpty() || g.height <= 0) return;
  t.height = g.height;
  t.rotation = g.rotation;
  t.widthFactor = g.widthFactor > 0 ? g.widthFactor : 1.0;
  // Backwards text on a mirrored plane is flipped twice and reads normally, so only one of the two
  // sets the flag.
  t.mirrorX = g.backwards != g.mirroredPlane;
  if (multiline) {
    t.position = pt(g.position);
    // Attachment points 1 to 9 run by rows from the top left. 5 becomes 4, which gives alignment 1
    // across and 2 up, the middle; 7 becomes 6, which gives 0 and 1, the bottom left.
    int a = std::clamp(g.attachment, 1, 9) - 1;
    t.hAlign = a % 3;
    t.vAlign = 3 - a / 3;
    t.lineSpacing = g.height * 5.0 / 3.0;
    t.wrapWidth = g.referenceWidth;
  } else {
    bool aligned = g.hAlign != 0 || g.vAlign != 0;
    // A text with any alignment is placed by its second point, otherwise by its first.
    t.position = pt(aligned ? g.alignPoint : g.position);
    // Horizontal code 4 means centred both ways, so it becomes 1 across and 2 up whatever the
    // vertical code says.
    t.hAlign = g.hAlign == 4 ? 1 : std::min(g.hAlign, 2);
    t.vAlign = g.hAlign == 4 ? 2 : g.vAlign;
    if (g.hAlign == 3 || g.hAlign == 5) {
      // Aligned and fitted texts run from their first point to their second.
      QPointF a = pt(g.position), b = pt(g.alignPoint);
      t.position = a;
      t.hAlign = 0;
      t.vAlign = 0;
      t.rotation = std::atan2(b.y() - a.y(), b.x() - a.x());
      t.fitLength = std::hypot(b.x() - a.x(), b.y() - a.y());
    }
  }
  if (g.mirroredPlane) t.position.setX(-t.position.x());
  // Bounds from a generous width per character; the painter measures exactly.
  int longest = 0;
  for (const QString& l : t.lines) longest = std::max(longest, static_cast<int>(l.size()));
  double w = t.fitLength > 0 ? t.fitLength : longest * t.height * t.widthFactor;
  double lines = t.lines.size();
  // Wrapping is estimated from the longest line. Ten characters of height 2 give 20 wide; wrapped
  // at 8 that adds 3 lines and leaves a width of 8.
  if (t.wrapWidth > 0 && w > t.wrapWidth) {
    lines += std::ceil(w / t.wrapWidth);
    w = t.wrapWidth;
  }
  double h = t.height * 1.4 + (lines - 1) * t.lineSpacing;
  // Reaches the full size to every side of the position, so it holds whichever way the text is
  // aligned.
  QRectF local(-w, -h, 2 * w, 2 * h);
  style.bounds = QTransform().rotateRadians(t.rotation).mapRect(local)
                     .translated(t.position);
  style.kind = Scene::kText;
  style.first = static_cast<uint32_t>(m_scene->texts.size());
  style.count = 1;
  // The text is moved from here, so its rotation and position have to be used for the bounds
  // before this.
  m_scene->texts.push_back(std::move(t));
  unite(into, style.bounds);
  into.prims.push_back(style);
}

// Adds a single reference with its final transform. The block must be complete, since its bounds
// and nesting are taken over now and not updated later.
void CKtSceneBuilder::addInsert(int block, const QTransform& xf, Scene::Prim style,
                                Scene::Block& into) {
  const Scene::Block& b = m_scene->blocks[block];
  if (b.prims.empty()) return;
  // One more than the deepest block placed here, so the figure grows by one with each level of
  // references.
  into.nesting = std::max(into.nesting, b.nesting + 1);
  style.kind = Scene::kInsert;
  style.first = static_cast<uint32_t>(m_scene->inserts.size());
  style.count = 1;
  style.bounds = xf.mapRect(b.bounds);
  m_scene->inserts.push_back({block, xf});
  unite(into, style.bounds);
  into.prims.push_back(style);
}

// Gives a block's index in the scene, reading it and the blocks it refers to when needed. The map
// keeps every outcome: an index from 0 up, -1 for an id that names no block, -2 for one still
// being read.
int CKtSceneBuilder::blockIndex(const OdDbObjectId& id) {
  if (id.isNull()) return -1;
  auto known = m_blockByHandle.find(id.getHandle().value());
  if (known != m_blockByHandle.end()) return known->second;  // -2: it references itself
  if (takeRead(id.getHandle().value())) return m_blockByHandle[id.getHandle().value()];
  // Blocks are read from the innermost outwards on a stack of this function's own, not the
  // program's: a drawing may nest its blocks thousands deep.
  struct Frame {
    uint64_t handle;
    OdDbBlockTableRecordPtr btr;
    OdDbObjectIteratorPtr it;
    Scene::Block block;
  };
  std::vector<Frame> stack;
  // Starts reading a block; false (and -1 for it) when the id names none.
  auto open = [&](const OdDbObjectId& blockId) {
    uint64_t handle = blockId.getHandle().value();
    OdDbBlockTableRecordPtr btr = OdDbBlockTableRecord::cast(blockId.openObject());
    // Marked before its entities are read, so that a reference back to it finds -2 and is left out
    // instead of being followed forever. The real index replaces the mark when the block is
    // finished.
    m_blockByHandle[handle] = btr.isNull() ? -1 : -2;
    if (btr.isNull()) return false;
    Frame f{handle, btr, btr->newIterator(), Scene::Block()};
    if (OdDbEntityPtr begin = OdDbEntity::cast(btr->getBlockBeginId().openObject());
        !begin.isNull()) {
      // The position of the block's begin entity is its base point, which place moves to the
      // origin.
      f.block.base = pt(DbEntityGeometry::read(*begin).position);
    }
    stack.push_back(std::move(f));
    return true;
  };
  if (!open(id)) return -1;
  while (!stack.empty()) {
    Frame& f = stack.back();
    if (f.it->done()) {
      // Inner blocks finish first and get the lower indexes. In an empty scene, A holding B
      // holding C gives C 0, B 1 and A 2.
      int index = static_cast<int>(m_scene->blocks.size());
      m_blockByHandle[f.handle] = index;
      m_scene->blocks.push_back(std::move(f.block));
      stack.pop_back();
      continue;
    }
    OdDbEntityPtr e = f.it->entity();
    if (e.isNull()) {
      f.it->step();
      continue;
    }
    // A reference to a block not read yet: that block first, then this entity again.
    DbEntityGeometry g = DbEntityGeometry::read(*e);
    // A block with any entry in the map, even a negative one, is not opened again, which ends the
    // loop for failed and self-referencing blocks. After open pushes a frame, f may no longer be
    // valid, so the loop starts over. The iterator has not moved, and the same entity is read
    // again once its block is done.
    if ((g.kind == DbEntityGeometry::kInsert || g.kind == DbEntityGeometry::kDimension) &&
        !g.block.isNull() && !m_blockByHandle.count(g.block.getHandle().value()) &&
        (takeRead(g.block.getHandle().value()) || open(g.block))) {
      continue;
    }
    // The block referred to is in the map by now, so the call back into blockIndex only looks it
    // up and does not nest.
    addEntity(*e, g, f.block, false);
    f.it->step();
  }
  return m_blockByHandle[id.getHandle().value()];
}

// Turns the coded text of a drawing into plain lines. Character codes are replaced first, then for
// multiline text the formatting codes are removed.
QStringList CKtSceneBuilder::plainText(const QString& text, bool multiline) {
  // Most texts have no codes at all.
  if (!text.contains(QLatin1Char('%')) && !text.contains(QLatin1Char('\\')) &&
      (!multiline || (!text.contains(QLatin1Char('{')) && !text.contains(QLatin1Char('}'))))) {
    return {text};
  }
  QString s = text;
  // \U+XXXX stands for one character in both kinds of text.
  static thread_local const QRegularExpression unicode(QStringLiteral("\\\\U\\+([0-9A-Fa-f]{4})"));
  for (auto m = unicode.match(s); m.hasMatch(); m = unicode.match(s)) {
    s.replace(m.capturedStart(), m.capturedLength(), QChar(m.captured(1).toUShort(nullptr, 16)));
  }
  static thread_local const QRegularExpression percent(QStringLiteral("%%([cCdDpP%]|[uUoO])"));
  for (auto m = percent.match(s); m.hasMatch(); m = percent.match(s, m.capturedStart() + 1)) {
    QChar code = m.captured(1).at(0).toLower();
    // So "%%c50" reads as a diameter sign and 50. The codes for underline and overline give
    // nothing, as only the characters are kept.
    QString by = code == QLatin1Char('c') ? QString(QChar(0xD8))
                 : code == QLatin1Char('d') ? QString(QChar(0xB0))
                 : code == QLatin1Char('p') ? QString(QChar(0xB1))
                 : code == QLatin1Char('%') ? QStringLiteral("%")
                                            : QString();
    s.replace(m.capturedStart(), m.capturedLength(), by);
  }
  // In single-line text, backslashes and braces are ordinary characters and stay.
  if (!multiline) return {s};
  QString out;
  for (int i = 0; i < s.size(); ++i) {
    QChar c = s[i];
    // Bare braces only group formatting; escaped ones are kept by the switch below.
    if (c == QLatin1Char('{') || c == QLatin1Char('}')) continue;
    // A backslash at the very end has no code after it and is kept as it is.
    if (c != QLatin1Char('\\') || i + 1 >= s.size()) {
      out += c;
      continue;
    }
    QChar code = s[++i];
    switch (code.unicode()) {
      case 'P': out += QLatin1Char('\n'); break;
      case '~': out += QChar(0xA0); break;
      case '\\': case '{': case '}': out += code; break;
      // These switches take no argument and no semicolon. In the default case they would swallow
      // the text up to the next one.
      case 'L': case 'l': case 'O': case 'o': case 'K': case 'k': break;
      case 'S': {
        // A stacked fraction "1^2;" or "1/2;" reads as 1/2.
        int end = s.indexOf(QLatin1Char(';'), i);
        if (end < 0) end = s.size();
        QString frac = s.mid(i + 1, end - i - 1);
        frac.replace(QLatin1Char('^'), QLatin1Char('/'));
        frac.replace(QLatin1Char('#'), QLatin1Char('/'));
        out += frac;
        // Left on the semicolon, which the loop's own step then passes.
        i = end;
        break;
      }
      default: {
        // Font, height, width, colour and the other codes run to their semicolon.
        int end = s.indexOf(QLatin1Char(';'), i);
        // "\H2.5;Text" leaves "Text". Without a semicolon the rest of the text belongs to the code
        // and is dropped.
        i = end < 0 ? s.size() : end;
        break;
      }
    }
  }
  // Empty lines are kept, so two paragraph codes in a row leave a blank line between the texts.
  return out.split(QLatin1Char('\n'));
}
