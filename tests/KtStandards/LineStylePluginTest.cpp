// The line style check: detection, candidates, preview and fixes on real DXF files.
#include "KtStandards/KtLineStylePluginImpl/CKtLineStylePluginImpl.h"
#include "db/DbIntegrityCheck.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "support/PluginRun.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace kt::test;

namespace {

/// A line style to create: its dashes, and a pattern length when not their sum.
struct LtSpec {
  std::string name;
  std::vector<double> dashes;
  // NAN means that no length was given. withLinetypes has to test it with isnan, because NAN
  // compares unequal even to itself.
  double patternLength = NAN;
};

// Starts from a drawing that already holds the three built-in line styles, so a spec named
// Continuous rewrites the dashes of the existing record instead of adding a second one under that
// name.
OdDbDatabasePtr withLinetypes(const std::vector<LtSpec>& specs) {
  OdDbDatabasePtr db = makeDrawing({});
  OdSmartPtr<OdDbSymbolTable> t = db->getLinetypeTableId().openObject(OdDb::kForWrite);
  for (const LtSpec& s : specs) {
    OdDbObjectId existing = t->getAt(OdString(s.name));
    OdDbLinetypeTableRecordPtr lt = existing.isNull() ? OdDbLinetypeTableRecord::createObject()
                                                      : OdDbLinetypeTableRecordPtr(existing.openObject(OdDb::kForWrite));
    if (existing.isNull()) lt->setName(OdString(s.name));
    std::vector<OdDbLinetypeDash> dashes;
    for (double d : s.dashes) {
      OdDbLinetypeDash dash;
      dash.length = d;
      dashes.push_back(dash);
    }
    lt->setDashes(dashes);
    // Comes after setDashes so that the given length is the one that stays. Without a given length
    // it follows from the dashes as the sum of their absolute values: {1, -1} gives 2.0.
    if (!std::isnan(s.patternLength)) lt->setPatternLength(s.patternLength);
    if (existing.isNull()) t->add(lt);
  }
  return db;
}

// Gives a null id when the table has no such name, which is how the fix tests tell a purged or
// renamed line style from a kept one.
OdDbObjectId linetypeId(OdDbDatabase* db, const std::string& name) {
  return OdSmartPtr<OdDbSymbolTable>(db->getLinetypeTableId().openObject())->getAt(OdString(name));
}

// Each test works in a scratch directory named after itself and with one check object for its
// whole length. That object keeps state between calls: a violation found by runPlugin is fixed and
// judged again through the same plugin.
class LineStylePluginTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratchDir(std::string("linestyles-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plugin = CKtLineStylePluginImpl::createObject();
  }
  // detach takes the pointer out of the smart pointer, so the check is ended here and not a second
  // time by the member. The Found values, whose errors hold the check, are locals of the test
  // bodies and are gone by now.
  void TearDown() override { delete plugin.detach(); }

  std::string dir;
  OdSmartPtr<CKtLineStylePluginImpl> plugin;
};

const std::vector<double> kDashed = {0.5, -0.25};  // pattern length 0.75
// Every standards drawing made by makeDrawing starts with the three built-in line styles.
const char* const kBuiltIns = "ByBlock@s0.dxf,ByLayer@s0.dxf,Continuous@s0.dxf";

}  // namespace

