// The drawing view's scene and painter on the bundled sample: what the scene holds per entity
// type against the database, and the pixels each layer gets against what its entities imply.
#include "app/CKtDrawingScene.h"
#include "app/CKtSceneBuilder.h"
#include "app/CKtScenePainter.h"

#include "AppTestSupport.h"
#include "db/DbEntityGeometry.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"

#include <QImage>
#include <QPainter>

#include <cmath>
#include <map>

namespace {

// Tests the scene a drawing is turned into and the pixels painted from it, against figures worked
// out separately from the database. CKtSceneBuilder reads a database into a scene, CKtScenePainter
// renders that scene to an image, and the tests count entities on one side and coloured pixels on
// the other. A scene shows the database as it was when built, so layer changes come first and the
// build after them. The later tests leave the fixture aside and write DXF text in memory, to reach
// deep nesting, cycles and large entity counts.
constexpr double kPi = 3.14159265358979323846;
// Passed both to the rendering and to fit(), so a scale worked out from fit() is the scale of the
// counted pixels.
const QSize kImage(1400, 1100);

class CKtDrawingSceneTest : public ::testing::Test {
 protected:
  // Two tests also call this in their body: reading the file again replaces db and so drops the
  // layer changes made so far. The application comes first because Qt needs one before fonts can
  // be used.
  void SetUp() override {
    kt::test::ensureApplication();
    db = OdDbDatabase::readDxfFile(kt::test::sourcePath("data/samples/office-drawing.dxf"));
  }
  // The record comes back open for writing. Callers let go of it before they build a scene, by
  // release() or by using it as a temporary within one statement.
  OdDbLayerTableRecordPtr layer(const char* name) {
    OdSmartPtr<OdDbSymbolTable> t = OdDbSymbolTable::cast(db->getLayerTableId().openObject());
    return OdDbLayerTableRecord::cast(t->getAt(name, OdDb::kForWrite));
  }
  // Every layer but `name` frozen (layer 0 too: a block's layer-0 entities follow their
  // reference), in a colour no other layer has.
  void isolate(const char* name) {
    OdSmartPtr<OdDbSymbolTable> t = OdDbSymbolTable::cast(db->getLayerTableId().openObject());
    for (OdDbSymbolTableIteratorPtr it = t->newIterator(); !it->done(); it->step()) {
      OdDbLayerTableRecordPtr l =
          OdDbLayerTableRecord::cast(it->getRecordId().openObject(OdDb::kForWrite));
      // Both names go through odNameKey, so they are compared as the database's name keys and not
      // as raw strings.
      bool keep = odNameKey(l->getName().utf8()) == odNameKey(name);
      l->setIsFrozen(!keep);
      // Switched on for every layer, so freezing alone decides what shows, whatever the sample had
      // switched off.
      l->setIsOff(false);
      // The tests count qRgb(255, 0, 255); the two must change together.
      if (keep) l->setColor(OdCmColor::fromRGB(255, 0, 255));
    }
  }
  // Builds anew at each call, so two calls around a layer change give a before and an after. The
  // default id is expected to give the model space, which the first test compares with
  // getModelSpaceId().
  std::unique_ptr<CKtDrawingScene> scene() {
    return CKtSceneBuilder(db).build(OdDbObjectId(), "Model");
  }
  // Pixels of exactly that colour.
  static int pixels(const QImage& image, QRgb rgb) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
      // Reading a row as QRgb needs a format of 32 bits per pixel.
      const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
      // The alpha byte is set on both sides, so a layer colour stored as 0x00FF00 matches a pixel
      // 0xFF00FF00. A pixel blended with the background differs in its colour bytes and is not
      // counted.
      for (int x = 0; x < image.width(); ++x) n += (line[x] | 0xFF000000u) == (rgb | 0xFF000000u);
    }
    return n;
  }
  OdDbDatabasePtr db;
};

