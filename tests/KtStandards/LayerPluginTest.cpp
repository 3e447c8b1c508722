// The layer check: detection, candidates, recommendation, differences and fixes.
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"
#include "KtStandards/KtLineweightNames.h"
#include "db/DbIntegrityCheck.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "support/PluginRun.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QFileInfo>

using namespace kt::test;

namespace {

// Tests write standards files into dir, build a drawing in memory and compare the text describe()
// makes of the violations found by run().
class LayerPluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratchDir(std::string("layers-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plugin = CKtLayerPluginImpl::createObject();
  }
  void TearDown() override { delete plugin.detach(); }

  // With no ids the whole drawing is checked; otherwise the ids limit the check to those layers.
  std::vector<Found> run(OdDbDatabasePtr db, const std::vector<std::string>& paths,
                         OdArray<OdDbObjectId> ids = OdArray<OdDbObjectId>()) {
    return runPlugin(*plugin, db, paths, ids);
  }

  std::string dir;
  OdSmartPtr<CKtLayerPluginImpl> plugin;
};

struct DetectCase {
  const char* id;
  std::vector<LayerSpec> drawing;
  std::vector<std::vector<LayerSpec>> standards;  // one list per standards file
  const char* expected;                           // describe() of the violations
};

}  // namespace

TEST_F(LayerPluginTest, DetectionCandidatesAndRecommendation) {
  // Layer 0 appears among the candidates though the standards lists omit it, because each saved
  // drawing has one. In LAY-first-file-differs the drawing's A has colour 2, as in s1.dxf, but
  // s0.dxf comes first and says 1. So A is a violation, A of s1.dxf is not offered, and layer 0 is
  // offered from both files.
  const DetectCase cases[] = {
      {"LAY-same-case-insensitive",
       {{"walls", 1, "DASHED", 25}},
       {{{"WALLS", 1, "dashed", 25}}},
       ""},
      {"LAY-props-colour",
       {{"WALLS", 3}},
       {{{"WALLS", 1}, {"DOORS", 2}}},
       "WALLS:props[0@s0.dxf,WALLS@s0.dxf*,DOORS@s0.dxf] "},
      {"LAY-props-lineweight",
       {{"WALLS", 1, "Continuous", 50}},
       {{{"WALLS", 1, "Continuous", 25}}},
       "WALLS:props[0@s0.dxf,WALLS@s0.dxf*] "},
      {"LAY-props-linetype",
       {{"WALLS", 1, "DASHED"}},
       {{{"WALLS", 1, "Continuous"}}},
       "WALLS:props[0@s0.dxf,WALLS@s0.dxf*] "},
      {"LAY-name-offers-all-but-defpoints",
       {{"MYLAYER"}},
       {{{"A"}, {"Defpoints"}, {"B"}}},
       "MYLAYER:name[0@s0.dxf,A@s0.dxf,B@s0.dxf] "},
      {"LAY-defpoints-without-standard",
       {{"Defpoints"}},
       {{{"A"}}},
       ""},
      {"LAY-defpoints-with-other-colour",
       {{"Defpoints", 7}},
       {{{"Defpoints", 3}, {"A", 1}}},
       "Defpoints:props[Defpoints@s0.dxf*] "},
      {"LAY-layer0-only-namesake",
       {{"0", 3}},
       {{{"0", 7}, {"A", 1}}},
       "0:props[0@s0.dxf*] "},
      {"LAY-first-file-decides",
       {{"A", 1}},
       {{{"A", 1}}, {{"A", 2}}},
       ""},
      {"LAY-first-file-differs",
       {{"A", 2}},
       {{{"A", 1}}, {{"A", 2}}},
       "A:props[0@s0.dxf,A@s0.dxf*,0@s1.dxf] "},
      {"LAY-off-same-colour-is-standard",
       {{"A", 5, "Continuous", -3, false, true}},
       {{{"A", 5}}},
       ""},
      {"LAY-hidden-in-standards-counts",
       {{"X"}},
       {{{"X", 7, "Continuous", -3, true}}},
       ""},
      {"LAY-hidden-and-dependent-never-checked",
       {{"H", 1, "Continuous", -3, true}, {"SITE|WALL", 1}},
       {{{"A"}}},
       ""},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<std::string> paths;
    // The file names follow the position in the list, which is also the order of precedence, so
    // s0.dxf in the expected text is the first list. Later cases overwrite these files.
    for (std::size_t i = 0; i < c.standards.size(); ++i) {
      paths.push_back(saveStandards(dir, "s" + std::to_string(i) + ".dxf", c.standards[i]));
    }
    OdDbDatabasePtr db = makeDrawing(c.drawing);
    // Every drawing has layer 0; most standards here have it too, so it is standard.
    std::string got = describe(run(db, paths));
    EXPECT_EQ(c.expected, got);
  }
}

TEST_F(LayerPluginTest, HiddenAndDependentLayersIgnoredEvenWhenHandedIn) {
  std::string s = saveStandards(dir, "s.dxf", {{"A"}});
  OdDbDatabasePtr db = makeDrawing({{"H", 1, "Continuous", -3, true}, {"SITE|WALL", 1}, {"B"}});
  // Layer 0 is not among the ids, and the two excluded layers must drop out of the context, which
  // leaves B.
  OdArray<OdDbObjectId> ids;
  ids.append(layerId(db, "H"));
  ids.append(layerId(db, "SITE|WALL"));
  ids.append(layerId(db, "B"));
  EXPECT_EQ("B:name[0@s.dxf,A@s.dxf] ", describe(run(db, {s}, ids)));
  // Only excluded ids: after filtering the context is empty, so every layer is checked.
  OdArray<OdDbObjectId> excluded;
  excluded.append(layerId(db, "H"));
  EXPECT_EQ("B:name[0@s.dxf,A@s.dxf] ", describe(run(db, {s}, excluded)));
}

