// The text style check: detection, candidates, recommendation and the preview.
#include "KtStandards/KtTextStylePluginImpl/CKtTextStylePluginImpl.h"
#include "support/PluginRun.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"
#include "support/TextStyleFixtures.h"

#include <gtest/gtest.h>

using namespace kt::test;

namespace {

// One plug-in serves all runs of a test, so each run also shows that nothing is carried over from
// the one before. The results of run() are kept in locals of the test body, which are gone before
// TearDown deletes the plug-in.
class TextStylePluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratchDir(std::string("textstyles-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plugin = CKtTextStylePluginImpl::createObject();
  }
  // detach gives up the pointer without releasing it, so delete is the one place where the plug-in
  // is destroyed. A violation still held at this point would refer to a dead object.
  void TearDown() override { delete plugin.detach(); }

  // The drawing's styles (its Standard changed when named so), the standards files' styles.
  std::vector<Found> run(const std::vector<StyleSpec>& drawing,
                         const std::vector<std::vector<StyleSpec>>& standards) {
    // The files are named s0.dxf, s1.dxf and so on in the order given. Those names appear in the
    // expected strings, and the order matters because an earlier file takes precedence.
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < standards.size(); ++i) {
      paths.push_back(saveStyleStandards(dir, "s" + std::to_string(i) + ".dxf", standards[i]));
    }
    // Kept in the fixture and not in a local, so the drawing stays alive while a test examines the
    // violations found in it.
    db = OdDbDatabase::createObject();
    addStyles(db, drawing);
    return runPlugin(*plugin, db, paths);
  }

  // The preview rows of a violation against one of its candidates.
  std::vector<std::string> previewRows(const Found& f, std::size_t candidate) {
    // Only the row labels are returned; the current values, standard values and extra texts are
    // required by the call and then dropped.
    std::vector<CKtString> names, extra;
    OdArray<OdSmartPtr<OdResBuf>> cur, std_;
    // at() throws when the candidate index is out of range, so a missing candidate fails the test
    // and is not read past the end.
    plugin->GetPropertyDiffs(f.error, f.fixes.at(candidate), names, cur, std_, extra);
    std::vector<std::string> rows;
    for (const CKtString& n : names) rows.push_back(n.toUtf8());
    return rows;
  }

  std::string dir;
  OdDbDatabasePtr db;
  OdSmartPtr<CKtTextStylePluginImpl> plugin;
};

// Lets a case change one late field without spelling out those before it, as a braced list would
// have to. The parameter is a plain function pointer, so the lambda passed in cannot capture
// anything.
StyleSpec styleWith(const char* name, void (*change)(StyleSpec&)) {
  StyleSpec s{name};
  change(s);
  return s;
}

// A shape-file entry: no name, flag 1, the shapes' file.
StyleSpec shapeEntry() {
  return styleWith("", [](StyleSpec& s) {
    s.shapeFile = true;
    s.font = "ltypeshp.shx";
  });
}

struct DetectCase {
  const char* id;
  std::vector<StyleSpec> drawing;
  std::vector<std::vector<StyleSpec>> standards;
  const char* expected;  // describe() of the violations
};

}  // namespace

