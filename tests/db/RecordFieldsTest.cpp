// Tests of the field rows of layers, text styles and linetypes: the groups a new record starts
// with, the values of a record that leaves its groups out, and values kept through a save.
#include "DbTestSupport.h"

#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbTextStyleTableRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

namespace {

// Writes each group as "code=value " in stored order, so one string comparison checks codes,
// values and order together. An empty value shows as "2= ", and the space after the last group is
// why the expected texts end in a space.
std::string groupsOf(const OdDbObject& obj) {
  std::string out;
  for (const kt::dxf::Tag& t : obj.tags()) out += std::to_string(t.code) + "=" + t.value + " ";
  return out;
}

// What every record starts with, after its type.
std::string head(const char* sub) {
  // With the type in front these are seven groups (0, 5, 330, 100, 100, 2, 70), the number bare()
  // keeps. A group added here has to be counted there too.
  return std::string("5=0 330=0 100=AcDbSymbolTableRecord 100=") + sub + " 2= 70=0 ";
}

TEST(RecordFieldsTest, NewRecordsStartWithTheirGroupsInOrder) {
  // Saved drawings carry these bytes: other programs read them.
  EXPECT_EQ(groupsOf(*OdDbLayerTableRecord::createObject()),
            "0=LAYER " + head("AcDbLayerTableRecord") + "62=7 6=Continuous 370=-3 ");
  EXPECT_EQ(groupsOf(*OdDbTextStyleTableRecord::createObject()),
            "0=STYLE " + head("AcDbTextStyleTableRecord") +
                "40=0.0 41=1.0 50=0.0 71=0 42=2.5 3=txt 4= ");
  EXPECT_EQ(groupsOf(*OdDbLinetypeTableRecord::createObject()),
            "0=LTYPE " + head("AcDbLinetypeTableRecord") + "3= 72=65 73=0 40=0.0 ");
}

// A record with nothing but the groups every record has.
template <class T>
OdSmartPtr<T> bare() {
  OdSmartPtr<T> rec = T::createObject();
  // createObject() fills in the whole set of groups, and the cut keeps the seven of head() and the
  // type. A layer loses its 62, 6 and 370 this way, so its getters have nothing to read.
  rec->tags().resize(7);
  return rec;
}

TEST(RecordFieldsTest, ARecordWithoutItsGroupsReadsTheirDefaults) {
  struct Case {
    const char* id;
    // A std::function lets getters of three record classes share one table. Each runs only inside
    // the loop, under the trace of its own id.
    std::function<std::string()> read;
    const char* expected;
  };
  auto layer = bare<OdDbLayerTableRecord>();
  auto style = bare<OdDbTextStyleTableRecord>();
  auto linetype = bare<OdDbLinetypeTableRecord>();
  // Numbers, enums and switches all pass through double, so they compare as one form of text:
  // colour 7 gives "7.000000" and false gives "0.000000".
  auto num = [](double v) { return std::to_string(v); };
  const Case cases[] = {
      {"FLD-layer-color", [&] { return num(layer->color().colorIndex()); }, "7.000000"},
      {"FLD-layer-on", [&] { return num(layer->isOff()); }, "0.000000"},
      {"FLD-layer-linetype", [&] { return layer->linetypeName().utf8(); }, "Continuous"},
      {"FLD-layer-lineweight", [&] { return num(layer->lineWeight()); }, "-3.000000"},
      {"FLD-layer-plot", [&] { return num(layer->isPlottable()); }, "1.000000"},
      {"FLD-style-size", [&] { return num(style->textSize()); }, "0.000000"},
      {"FLD-style-width", [&] { return num(style->xScale()); }, "1.000000"},
      {"FLD-style-oblique", [&] { return num(style->obliquingAngle()); }, "0.000000"},
      // A new style starts at 2.5; one that leaves the group out has none.
      {"FLD-style-prior", [&] { return num(style->priorSize()); }, "0.000000"},
      {"FLD-style-font", [&] { return style->fileName().utf8(); }, ""},
      {"FLD-style-backwards", [&] { return num(style->isBackwards()); }, "0.000000"},
      {"FLD-ltype-comments", [&] { return linetype->comments().utf8(); }, ""},
      {"FLD-ltype-length", [&] { return num(linetype->patternLength()); }, "0.000000"},
      {"FLD-ltype-dashes", [&] { return num(linetype->numDashes()); }, "0.000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.read(), c.expected);
  }
}

TEST(RecordFieldsTest, EveryValueSetIsReadBackAfterASave) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // The linetype has to be in its table before the layer is given it, because the id is looked up
  // by name below.
  kt::test::addLinetype(db, "DASHED");
  OdDbObjectId layerId = kt::test::addLayer(db, "L");
  OdDbObjectId styleId = kt::test::addTextStyle(db, "S");
  OdDbObjectId ltypeId = kt::test::addLinetype(db, "T");
  {
    // The records opened for writing are held only within this block, so they are released before
    // the drawing is saved. The same names are then free for the records read back.
    OdDbLayerTableRecordPtr layer = layerId.openObject(OdDb::kForWrite);
    OdCmColor color;
    // The bytes pack as red, green, blue: 10, 20, 30 is 0x0A, 0x14, 0x1E, read back below as
    // 0x0A141E.
    color.setRGB(10, 20, 30);
    color.setNames("RED 1", "BOOK");
    layer->setColor(color);
    layer->setIsOff(true);
    layer->setLinetypeObjectId(kt::test::recordId(db, &OdDbDatabase::getLinetypeTableId,
                                                  "DASHED"));
    layer->setLineWeight(OdDb::kLnWt025);
    layer->setIsPlottable(false);
    OdDbTextStyleTableRecordPtr style = styleId.openObject(OdDb::kForWrite);
    style->setTextSize(2.5);
    style->setXScale(0.8);
    style->setObliquingAngle(0.25);
    style->setPriorSize(3.5);
    style->setFileName("romans.shx");
    style->setBigFontFileName("bigfont.shx");
    style->setIsBackwards(true);
    style->setIsUpsideDown(true);
    OdDbLinetypeTableRecordPtr ltype = ltypeId.openObject(OdDb::kForWrite);
    ltype->setComments("Dash dot __ . __");
    // One plain dash and one with text, so the reader has to give the text's groups to the second
    // dash and leave the first alone.
    OdDbLinetypeDash dash, text;
    dash.length = 0.75;
    text.length = -0.25;
    text.flags = 2;
    // The style is held as an id of this drawing. The drawing read back has ids of its own, so the
    // check there goes by the style's name.
    text.style = styleId;
    text.scale = 0.5;
    text.rotation = 0.5;
    text.offsetX = -0.1;
    text.offsetY = 0.2;
    text.text = "GAS";
    ltype->setDashes({dash, text});
  }
  OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
  // Finds a record in the drawing read back, by table getter and name, since ids taken from the
  // first drawing don't belong to it.
  auto id = [&](OdDbObjectId (OdDbDatabase::*table)() const, const char* name) {
    return kt::test::recordId(back, table, name);
  };
  OdDbLayerTableRecordPtr layer = id(&OdDbDatabase::getLayerTableId, "L").openObject();
  EXPECT_TRUE(layer->color().isByColor());
  EXPECT_EQ(layer->color().rgb(), 0x0A141Eu);
  EXPECT_EQ(layer->color().bookName(), "BOOK");
  EXPECT_TRUE(layer->isOff());
  EXPECT_EQ(layer->linetypeName(), "DASHED");
  EXPECT_EQ(layer->lineWeight(), OdDb::kLnWt025);
  EXPECT_FALSE(layer->isPlottable());
  OdDbTextStyleTableRecordPtr style = id(&OdDbDatabase::getTextStyleTableId, "S").openObject();
  EXPECT_DOUBLE_EQ(style->textSize(), 2.5);
  EXPECT_DOUBLE_EQ(style->xScale(), 0.8);
  // Angles are allowed a difference of 1e-12, while the sizes and scales around them have to match
  // as doubles.
  EXPECT_NEAR(style->obliquingAngle(), 0.25, 1e-12);
  EXPECT_DOUBLE_EQ(style->priorSize(), 3.5);
  EXPECT_EQ(style->fileName(), "romans.shx");
  EXPECT_EQ(style->bigFontFileName(), "bigfont.shx");
  EXPECT_TRUE(style->isBackwards());
  EXPECT_TRUE(style->isUpsideDown());
  OdDbLinetypeTableRecordPtr ltype = id(&OdDbDatabase::getLinetypeTableId, "T").openObject();
  EXPECT_EQ(ltype->comments(), "Dash dot __ . __");
  // The length is not set anywhere above: it follows from the dashes, with the negative one
  // counted by its size, 0.75 + 0.25 = 1.0.
  EXPECT_DOUBLE_EQ(ltype->patternLength(), 1.0);
  std::vector<OdDbLinetypeDash> dashes = ltype->dashes();
  // Stops the test on a wrong count, because the lines below index both dashes.
  ASSERT_EQ(dashes.size(), 2u);
  EXPECT_DOUBLE_EQ(dashes[0].length, 0.75);
  EXPECT_EQ(dashes[1].flags, 2);
  EXPECT_EQ(kt::test::recordName(dashes[1].style), "S");
  EXPECT_DOUBLE_EQ(dashes[1].scale, 0.5);
  EXPECT_NEAR(dashes[1].rotation, 0.5, 1e-12);
  EXPECT_DOUBLE_EQ(dashes[1].offsetX, -0.1);
  EXPECT_DOUBLE_EQ(dashes[1].offsetY, 0.2);
  EXPECT_EQ(dashes[1].text, "GAS");
}

}  // namespace
