// Tests of reading entity geometry: each drawn type from a small DXF snippet.
#include "DbTestSupport.h"

#include "db/DbEntityGeometry.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbEntity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// A new drawing with `entities` (DXF groups) in its model space and a block "DOOR".
OdDbDatabasePtr drawingWith(const std::string& entities) {
  // Starting from a written drawing supplies a valid header and tables, so a snippet needs to hold
  // nothing but its entity.
  OdDbDatabasePtr fresh = OdDbDatabase::createObject();
  kt::test::addBlock(fresh, "DOOR");
  std::string text = fresh->writeDxf();
  // The marker takes in the code line "  0" that follows the section name. A snippet therefore
  // starts with its type name, as the value of that code, and the "  0" added after it serves the
  // value that used to follow: "  0", "LINE", its groups, "  0", "ENDSEC".
  const std::string marker = "ENTITIES\n  0\n";
  std::size_t at = text.find(marker);
  EXPECT_NE(at, std::string::npos);
  text.insert(at + marker.size(), entities + "  0\n");
  return kt::test::readText(text);
}

// Relies on the snippet's entity being the first in model space, which holds because it is
// inserted at the start of the section.
DbEntityGeometry firstEntity(OdDbDatabase* db) {
  OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject();
  OdDbObjectIteratorPtr it = ms->newIterator();
  EXPECT_FALSE(it->done());
  return DbEntityGeometry::read(*it->entity());
}

// The BLOCK entity of a block, its base point moved to (2.5, 0).
DbEntityGeometry blockBegin(OdDbDatabase* db, const char* name) {
  OdSmartPtr<OdDbSymbolTable> blocks = db->getBlockTableId().openObject();
  OdDbBlockTableRecordPtr block = blocks->getAt(name).openObject();
  OdDbEntityPtr begin = block->getBlockBeginId().openObject(OdDb::kForWrite);
  // Changes the raw group in memory, so the value is text, as in a file. Group 10 is the X
  // coordinate; Y is left as it was.
  for (kt::dxf::Tag& t : begin->tags()) {
    if (t.code == 10) t.value = "2.5";
  }
  return DbEntityGeometry::read(*begin);
}

// A null dxf means that the BLOCK entity of DOOR is read instead of an entity in model space. The
// check runs only when the kind is right.
struct Case {
  const char* id;
  const char* dxf;
  DbEntityGeometry::Kind kind;
  std::function<void(const DbEntityGeometry&)> check;
};