TEST_F(TextStylePluginTest, DetectionCandidatesAndRecommendation) {
  // A new drawing already has a style named Standard, and it is checked too. Unless some standards
  // file holds a matching one, each case would report an extra violation.
  const StyleSpec standard{"Standard"};
  // The two heights bracket the tolerance: a difference of 1e-11 passes and 1e-9 is reported. A
  // differing A is offered every standard style, but a differing "standard" only its namesakes:
  // Standard from s0 and STANDARD from s1, never A or B. A style without a namesake gets
  // candidates but no star. In the last case s0 has height 2.5 and s1 has 3.0; the match in s0
  // settles it.
  const DetectCase cases[] = {
      {"TXS-height-off-1e-11", {{"A", "txt", "", false, false, 2.5 + 1e-11}},
       {{standard, {"A", "txt", "", false, false, 2.5}}}, ""},
      {"TXS-height-off-1e-9", {{"A", "txt", "", false, false, 2.5 + 1e-9}},
       {{standard, {"A", "txt", "", false, false, 2.5}}},
       "A:props[Standard@s0.dxf,A@s0.dxf*] "},
      {"TXS-font-case", {{"A", "ROMANS.SHX"}}, {{standard, {"A", "romans.shx"}}}, ""},
      {"TXS-bigfont-case", {styleWith("A", [](StyleSpec& s) { s.bigFont = "BIGFONT.SHX"; })},
       {{standard, styleWith("A", [](StyleSpec& s) { s.bigFont = "bigfont.shx"; })}}, ""},
      {"TXS-two-shx-styles", {{"A", "romans.shx"}, {"B", "txt"}},
       {{standard, {"A", "romans.shx"}, {"B", "txt"}}}, ""},
      {"TXS-annotative-alone", {styleWith("A", [](StyleSpec& s) { s.annotative = true; })},
       {{standard, {"A"}}}, "A:props[Standard@s0.dxf,A@s0.dxf*] "},
      {"TXS-orientation-alone",
       {styleWith("A", [](StyleSpec& s) { s.annotative = s.matchOrientation = true; })},
       {{standard, styleWith("A", [](StyleSpec& s) { s.annotative = true; })}},
       "A:props[Standard@s0.dxf,A@s0.dxf*] "},
      {"TXS-flags", {styleWith("A", [](StyleSpec& s) { s.backwards = true; })},
       {{standard, {"A"}}}, "A:props[Standard@s0.dxf,A@s0.dxf*] "},
      // The angle is compared as the record gives it, in radians, after a trip through
      // the degrees of a DXF file.
      {"TXS-oblique-through-degrees",
       {styleWith("A", [](StyleSpec& s) { s.obliqueRadians = 0.2617993877991494; })},
       {{standard, styleWith("A", [](StyleSpec& s) { s.obliqueRadians = 0.2617993877991494; })}},
       ""},
      {"TXS-lower-standard-matches", {{"standard"}}, {{standard}}, ""},
      {"TXS-lower-standard-only-namesakes",
       {styleWith("standard", [](StyleSpec& s) { s.height = 5; })},
       {{standard, {"A"}, {"B"}}, {{"STANDARD"}}},
       "standard:props[Standard@s0.dxf*,STANDARD@s1.dxf] "},
      {"TXS-props-offers-every-other",
       {styleWith("A", [](StyleSpec& s) { s.width = 0.8; })},
       {{standard, {"A"}, {"B"}}},
       "A:props[Standard@s0.dxf,A@s0.dxf*,B@s0.dxf] "},
      {"TXS-name-violation", {{"NOTES"}}, {{standard, {"A"}}},
       "NOTES:name[Standard@s0.dxf,A@s0.dxf] "},
      {"TXS-truetype-bold-against-shx",
       {{"A", "romans.shx", "Arial", true}}, {{standard, {"A", "romans.shx"}}},
       "A:props[Standard@s0.dxf,A@s0.dxf*] "},
      {"TXS-bold-against-bold-italic",
       {{"A", "arial.ttf", "Arial", true}}, {{standard, {"A", "arial.ttf", "Arial", true, true}}},
       "A:props[Standard@s0.dxf,A@s0.dxf*] "},
      {"TXS-truetype-by-file-is-normal",
       {{"A", "arial.ttf", "Arial"}}, {{standard, {"A", "ARIAL.TTF"}}}, ""},
      {"TXS-shape-and-xref-never-checked",
       {shapeEntry(), {"SITE|NOTES"}},
       {{standard}}, ""},
      {"TXS-shape-entries-never-offered",
       {{"NOTES"}},
       {{standard, shapeEntry()}},
       "NOTES:name[Standard@s0.dxf] "},
      {"TXS-first-file-decides", {{"A", "txt", "", false, false, 2.5}},
       {{standard, {"A", "txt", "", false, false, 2.5}}, {{"A", "txt", "", false, false, 3.0}}},
       ""},
  };
  for (const DetectCase& c : cases) {
    SCOPED_TRACE(c.id);
    // The comparison is exact, so the order of violations, the order of candidates and the closing
    // space all count.
    EXPECT_EQ(c.expected, describe(run(c.drawing, c.standards)));
  }
}