// Without any standards records there is nothing to compare with, so A is not reported as a name
// violation.
TEST_F(LayerPluginTest, NoStandardsRecordsReportsNothing) {
  OdDbDatabasePtr db = makeDrawing({{"A"}});
  EXPECT_EQ("", describe(run(db, {dir + "/missing.dxf"})));
}

TEST_F(LayerPluginTest, PreviewShowsLineStyleRowWhenNamesDifferOnlyInCase) {
  // The colours 1 and 2 are what make A a violation, since the check ignores case in linetype
  // names and DASHED against Dashed would pass. The lineweights agree and so give no row.
  OdDbDatabasePtr db = makeDrawing({{"A", 1, "DASHED", -3}});
  OdDbDatabasePtr sdb = makeDrawing({});
  addLinetype(sdb, "Dashed", 5.0);
  {
    OdSmartPtr<OdDbSymbolTable> t = sdb->getLayerTableId().openObject(OdDb::kForWrite);
    OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
    l->setName("A");
    l->setColor(OdCmColor::fromIndex(2));
    l->setLinetypeObjectId(OdSmartPtr<OdDbSymbolTable>(sdb->getLinetypeTableId().openObject())->getAt("Dashed"));
    t->add(l);
  }
  std::string s = save(sdb, dir, "s.dxf");
  std::vector<Found> found = run(db, {s});
  ASSERT_EQ(1u, found.size());
  // Candidate 0 is the standards drawing's layer 0, which puts A at index 1, the index used for
  // the preview below.
  ASSERT_EQ(1, found[0].recommended);
  std::vector<CKtString> names, extra;
  OdArray<OdSmartPtr<OdResBuf>> cur, std_;
  // Fills names, cur and std_ in parallel: index 1 is the LineStyle row in all three. The preview
  // compares spelling exactly, unlike the check.
  plugin->GetPropertyDiffs(found[0].error, found[0].fixes[1], names, cur, std_, extra);
  std::vector<std::string> rows;
  for (std::size_t i = 0; i < names.size(); ++i) rows.push_back(names[i].toUtf8());
  EXPECT_EQ((std::vector<std::string>{"LineColor", "LineStyle"}), rows);
  EXPECT_EQ("DASHED", std::string(cur[1]->getString().c_str()));
  EXPECT_EQ("Dashed", std::string(std_[1]->getString().c_str()));
}

TEST(LineweightNames, TableRoundTripsAndKeywordRules) {
  const int values[] = {-3, -2, -1, 0, 5, 9, 13, 15, 18, 20, 25, 30, 35, 40, 50, 53, 60, 70,
                        80, 90, 100, 106, 120, 140, 158, 200, 211};
  for (int v : values) {
    SCOPED_TRACE(v);
    CKtString name = ConvertLineweightToName(static_cast<OdDb::LineWeight>(v));
    ASSERT_FALSE(name.isEmpty());
    // Starts from a value other than the expected one, so a conversion that returns true without
    // storing anything is noticed. For v = 0 the start has to be 5 instead.
    OdDb::LineWeight back = OdDb::kLnWt000;
    if (v == 0) back = OdDb::kLnWt005;
    EXPECT_TRUE(convertStringToLineweight(name, back));
    EXPECT_EQ(v, static_cast<int>(back));
  }
  struct Case {
    const char* id;
    const char* text;
    bool ok;
    int value;  // expected value; 77 = left as it was
  };
  // A text counts when it is part of exactly one keyword, ignoring case: "fault" fits Default
  // alone, while "By" fits both ByLayer and ByBlock and is refused. LW-no-space returns true yet
  // leaves 77, so true by itself does not prove that a value was stored.
  const Case cases[] = {
      {"LW-capital-unit", "0.25 MM", true, 25},
      {"LW-no-space", "0.25mm", true, 77},
      {"LW-empty", "", false, 77},
      {"LW-single-y", "y", false, 77},
      {"LW-single-e", "e", false, 77},
      {"LW-by", "By", false, 77},
      {"LW-block", "Block", true, -2},
      {"LW-fault", "fault", true, -3},
      {"LW-layer-lower", "bylayer", true, -1},
      // "l" is in all three keywords ignoring case, so a single L names none of them.
      {"LW-single-l", "L", false, 77},
      {"LW-layer", "Layer", true, -1},
      {"LW-default", "Default", true, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CKtString t(c.text);
    // 77 is not among the lineweights in the table above, so finding it afterwards means that the
    // variable was not written.
    OdDb::LineWeight w = static_cast<OdDb::LineWeight>(77);
    EXPECT_EQ(c.ok, convertStringToLineweight(t, w));
    EXPECT_EQ(c.value, static_cast<int>(w));
  }
  // 7 lies between the table's 5 and 9. It gets an empty name and is not rounded to a neighbour.
  EXPECT_TRUE(ConvertLineweightToName(static_cast<OdDb::LineWeight>(7)).isEmpty());
  // A default-constructed string, where LW-empty builds one from "". Both must be refused.
  CKtString empty;
  OdDb::LineWeight w = OdDb::kLnWt025;
  EXPECT_FALSE(convertStringToLineweight(empty, w));
}
