// Fixing dimension style violations on DXF drawings (R12 and R2018) read from files.
#include "KtStandards/KtDimStylePluginImpl/CKtDimStylePluginImpl.h"
#include "db/DbIntegrityCheck.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDimension.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbTextStyleTableRecord.h"
#include "support/DimStyleFixtures.h"
#include "support/PluginRun.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <map>

using namespace kt::test;

namespace {

// The style of every dimension and leader, by block ("*Model_Space", "DETAIL", "SITE").
std::map<std::string, std::vector<std::string>> dimensionStyles(OdDbDatabase* db) {
  std::map<std::string, std::vector<std::string>> out;
  // Entities are visited block by block, so each list keeps the order of its block, and the tests
  // compare whole lists. Entities that are neither dimensions nor leaders are skipped.
  forEachEntity(db, [&](const std::string& name, OdDbEntity& ent) {
    OdDbObjectId style;
    if (OdDbDimensionPtr d = OdDbDimension::cast(&ent); !d.isNull()) style = d->dimensionStyle();
    else if (OdDbLeaderPtr l = OdDbLeader::cast(&ent); !l.isNull()) style = l->dimensionStyle();
    else return;
    OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(style.openObject());
    // Paper-space layouts are told apart by their block names; one name for all here.
    std::string block = name.rfind("*Paper_Space", 0) == 0 ? "*Paper_Space" : name;
    // An id that leads to no record still adds an entry, "<null>", so a dangling style shows up as
    // a wrong name instead of a shorter list.
    out[block].push_back(rec.isNull() ? "<null>" : rec->getName().utf8());
  });
  return out;
}

// Run with the path of the saved drawing as its argument. checkSound searches the output for
// "errors 0"; the style names are there to help when that search fails and the output is printed.
const char* const kEzdxfAudit =
    "import sys, ezdxf\n"
    "doc = ezdxf.readfile(sys.argv[1])\n"
    "a = doc.audit()\n"
    "print('errors', len(a.errors))\n"
    "for s in doc.dimstyles: print('dimstyle', s.dxf.name)\n";

// One input drawing. The leaders flag changes the expected number of users per block, since
// dimensionStyles counts leaders along with dimensions.
struct FileCase {
  const char* id;
  const char* file;  // under tests/data/db
  bool leaders;      // R12 has none
};
const FileCase kFiles[] = {
    {"R2018", "tests/data/db/dimstyle_users_r2018.dxf", true},
    {"R12", "tests/data/db/dimstyle_users_r12.dxf", false},
};

// Shared steps of the fix tests: standards() writes the standards file, read() loads a drawing,
// fixWith() checks and fixes one violation, and checkSound() saves the result and checks it again.
// A violation and its candidates come from a pass of the same plugin object that later carries out
// the fix.
class DimStyleFixTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The directory is named after the running test, so files with the same name from different
    // tests do not overwrite each other.
    dir = scratchDir(std::string("dimfix-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plugin = CKtDimStylePluginImpl::createObject();
  }
  // detach() takes the object out of the smart pointer, which then no longer releases it, and
  // delete destroys it here once.
  void TearDown() override { delete plugin.detach(); }

  // Standards: Standard with 2.5 arrows and text, and Office (absent from the drawings)
  // with its own text style, arrow block (entities on ARROWS and 0) and linetype.
  std::string standards() {
    OdDbDatabasePtr s = OdDbDatabase::createObject();
    // The tests look for exactly these numbers after a merge: 2.25 for DIMASZ and 2.75 for DIMTXT,
    // both in the style and in the drawing's header.
    addDimStyle(s, {"Standard", {{"DIMASZ", 2.25}, {"DIMTXT", 2.75}}});
    addDimStyle(s, {"Office", {{"DIMASZ", 4}, {"DIMCLRD", 1}}});
    OdSmartPtr<OdDbSymbolTable> styles = s->getTextStyleTableId().openObject(OdDb::kForWrite);
    OdDbTextStyleTableRecordPtr ts = OdDbTextStyleTableRecord::createObject();
    ts->setName("OfficeText");
    ts->setFileName("romans.shx");
    OdDbObjectId tsId = styles->add(ts);
    // The block gets a first entity on ARROWS and then one on layer 0. The rename test expects the
    // cloned entities in this order, with their layers.
    OdDbObjectId tick = addArrowBlock(s, "_OfficeTick", "ARROWS");
    addLine(s, "0", tick);
    addLinetype(s, "OfficeDash", 2.0);
    OdDbDimStyleTableRecordPtr office = dimStyle(s, "Office");
    // Opened again for writing, since the three references below are set on the record itself.
    // They are object ids of this standards database, so a fix cannot simply copy them into
    // another drawing.
    office = office->objectId().openObject(OdDb::kForWrite);
    office->setDimtxsty(tsId);
    office->setDimblk(tick);
    office->setDimltype(OdSmartPtr<OdDbSymbolTable>(s->getLinetypeTableId().openObject())
                            ->getAt("OfficeDash"));
    // Lets go of the record opened for writing before the database is saved.
    office.release();
    return save(s, dir, "office.dws.dxf");
  }

  OdDbDatabasePtr read(const char* file) {
    return OdDbDatabase::readDxfFile(OdString(sourcePath(file)));
  }

  // The violation of `name` from a pass, with the fix named `fixName`.
  bool find(OdDbDatabasePtr db, const std::string& path, const std::string& name,
            const std::string& fixName, OdSmartPtr<CKtStdsError>& error,
            OdSmartPtr<CKtStdsFix>& fix) {
    // Runs a whole pass and picks the violation by its style name, then the candidate by the name
    // of its standard style. It returns true only when both were found, so a violation without the
    // wanted candidate counts as not found.
    for (const Found& f : runPlugin(*plugin, db, {path})) {
      if (f.name != name) continue;
      error = f.error;
      for (const auto& c : f.fixes) {
        if (c->fixObjectName().toUtf8() == fixName) fix = c;
      }
    }
    return !error.isNull() && !fix.isNull();
  }

  // Checks, then fixes the violation of `name` with the candidate `fixName`: the fix's
  // message (empty when it succeeded).
  std::string fixWith(OdDbDatabasePtr db, const std::string& path, const std::string& name,
                      const std::string& fixName, OdSmartPtr<CKtStdsError>& error) {
    OdSmartPtr<CKtStdsFix> fix;
    // The text returned here is not empty, so a test that expects "" fails with this reason
    // instead of going on with null pointers.
    if (!find(db, path, name, fixName, error, fix)) return "no such violation or candidate";
    CKtString message;
    plugin->FixError(error, fix, message);
    return message.toUtf8();
  }

  // Saved and read again: no fault (as ktdxf check), ezdxf reads it without audit errors,
  // and a second check reports none of `names`.
  void checkSound(OdDbDatabasePtr db, const std::string& standardsPath,
                  const std::vector<std::string>& names) {
    // Works on a copy read back from disk, so it also covers what writing and reading do to the
    // fixed styles. The names passed in are those which must no longer be reported; other styles
    // may still violate.
    std::string path = save(db, dir, "fixed.dxf");
    OdDbDatabasePtr again = OdDbDatabase::readDxfFile(OdString(path));
    for (const OdString& f : odDbCheckIntegrity(again)) ADD_FAILURE() << f.c_str();
    std::string out = runPython(kEzdxfAudit, path);
    EXPECT_NE(std::string::npos, out.find("errors 0")) << out;
    std::string report = describe(runPlugin(*plugin, again, {standardsPath}));
    for (const std::string& n : names) {
      // describe() puts a colon after the name of a violating style, so "MyDims:" is found only
      // where the style is reported as a violation, not where it is merely listed as a candidate.
      EXPECT_EQ(std::string::npos, report.find(n + ":")) << report;
    }
  }

  std::string dir;
  OdSmartPtr<CKtDimStylePluginImpl> plugin;
};

// The standards hold a style that the drawing has too, so the fix of MyDims cannot rename it to
// Standard. Its users have to move to the existing record, and the old one has to go.
TEST_F(DimStyleFixTest, MergeIntoPresentStyleMovesEveryUserAndErasesTheOld) {
  std::string s = standards();
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr db = read(c.file);
    // Both ids are taken before the fix, since MyDims can no longer be looked up by name
    // afterwards.
    OdDbObjectId oldId = dimStyle(db, "MyDims")->objectId();
    OdDbObjectId standardId = dimStyle(db, "Standard")->objectId();
    // The rest relies on MyDims being the current style: only then do the header's style and its
    // values have to follow the merge.
    ASSERT_EQ(oldId, db->getDIMSTYLE());
    OdSmartPtr<CKtStdsError> e;
    ASSERT_EQ("", fixWith(db, s, "MyDims", "Standard", e));
    // The model space list has five users with leaders and four without, and DETAIL has two or
    // one. All must now name Standard, including those inside the block definition.
    std::vector<std::string> model(c.leaders ? 5 : 4, "Standard");
    std::vector<std::string> detail(c.leaders ? 2 : 1, "Standard");
    std::map<std::string, std::vector<std::string>> styles = dimensionStyles(db);
    EXPECT_EQ(model, styles["*Model_Space"]);
    EXPECT_EQ(std::vector<std::string>{"Standard"}, styles["*Paper_Space"]);
    EXPECT_EQ(detail, styles["DETAIL"]);
    // The values went into the style the dimensions moved to, which became current.
    EXPECT_TRUE(dimStyle(db, "MyDims").isNull());
    // The header must point to the record that was there before, not to a newly made one, and its
    // own copies of DIMASZ and DIMTXT must have followed.
    EXPECT_EQ(standardId, db->getDIMSTYLE());
    EXPECT_DOUBLE_EQ(2.25, dimStyle(db, "Standard")->dimasz());
    EXPECT_DOUBLE_EQ(2.25, db->getDimasz());
    EXPECT_DOUBLE_EQ(2.75, db->getDimtxt());
    CKtString why;
    // Asks about the violation held from before the fix, whose style has meanwhile been erased; it
    // must count as settled.
    EXPECT_FALSE(plugin->StillViolates(e, why)) << why.toUtf8();
    checkSound(db, s, {"MyDims", "Standard"});
  }
}