// Each case saves its standards as s0.dxf, s1.dxf and so on, in order of priority, then compares
// the whole result as one text. That text reads name:kind[candidates], where kind is props or
// name, a candidate is written style@file and a star marks the recommended one. An empty text
// means no violation.
TEST_F(LineStylePluginTest, DetectionCandidatesAndRecommendation) {
  struct Case {
    const char* id;
    std::vector<LtSpec> drawing;
    std::vector<std::vector<LtSpec>> standards;
    std::string expected;
  };
  // A std::string, because two character pointers or literals cannot be joined with +.
  const std::string b = kBuiltIns;
  // The two pattern cases enclose the tolerance: 0.75 + 5e-11 still counts as equal, 0.75 + 1e-9
  // does not. The three-dash case keeps the length at 0.75, so only the dash count can give it
  // away. In LT-first-file-differs the drawing matches s1.dxf exactly and is still reported, since
  // the first file that has the name decides; DASHED of s1.dxf is then not even offered.
  const Case cases[] = {
      {"LT-case-only", {{"dashed", kDashed}}, {{{"DASHED", kDashed}}}, ""},
      {"LT-pattern-5e-11", {{"DASHED", kDashed, 0.75 + 5e-11}}, {{{"DASHED", kDashed}}}, ""},
      {"LT-pattern-1e-9",
       {{"DASHED", kDashed, 0.75 + 1e-9}},
       {{{"DASHED", kDashed}}},
       "DASHED:props[" + b + ",DASHED@s0.dxf*] "},
      {"LT-three-dashes-against-two",
       {{"DASHED", {0.5, -0.25, 0.0}, 0.75}},
       {{{"DASHED", kDashed}}},
       "DASHED:props[" + b + ",DASHED@s0.dxf*] "},
      {"LT-name-violation-no-recommendation",
       {{"MYDASH", kDashed}},
       {{{"DASHED", kDashed}}},
       "MYDASH:name[" + b + ",DASHED@s0.dxf] "},
      {"LT-first-file-matches", {{"DASHED", kDashed}}, {{{"DASHED", kDashed}}, {{"DASHED", {1, -1}}}}, ""},
      {"LT-first-file-differs",
       {{"DASHED", {1, -1}}},
       {{{"DASHED", kDashed}}, {{"DASHED", {1, -1}}}},
       "DASHED:props[" + b + ",DASHED@s0.dxf*,ByBlock@s1.dxf,ByLayer@s1.dxf,Continuous@s1.dxf] "},
      // Built-in line styles are never checked by a full check, however they look.
      {"LT-built-ins-not-audited", {{"Continuous", kDashed}}, {{{"DASHED", kDashed}}}, ""},
      {"LT-dependent-never-checked", {{"SITE|MYDASH", kDashed}}, {{{"DASHED", kDashed}}}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<std::string> paths;
    for (std::size_t i = 0; i < c.standards.size(); ++i) {
      paths.push_back(save(withLinetypes(c.standards[i]), dir, "s" + std::to_string(i) + ".dxf"));
    }
    EXPECT_EQ(c.expected, describe(runPlugin(*plugin, withLinetypes(c.drawing), paths)));
  }
}

// With ids given, the check looks at just those records. Continuous is then compared with its
// standard although a full check passes over it, while SITE|X, a name with a bar, is skipped here
// too.
TEST_F(LineStylePluginTest, LiveCheckTakesBuiltInsAndSkipsDependents) {
  std::string s = save(withLinetypes({{"DASHED", kDashed}}), dir, "s0.dxf");
  OdDbDatabasePtr db = withLinetypes({{"Continuous", kDashed}, {"SITE|X", kDashed}});
  OdArray<OdDbObjectId> ids;
  ids.append(linetypeId(db, "Continuous"));
  ids.append(linetypeId(db, "SITE|X"));
  // Layer 0 uses Continuous: a layer cannot take ByLayer or ByBlock, so they are not offered.
  EXPECT_EQ("Continuous:props[Continuous@s0.dxf*,DASHED@s0.dxf] ",
            describe(runPlugin(*plugin, db, {s}, ids)));
}

TEST_F(LineStylePluginTest, PreviewListsNameOnlyForAnotherName) {
  std::string s = save(withLinetypes({{"DASHED", kDashed}, {"HIDDEN", {0.25, -0.125}}}), dir, "s0.dxf");
  std::vector<Found> found = runPlugin(*plugin, withLinetypes({{"dashed", {1, -1}}}), {s});
  ASSERT_EQ(1u, found.size());
  // The candidates come in file order: ByBlock 0, ByLayer 1, Continuous 2, DASHED 3, HIDDEN 4. The
  // names dashed and DASHED differ in case only, so candidate 3 shows no Name row, just the length
  // going from 2 to 0.75.
  ASSERT_EQ(3, found[0].recommended);
  EXPECT_EQ((std::vector<std::string>{"Pattern Length"}), previewRows(*plugin, found[0], 3));
  EXPECT_EQ((std::vector<std::string>{"Name", "Pattern Length"}), previewRows(*plugin, found[0], 4));
}

namespace {

// Prints the error count right after the word errors, so afterSave can search for "errors 0"
// without matching a count such as 10. The line style names are there to be read when that search
// fails.
const char* const kEzdxfAudit =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "a = doc.audit()\n"
    "print('errors', len(a.errors))\n"
    "for lt in doc.linetypes: print('ltype', lt.dxf.name)\n";

// What the entities of each block use, by block name.
std::map<std::string, std::vector<std::string>> entityLinetypes(OdDbDatabase* db) {
  // Model space is a block as well and appears under *Model_Space. A block without entities gets
  // no key, so indexing the map with its name yields an empty list.
  std::map<std::string, std::vector<std::string>> out;
  OdSmartPtr<OdDbSymbolTable> blocks = db->getBlockTableId().openObject();
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    OdDbBlockTableRecordPtr btr = it->getRecord();
    for (OdDbObjectIteratorPtr e = btr->newIterator(); !e->done(); e->step()) {
      // One entry per entity, duplicates included, so a test can compare the exact list of a
      // block.
      out[btr->getName().utf8()].push_back(e->entity()->linetype().utf8());
    }
  }
  return out;
}

// fixed() has to run first: it loads db and standards, which afterSave and the test bodies then
// use. Both run the same plugin, so a call to afterSave replaces the pass in which the violation
// was found.
class LineStyleFixTest : public LineStylePluginTest {
 protected:
  // Reads a fixture, checks it against the line style standards, fixes `name` with the
  // candidate `fixName`; returns the database, or null when the violation was not found.
  OdDbDatabasePtr fixed(const char* fixture, const char* name, const char* fixName,
                        CKtString& message, bool& stillViolates) {
    db = OdDbDatabase::readDxfFile(OdString(sourcePath(std::string("tests/data/linestyles/") + fixture)));
    standards = sourcePath("tests/data/linestyles/office-linetypes.dxf");
    for (const Found& f : runPlugin(*plugin, db, {standards})) {
      if (f.name != name) continue;
      for (const auto& fix : f.fixes) {
        if (fix->fixObjectName().toUtf8() != fixName) continue;
        plugin->FixError(f.error, fix, message);
        CKtString why;
        // Asked right after the fix and about the old violation: it stays true when the old record
        // had to be kept because something still uses it.
        stillViolates = plugin->StillViolates(f.error, why);
        return db;
      }
    }
    // On this path message and stillViolates are left as the caller set them, so the callers
    // assert a non-null result before they look at either.
    return OdDbDatabasePtr();
  }
  // The drawing as written: no fault, ezdxf's audit clean, and what a second check says.
  std::string afterSave(const std::string& file) {
    for (const OdString& f : odDbCheckIntegrity(db)) ADD_FAILURE() << f.c_str();
    std::string path = save(db, dir, file);
    std::string out = runPython(kEzdxfAudit, path);
    EXPECT_NE(std::string::npos, out.find("errors 0")) << out;
    // The second check runs on the file read back, so a fix that holds in memory but is lost in
    // writing shows up.
    OdDbDatabasePtr again = OdDbDatabase::readDxfFile(OdString(path));
    // The fixtures hold several violations and a test fixes one of them, so callers search this
    // text for a name with its colon instead of expecting it to be empty.
    return describe(runPlugin(*plugin, again, {standards}));
  }

  OdDbDatabasePtr db;
  std::string standards;
};

}  // namespace

