// The dimension style check: text forms, detection, candidates, recommendation and preview.
#include "KtStandards/KtDimStylePluginImpl/CKtDimStylePluginImpl.h"
#include "KtStandards/KtValueTexts.h"
#include "db/OdDbAnnotative.h"
#include "db/OdDbBlockTableRecord.h"
#include "support/DimStyleFixtures.h"
#include "support/PluginRun.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QFileInfo>

#include <cmath>
#include <limits>

using namespace kt::test;

namespace {

std::string text(const CKtString& s) { return s.toUtf8(); }

TEST(DimStyleTextForms, Reals) {
  struct Case {
    const char* id;
    double value;
    const char* expected;
  } cases[] = {
      {"DIM-real-trim", 2.5, "2.5"},
      {"DIM-real-one-decimal-stays", 3.0, "3.0"},
      {"DIM-real-four-decimals", 12.3456, "12.3456"},
      {"DIM-real-beyond-fourth-a", 1.00001, "1.0"},
      {"DIM-real-beyond-fourth-b", 1.00004, "1.0"},
      {"DIM-real-small-zero", 0.00004, "0.0"},
      {"DIM-real-small-rounds-up", 0.00006, "0.0001"},
      {"DIM-real-negative-zero", -0.0, "-0.0"},
      {"DIM-real-zero", 0.0, "0.0"},
      {"DIM-real-large", 2500000.0, "2.5000E+06"},
      {"DIM-real-just-below-large", 999999.5, "999999.5"},
      {"DIM-real-negative-large", -1e6, "-1.0000E+06"},
      {"DIM-real-nan", std::numeric_limits<double>::quiet_NaN(), "NAN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.expected, text(kt::stds::realText(c.value)));
  }
}

TEST(DimStyleTextForms, ColoursTextsAndReferences) {
  EXPECT_EQ("ByLayer", text(kt::stds::colorText(OdCmColor::fromIndex(256))));
  EXPECT_EQ("ByBlock", text(kt::stds::colorText(OdCmColor::fromIndex(0))));
  // The expected name is taken from the colour itself, so the test does not fix the wording used
  // for index colours.
  EXPECT_EQ(text(CKtString(OdCmColor::fromIndex(1).colorNameForDisplay())),
            text(kt::stds::colorText(OdCmColor::fromIndex(1))));
  EXPECT_EQ("ByColor r255:g0:b0", text(kt::stds::colorText(OdCmColor::fromRGB(255, 0, 0))));
  EXPECT_EQ("Foreground",
            text(kt::stds::colorText(OdCmColor(OdCmEntityColor::kForeground))));
  EXPECT_EQ("None", text(kt::stds::colorText(OdCmColor(OdCmEntityColor::kNone))));
  EXPECT_EQ("???", text(kt::stds::colorText(OdCmColor(OdCmEntityColor::kByDgnIndex))));
  // An empty text is shown as two quote characters, while other texts get no quotes at all. A real
  // value of two quote characters therefore looks the same as an empty one.
  EXPECT_EQ("\"\"", text(kt::stds::quotedText(CKtString())));
  EXPECT_EQ("<> mm", text(kt::stds::quotedText(CKtString("<> mm"))));
  EXPECT_EQ("Null", text(kt::stds::referenceText(OdDbObjectId())));
}

// What the check keeps of every style: each dimension variable, then the annotative flag.
constexpr std::size_t kValuesPerStyle = kt::dimvars::kIndexCount + 1;

// One style's text forms, read through the table as the check reads them.
std::map<std::string, std::string> snapshot(const OdDbDimStyleTableRecordPtr& style) {
  std::map<std::string, std::string> out;
  // Compares the style with itself and asks for equal rows too, so the result holds each row once
  // and the first value is the style's own text.
  for (const CompareEntry& e : CKtDimStylePluginImpl::compareDimStyleRecords(style, style, true)) {
    out[e.name.toStdString()] = e.firstValue.toStdString();
  }
  return out;
}

// First checks the shape of the property table, then the text form of each kind of value, and last
// how two styles of different drawings compare.
TEST(DimStyleProperties, TableAndValueForms) {
  const std::vector<CKtStdsProperty>& rows = CKtDimStyleProperties::table();
  ASSERT_EQ(kValuesPerStyle, rows.size());
  EXPECT_STREQ("DIMADEC", rows.front().key);
  // The last dimension variable comes just before the annotative flag, which is not a dimension
  // variable and is added at the end.
  EXPECT_STREQ("DIMALTMZS", rows[rows.size() - 2].key);
  EXPECT_STREQ("ANNOTATIVE", rows.back().key);
  // All values are kept as strings whatever their type in the style, so the comparison and the
  // preview work on text alone.
  for (const CKtStdsProperty& r : rows) EXPECT_EQ(OdResBuf::kRtString, r.type) << r.key;

  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbDimStyleTableRecordPtr style =
      addDimStyle(db, {"Forms", {{"DIMASZ", 2.5}, {"DIMALTD", 3}, {"DIMCLRD", 1}}});
  // Opened for writing to set what the list of numbers above does not cover. It is released before
  // snapshot() opens the style again.
  style = style->objectId().openObject(OdDb::kForWrite);
  style->setDimlwd(OdDb::kLnWt025);
  // The value is two quote characters, not an empty string. It must come out like the empty
  // DIMAPOST.
  style->setDimpost("\"\"");
  style->setDimblk(addArrowBlock(db, "_ARCHTICK"));
  style.release();
  std::map<std::string, std::string> s = snapshot(dimStyle(db, "Forms"));
  // The decimal separator is shown as its character code, so a point gives "46". The lineweight
  // constant for 0.25 mm is shown in millimetres with its unit.
  struct Case {
    const char* id;
    const char* key;
    const char* expected;
  } cases[] = {
      {"DIM-int-decimal-separator", "DIMDSEP", "46"},
      {"DIM-int-unsigned", "DIMALTD", "3"},
      {"DIM-bool-true", "DIMTIH", "true"},
      {"DIM-bool-false", "DIMALT", "false"},
      {"DIM-real", "DIMASZ", "2.5"},
      {"DIM-text-empty", "DIMAPOST", "\"\""},
      {"DIM-text-two-quotes-equals-empty", "DIMPOST", "\"\""},
      {"DIM-lineweight", "DIMLWD", "0.25 mm"},
      {"DIM-arrow-by-name", "DIMBLK", "_ARCHTICK"},
      {"DIM-arrow-null", "DIMBLK1", "Null"},
      {"DIM-textstyle-by-name", "DIMTXSTY", "Standard"},
      {"DIM-colour-byblock", "DIMCLRE", "ByBlock"},
      {"DIM-annotative", "ANNOTATIVE", "false"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(c.expected, s[c.key]);
  }
  EXPECT_EQ(text(kt::stds::colorText(OdCmColor::fromIndex(1))), s["DIMCLRD"]);

  // Arrows compare by name across drawings; null on both sides is equal.
  OdDbDatabasePtr other = OdDbDatabase::createObject();
  OdDbDimStyleTableRecordPtr twin = addDimStyle(other, {"Forms", {{"DIMASZ", 2.5}, {"DIMALTD", 3},
                                                                   {"DIMCLRD", 1}}});
  twin = twin->objectId().openObject(OdDb::kForWrite);
  twin->setDimlwd(OdDb::kLnWt025);
  twin->setDimblk(addArrowBlock(other, "_ARCHTICK"));
  twin.release();
  // The twin never gets a DIMPOST, while the first style holds two quote characters; as both have
  // the same text form, no difference is listed. Its arrow block has an id of another database and
  // matches by name.
  EXPECT_TRUE(CKtDimStylePluginImpl::compareDimStyleRecords(dimStyle(db, "Forms"),
                                                            dimStyle(other, "Forms"), false)
                  .empty());
  // With the last argument true, equal rows are listed as well, so the same two styles now give
  // one entry per table row.
  EXPECT_EQ(kValuesPerStyle,
            CKtDimStylePluginImpl::compareDimStyleRecords(dimStyle(db, "Forms"),
                                                          dimStyle(other, "Forms"), true)
                .size());
  // Without a second style there is nothing to compare, and the result is empty even when equal
  // rows are asked for.
  EXPECT_TRUE(CKtDimStylePluginImpl::compareDimStyleRecords(dimStyle(db, "Forms"),
                                                            OdDbDimStyleTableRecordPtr(), true)
                  .empty());
}

// Keys are found regardless of case. DIMTAD and DIMTVP share one label, so a label does not
// identify a variable. DIMMZF is in the table but has no label, and gives the same empty text as
// an unknown key.
TEST(DimStyleProperties, Labels) {
  EXPECT_EQ("Angle precision", text(CKtDimStylePluginImpl::descriptionFor(CKtString("dimadec"))));
  EXPECT_EQ("Text pos vert", text(CKtDimStylePluginImpl::descriptionFor(CKtString("DIMTAD"))));
  EXPECT_EQ("Text pos vert", text(CKtDimStylePluginImpl::descriptionFor(CKtString("DIMTVP"))));
  EXPECT_EQ("Annotative", text(CKtDimStylePluginImpl::descriptionFor(CKtString("ANNOTATIVE"))));
  EXPECT_EQ("", text(CKtDimStylePluginImpl::descriptionFor(CKtString("DIMMZF"))));
  EXPECT_EQ("", text(CKtDimStylePluginImpl::descriptionFor(CKtString("UNKNOWN"))));
}

// A sub-style name ends in a dollar sign and one of the digits 0, 2, 3, 4, 6 or 7. The digits 1
// and 5 do not count, nor does anything after the digit, as in "A$0x". The part before the dollar
// sign may be empty.
TEST(DimStyleProperties, SubStyleNames) {
  struct Case {
    const char* name;
    bool sub;
  } cases[] = {{"Standard$0", true}, {"ISO-25$2", true}, {"A$3", true}, {"A$4", true},
               {"A$6", true},        {"A$7", true},      {"Standard$1", false},
               {"Standard$5", false}, {"A$,", false},    {"A$", false},
               {"$0", true},          {"A$0x", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.sub, CKtDimStylePluginImpl::isSubStyleName(CKtString(c.name)));
  }
}

class DimStylePluginTest : public ::testing::Test {
 protected:
  // Gives each test its own directory and its own plugin, so no cached result of one test reaches
  // the next.
  void SetUp() override {
    dir = scratchDir(std::string("dimstyles-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plugin = CKtDimStylePluginImpl::createObject();
  }
  void TearDown() override { delete plugin.detach(); }

  std::string dir;
  OdSmartPtr<CKtDimStylePluginImpl> plugin;
};

// One check from start to end: styles added to a new drawing, styles added to each standards file,
// and the violations expected in the short notation of describe().
struct DetectCase {
  const char* id;
  std::vector<DimStyleSpec> drawing;
  std::vector<std::vector<DimStyleSpec>> standards;  // one list per standards file
  const char* expected;                              // describe() of the violations
  const char* renameStandardTo = nullptr;            // the standards' own Standard style
};

// The expected text gives the style, the kind of violation and the candidates as style@file, with
// a star on the recommended one. A style with a namesake in the standards is reported for its
// properties, one without for its name; for the latter all standard styles are offered and none is
// recommended.
TEST_F(DimStylePluginTest, DetectionCandidatesAndRecommendation) {
  // Differences count in text form: 1.00001 against 1.00004 is none, as both give "1.0", but
  // 0.00004 against 0.00006 gives "0.0" against "0.0001". With two files the first one decides:
  // the second file's Standard matches the drawing's value of 3, yet the violation stays. Standard
  // is offered ISO-25 too, even when the values are equal, whereas ISO-25 is offered its namesake
  // alone.
  const DetectCase cases[] = {
      {"DIM-same", {}, {{}}, ""},
      {"DIM-name-ignores-case",
       {{"mine", {{"DIMASZ", 2}}}},
       {{{"MINE", {{"DIMASZ", 2}}}}},
       ""},
      {"DIM-props",
       {{"Standard", {{"DIMASZ", 3}}}},
       {{{"ISO-25", {{"DIMASZ", 2.5}}}}},
       "Standard:props[Standard@s0.dxf*,ISO-25@s0.dxf] "},
      {"DIM-props-equal-candidate-still-offered",
       {{"Standard", {{"DIMASZ", 2.5}}}},
       {{{"ISO-25", {{"DIMASZ", 2.5}}}}},
       "Standard:props[Standard@s0.dxf*,ISO-25@s0.dxf] "},
      {"DIM-beyond-fourth-decimal",
       {{"Standard", {{"DIMASZ", 1.00001}, {"DIMTXT", 2.50004}}}},
       {{{"Standard", {{"DIMASZ", 1.00004}, {"DIMTXT", 2.5}}}}},
       ""},
      {"DIM-fourth-decimal-counts",
       {{"Standard", {{"DIMEXO", 0.00004}}}},
       {{{"Standard", {{"DIMEXO", 0.00006}}}}},
       "Standard:props[Standard@s0.dxf*] "},
      {"DIM-iso25-only-namesake",
       {{"iso-25", {{"DIMASZ", 3}}}},
       {{{"ISO-25", {{"DIMASZ", 2.5}}}}},
       "iso-25:props[ISO-25@s0.dxf*] "},
      {"DIM-iso25-props",
       {{"ISO-25", {{"DIMASZ", 3}}}},
       {{{"iso-25", {{"DIMASZ", 2.5}}}}},
       "ISO-25:props[iso-25@s0.dxf*] "},
      {"DIM-name-offers-all-recommends-none",
       {{"MyDims"}},
       {{{"ISO-25"}}},
       "MyDims:name[Standard@s0.dxf,ISO-25@s0.dxf] "},
      {"DIM-two-files-first-decides",
       {{"Standard", {{"DIMASZ", 3}}}},
       {{}, {{"Standard", {{"DIMASZ", 3}}}}},
       "Standard:props[Standard@s0.dxf*,Standard@s1.dxf] "},
      {"DIM-substyles-skipped",
       {{"Standard$0"}, {"ISO-25$2", {{"DIMASZ", 9}}}, {"Standard$1"}, {"Standard$5"},
        {"A$,"}},
       {{{"Standard$4"}}},
       "Standard$1:name[Standard@s0.dxf] Standard$5:name[Standard@s0.dxf] "
       "A$,:name[Standard@s0.dxf] "},
      {"DIM-dependent-skipped", {{"SITE|Local", {{"DIMASZ", 9}}}}, {{}}, ""},
      {"DIM-only-substyles-in-standards", {{"MyDims"}}, {{{"Standard$0"}}}, "", "X$7"},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < c.standards.size(); ++i) {
      OdDbDatabasePtr s = OdDbDatabase::createObject();
      for (const DimStyleSpec& spec : c.standards[i]) addDimStyle(s, spec);
      // Renaming Standard to X$7 leaves the file with sub-styles alone. There is then nothing to
      // compare with, and even MyDims, which has no namesake, is not reported.
      if (c.renameStandardTo) renameDimStyle(s, "Standard", c.renameStandardTo);
      paths.push_back(save(s, dir, "s" + std::to_string(i) + ".dxf"));
    }
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    for (const DimStyleSpec& spec : c.drawing) addDimStyle(db, spec);
    std::vector<Found> found = runPlugin(*plugin, db, paths);
    EXPECT_EQ(c.expected, describe(found));
    for (const Found& f : found) {
      // Every violation carries every value under its upper-case key.
      EXPECT_EQ(static_cast<int>(kValuesPerStyle), f.error->propertyCount());
      EXPECT_FALSE(f.error->property("DIMASZ").isNull());
      EXPECT_EQ(OdResBuf::kRtString, f.error->property("ANNOTATIVE")->restype());
    }
  }
}

// Checks which rows the preview shows, in what order, and which side each value comes from: the
// drawing's value stands before the sign, the standard's after it.
TEST_F(DimStylePluginTest, PreviewListsDifferencesByLabelInTableOrder) {
  OdDbDatabasePtr s = OdDbDatabase::createObject();
  addDimStyle(s, {"Standard", {{"DIMTXT", 2.5}, {"DIMASZ", 2.5}, {"DIMTVP", 1}}});
  std::string path = save(s, dir, "s.dxf");
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // DIMASZ is equal on both sides and must not be listed. DIMTVP is left at the drawing's default
  // of 0 and differs from the standard's 1. DIMMZF is set here alone, so the standard shows its
  // default of 100.
  addDimStyle(db, {"Standard", {{"DIMTXT", 3.5}, {"DIMASZ", 2.5}, {"DIMMZF", 50}}});
  std::vector<Found> found = runPlugin(*plugin, db, {path});
  ASSERT_EQ(1u, found.size());
  ASSERT_EQ(0, found[0].recommended);
  std::vector<CKtString> names, extra;
  OdArray<OdSmartPtr<OdResBuf>> cur, std_;
  // Names, current values and standard values are parallel lists: index i in each of them belongs
  // to the same row.
  plugin->GetPropertyDiffs(found[0].error, found[0].fixes[0], names, cur, std_, extra);
  std::vector<std::string> rows;
  for (unsigned i = 0; i < names.size(); ++i) {
    // A row without a label is kept with an empty name, so a difference in DIMMZF still reaches
    // the user.
    rows.push_back(text(names[i]) + "=" + text(CKtString(cur[i]->getString())) + ">" +
                   text(CKtString(std_[i]->getString())));
  }
  // DIMTVP comes before DIMTXT in the table; DIMMZF has no label.
  EXPECT_EQ((std::vector<std::string>{"Text pos vert=0.0>1.0", "Text height=3.5>2.5",
                                      "=50.0>100.0"}),
            rows);
}

TEST_F(DimStylePluginTest, ContextKeepsOnlyCheckableStyles) {
  OdDbDatabasePtr s = OdDbDatabase::createObject();
  std::string path = save(s, dir, "s.dxf");
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // The context mixes a sub-style, a style with the dependent form of name, the id of a layer
  // table and one ordinary style. Only the last can be checked, and the others must be dropped
  // without an error.
  OdArray<OdDbObjectId> ids;
  ids.append(addDimStyle(db, {"Standard$0"})->objectId());
  ids.append(addDimStyle(db, {"SITE|Dims"})->objectId());
  ids.append(db->getLayerTableId());
  ids.append(addDimStyle(db, {"Mine"})->objectId());
  EXPECT_EQ("Mine:name[Standard@s.dxf] ", describe(runPlugin(*plugin, db, {path}, ids)));
  OdArray<OdDbObjectId> excluded;
  // The first id is the sub-style, so after filtering the context is empty and is treated as if
  // none had been given. Mine is found although it is not in the list.
  excluded.append(ids[0]);
  // Nothing of the context is checkable: every style of the drawing is checked.
  EXPECT_EQ("Mine:name[Standard@s.dxf] ", describe(runPlugin(*plugin, db, {path}, excluded)));
}

TEST_F(DimStylePluginTest, ErasedStyleGetsNoCandidates) {
  OdDbDatabasePtr s = OdDbDatabase::createObject();
  std::string path = save(s, dir, "s.dxf");
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId mine = addDimStyle(db, {"Mine"})->objectId();
  std::vector<Found> found = runPlugin(*plugin, db, {path});
  ASSERT_EQ(1u, found.size());
  // The style is erased between the check and the request for candidates, so the violation refers
  // to an object that is gone.
  OdDbObjectPtr(mine.openObject(OdDb::kForWrite))->erase(true);
  OdArray<OdSmartPtr<CKtStdsFix>> fixes;
  // Starts at a value that is neither -1 nor a likely index, so the last check proves that
  // GetAllFixes set it even when it found no candidates.
  int recommended = 5;
  plugin->GetAllFixes(found[0].error, fixes, recommended);
  EXPECT_TRUE(fixes.isEmpty());
  EXPECT_EQ(-1, recommended);
}

}  // namespace