// Office is not in the drawing, so MyDims can take its name. What Office refers to in the
// standards file must then be brought into the drawing, not referred to across databases.
TEST_F(DimStyleFixTest, RenameToAbsentStandardKeepsUsersAndClonesWhatItRefersTo) {
  std::string s = standards();
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr db = read(c.file);
    OdDbObjectId oldId = dimStyle(db, "MyDims")->objectId();
    std::map<std::string, std::vector<std::string>> before = dimensionStyles(db);
    OdSmartPtr<CKtStdsError> e;
    ASSERT_EQ("", fixWith(db, s, "MyDims", "Office", e));
    OdDbDimStyleTableRecordPtr office = dimStyle(db, "Office");
    ASSERT_FALSE(office.isNull());
    // The same object id shows that the style was renamed in place. Users refer to it by id, so
    // none of them needs to be changed.
    EXPECT_EQ(oldId, office->objectId());
    EXPECT_DOUBLE_EQ(4.0, office->dimasz());
    EXPECT_EQ(1, office->dimclrd().colorIndex());
    // Text style, arrow block and linetype were brought in: ids of this drawing.
    OdDbSymbolTableRecordPtr ts = OdDbSymbolTableRecord::cast(office->dimtxsty().openObject());
    ASSERT_FALSE(ts.isNull());
    EXPECT_EQ("OfficeText", ts->getName().utf8());
    EXPECT_EQ(db.get(), office->dimtxsty().database());
    OdDbBlockTableRecordPtr tick = OdDbBlockTableRecord::cast(office->dimblk().openObject());
    ASSERT_FALSE(tick.isNull());
    EXPECT_EQ("_OfficeTick", tick->getName().utf8());
    EXPECT_EQ(db.get(), office->dimblk().database());
    std::vector<std::string> layers;
    for (OdDbObjectIteratorPtr it = tick->newIterator(); !it->done(); it->step()) {
      OdDbEntityPtr ent = it->entity();
      // A cloned entity must not keep a layer id of the standards database. Comparing the layer
      // name alone would miss that, as the name could still be read through the foreign id.
      EXPECT_EQ(db.get(), ent->layerId().database());
      layers.push_back(ent->layer().utf8());
    }
    EXPECT_EQ((std::vector<std::string>{"ARROWS", "0"}), layers);
    EXPECT_EQ("OfficeDash", CKtString(OdDbSymbolTableRecord::cast(office->dimltype().openObject())
                                          ->getName()).toUtf8());
    // Every dimension keeps its style, now named Office; the style stays current.
    std::map<std::string, std::vector<std::string>> after = dimensionStyles(db);
    // Turns the lists from before the fix into the expected ones: MyDims becomes Office, and other
    // styles must stay as they were, in the same order.
    for (auto& [block, names] : before) {
      for (std::string& n : names) {
        if (n == "MyDims") n = "Office";
      }
      EXPECT_EQ(names, after[block]) << block;
    }
    EXPECT_EQ(oldId, db->getDIMSTYLE());
    EXPECT_DOUBLE_EQ(4.0, db->getDimasz());
    checkSound(db, s, {"MyDims", "Office"});
  }
}