TEST_F(CKtDrawingSceneTest, TheSceneHoldsEveryEntityOfTheModelSpaceByType) {
  std::map<QString, int> inDatabase;
  OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    OdDbEntityPtr e = it->entity();
    ++inDatabase[QString::fromStdString(e->dxfName().utf8())];
    // Attributes hang below their INSERT and do not turn up in the block's own iteration. Other
    // sub-entities are passed over, as they belong to an entity already counted.
    for (const OdDbObjectId& id : e->subEntityIds()) {
      OdDbObjectPtr sub = id.openObject();
      if (sub->dxfName() == OdString("ATTRIB")) ++inDatabase["ATTRIB"];
    }
  }
  std::unique_ptr<CKtDrawingScene> s = scene();
  // A copy, because the drawn[...] lookups further down add a zero entry for a type that is not
  // there.
  std::map<QString, int> inScene = s->drawn;
  // Skipped entities are added in, so this comparison fails only when an entity was lost without a
  // trace; the next check then wants nothing skipped at all.
  for (const auto& e : s->skipped) inScene[e.first] += e.second;
  EXPECT_EQ(inScene, inDatabase);
  EXPECT_TRUE(s->skipped.empty()) << s->skippedText().toStdString();
  for (const char* type : {"LINE", "LWPOLYLINE", "CIRCLE", "ARC", "TEXT", "MTEXT", "INSERT",
                           "ATTRIB", "HATCH", "DIMENSION"}) {
    EXPECT_GT(s->drawn[type], 0) << type << ": the sample shows every kind the view draws";
  }
  int texts = s->drawn["TEXT"] + s->drawn["MTEXT"] + s->drawn["ATTRIB"];
  EXPECT_GE(static_cast<int>(s->texts.size()), texts) << "dimension texts come on top";
  // The grid finds everything the extents hold, and nothing away from it.
  std::vector<uint32_t> found;
  s->query(s->extents(), found);
  // One hit for each top-level prim: a prim reported twice, for lying in several grid cells, would
  // break the count.
  EXPECT_EQ(found.size(), s->top.prims.size());
  // Moved by twice the width, the search area leaves a gap one full width wide. The vector still
  // holds the earlier hits, so the empty result also shows that query() replaces its contents.
  s->query(s->extents().translated(s->extents().width() * 2, 0), found);
  EXPECT_TRUE(found.empty());
}

// Drawing length of a layer's own lines, arcs, circles and polylines (no bulges in the
// sample) and of the door blocks' leaf and swing, in drawing units, each weighted with the
// pen's width in pixels at `scale`.
double impliedPixels(OdDbDatabase* db, const QString& layer, double scale, double penPixels) {
  double sum = 0;
  OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    OdDbEntityPtr e = it->entity();
    // compare() returns zero for equal names, so a nonzero result means another layer.
    if (QString::fromStdString(e->layer().utf8()).compare(layer, Qt::CaseInsensitive)) continue;
    DbEntityGeometry g = DbEntityGeometry::read(*e);
    if (g.kind == DbEntityGeometry::kInsert) {
      // The leaf is 900 long and the swing a quarter circle of radius 900, together about 2314
      // units. The insert's own scale is not looked at, so this fits only layers whose inserts are
      // unscaled doors.
      sum += (900 + 900 * kPi / 2) * scale * penPixels;  // the DOOR block
    } else if (g.kind == DbEntityGeometry::kArc || g.kind == DbEntityGeometry::kCircle) {
      double sweep = g.kind == DbEntityGeometry::kCircle ? 2 * kPi : g.endAngle - g.startAngle;
      // Arc length is radius times sweep: radius 100 over a quarter turn is 157 units, or 15.7
      // pixels at scale 0.1 with a pen of 1.
      sum += g.radius * std::fabs(sweep) * scale * penPixels;
    } else if (!g.loops.empty()) {
      const auto& v = g.loops[0].vertices;
      // Four vertices give three segments when open and four when closed, the last one wrapping to
      // vertex 0 through the modulo. An empty loop gives none in either case, so the modulo never
      // divides by zero.
      for (std::size_t i = 0; i + 1 < v.size() + (g.loops[0].closed ? 1 : 0); ++i) {
        const DbVertex& a = v[i];
        const DbVertex& b = v[(i + 1) % v.size()];
        // A polyline's own width is in drawing units and the pen's in pixels; the larger one
        // counts. A width of 200 at scale 0.05 is 10 pixels and beats a pen of 2.
        double width = std::max(penPixels, a.startWidth * scale);
        sum += std::hypot(b.p.x - a.p.x, b.p.y - a.p.y) * scale * width;
      }
    }
  }
  return sum;
}

