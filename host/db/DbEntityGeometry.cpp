// Reading an entity's geometry from its groups in one pass.
#include "db/DbEntityGeometry.h"

#include "db/OdDb.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntity.h"
#include "db/OdDbSymbolTable.h"

#include <cmath>
#include <cstring>

using kt::dxf::Tag;

namespace {

// Turns an entity's DXF groups into a DbEntityGeometry. The entity type in the first tag picks the
// kind; one pass over the entity's own groups fills the fields, holding back values that depend on
// other groups; a second switch then settles those. Hatch boundaries mean something only in
// sequence, so the first pass just notes where they start and a HatchReader walks them afterwards.
// Old-style polylines take their vertices from sub-entities, either handed in by the caller or
// opened through the database. A number that does not parse falls back to a default.
double number(const Tag& t, double dflt = 0.0) {
  return kt::dxf::parseDouble(t.value).value_or(dflt);
}
// Takes the default on unparsable text, as number() does; the parsed value is narrowed to int.
int integer(const Tag& t, int dflt = 0) {
  return static_cast<int>(kt::dxf::parseInt(t.value).value_or(dflt));
}

// Groups of the entity's own data: XDATA and embedded objects (101) end them, and
// application groups ({ACAD_REACTORS ...}) are not geometry.
template <class F>
void eachDataTag(const kt::dxf::TagList& tags, F f) {
  // Nesting depth of application groups; tags are passed on only while it is 0.
  int depth = 0;
  // Tag 0 holds the entity type, which read() takes by itself, so the walk starts at 1.
  for (std::size_t i = 1; i < tags.size(); ++i) {
    const Tag& t = tags[i];
    if (t.code == 1001 || t.code == 101) break;
    if (t.code == 102) {
      // An opening "{" goes one level deeper and any other 102 closes one. A stray closing group
      // at depth 0 leaves it at 0, so the geometry after it is still read.
      depth += (!t.value.empty() && t.value[0] == '{') ? 1 : (depth > 0 ? -1 : 0);
      continue;
    }
    if (depth == 0) f(t);
  }
}

// A cursor over the hatch's boundary groups, which must be read in order.
class HatchReader {
 public:
  // `pos` is an index into the raw tag list, not a count of the tags that eachDataTag passes on.
  HatchReader(const kt::dxf::TagList& tags, std::size_t pos) : m_tags(tags), m_pos(pos) {}
  // Also the bounds check for the whole reader: past the end it is false for any code, so the
  // loops that test it stop on truncated data.
  bool at(int code) const { return m_pos < m_tags.size() && m_tags[m_pos].code == code; }
  // Advances only when the expected group is there. A missing optional group gives 0 and leaves
  // the cursor on the next one, so the reads that follow stay in step.
  double real(int code) { return at(code) ? number(m_tags[m_pos++]) : 0.0; }
  int whole(int code) { return at(code) ? integer(m_tags[m_pos++]) : 0; }
  void skipAll(int code) {
    while (at(code)) ++m_pos;
  }
  bool ok() const { return m_pos < m_tags.size(); }

  // Expects the cursor on the first 92 group, just after the 91 that gave `count`. Stops early
  // when the next group is not a 92, so a count larger than the data adds no empty loops; a zero
  // or negative count reads nothing.
  void loops(int count, std::vector<DbLoop>& out) {
    for (int i = 0; i < count && at(92); ++i) {
      int flags = whole(92);
      DbLoop loop;
      loop.closed = true;
      // Bit 2 marks a polyline boundary, stored as vertices with optional bulges; otherwise the
      // boundary is a list of typed edges. The two layouts share only the 92 and 93 groups, so
      // each needs its own reading order.
      if (flags & 2) {
        bool bulges = whole(72) != 0;
        whole(73);  // a boundary is closed whatever its flag says
        int n = whole(93);
        for (int v = 0; v < n && at(10); ++v) {
          DbVertex vx;
          vx.p.x = real(10);
          vx.p.y = real(20);
          // The bulge is optional per vertex; without it the segment stays straight.
          if (bulges && at(42)) vx.bulge = real(42);
          loop.vertices.push_back(vx);
        }
      } else {
        int edges = whole(93);
        // Each edge starts with its type in 72. An edge of an unknown type consumes nothing more,
        // so the loop ends there unless another 72 follows directly.
        for (int e = 0; e < edges && at(72); ++e) edge(loop);
      }
      // Source objects of an associative boundary.
      if (at(97)) whole(97);
      // The handles are skipped by their code, not by the count in 97, which brings the cursor to
      // the 92 of the next boundary.
      skipAll(330);
      out.push_back(std::move(loop));
    }
  }

