// -LAYER: every option with the answers a script gives, and the wrong answers that fail it.
#include "AppTestSupport.h"

#include "db/OdDbLayerTableRecord.h"
#include "kernel/CKtCommand.h"

#include <functional>

namespace {

using kt::test::AppTest;
using Check = std::function<void(AppTest&, OdDbDatabase*)>;

// Feeds lists of scripted answers to -LAYER and compares the command's status, and where a case
// has a check, the layer table it leaves behind. One test walks a table of cases, each in a new
// drawing with a cleared log; the other sends one long answer list and looks for the echoed
// prompts. An empty answer ends the command's option loop, so the complete lists close with "".
class CKtLayerCommandTest : public AppTest {
 public:
  OdDbLayerTableRecordPtr open(const char* name) const {
    return OdDbLayerTableRecord::cast(layer(name).openObject());
  }
};

TEST_F(CKtLayerCommandTest, OptionsChangeTheLayersTheyName) {
  // A name that is not in the table comes back as a null pointer, which the rename and new cases
  // test with isNull. The database is an argument because the cases are built before their
  // drawings exist.
  auto layerOf = [](OdDbDatabase* db, const char* name) {
    OdSmartPtr<OdDbSymbolTable> t = OdDbSymbolTable::cast(db->getLayerTableId().openObject());
    return OdDbLayerTableRecord::cast(t->getAt(name, OdDb::kForRead));
  };
  // A null check means that only the status is compared. The checks hold layerOf by reference, so
  // it has to be declared before the table and live as long.
  struct Case {
    const char* id;
    QStringList answers;
    int status;
    Check check;
  } cases[] = {
      {"new-several",
       {"N", "WALLS, DOORS", ""},
       kKtCmdNormal,
       [&](AppTest&, OdDbDatabase* db) {
         EXPECT_FALSE(layerOf(db, "WALLS").isNull());
         // Created as DOORS and looked up as doors, so the lookup must ignore case.
         EXPECT_FALSE(layerOf(db, "doors").isNull());
       }},
      {"new-existing-is-kept", {"N", "0", ""}, kKtCmdNormal, nullptr},
      {"make-creates-and-sets-current",
       {"M", "CUR", ""},
       kKtCmdNormal,
       [&](AppTest&, OdDbDatabase* db) {
         EXPECT_EQ(db->getCLAYER(), layerOf(db, "CUR")->objectId());
       }},
      {"set-needs-an-existing-layer", {"S", "NOPE", ""}, kKtCmdError, nullptr},
      {"color-by-name",
       {"N", "A", "C", "red", "A", ""},
       kKtCmdNormal,
       [&](AppTest&, OdDbDatabase* db) { EXPECT_EQ(layerOf(db, "A")->color().colorIndex(), 1); }},
      {"color-true",
       {"N", "A", "C", "10,20,30", "A", ""},
       kKtCmdNormal,
       [&](AppTest&, OdDbDatabase* db) {
         EXPECT_TRUE(layerOf(db, "A")->color().isByColor());
         // Red sits in the highest of the three bytes: 10, 20, 30 is 0x0A, 0x14, 0x1E.
         EXPECT_EQ(layerOf(db, "A")->color().rgb(), 0x0A141Eu);
       }},
      {"color-out-of-range", {"N", "A", "C", "256", "A", ""}, kKtCmdError, nullptr},
      {"color-of-missing-layer", {"C", "1", "NOPE", ""}, kKtCmdError, nullptr},
      {"ltype-from-the-host-file",
       {"N", "A", "L", "DASHED", "A", ""},
       kKtCmdNormal,
       [&](AppTest&, OdDbDatabase* db) { EXPECT_EQ(layerOf(db, "A")->linetypeName(), "DASHED"); }},
      {"ltype-unknown", {"N", "A", "L", "NO_SUCH", "A", ""}, kKtCmdError, nullptr},
      {"lweight-rounds-to-a-standard-value",
       {"N", "A", "LW", "0.31", "A", ""},
       kKtCmdNormal,
       [&](AppTest&, OdDbDatabase* db) {
         // 0.31 mm is no standard width; the nearest one is 0.30.
         EXPECT_EQ(layerOf(db, "A")->lineWeight(), OdDb::kLnWt030);
       }},
      {"lweight-default",
       {"N", "A", "LW", "default", "A", ""},
       kKtCmdNormal,
       [&](AppTest&, OdDbDatabase* db) {
         EXPECT_EQ(layerOf(db, "A")->lineWeight(), OdDb::kLnWtByLwDefault);
       }},
      {"lweight-negative", {"LW", "-0.1", "0", ""}, kKtCmdError, nullptr},
      {"lweight-too-thick", {"LW", "2.5", "0", ""}, kKtCmdError, nullptr},
      {"rename",
       {"N", "A", "R", "A", "B", ""},
       kKtCmdNormal,
       [&](AppTest&, OdDbDatabase* db) {
         EXPECT_TRUE(layerOf(db, "A").isNull());
         EXPECT_FALSE(layerOf(db, "B").isNull());
       }},
      {"rename-case-only",
       {"N", "abc", "R", "abc", "ABC", ""},
       kKtCmdNormal,
       [&](AppTest&, OdDbDatabase* db) { EXPECT_EQ(layerOf(db, "abc")->getName(), "ABC"); }},
      {"rename-layer-zero", {"R", "0", "X", ""}, kKtCmdError, nullptr},
      {"rename-onto-another-layer", {"N", "A,B", "R", "A", "b", ""}, kKtCmdError, nullptr},
      {"patterns",
       {"N", "P1,P2,Q", "C", "3", "p*", ""},
       kKtCmdNormal,
       [&](AppTest&, OdDbDatabase* db) {
         EXPECT_EQ(layerOf(db, "P1")->color().colorIndex(), 3);
         EXPECT_EQ(layerOf(db, "P2")->color().colorIndex(), 3);
         // Q does not match p* and keeps colour 7, while P1 and P2 match in spite of the
         // lower-case pattern.
         EXPECT_EQ(layerOf(db, "Q")->color().colorIndex(), 7);
       }},
      {"whole-keywords-any-case",
       {"new", "X", "lweight", "0.5", "X", "LTYPE", "Continuous", "X", ""},
       kKtCmdNormal,
       [&](AppTest&, OdDbDatabase* db) {
         EXPECT_EQ(layerOf(db, "X")->lineWeight(), OdDb::kLnWt050);
       }},
      {"prefix-is-no-keyword", {"Ne", "X", ""}, kKtCmdError, nullptr},
      {"invalid-name", {"N", "a<b", ""}, kKtCmdError, nullptr},
      {"answers-run-out", {"N"}, kKtCmdCancelled, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Many cases create a layer A, so sharing a drawing would let one case change the result of
    // the next.
    newDrawing();
    log.clear();
    EXPECT_EQ(run("-LAYER", c.answers), c.status) << log.all().toStdString();
    // db is read here, after newDrawing, so the check sees the database of its own case.
    if (c.check) c.check(*this, db);
  }
}

TEST_F(CKtLayerCommandTest, PromptsAreThoseScriptsAreWrittenFor) {
  run("-LAYER", {"N", "A", "C", "1", "A", "L", "Continuous", "A", "LW", "0.25", "A", "M", "B",
                 "S", "A", "R", "B", "C", ""});
  const char* expected[] = {
      "Enter an option [New/Make/Set/Color/Ltype/LWeight/Rename]: N", "New layer name(s): A",
      "Color (1-255 or name): 1",    "Layer name(s): A",
      "Linetype name: Continuous",   "Lineweight in mm: 0.25",
      "Layer name: B",               "Old layer name: B",
      "New layer name: C",
  };
  // Only the presence of each line is tested, not its order or how often it appears.
  for (const char* line : expected) {
    EXPECT_TRUE(log.lines().contains(QString::fromLatin1(line))) << line;
  }
  // M made B current, then S switched to A; renaming B to C afterwards must not move the current
  // layer.
  EXPECT_EQ(db->getCLAYER(), layer("A"));
}

}  // namespace