TEST_F(CKtDrawingSceneTest, EachLayerGetsThePixelsItsEntitiesImply) {
  struct Row {
    const char* id;
    const char* layer;
    double pen;  // pixels of the layer's lineweight
  };
  const Row rows[] = {
      {"PIX-walls-wide-polylines", "A-WALL", 2},  // 0.50 mm
      {"PIX-doors-through-a-block", "a-door", 1},
      {"PIX-glazing-continuous", "A-GLAZ", 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    // Each row starts from the sample as read; otherwise the colour and linetype set for the row
    // before would still be there.
    SetUp();
    isolate(r.layer);
    // Patterns are checked below; here every line is whole.
    OdDbLayerTableRecordPtr l = layer(r.layer);
    l->setLinetypeObjectId(db->getLinetypeContinuousId());
    l.release();
    std::unique_ptr<CKtDrawingScene> s = scene();
    QImage image = CKtScenePainter::render(*s, kImage);
    // A uniform scale that also flips the y axis has a negative determinant: 0.05 gives -0.0025,
    // and the root of its absolute value is 0.05 again.
    double scale = std::sqrt(std::fabs(CKtScenePainter::fit(s->extents(), kImage).determinant()));
    double expected = impliedPixels(db, r.layer, scale, r.pen);
    int got = pixels(image, qRgb(255, 0, 255));
    // The sum can only be near: where lines meet or cross, the image has each pixel once while the
    // sum counts it for every line.
    EXPECT_GT(got, expected * 0.8) << "expected about " << expected;
    EXPECT_LT(got, expected * 1.2) << "expected about " << expected;
  }
}

TEST_F(CKtDrawingSceneTest, LinetypesOffLayersAndHighlightChangeThePixelsAsTheyShould) {
  isolate("A-GLAZ");
  // Both images come from the same layer with the same geometry, so length, scale and pen cancel
  // out and the ratio depends on the dash pattern alone.
  QImage dashed = CKtScenePainter::render(*scene(), kImage);
  OdDbLayerTableRecordPtr glazing = layer("A-GLAZ");
  glazing->setLinetypeObjectId(db->getLinetypeContinuousId());
  glazing.release();
  QImage whole = CKtScenePainter::render(*scene(), kImage);
  double ratio = double(pixels(dashed, qRgb(255, 0, 255))) / pixels(whole, qRgb(255, 0, 255));
  // DASHED draws 12.7 of every 19.05 units.
  EXPECT_NEAR(ratio, 2.0 / 3.0, 0.08);

  // The layer is still the only one not frozen, so this tests the off state by itself. The
  // temporary record is gone at the end of the statement, before the next scene is built.
  layer("A-GLAZ")->setIsOff(true);
  EXPECT_EQ(pixels(CKtScenePainter::render(*scene(), kImage), qRgb(255, 0, 255)), 0)
      << "a layer that is off shows nothing";
  // The sample is needed with all its layers and colours again, without the effects of isolate().
  SetUp();
  std::unique_ptr<CKtDrawingScene> s = scene();
  QImage plain = CKtScenePainter::render(*s, kImage);
  // Just a starting value; the loop puts in the colour of A-WALL, found by name because its index
  // depends on the layer table.
  QRgb wall = s->layers[1].color;
  for (std::size_t i = 0; i < s->layers.size(); ++i) {
    if (s->layers[i].name == "A-WALL") wall = s->layers[i].color;
  }
  int walls = pixels(plain, wall);
  EXPECT_GT(walls, 0);
  // Qt leaves the pixels of an image made this way unset, so the counts below rely on paint()
  // covering the whole image.
  QImage lit(kImage, QImage::Format_RGB32);
  {
    // The inner block ends the QPainter before the image is read.
    QPainter p(&lit);
    CKtScenePainter painter(*s);
    for (std::size_t i = 0; i < s->layers.size(); ++i) {
      if (s->layers[i].name == "A-WALL") painter.setHighlightLayer(static_cast<int>(i));
    }
    // Fitted as for the plain image, so a higher wall count comes from the highlight and not from
    // another scale.
    painter.paint(p, CKtScenePainter::fit(s->extents(), kImage), kImage);
  }
  EXPECT_GT(pixels(lit, wall), walls) << "the highlighted layer is drawn wider";
  EXPECT_EQ(pixels(lit, qRgb(0, 255, 0)), 0) << "the doors (green) are dimmed";
  // Shows that the plain image has green pixels, without which the zero above would prove nothing.
  EXPECT_GT(pixels(plain, qRgb(0, 255, 0)), 0);
}

TEST(CKtSceneBuilderTest, TextsLoseTheirCodes) {
  struct Row {
    const char* id;
    const char* text;
    // Chooses the set of codes: backslash formatting such as \P and \S is resolved when true,
    // while with false only %% codes and \U+ are, and C:\dir stays whole.
    bool multiline;
    QStringList lines;
  };
  // In the stacked row the fraction follows the 1 directly, so 1 and 1/2 read as 11/2. The
  // paragraph row shows \P starting a second list entry, while font codes and braces vanish.
  const Row rows[] = {
      {"TXT-diameter", "%%c50", false, {QString::fromUtf8("Ø50")}},
      {"TXT-unicode", "\\U+00B1 5", false, {QString::fromUtf8("± 5")}},
      {"TXT-percent", "50%%%", false, {"50%"}},
      {"TXT-paragraphs", "{\\fArial|b1;Room}\\PArea", true, {"Room", "Area"}},
      {"TXT-stacked", "1\\S1/2;\"", true, {"11/2\""}},
      {"TXT-plain-backslash-in-text", "C:\\dir", false, {"C:\\dir"}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.id);
    EXPECT_EQ(CKtSceneBuilder::plainText(QString::fromUtf8(r.text), r.multiline), r.lines);
  }
}

// Blocks that nest thousands deep (a damaged or a hostile drawing) are read without the
// program's stack growing with them, drawn to the painter's depth, and said so; a block
// that inserts itself, or two that insert each other, are drawn once each.
TEST(CKtSceneBuilderTest, BlocksNestedThousandsDeepAreReadAndShownToTheLimit) {
  kt::test::ensureApplication();
  struct Case {
    const char* id;
    int depth;     // blocks B0 .. B(depth-1), each inserting the next
    int cycleTo;   // the last one inserts this one again (-1: none)
  };
  // The first two cases lie on either side of kMaxNesting, the last two close a cycle.
  const Case cases[] = {
      {"NEST-5000-deep", 5000, -1},
      {"NEST-within-the-limit", 20, -1},
      {"NEST-self", 1, 0},
      {"NEST-two-in-a-cycle", 2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::string text = "  0\nSECTION\n  2\nBLOCKS\n";
    for (int i = 0; i < c.depth; ++i) {
      const std::string name = "B" + std::to_string(i);
      text += "  0\nBLOCK\n  8\n0\n  2\n" + name + "\n 70\n0\n 10\n0\n 20\n0\n 30\n0\n";
      text += "  0\nLINE\n  8\n0\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n1\n 31\n0\n";
      // With depth 2 and cycleTo 0, B0 inserts B1 and B1 inserts B0. With cycleTo -1 the last
      // block holds its line only.
      int next = i + 1 < c.depth ? i + 1 : c.cycleTo;
      if (next >= 0) {
        text += "  0\nINSERT\n  8\n0\n  2\nB" + std::to_string(next) +
                "\n 10\n0.5\n 20\n0\n 30\n0\n";
      }
      text += "  0\nENDBLK\n  8\n0\n";
    }
    // The drawing itself inserts B0 alone; every other block is reached through the chain.
    text += "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n"
            "  0\nINSERT\n  8\n0\n  2\nB0\n 10\n0\n 20\n0\n 30\n0\n"
            "  0\nENDSEC\n  0\nEOF\n";
    OdDbDatabasePtr db = OdDbDatabase::readDxf(text, c.id);
    std::unique_ptr<CKtDrawingScene> s = CKtSceneBuilder(db).build(OdDbObjectId(), "Model");
    // Each block is read once, also when a cycle leads back to it.
    EXPECT_EQ(s->blocks.size(), static_cast<std::size_t>(c.depth));
    // The insert that closes a cycle adds no level: the self-inserting block counts 1, the pair 2.
    EXPECT_EQ(s->top.nesting, c.depth);
    const bool tooDeep = c.depth > CKtDrawingScene::kMaxNesting;
    // Compared with a flag rather than just looked for, so the note has to be absent within the
    // limit as well as present beyond it.
    EXPECT_EQ(s->skippedText().contains(
                  QStringLiteral("blocks nested %1 deep are shown to level %2")
                      .arg(c.depth)
                      .arg(CKtDrawingScene::kMaxNesting)),
              tooDeep)
        << s->skippedText().toStdString();
    // What matters is that rendering comes back at all for 5000 levels and for cycles.
    QImage image = CKtScenePainter::render(*s, QSize(400, 300));
    EXPECT_FALSE(image.isNull());
  }
}

}  // namespace

namespace {

// What a scene shows, told by names and values rather than indexes, prim by prim in order.
std::vector<std::string> described(const CKtDrawingScene& s) {
  std::vector<std::string> out;
  for (const auto& [type, n] : s.drawn) out.push_back("drawn " + type.toStdString() + " " +
                                                      std::to_string(n));
  for (const auto& [type, n] : s.skipped) out.push_back("skipped " + type.toStdString() + " " +
                                                        std::to_string(n));
  auto prim = [&](const CKtDrawingScene::Prim& p) {
    // Layer and type are given by name, but linetype and, further down, block are printed as
    // stored, so those numbers must agree between two scenes.
    QString text = QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8 [%9,%10 %11x%12]")
                       .arg(p.kind)
                       .arg(s.layers[static_cast<std::size_t>(p.layer)].name)
                       .arg(s.typeNames()[p.type])
                       .arg(p.color)
                       .arg(p.linetype)
                       .arg(p.weight)
                       .arg(p.flags)
                       .arg(p.count)
                       .arg(p.bounds.x())
                       .arg(p.bounds.y())
                       .arg(p.bounds.width())
                       .arg(p.bounds.height());
    // The kind decides which array p.first points into: points for paths and arcs, with count
    // points from there, and otherwise texts or inserts.
    if (p.kind == CKtDrawingScene::kPath || p.kind == CKtDrawingScene::kArc) {
      for (uint32_t i = 0; i < p.count; ++i) {
        const QPointF& q = s.points[p.first + i];
        text += QStringLiteral(" %1,%2").arg(q.x()).arg(q.y());
      }
    } else if (p.kind == CKtDrawingScene::kText) {
      text += QLatin1Char(' ') + s.texts[p.first].lines.join(QLatin1Char('|'));
    } else {
      const CKtDrawingScene::Insert& ins = s.inserts[p.first];
      // Only the offset of the transform is printed; a different rotation or scale would show
      // through the bounds.
      text += QStringLiteral(" block %1 %2 %3").arg(ins.block).arg(ins.transform.dx()).arg(
          ins.transform.dy());
    }
    return text.toStdString();
  };
  // Prims are listed in stored order, so two scenes with the same prims in another order count as
  // different.
  for (const CKtDrawingScene::Prim& p : s.top.prims) out.push_back(prim(p));
  for (const CKtDrawingScene::Block& b : s.blocks) {
    out.push_back("block");
    for (const CKtDrawingScene::Prim& p : b.prims) out.push_back(prim(p));
  }
  return out;
}

// An R12 drawing of `n` entities of every kind the reader treats apart: lines, circles and
// texts on 30 layers (every 50th on a layer the table lacks), references to blocks (some
// holding references to others, to a block the drawing lacks, nested two deep, to itself),
// old-style polylines (their vertices are other objects) and references with attributes.
std::string bigDrawing(int n) {
  std::string d = "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
                  "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n30\n";
  // Gives layers 0 and L1 to L29, with colours running from 1 to 7 over and over.
  for (int l = 0; l < 30; ++l) {
    d += "  0\nLAYER\n  2\n" + (l == 0 ? std::string("0") : "L" + std::to_string(l)) +
         "\n 70\n0\n 62\n" + std::to_string(l % 7 + 1) + "\n  6\nCONTINUOUS\n";
  }
  d += "  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n  2\nBLOCKS\n";
  for (const char* b : {"DESK", "TAG"}) {
    d += std::string("  0\nBLOCK\n  8\n0\n  2\n") + b + "\n 70\n2\n 10\n0.0\n 20\n0.0\n"
         "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n2.0\n 21\n1.0\n"
         "  0\nCIRCLE\n  8\nL3\n 10\n1.0\n 20\n1.0\n 40\n0.5\n  0\nENDBLK\n  8\n0\n";
  }
  // A room holds desks and a block the drawing lacks; a floor holds rooms.
  d += "  0\nBLOCK\n  8\n0\n  2\nROOM\n 70\n0\n 10\n1.0\n 20\n1.0\n"
       "  0\nINSERT\n  8\n0\n  2\nDESK\n 10\n2.0\n 20\n2.0\n"
       "  0\nINSERT\n  8\nL5\n  2\nNOSUCH\n 10\n3.0\n 20\n3.0\n"
       "  0\nLINE\n  8\nMISSING9\n 10\n0.0\n 20\n0.0\n 11\n6.0\n 21\n4.0\n"
       "  0\nINSERT\n  8\n0\n  2\nDESK\n 10\n4.0\n 20\n2.0\n 41\n2.0\n 42\n2.0\n"
       "  0\nENDBLK\n  8\n0\n"
       "  0\nBLOCK\n  8\n0\n  2\nFLOOR\n 70\n0\n 10\n0.0\n 20\n0.0\n"
       "  0\nINSERT\n  8\n0\n  2\nROOM\n 10\n0.0\n 20\n0.0\n 50\n90.0\n"
       "  0\nCIRCLE\n  8\nL4\n 10\n1.0\n 20\n1.0\n 40\n9.0\n  0\nENDBLK\n  8\n0\n"
       "  0\nBLOCK\n  8\n0\n  2\nSELF\n 70\n0\n 10\n0.0\n 20\n0.0\n"
       "  0\nINSERT\n  8\n0\n  2\nSELF\n 10\n5.0\n 20\n0.0\n"
       "  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n  0\nENDBLK\n  8\n0\n";
  d += "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < n; ++i) {
    // i = 50 lands on MISSING2 and i = 51 on L21.
    std::string layer =
        i % 50 == 0 ? "MISSING" + std::to_string(i % 3) : "L" + std::to_string(i % 30);
    // A grid of 200 entities a row, 3 units apart. The integer division comes before the
    // multiplication: i = 401 gives x 3 and y 6.
    std::string x = std::to_string(i % 200 * 3.0), y = std::to_string(i / 200 * 3.0);
    switch (i % 6) {
      case 0:
      case 1:
        d += "  0\nLINE\n  8\n" + layer + "\n 10\n" + x + "\n 20\n" + y + "\n 11\n" + x +
             "5\n 21\n" + y + "1\n";
        break;
      case 2:
        d += "  0\nCIRCLE\n  8\n" + layer + "\n 10\n" + x + "\n 20\n" + y + "\n 40\n1.0\n";
        break;
      case 3:
        d += "  0\nTEXT\n  8\n" + layer + "\n 10\n" + x + "\n 20\n" + y +
             "\n 40\n0.5\n  1\nRoom " + std::to_string(i) + "\n";
        break;
      case 4: {
        // Here i is 4, 10, 16 or 22 modulo 24. In each run of 48, 10 and 34 become ROOM, 16 and 40
        // FLOOR, 22 SELF, and 4, 28 and 46 DESK.
        const char* block = i % 24 == 10   ? "ROOM"
                            : i % 24 == 16 ? "FLOOR"
                            : i % 48 == 22 ? "SELF"
                                           : "DESK";
        d += "  0\nINSERT\n  8\n" + layer + "\n  2\n" + block + "\n 10\n" + x + "\n 20\n" +
             y + "\n 50\n30.0\n";
        break;
      }
      default:
        // The remainder 5 is split in two: i = 5 gives a polyline, i = 11 a TAG reference with an
        // attribute.
        if (i % 12 == 5) {
          d += "  0\nPOLYLINE\n  8\n" + layer + "\n 66\n1\n 70\n1\n";
          for (int v = 0; v < 3; ++v) {
            d += "  0\nVERTEX\n  8\n" + layer + "\n 10\n" + x + std::to_string(v) +
                 "\n 20\n" + y + "\n";
          }
          // Group 66 announced the entities that follow, and SEQEND ends them.
          d += "  0\nSEQEND\n  8\n" + layer + "\n";
        } else {
          d += "  0\nINSERT\n  8\n" + layer + "\n 66\n1\n  2\nTAG\n 10\n" + x + "\n 20\n" +
               y + "\n  0\nATTRIB\n  8\n" + layer + "\n 10\n" + x + "\n 20\n" + y +
               "\n 40\n0.3\n  1\nT" + std::to_string(i) + "\n  2\nNO\n 70\n0\n"
               "  0\nSEQEND\n  8\n" + layer + "\n";
        }
        break;
    }
  }
  d += "  0\nENDSEC\n  0\nEOF\n";
  return d;
}

}  // namespace