 private:
  // Appends the vertices of one edge, leaving out the end point of lines, arcs and ellipses: the
  // next edge starts there, and the closed loop joins the last edge to the first. The groups must
  // be read in file order, since the cursor does not search.
  void edge(DbLoop& loop) {
    int type = whole(72);
    if (type == 1) {
      DbVertex a;
      // A braced list evaluates its items from left to right, so 10 is consumed before 20.
      // Function arguments would not promise that order.
      a.p = {real(10), real(20)};
      // The end point is read only to move the cursor past it.
      real(11);
      real(21);
      loop.vertices.push_back(a);
    } else if (type == 2) {
      DbPoint2d c{real(10), real(20)};
      double r = real(40);
      double a0 = real(50), a1 = real(51);
      bool ccw = at(73) ? whole(73) != 0 : true;
      // Clockwise edges store their angles mirrored, so both are negated to get real directions.
      // Clockwise 0 to 90 becomes 0 to -90: a quarter turn downwards from the start.
      arc(loop, c, r, ccw ? a0 : -a0, ccw ? a1 : -a1, ccw);
    } else if (type == 3) {
      DbPoint2d c{real(10), real(20)};
      // The end of the major axis relative to the centre, so it carries both the length and the
      // tilt of the ellipse.
      DbPoint2d m{real(11), real(21)};
      double ratio = real(40);
      double a0 = kt::degreesToRadians(real(50)), a1 = kt::degreesToRadians(real(51));
      bool ccw = at(73) ? whole(73) != 0 : true;
      if (!ccw) {
        a0 = -a0;
        a1 = -a1;
      }
      double sweep = a1 - a0;
      // Brings the sweep to the sign of its direction. Equal angles give a whole turn, not an
      // empty edge.
      if (ccw && sweep <= 0) sweep += 2 * kt::kPi;
      if (!ccw && sweep >= 0) sweep -= 2 * kt::kPi;
      // Short straight pieces are close enough for an outline.
      int steps = std::max(4, static_cast<int>(std::fabs(sweep) / (2 * kt::kPi) * 48));
      for (int s = 0; s < steps; ++s) {
        double t = a0 + sweep * s / steps;
        DbVertex v;
        // The minor axis is the major one turned a quarter counter-clockwise and scaled by
        // `ratio`: (-m.y, m.x) * ratio. The bulges stay 0, as the pieces are straight.
        v.p.x = c.x + m.x * std::cos(t) - m.y * ratio * std::sin(t);
        v.p.y = c.y + m.y * std::cos(t) + m.x * ratio * std::sin(t);
        loop.vertices.push_back(v);
      }
    } else if (type == 4) {
      whole(94);
      bool rational = whole(73) != 0;
      whole(74);
      int knots = whole(95);
      int control = whole(96);
      // Knots are consumed but not kept; the control points come after them.
      for (int k = 0; k < knots && at(40); ++k) real(40);
      // The control polygon stands in for the curve in an outline.
      for (int p = 0; p < control && at(10); ++p) {
        DbVertex v;
        v.p = {real(10), real(20)};
        // The weight follows its point and must be consumed, or the next at(10) would fail and end
        // the loop.
        if (rational && at(42)) real(42);
        loop.vertices.push_back(v);
      }
      // Fit data is optional. If this 97 is really the count of source objects, no 11 follows, and
      // loops() still skips the 330 handles after it.
      if (at(97)) {
        int fit = whole(97);
        for (int f = 0; f < fit && at(11); ++f) {
          real(11);
          real(21);
        }
        if (at(12)) { real(12); real(22); }
        if (at(13)) { real(13); real(23); }
      }
    }
  }