TEST(DbEntityGeometryTest, ReadsEachDrawnType) {
  // Half of pi. The snippets give angles in degrees, while the geometry holds radians.
  const double deg90 = 3.14159265358979323846 / 2;
  const Case cases[] = {
      {"GEO-line", "LINE\n  8\n0\n 10\n1.5\n 20\n2\n 30\n0\n 11\n4\n 21\n-3\n 31\n0\n",
       DbEntityGeometry::kLine,
       [](const DbEntityGeometry& g) {
         ASSERT_EQ(g.loops.size(), 1u);
         ASSERT_EQ(g.loops[0].vertices.size(), 2u);
         EXPECT_EQ(g.loops[0].vertices[0].p.x, 1.5);
         EXPECT_EQ(g.loops[0].vertices[1].p.y, -3.0);
       }},
      {"GEO-lwpolyline-bulge-width",
       "LWPOLYLINE\n  8\n0\n 90\n3\n 70\n1\n 43\n0.5\n 10\n0\n 20\n0\n 42\n1\n"
       " 10\n10\n 20\n0\n 40\n0.2\n 41\n0.4\n 10\n10\n 20\n5\n",
       DbEntityGeometry::kPolyline,
       [](const DbEntityGeometry& g) {
         // Each group 10 starts a new vertex, and the groups up to the next 10 belong to it. Group
         // 70 with value 1 closes the loop.
         ASSERT_EQ(g.loops[0].vertices.size(), 3u);
         EXPECT_TRUE(g.loops[0].closed);
         // A bulge is the tangent of a quarter of the arc's angle, so 1 is a half circle.
         EXPECT_EQ(g.loops[0].vertices[0].bulge, 1.0);
         EXPECT_EQ(g.loops[0].vertices[0].startWidth, 0.5) << "the constant width";
         EXPECT_EQ(g.loops[0].vertices[1].endWidth, 0.4) << "a vertex's own width wins";
         EXPECT_EQ(g.loops[0].vertices[2].p.y, 5.0);
       }},
      {"GEO-polyline-vertices",
       "POLYLINE\n  8\n0\n 66\n1\n 70\n0\n  0\nVERTEX\n  8\n0\n 10\n1\n 20\n1\n 42\n-0.5\n"
       "  0\nVERTEX\n  8\n0\n 10\n7\n 20\n1\n 70\n16\n  0\nVERTEX\n  8\n0\n 10\n3\n 20\n4\n"
       "  0\nSEQEND\n  8\n0\n",
       DbEntityGeometry::kPolyline,
       [](const DbEntityGeometry& g) {
         // Of three VERTEX entities the second is dropped, so index 1 below is the third one, at
         // (3, 4).
         ASSERT_EQ(g.loops[0].vertices.size(), 2u) << "the frame point (flag 16) is left out";
         EXPECT_EQ(g.loops[0].vertices[0].bulge, -0.5);
         EXPECT_EQ(g.loops[0].vertices[1].p.y, 4.0);
         EXPECT_FALSE(g.loops[0].closed);
       }},
      {"GEO-arc-degrees", "ARC\n  8\n0\n 10\n5\n 20\n6\n 40\n2\n 50\n90\n 51\n180\n",
       DbEntityGeometry::kArc,
       [=](const DbEntityGeometry& g) {
         EXPECT_EQ(g.radius, 2.0);
         EXPECT_NEAR(g.startAngle, deg90, 1e-12);
         EXPECT_NEAR(g.endAngle, 2 * deg90, 1e-12);
         EXPECT_FALSE(g.mirroredPlane);
       }},
      {"GEO-circle-from-below",
       "CIRCLE\n  8\n0\n 10\n5\n 20\n6\n 40\n2\n210\n0\n220\n0\n230\n-1\n",
       DbEntityGeometry::kCircle,
       [](const DbEntityGeometry& g) {
         // The centre stays in the entity's own coordinates, as written. The downward normal (0,
         // 0, -1) is reported by the flag alone, and whoever draws the circle has to apply it.
         EXPECT_EQ(g.center.x, 5.0);
         EXPECT_TRUE(g.mirroredPlane);
       }},
      {"GEO-ellipse", "ELLIPSE\n  8\n0\n 10\n0\n 20\n0\n 11\n4\n 21\n0\n 40\n0.5\n 41\n0\n",
       DbEntityGeometry::kEllipse,
       [=](const DbEntityGeometry& g) {
         EXPECT_EQ(g.majorAxis.x, 4.0);
         EXPECT_EQ(g.ratio, 0.5);
         // Group 41 gives the start and 42, the end, is absent. These parameters are radians
         // already, unlike an arc's angles; four quarter turns make the full one.
         EXPECT_NEAR(g.endAngle, 4 * deg90, 1e-12) << "a missing end is the full turn";
       }},
      {"GEO-spline",
       "SPLINE\n  8\n0\n 70\n8\n 71\n2\n 72\n6\n 73\n3\n 74\n0\n 40\n0\n 40\n0\n 40\n0\n"
       " 40\n1\n 40\n1\n 40\n1\n 10\n0\n 20\n0\n 10\n5\n 20\n5\n 10\n10\n 20\n0\n",
       DbEntityGeometry::kSpline,
       [](const DbEntityGeometry& g) {
         EXPECT_EQ(g.degree, 2);
         // A spline has as many knots as control points plus degree plus one: 3 + 2 + 1 = 6.
         EXPECT_EQ(g.knots.size(), 6u);
         ASSERT_EQ(g.controlPoints.size(), 3u);
         EXPECT_EQ(g.controlPoints[1].y, 5.0);
         // Without weight groups the list stays empty and is not filled with ones, so users must
         // allow for that.
         EXPECT_TRUE(g.weights.empty());
       }},
      {"GEO-text-aligned",
       "TEXT\n  8\n0\n 10\n1\n 20\n2\n 40\n2.5\n  1\nRoom 101\n 50\n90\n 72\n1\n 11\n3\n"
       " 21\n2\n 73\n2\n",
       DbEntityGeometry::kText,
       [=](const DbEntityGeometry& g) {
         EXPECT_EQ(g.text, "Room 101");
         EXPECT_EQ(g.height, 2.5);
         EXPECT_NEAR(g.rotation, deg90, 1e-12);
         // Groups 72 and 73 hold the horizontal and vertical alignment, and group 11 the point to
         // which they refer, apart from the insertion point in group 10.
         EXPECT_EQ(g.hAlign, 1);
         EXPECT_EQ(g.vAlign, 2);
         EXPECT_EQ(g.alignPoint.x, 3.0);
       }},
      {"GEO-attribute-later-groups",
       "ATTRIB\n  8\n0\n100\nAcDbText\n 10\n5\n 20\n6\n 40\n1\n  1\nOFFICE\n 72\n1\n"
       " 11\n5\n 21\n6\n100\nAcDbAttribute\n  2\nNAME\n 70\n0\n 74\n2\n 71\n1\n 72\n0\n",
       DbEntityGeometry::kText,
       [](const DbEntityGeometry& g) {
         // Group 72 occurs twice, as 1 and later as 0. Letting the last one win would give 0 here.
         EXPECT_EQ(g.hAlign, 1) << "the 72 after the attribute's data is not its alignment";
         EXPECT_EQ(g.vAlign, 2) << "attributes keep it in 74";
         EXPECT_FALSE(g.invisible);
         EXPECT_EQ(g.text, "OFFICE");
       }},
      {"GEO-mtext-chunks",
       "MTEXT\n  8\n0\n 10\n0\n 20\n9\n 40\n3\n 41\n50\n 71\n5\n  3\nFirst part, \n"
       "  1\nlast part\n 11\n0\n 21\n1\n",
       DbEntityGeometry::kMText,
       [=](const DbEntityGeometry& g) {
         // The space at the end of the first chunk has to survive, or the two parts would run
         // together.
         EXPECT_EQ(g.text, "First part, last part") << "3 chunks come before the 1 group";
         EXPECT_EQ(g.attachment, 5);
         EXPECT_EQ(g.referenceWidth, 50.0);
         // There is no rotation group. The direction (0, 1) points straight up, which makes 90
         // degrees.
         EXPECT_NEAR(g.rotation, deg90, 1e-12) << "the direction vector gives the angle";
       }},
      {"GEO-insert",
       "INSERT\n  8\n0\n  2\nDOOR\n 10\n10\n 20\n20\n 41\n-1\n 42\n2\n 50\n90\n",
       DbEntityGeometry::kInsert,
       [](const DbEntityGeometry& g) {
         // The name is resolved to the block that drawingWith adds. A name that is not found
         // leaves the id null, as the next case shows, and is no error.
         EXPECT_FALSE(g.block.isNull());
         // The sign is kept, since a negative scale mirrors the block.
         EXPECT_EQ(g.scaleX, -1.0);
         EXPECT_EQ(g.scaleY, 2.0);
         EXPECT_EQ(g.position.y, 20.0);
       }},
      {"GEO-insert-missing-block", "INSERT\n  8\n0\n  2\nNOSUCH\n 10\n0\n 20\n0\n",
       DbEntityGeometry::kInsert,
       [](const DbEntityGeometry& g) { EXPECT_TRUE(g.block.isNull()); }},
      {"GEO-hatch-polyline-and-edges",
       "HATCH\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n  2\nSOLID\n 70\n1\n 71\n0\n 91\n2\n"
       " 92\n2\n 72\n0\n 73\n1\n 93\n3\n 10\n0\n 20\n0\n 10\n4\n 20\n0\n 10\n4\n 20\n3\n 97\n0\n"
       " 92\n1\n 93\n2\n 72\n1\n 10\n0\n 20\n0\n 11\n2\n 21\n0\n"
       " 72\n2\n 10\n1\n 20\n0\n 40\n1\n 50\n0\n 51\n180\n 73\n1\n 97\n0\n"
       " 75\n0\n 76\n1\n 98\n0\n",
       DbEntityGeometry::kHatch,
       [](const DbEntityGeometry& g) {
         ASSERT_EQ(g.loops.size(), 2u);
         // The first loop is given as a polyline, so its three points are taken as they are.
         EXPECT_EQ(g.loops[0].vertices.size(), 3u);
         // Each edge adds only its starting point, with the bulge leading to the next one. The
         // line starts at (0, 0); the arc, with centre (1, 0) and radius 1, starts at (2, 0).
         ASSERT_EQ(g.loops[1].vertices.size(), 2u) << "a line and a half-circle arc";
         EXPECT_NEAR(g.loops[1].vertices[1].p.x, 2.0, 1e-12) << "the arc starts at 0 degrees";
         // From 0 to 180 degrees is a half circle, and the tangent of 180 / 4 = 45 degrees is 1.
         EXPECT_NEAR(g.loops[1].vertices[1].bulge, 1.0, 1e-12);
       }},
      {"GEO-block-base-point", nullptr, DbEntityGeometry::kBlockBegin,
       [](const DbEntityGeometry& g) { EXPECT_EQ(g.position.x, 2.5); }},
      {"GEO-solid-corners",
       "SOLID\n  8\n0\n 10\n0\n 20\n0\n 11\n4\n 21\n0\n 12\n0\n 22\n3\n"
       " 13\n4\n 23\n3\n",
       DbEntityGeometry::kSolid,
       [](const DbEntityGeometry& g) {
         ASSERT_EQ(g.loops[0].vertices.size(), 4u);
         // DXF lists the corners in a zigzag: (0, 0), (4, 0), (0, 3), (4, 3). Swapping the last
         // two makes an outline that runs round the shape without crossing itself.
         EXPECT_EQ(g.loops[0].vertices[2].p.x, 4.0) << "the fourth corner comes third";
         EXPECT_EQ(g.loops[0].vertices[3].p.x, 0.0);
         EXPECT_TRUE(g.loops[0].closed);
       }},
      {"GEO-point-not-read", "POINT\n  8\n0\n 10\n0\n 20\n0\n", DbEntityGeometry::kNone,
       [](const DbEntityGeometry&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The bare LINE only fills the model space when the case is about the block; it is not read.
    OdDbDatabasePtr db = drawingWith(c.dxf ? c.dxf : "LINE\n  8\n0\n");
    DbEntityGeometry g = c.dxf ? firstEntity(db) : blockBegin(db, "DOOR");
    EXPECT_EQ(g.kind, c.kind);
    // The checks index into loops and control points that another kind may not have, so a wrong
    // kind is reported above and goes no further.
    if (g.kind == c.kind) c.check(g);
  }
}

}  // namespace