TEST_F(LineStyleFixTest, PropertiesFixInPlaceKeepsIdAndUsers) {
  for (const char* fixture : {"plan-r2018.dxf", "plan-r12.dxf"}) {
    SCOPED_TRACE(fixture);
    CKtString message;
    // Starts as the opposite of the expected value, so the check below passes only if
    // StillViolates was really asked.
    bool still = true;
    OdDbDatabasePtr before = OdDbDatabase::readDxfFile(
        OdString(sourcePath(std::string("tests/data/linestyles/") + fixture)));
    ASSERT_FALSE(fixed(fixture, "DASHED", "DASHED", message, still).isNull());
    EXPECT_TRUE(message.isEmpty()) << message.toUtf8();
    EXPECT_FALSE(still);
    OdDbLinetypeTableRecordPtr lt = linetypeId(db, "DASHED").openObject();
    // Object ids belong to one database, and before is a second reading of the same file. Handles
    // are stored in the file, so they can be compared across the two.
    EXPECT_EQ(linetypeId(before, "DASHED").getHandle(), lt->objectId().getHandle());
    EXPECT_DOUBLE_EQ(0.75, lt->patternLength());
    EXPECT_EQ(2, lt->numDashes());
    EXPECT_EQ(OdString("DASHED"), OdDbLayerTableRecordPtr(layerId(db, "A").openObject())->linetypeName());
    std::string second = afterSave(std::string("fixed-") + fixture);
    EXPECT_EQ(std::string::npos, second.find("DASHED:")) << second;
  }
}