  // Angles come in degrees with the direction already in their sign. Counter-clockwise 350 to 10
  // gives -340, then +20 degrees after the correction.
  static void arc(DbLoop& loop, DbPoint2d c, double r, double a0deg, double a1deg, bool ccw) {
    double a0 = kt::degreesToRadians(a0deg), a1 = kt::degreesToRadians(a1deg);
    double sweep = a1 - a0;
    if (ccw && sweep <= 0) sweep += 2 * kt::kPi;
    if (!ccw && sweep >= 0) sweep -= 2 * kt::kPi;
    // A bulge describes at most a half turn well; a full circle takes two vertices.
    int pieces = std::fabs(sweep) > kt::kPi ? 2 : 1;
    for (int i = 0; i < pieces; ++i) {
      double t = a0 + sweep * i / pieces;
      DbVertex v;
      v.p = {c.x + r * std::cos(t), c.y + r * std::sin(t)};
      // A bulge is the tangent of a quarter of the piece's angle, signed by direction. A full
      // circle makes two half turns with bulge tan(45 degrees) = 1; a clockwise quarter gives
      // about -0.414.
      v.bulge = std::tan(sweep / pieces / 4.0);
      loop.vertices.push_back(v);
    }
  }

  // Held by reference: the tag list must outlive the reader.
  const kt::dxf::TagList& m_tags;
  std::size_t m_pos;
};

// Gives a null id when the entity has no database, the name is empty or the block table does not
// open.
OdDbObjectId blockNamed(const OdDbEntity& e, const std::string& fileName) {
  OdDbDatabase* db = e.database();
  if (!db || fileName.empty()) return OdDbObjectId();
  OdSmartPtr<OdDbSymbolTable> table = db->getBlockTableId().openObject();
  return table.isNull() ? OdDbObjectId() : table->getAt(OdString(fileName));
}

}  // namespace