// The standards cover both Standard and MyDims, but only the violation of Standard is fixed. The
// header holds the values of the current style, MyDims, and must not take over those of another
// style.
TEST_F(DimStyleFixTest, PropertiesFixOfAStyleNotCurrentLeavesTheHeaderAlone) {
  OdDbDatabasePtr sdb = OdDbDatabase::createObject();
  addDimStyle(sdb, {"Standard", {{"DIMASZ", 1.75}}});
  addDimStyle(sdb, {"MyDims", {{"DIMASZ", 3}, {"DIMTXT", 3.5}}});
  std::string s = save(sdb, dir, "s.dxf");
  for (const FileCase& c : kFiles) {
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr db = read(c.file);
    OdDbObjectId standardId = dimStyle(db, "Standard")->objectId();
    double headerAsz = db->getDimasz();
    // Guards the test itself: if the header already held 1.75, the comparison at the end could not
    // tell an untouched header from an overwritten one.
    ASSERT_NE(1.75, headerAsz);
    OdSmartPtr<CKtStdsError> e;
    ASSERT_EQ("", fixWith(db, s, "Standard", "Standard", e));
    EXPECT_EQ(standardId, dimStyle(db, "Standard")->objectId());
    EXPECT_DOUBLE_EQ(1.75, dimStyle(db, "Standard")->dimasz());
    EXPECT_FALSE(dimStyle(db, "MyDims").isNull());
    EXPECT_DOUBLE_EQ(headerAsz, db->getDimasz()) << "MyDims is current, not Standard";
    checkSound(db, s, {"Standard"});
  }
}