// OLDDASH is fixed in two ways. If the target name is absent, the old record is renamed; if it is
// present, the users move to the existing record and the old one is purged, unless the block of an
// external reference still needs it.
TEST_F(LineStyleFixTest, NameFixes) {
  struct Case {
    const char* id;
    const char* fixture;
    const char* fixName;
    bool renamedInPlace;  // the target was absent: the old record takes the name
    bool keptForXref;     // merged, but the external reference's block still uses it
  };
  const Case cases[] = {
      {"LTFIX-absent-r2018", "plan-r2018.dxf", "HIDDEN2", true, false},
      {"LTFIX-absent-r12", "plan-r12.dxf", "HIDDEN2", true, false},
      {"LTFIX-present-in-use-r2018", "plan-r2018.dxf", "DASHED", false, true},
      {"LTFIX-present-in-use-r12", "plan-r12.dxf", "DASHED", false, false},
      {"LTFIX-continuous-r2018", "plan-r2018.dxf", "Continuous", false, true},
      {"LTFIX-continuous-r12", "plan-r12.dxf", "Continuous", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CKtString message;
    bool still = true;
    OdDbDatabasePtr before = OdDbDatabase::readDxfFile(
        OdString(sourcePath(std::string("tests/data/linestyles/") + c.fixture)));
    ASSERT_FALSE(fixed(c.fixture, "OLDDASH", c.fixName, message, still).isNull());
    EXPECT_TRUE(message.isEmpty()) << message.toUtf8();
    EXPECT_EQ(c.keptForXref, still);
    OdDbObjectId target = linetypeId(db, c.fixName);
    ASSERT_FALSE(target.isNull());
    // The handle shows which way was taken: after a rename the target has the handle OLDDASH had,
    // after a merge it has the one it had before.
    if (c.renamedInPlace) {
      EXPECT_EQ(linetypeId(before, "OLDDASH").getHandle(), target.getHandle());
    } else {
      EXPECT_EQ(linetypeId(before, c.fixName).getHandle(), target.getHandle());
    }
    EXPECT_EQ(c.keptForXref, !linetypeId(db, "OLDDASH").isNull());
    auto uses = entityLinetypes(db);
    // The block XR is left out on purpose, as its entities may go on using OLDDASH.
    for (const std::string& block : {"*Model_Space", "BLK"}) {
      for (const std::string& lt : uses[block]) EXPECT_NE("OLDDASH", lt) << block;
    }
    // The layer and the current line style of the drawing refer to the record too. If either were
    // missed, it would point to a purged record after a merge.
    EXPECT_EQ(target, OdDbLayerTableRecordPtr(layerId(db, "WALL").openObject())->linetypeObjectId());
    EXPECT_EQ(target, db->getCELTYPE());
    std::string second = afterSave(std::string(c.id) + ".dxf");
    EXPECT_EQ(c.keptForXref, second.find("OLDDASH:") != std::string::npos) << second;
  }
}

TEST_F(LineStyleFixTest, ExternalReferenceEntitiesUntouchedAndOldStyleKept) {
  CKtString message;
  // Starts false, since here the violation is expected to remain.
  bool still = false;
  ASSERT_FALSE(fixed("plan-r2018.dxf", "OLDDASH", "DASHED", message, still).isNull());
  // The reference's block still draws with OLDDASH, so the record stays, and the fix says so.
  auto uses = entityLinetypes(db);
  EXPECT_EQ((std::vector<std::string>{"OLDDASH"}), uses["XR"]);
  EXPECT_FALSE(linetypeId(db, "OLDDASH").isNull());
  EXPECT_TRUE(still);
  afterSave("xref-kept.dxf");
}

// The fix moves what it can: no entity in model space uses KEEPDASH afterwards, but the record
// survives because of the dimension style, so the violation stays.
TEST_F(LineStyleFixTest, LineStyleOfADimensionStyleIsKept) {
  CKtString message;
  bool still = false;
  ASSERT_FALSE(fixed("plan-r2018.dxf", "KEEPDASH", "DASHED", message, still).isNull());
  EXPECT_FALSE(linetypeId(db, "KEEPDASH").isNull());
  auto uses = entityLinetypes(db);
  for (const std::string& lt : uses["*Model_Space"]) EXPECT_NE("KEEPDASH", lt);
  EXPECT_TRUE(still);  // the dimension style still uses it
  afterSave("dimstyle-kept.dxf");
}

TEST_F(LineStyleFixTest, ComplexLineStyleComesWithItsTextStyle) {
  CKtString message;
  bool still = true;
  ASSERT_FALSE(fixed("plan-r2018.dxf", "GAS_LINE", "GAS_LINE", message, still).isNull());
  EXPECT_TRUE(message.isEmpty()) << message.toUtf8();
  EXPECT_FALSE(still);
  OdDbLinetypeTableRecordPtr lt = linetypeId(db, "GAS_LINE").openObject();
  // Stops the test here if the count is wrong, because the calls below read the dash at index 1,
  // the one that carries the text.
  ASSERT_EQ(3, lt->numDashes());
  EXPECT_EQ(OdString("GAS"), lt->textAt(1));
  OdDbObjectId style = lt->shapeStyleAt(1);
  ASSERT_FALSE(style.isNull());
  // The text style must be a record of this drawing. An id copied over as it stands would point
  // into the standards drawing.
  EXPECT_EQ(db.get(), style.database());
  OdDbSymbolTableRecordPtr rec = style.openObject();
  EXPECT_EQ(OdString("GASFONT"), rec->getName());
  std::string second = afterSave("complex.dxf");
  EXPECT_EQ(std::string::npos, second.find("GAS_LINE:")) << second;
}

TEST_F(LineStylePluginTest, FixWithUnreadableStandardsChangesNothing) {
  std::string s = save(withLinetypes({{"DASHED", kDashed}}), dir, "s0.dxf");
  OdDbDatabasePtr db = withLinetypes({{"DASHED", {1, -1}}});
  std::vector<Found> found = runPlugin(*plugin, db, {s});
  ASSERT_EQ(1u, found.size());
  plugin->SetupForAudit(db, CKtString(), {}, {});  // the pass's copy of the file is gone
  writeFile(s, "0\nEOF\n");
  CKtString message;
  // Index 3 is DASHED, after the three built-in line styles.
  plugin->FixError(found[0].error, found[0].fixes.at(3), message);
  EXPECT_FALSE(message.isEmpty());
  OdDbLinetypeTableRecordPtr lt = linetypeId(db, "DASHED").openObject();
  // Still 1 + 1 from the drawing's own dashes; a fix that had gone through would give 0.75.
  EXPECT_DOUBLE_EQ(2.0, lt->patternLength());
}

// A layer's linetype is never ByLayer or ByBlock: those are offered only for a line style
// no layer uses, and a merge into one of them all the same (a fix kept from before a layer
// took the line style) gives the layers Continuous and says so.
TEST_F(LineStylePluginTest, ByLayerAndByBlockAreNoCandidatesForALineStyleOfALayer) {
  std::string s = save(withLinetypes({{"DASHED", kDashed}}), dir, "s0.dxf");
  OdDbDatabasePtr db = makeDrawing({{"L", 7, "LAYERDASH"}});
  addLinetype(db, "ENTDASH", 1.0);
  OdDbObjectId onLayer = addLine(db, "L");
  OdDbObjectId own = addLine(db, "0");
  // The line on layer L also gets LAYERDASH directly, so that line style has two kinds of user, a
  // layer and an entity, while ENTDASH is used by an entity alone.
  for (auto [id, lt] : {std::pair{onLayer, "LAYERDASH"}, std::pair{own, "ENTDASH"}}) {
    OdDbEntityPtr e = id.openObject(OdDb::kForWrite);
    e->setLinetype(linetypeId(db, lt));
  }
  std::map<std::string, Found> found;
  for (const Found& f : runPlugin(*plugin, db, {s})) found[f.name] = f;
  ASSERT_EQ(2u, found.size());
  EXPECT_EQ((std::vector<std::string>{"ByBlock@s0.dxf", "ByLayer@s0.dxf", "Continuous@s0.dxf",
                                      "DASHED@s0.dxf"}),
            found["ENTDASH"].candidates);
  EXPECT_EQ((std::vector<std::string>{"Continuous@s0.dxf", "DASHED@s0.dxf"}),
            found["LAYERDASH"].candidates);
  // This one fix, offered for ENTDASH, is applied below to LAYERDASH as well. That stands in for a
  // fix kept from before a layer took the line style, as the check itself no longer offers it
  // there.
  OdSmartPtr<CKtStdsFix> byLayer = found["ENTDASH"].fixes[1];
  ASSERT_EQ("ByLayer", byLayer->fixObjectName().toUtf8());

  struct Case {
    const char* id;
    const char* name;
    const char* layerAfter;  // the linetype of layer L afterwards
    bool note;               // the fix says that layers took Continuous
  };
  // The order matters: the first case must leave layer L on LAYERDASH, and the second then moves
  // it to Continuous.
  const Case cases[] = {
      {"LT-bylayer-entities-only", "ENTDASH", "LAYERDASH", false},
      {"LT-bylayer-of-a-layer", "LAYERDASH", "Continuous", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CKtString message, why;
    plugin->FixError(found[c.name].error, byLayer, message);
    EXPECT_EQ(c.note, !message.isEmpty()) << message.toUtf8();
    if (c.note) {
      EXPECT_NE(std::string::npos, message.toUtf8().find("Continuous")) << message.toUtf8();
      EXPECT_NE(std::string::npos, message.toUtf8().find("L")) << message.toUtf8();
    }
    EXPECT_FALSE(plugin->StillViolates(found[c.name].error, why)) << why.toUtf8();
    EXPECT_TRUE(linetypeId(db, c.name).isNull()) << "purged";
    OdDbLayerTableRecordPtr layer = layerId(db, "L").openObject();
    OdDbSymbolTableRecordPtr lt = layer->linetypeObjectId().openObject();
    EXPECT_EQ(c.layerAfter, lt->getName().utf8());
  }
  // Entities can take ByLayer, so both lines end there, including the one whose layer had to fall
  // back to Continuous.
  for (OdDbObjectId id : {onLayer, own}) {
    EXPECT_EQ(db->getLinetypeByLayerId(), OdDbEntityPtr(id.openObject())->linetypeId());
  }
  for (const OdString& f : odDbCheckIntegrity(db)) ADD_FAILURE() << f.c_str();
}

// A layer merge purges the layer's old linetype once nothing uses it; the line style
// violation of that linetype, found by the same check of the drawing, is then gone with it:
// its fix changes nothing and is no refusal.
TEST_F(LineStylePluginTest, ALineStyleAnotherFixPurgedLeavesNothingToFix) {
  std::string s = save(withLinetypes({{"NEWDASH", kDashed}}), dir, "s0.dxf");
  OdDbDatabasePtr db = makeDrawing({{"L", 7, "OLDDASH"}});
  std::vector<Found> found = runPlugin(*plugin, db, {s});
  ASSERT_EQ(1u, found.size());
  ASSERT_EQ("OLDDASH", found[0].name);
  OdSmartPtr<CKtStdsFix> fix;
  for (const auto& f : found[0].fixes) {
    if (f->fixObjectName().toUtf8() == "NEWDASH") fix = f;
  }
  ASSERT_FALSE(fix.isNull());
  // What the layer merge does to it: its layer goes to Continuous, and it is purged.
  {
    OdDbLayerTableRecordPtr layer = layerId(db, "L").openObject(OdDb::kForWrite);
    layer->setLinetypeObjectId(db->getLinetypeContinuousId());
  }
  OdDbObjectPtr(linetypeId(db, "OLDDASH").openObject(OdDb::kForWrite))->erase(true);
  // The whole drawing as text, taken after the purge and before the fix, so that any change the
  // fix makes would show in the comparison at the end.
  std::string before = db->writeDxf();
  CKtString message;
  plugin->FixError(found[0].error, fix, message);
  EXPECT_EQ("", message.toUtf8());
  // An empty message alone would not tell a fix that took from one that did nothing, so the
  // recorded result is asked too: a violation whose record is gone counts as settled.
  CKtFixResult result = plugin->FixResult(found[0].error);
  EXPECT_TRUE(result.took()) << CKtFixResult::keyOf(result.kind) << ": " << result.text.toUtf8();
  EXPECT_EQ(before, db->writeDxf());
}