DbEntityGeometry DbEntityGeometry::read(const OdDbEntity& entity, bool lookUp,
                                        const std::vector<const OdDbEntity*>* subEntities) {
  DbEntityGeometry g;
  const kt::dxf::TagList& tags = entity.tags();
  if (tags.empty()) return g;
  const std::string& type = tags[0].value;
  auto is = [&](const char* name) { return type == name; };
  if (is("LINE")) {
    g.kind = kLine;
    // Both end points exist before the pass, so their groups may come in any order.
    g.loops.resize(1);
    g.loops[0].vertices.resize(2);
  } else if (is("LWPOLYLINE") || is("POLYLINE")) {
    g.kind = kPolyline;
    g.loops.resize(1);
  } else if (is("CIRCLE")) {
    g.kind = kCircle;
  } else if (is("ARC")) {
    g.kind = kArc;
  } else if (is("ELLIPSE")) {
    g.kind = kEllipse;
    // Set before the pass, so an ellipse without group 42 is a whole one.
    g.endAngle = 2 * kt::kPi;
  } else if (is("SPLINE")) {
    g.kind = kSpline;
  } else if (is("TEXT") || is("ATTRIB") || is("ATTDEF")) {
    g.kind = kText;
  } else if (is("MTEXT")) {
    g.kind = kMText;
  } else if (is("INSERT")) {
    g.kind = kInsert;
  } else if (is("HATCH")) {
    g.kind = kHatch;
  } else if (is("DIMENSION")) {
    g.kind = kDimension;
  } else if (is("BLOCK")) {
    g.kind = kBlockBegin;
  } else if (is("SOLID") || is("TRACE")) {
    g.kind = kSolid;
    g.loops.resize(1);
    g.loops[0].closed = true;
    g.loops[0].vertices.resize(4);
  } else {
    return g;
  }
  const bool attribute = is("ATTRIB") || is("ATTDEF");
  const bool lwpolyline = is("LWPOLYLINE");
  double constantWidth = 0.0, defaultStart = 0.0, defaultEnd = 0.0;
  // Holds group 70 for polylines and splines but group 71 for texts; the second switch reads it by
  // kind.
  int flags = 0;
  std::string blockName, textStart;
  bool sawDirection = false, sawGeneration = false, sawAlignment = false;
  DbPoint2d direction{1.0, 0.0};
  std::size_t hatchLoops = 0;

  // Counts the tags passed on by eachDataTag, starting from 1, so that 0 in `hatchLoops` can mean
  // that no 91 was seen.
  std::size_t index = 0;
  eachDataTag(tags, [&](const Tag& t) {
    ++index;
    switch (g.kind) {
      case kLine:
        if (t.code == 10) g.loops[0].vertices[0].p.x = number(t);
        else if (t.code == 20) g.loops[0].vertices[0].p.y = number(t);
        else if (t.code == 11) g.loops[0].vertices[1].p.x = number(t);
        else if (t.code == 21) g.loops[0].vertices[1].p.y = number(t);
        break;
      case kPolyline:
        if (lwpolyline && t.code == 10) {
          // In an LWPOLYLINE group 10 opens a new vertex, and the 20, 40, 41 and 42 that follow
          // belong to it until the next 10.
          g.loops[0].vertices.emplace_back();
          g.loops[0].vertices.back().p.x = number(t);
        } else if (lwpolyline && !g.loops[0].vertices.empty() &&
                   (t.code == 20 || t.code == 40 || t.code == 41 || t.code == 42)) {
          DbVertex& v = g.loops[0].vertices.back();
          double d = number(t);
          (t.code == 20 ? v.p.y : t.code == 40 ? v.startWidth
                                : t.code == 41 ? v.endWidth : v.bulge) = d;
        } else if (t.code == 70) {
          flags = integer(t);
        } else if (t.code == 43) {
          constantWidth = number(t);
        } else if (!lwpolyline && t.code == 40) {
          defaultStart = number(t);
        } else if (!lwpolyline && t.code == 41) {
          defaultEnd = number(t);
        }
        break;
      case kCircle:
      case kArc:
        if (t.code == 10) g.center.x = number(t);
        else if (t.code == 20) g.center.y = number(t);
        else if (t.code == 40) g.radius = number(t);
        else if (t.code == 50) g.startAngle = kt::degreesToRadians(number(t));
        else if (t.code == 51) g.endAngle = kt::degreesToRadians(number(t));
        break;
      case kEllipse:
        if (t.code == 10) g.center.x = number(t);
        else if (t.code == 20) g.center.y = number(t);
        else if (t.code == 11) g.majorAxis.x = number(t);
        else if (t.code == 21) g.majorAxis.y = number(t);
        else if (t.code == 40) g.ratio = number(t, 1.0);
        else if (t.code == 41) g.startAngle = number(t);
        else if (t.code == 42) g.endAngle = number(t, 2 * kt::kPi);
        break;
      case kSpline:
        if (t.code == 70) flags = integer(t);
        else if (t.code == 71) g.degree = integer(t, 3);
        else if (t.code == 40) g.knots.push_back(number(t));
        else if (t.code == 41) g.weights.push_back(number(t, 1.0));
        else if (t.code == 10) g.controlPoints.push_back({number(t), 0.0});
        else if (t.code == 20 && !g.controlPoints.empty()) g.controlPoints.back().y = number(t);
        else if (t.code == 11) g.fitPoints.push_back({number(t), 0.0});
        else if (t.code == 21 && !g.fitPoints.empty()) g.fitPoints.back().y = number(t);
        break;
      case kText:
        if (t.code == 10) g.position.x = number(t);
        else if (t.code == 20) g.position.y = number(t);
        else if (t.code == 11) g.alignPoint.x = number(t);
        else if (t.code == 21) g.alignPoint.y = number(t);
        else if (t.code == 40) g.height = number(t);
        else if (t.code == 41) g.widthFactor = number(t, 1.0);
        else if (t.code == 50) g.rotation = kt::degreesToRadians(number(t));
        // Attributes of newer files repeat 71 and 72 with other meanings after their
        // text data: the first ones are the text's.
        else if (t.code == 71 && !sawGeneration) { flags = integer(t); sawGeneration = true; }
        else if (t.code == 72 && !sawAlignment) { g.hAlign = integer(t); sawAlignment = true; }
        else if (t.code == (attribute ? 74 : 73)) g.vAlign = integer(t);
        else if (attribute && t.code == 70) g.invisible = (integer(t) & 1) != 0;
        else if (t.code == 1) g.text = entity.decode(t.value).utf8();
        break;
      case kMText:
        if (t.code == 10) g.position.x = number(t);
        else if (t.code == 20) g.position.y = number(t);
        else if (t.code == 11) { direction.x = number(t); sawDirection = true; }
        else if (t.code == 21) { direction.y = number(t); sawDirection = true; }
        else if (t.code == 40) g.height = number(t);
        else if (t.code == 41) g.referenceWidth = number(t);
        else if (t.code == 71) g.attachment = integer(t, 1);
        else if (t.code == 50) g.rotation = kt::degreesToRadians(number(t));
        else if (t.code == 3) textStart += entity.decode(t.value).utf8();
        else if (t.code == 1) g.text = entity.decode(t.value).utf8();
        break;
      case kInsert:
        if (t.code == 2) blockName = t.value;
        else if (t.code == 10) g.position.x = number(t);
        else if (t.code == 20) g.position.y = number(t);
        else if (t.code == 41) g.scaleX = number(t, 1.0);
        else if (t.code == 42) g.scaleY = number(t, 1.0);
        else if (t.code == 50) g.rotation = kt::degreesToRadians(number(t));
        else if (t.code == 70) g.columns = std::max(1, integer(t, 1));
        else if (t.code == 71) g.rows = std::max(1, integer(t, 1));
        else if (t.code == 44) g.columnSpacing = number(t);
        else if (t.code == 45) g.rowSpacing = number(t);
        else if (t.code == 66) g.hasAttributes = integer(t) != 0;
        break;
      case kHatch:
        // Only the first 91 counts; the boundary data starts there.
        if (t.code == 91 && hatchLoops == 0) hatchLoops = index;
        break;
      case kDimension:
        if (t.code == 2) blockName = t.value;
        break;
      case kSolid:
        // DXF gives the corners as 1, 2, 4, 3 around the outline.
        if (t.code >= 10 && t.code <= 13) {
          // Corners 12 and 13 swap places: taken in file order, the outline would cross itself
          // like a bow tie.
          g.loops[0].vertices[t.code == 12 ? 3 : t.code == 13 ? 2 : t.code - 10].p.x = number(t);
        } else if (t.code >= 20 && t.code <= 23) {
          g.loops[0].vertices[t.code == 22 ? 3 : t.code == 23 ? 2 : t.code - 20].p.y = number(t);
        }
        break;
      case kBlockBegin:
        if (t.code == 10) g.position.x = number(t);
        else if (t.code == 20) g.position.y = number(t);
        break;
      case kNone:
        break;
    }
    // Checked for every kind. Only the sign of the extrusion's z matters, and an unreadable value
    // counts as not mirrored.
    if (t.code == 230) g.mirroredPlane = number(t, 1.0) < 0.0;
  });

  switch (g.kind) {
    case kPolyline: {
      g.loops[0].closed = (flags & 1) != 0;
      // With neither look-ups nor copies there is no source for the vertices, so the caller is
      // told to supply them.
      if (!lwpolyline && !lookUp && !subEntities) {
        g.needsSubEntities = true;
      } else if (!lwpolyline) {
        // Old-style polylines keep their vertices as sub-entities; the frame points of a
        // spline-fit polyline (flag 16) are not on the curve and polyface records
        // (128 without 64) are not points.
        auto vertex = [&](const OdDbObject* o) {
          if (!o || o->tags().empty() || o->tags()[0].value != "VERTEX") return;
          DbVertex v;
          // The polyline's own 40 and 41 are the widths of vertices that give none. This is why
          // vertices are read after the main pass.
          v.startWidth = defaultStart;
          v.endWidth = defaultEnd;
          int vflags = 0;
          eachDataTag(o->tags(), [&](const Tag& t) {
            if (t.code == 10) v.p.x = number(t);
            else if (t.code == 20) v.p.y = number(t);
            else if (t.code == 40) v.startWidth = number(t);
            else if (t.code == 41) v.endWidth = number(t);
            else if (t.code == 42) v.bulge = number(t);
            else if (t.code == 70) vflags = integer(t);
          });
          // Flags 192 (128 and 64) mark a polyface point and are kept; 128 alone is a face record
          // and is dropped.
          if ((vflags & 16) || ((vflags & 128) && !(vflags & 64))) return;
          g.loops[0].vertices.push_back(v);
        };
        if (subEntities) {
          for (const OdDbEntity* o : *subEntities) vertex(o);
        } else {
          // One vertex open at a time: a polyline may have very many.
          for (const OdDbObjectId& id : entity.subEntityIds()) vertex(id.openObject().get());
        }
      } else if (constantWidth != 0.0) {
        for (DbVertex& v : g.loops[0].vertices) {
          // The constant width fills only vertices with no width of their own; one with either
          // width set keeps both values.
          if (v.startWidth == 0.0 && v.endWidth == 0.0) v.startWidth = v.endWidth = constantWidth;
        }
      }
      break;
    }
    case kSpline:
      g.closed = (flags & 1) != 0;
      // Weights that do not match the control points one to one are dropped, so users can rely on
      // none or one for each.
      if (g.weights.size() != g.controlPoints.size()) g.weights.clear();
      break;
    case kText:
      g.backwards = (flags & 2) != 0;
      g.upsideDown = (flags & 4) != 0;
      // A definition inside a block is a placeholder for the attribute of each insert;
      // only a constant one (flag 2) shows itself.
      if (is("ATTDEF")) {
        int adFlags = 0;
        eachDataTag(tags, [&](const Tag& t) {
          if (t.code == 70) adFlags = integer(t);
        });
        // Replaces the value set in the main pass. Flags 0 hide the definition, 2 shows it, and 3
        // hides it again.
        g.invisible = (adFlags & 1) != 0 || (adFlags & 2) == 0;
      }
      break;
    case kMText:
      // Long texts come as pieces in group 3 with the last one in group 1, so the pieces go in
      // front.
      g.text = textStart + g.text;
      // A direction vector wins over group 50, whichever came first: (0, 1) gives a quarter turn.
      if (sawDirection) g.rotation = std::atan2(direction.y, direction.x);
      break;
    case kInsert:
    case kDimension:
      // Opening the block table is left out without `lookUp`; the caller then gets the name alone.
      if (lookUp) g.block = blockNamed(entity, entity.decode(blockName).utf8());
      else g.blockName = entity.decode(blockName).utf8();
      break;
    case kHatch:
      if (hatchLoops > 0) {
        // The cursor works on the raw list; find the 91 group's place in it.
        std::size_t seen = 0, pos = 1;
        int depth = 0;
        for (; pos < tags.size(); ++pos) {
          const Tag& t = tags[pos];
          if (t.code == 102) {
            depth += (!t.value.empty() && t.value[0] == '{') ? 1 : (depth > 0 ? -1 : 0);
            continue;
          }
          // Counts by the same rules as eachDataTag, so both agree on the position. With HATCH, 5,
          // a three-tag application group, 8 and 91, the 91 is the third tag counted, and `pos`
          // ends at 6.
          if (depth == 0 && ++seen == hatchLoops) break;
        }
        HatchReader reader(tags, pos);
        int count = reader.whole(91);
        reader.loops(count, g.loops);
      }
      break;
    default:
      break;
  }
  return g;
}