TEST_F(DimStyleFixTest, ExternalReferenceKeepsItsDimensionAndTheOldStyle) {
  std::string s = standards();
  OdDbDatabasePtr db = read("tests/data/db/dimstyle_users_xref_r2018.dxf");
  OdSmartPtr<CKtStdsError> e;
  // The fix must succeed although one user cannot be moved: the dimension in the externally
  // referenced block SITE belongs to another drawing. The five users in model space move to
  // Standard, and MyDims has to survive for the one that stays.
  ASSERT_EQ("", fixWith(db, s, "MyDims", "Standard", e));
  std::map<std::string, std::vector<std::string>> styles = dimensionStyles(db);
  EXPECT_EQ(std::vector<std::string>{"MyDims"}, styles["SITE"]);
  EXPECT_EQ(std::vector<std::string>(5, "Standard"), styles["*Model_Space"]);
  EXPECT_FALSE(dimStyle(db, "MyDims").isNull()) << "still used by the reference";
  for (const OdString& f : odDbCheckIntegrity(db)) ADD_FAILURE() << f.c_str();
}

// Dimension styles that name their text style, arrow block or linetype in another case
// than a modern standards file (an R12 export writes "STANDARD" and "_ARCHTICK"): the case
// alone is no violation, and check -> fix -> check ends with nothing left. A fix gives the
// records its style names the standard's spelling.
TEST_F(DimStyleFixTest, ReferencesDifferingInCaseOnlyAreStandardAndFixesConverge) {
  const std::string s = sourcePath("tests/data/dimcase/standards.dxf");
  // A symbol table, given as a pointer to the database method that returns its id, and a record
  // name in the spelling expected after the fixes.
  struct Record {
    OdDbObjectId (OdDbDatabase::*table)() const;
    const char* name;
  };
  // The reported names are listed in the order of the check, and the comparison is sensitive to
  // that order and to case.
  struct Case {
    const char* id;
    const char* file;
    std::vector<std::string> reported;
    std::vector<Record> spelledAfter;
  };
  const Case cases[] = {
      // An R12 file holds fewer variables than the modern standard sets (and no text style
      // of a dimension style): each style differs in values too, and each fix converges.
      {"DIMCASE-R12",
       "tests/data/dimcase/r12.dxf",
       {"STANDARD", "CASEONLY", "NOTESCASE", "SIZED"},
       {{&OdDbDatabase::getTextStyleTableId, "Standard"},
        {&OdDbDatabase::getBlockTableId, "_ArchTick"},
        {&OdDbDatabase::getTextStyleTableId, "Notes"}}},
      {"DIMCASE-R2018",
       "tests/data/dimcase/r2018.dxf",
       {"SIZED"},
       {{&OdDbDatabase::getBlockTableId, "_ArchTick"},
        {&OdDbDatabase::getLinetypeTableId, "DASHED"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr db = read(c.file);
    std::vector<std::string> reported;
    // The pass is complete before the first fix, since the loop runs over its finished result.
    // Later fixes therefore use violations found before the earlier ones changed the drawing.
    for (const Found& f : runPlugin(*plugin, db, {s})) {
      reported.push_back(f.name);
      // The recommended index is -1 when there is no recommendation, which must not be used to
      // index the candidates below.
      ASSERT_GE(f.recommended, 0) << f.name;
      CKtString message, why;
      plugin->FixError(f.error, f.fixes[f.recommended], message);
      EXPECT_EQ("", message.toUtf8()) << f.name;
      EXPECT_FALSE(plugin->StillViolates(f.error, why)) << f.name << ": " << why.toUtf8();
    }
    EXPECT_EQ(c.reported, reported);
    // A second pass over the drawing in memory must find nothing at all; checkSound below repeats
    // this for the saved file.
    EXPECT_EQ("", describe(runPlugin(*plugin, db, {s})));
    for (const Record& r : c.spelledAfter) {
      // Calls the table method through its pointer. The name of the record found is then compared
      // exactly, because finding it by name alone would not prove its upper and lower case.
      OdSmartPtr<OdDbSymbolTable> table = (db.get()->*r.table)().openObject();
      OdDbSymbolTableRecordPtr rec =
          OdDbSymbolTableRecord::cast(table->getAt(r.name).openObject());
      ASSERT_FALSE(rec.isNull()) << r.name;
      EXPECT_EQ(r.name, rec->getName().utf8());
    }
    checkSound(db, s, c.reported);
  }
}

// Each case takes a valid violation and candidate and then spoils the drawing or the candidate.
// FixError must give a message and leave the drawing as it was, with no half-done rename, clone or
// header change.
TEST_F(DimStyleFixTest, FixThatCannotBeCarriedOutChangesNothing) {
  std::string s = standards();
  struct Case {
    const char* id;
    const char* fixName;
    // Called between the check and the fix, to change either the drawing or the copied candidate.
    void (*spoil)(OdDbDatabase* db, CKtStdsFix& fix);
  } cases[] = {
      {"DIM-fix-style-erased", "Standard",
       [](OdDbDatabase* db, CKtStdsFix&) {
         // Users first, so that the style can go.
         renameDimStyle(db, "MyDims", "Gone");
         OdDbObjectId id = dimStyle(db, "Gone")->objectId();
         // The order matters: users and the header are moved to Standard before the style is
         // erased, so that nothing in the drawing still points to the erased record and the
         // violation alone refers to it.
         db->redirectUsers(id, dimStyle(db, "Standard")->objectId());
         db->setDIMSTYLE(dimStyle(db, "Standard")->objectId());
         OdDbObjectPtr(id.openObject(OdDb::kForWrite))->erase(true);
       }},
      {"DIM-fix-standard-missing-from-file", "Office",
       [](OdDbDatabase*, CKtStdsFix& fix) {
         // Name and description are changed together, so the candidate names a style that the
         // standards file lacks, while the file itself can still be read.
         fix.setFixObjectName(CKtString("NoSuchStyle"));
         fix.setFixDescription(CKtString("NoSuchStyle"));
       }},
      {"DIM-fix-renamed-since-check", "Office",
       [](OdDbDatabase* db, CKtStdsFix&) { renameDimStyle(db, "MyDims", "Other"); }},
      {"DIM-fix-standards-file-gone", "Office",
       [](OdDbDatabase*, CKtStdsFix& fix) {
         fix.setStandardsFile(CKtString("/nonexistent.dxf"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Each case reads the drawing afresh, as spoiling changes it.
    OdDbDatabasePtr db = read(kFiles[0].file);
    OdSmartPtr<CKtStdsError> e;
    OdSmartPtr<CKtStdsFix> found;
    ASSERT_TRUE(find(db, s, "MyDims", c.fixName, e, found));
    // A copy, so that the cached fix stays as the pass made it.
    OdSmartPtr<CKtStdsFix> fix = CKtStdsFix::createObject();
    fix->setFixObjectName(found->fixObjectName());
    fix->setFixDescription(found->fixDescription());
    fix->setStandardsFile(found->standardsFile());
    // Copies the values row by row through the property table, so that the copy is a complete
    // candidate and the fix can fail only for the reason the case sets up.
    for (const CKtStdsProperty& row : CKtDimStyleProperties::table()) {
      fix->addProperty(CKtString(row.key), found->property(CKtString(row.key)));
    }
    c.spoil(db, *fix);
    // Taken after spoiling, so that only changes made by FixError can make a difference. Comparing
    // the whole DXF text also catches leftovers such as a cloned block or text style.
    std::string before = db->writeDxf();
    CKtString message;
    plugin->FixError(e, fix, message);
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(before, db->writeDxf());
  }
}

}  // namespace