TEST(CKtSceneBuilderTest, ABigLayoutReadOnThreadsGivesTheSameScene) {
  kt::test::ensureApplication();
  std::vector<std::string> paths{kt::test::sourcePath("data/samples/office-drawing.dxf"),
                                 kt::test::sourcePath("tests/data/db/entities_refs_r2018.dxf"),
                                 kt::test::sourcePath("tests/data/db/dimstyle_users_r12.dxf"),
                                 kt::test::sourcePath(
                                     "tests/data/textstyles/textstyle_merge_r12.dxf")};
  // Not a path but a marker: the loop makes this drawing from bigDrawing() instead of reading a
  // file.
  paths.push_back("generated");
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    OdDbDatabasePtr db = path == "generated"
                             ? OdDbDatabase::readDxf(bigDrawing(60000), "generated.dxf")
                             : OdDbDatabase::readDxfFile(OdString(path));
    CKtSceneBuilder alone(db.get());
    std::unique_ptr<CKtDrawingScene> one = alone.build(OdDbObjectId(), "Model");
    CKtSceneBuilder together(db.get());
    // The builders read the same database and differ in this setting alone, so any difference
    // between the scenes comes from it.
    together.setThreadsFrom(1);
    std::unique_ptr<CKtDrawingScene> many = together.build(OdDbObjectId(), "Model");
    // Stops here if the scene is empty, as two empty scenes would compare equal.
    ASSERT_GT(one->top.prims.size(), 0u);
    EXPECT_EQ(described(*one), described(*many));
    EXPECT_EQ(one->extents(), many->extents());
  }
}