TEST_F(TextStylePluginTest, PreviewRowsDifferBeyondCase) {
  // The first style differs from its namesake in height and in the case of its name. The second
  // has the same font file as its namesake but adds a bold typeface.
  std::vector<Found> found = run({styleWith("standard", [](StyleSpec& s) { s.height = 5; }),
                                  {"T", "romans.shx", "Arial", true}},
                                 {{{"Standard"}, {"T", "romans.shx"}}});
  ASSERT_EQ(2u, found.size());
  // Names that differ only in case give no "Name" row.
  EXPECT_EQ((std::vector<std::string>{"Text Height"}), previewRows(found[0], 0));
  // Candidates follow the order of the standards file, so index 0 is Standard and index 1 is T
  // itself. Both are used below.
  ASSERT_EQ(2u, found[1].fixes.size());
  // Against its namesake only the bold differs: the font file is the same, and the typeface has no
  // row of its own.
  EXPECT_EQ((std::vector<std::string>{"Font Style"}), previewRows(found[1], 1));
  // Against another style every differing row shows, "Name" among them.
  EXPECT_EQ((std::vector<std::string>{"Font", "Font Style", "Name"}), previewRows(found[1], 0));
}

TEST_F(TextStylePluginTest, ViolationCarriesTheTwelvePropertiesInTheirTypes) {
  // After the typeface the values are bold, italic, height 3.5, width 0.9 and oblique angle 0.25.
  // The standards hold no A, so this is a violation of the name, and it must carry the full set of
  // properties all the same.
  std::vector<Found> found = run({{"A", "arial.ttf", "Arial", true, true, 3.5, 0.9, 0.25}},
                                 {{{"Standard"}}});
  ASSERT_EQ(1u, found.size());
  const OdSmartPtr<CKtStdsError>& e = found[0].error;
  EXPECT_EQ("TextStyle", e->objectType().toUtf8());
  // Together with the loop below this fixes the set: the loop shows that each listed name is
  // present, the count that there is no other.
  EXPECT_EQ(12, e->propertyCount());
  struct Row {
    const char* name;
    int type;
  };
  // Texts have type 5005, real numbers 5001 and flags 290. Code that reads a value picks its
  // accessor by type, so a changed type would break readers even if the value were right.
  const Row rows[] = {{"Name", 5005}, {"Font", 5005}, {"BigFont", 5005}, {"Text Height", 5001},
                      {"Upside Down", 290}, {"Vertical", 290}, {"Backwards", 290},
                      {"Width", 5001}, {"Oblique Angle", 5001}, {"Font Style", 5005},
                      {"Annotative", 290}, {"Match orientation to sheet", 290}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    OdSmartPtr<OdResBuf> v = e->property(QString(r.name));
    // Ends the test at the first missing property, because the next line dereferences the value.
    ASSERT_FALSE(v.isNull());
    EXPECT_EQ(r.type, v->restype());
  }
  // Bold and italic are two flags in the style but a single text in the violation.
  EXPECT_EQ("Bold Italic", kt::stds::textOf(e->property(QString("Font Style"))).toUtf8());
  // The angle comes back in radians as it was set. The drawing is checked in memory and not saved
  // first, so it makes no trip through degrees.
  EXPECT_DOUBLE_EQ(0.25, e->property(QString("Oblique Angle"))->getDouble());
}
