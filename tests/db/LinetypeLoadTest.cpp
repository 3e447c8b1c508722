// Tests of loading linetypes from .lin files into a drawing: simple and text elements,
// names the file lacks, existing linetypes, and errors of the file.
#include "DbTestSupport.h"
#include "support/TestData.h"

#include "db/DbIntegrityCheck.h"
#include "db/LinFile.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbTextStyleTableRecord.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using kt::test::raisedBy;
using kt::test::recordId;

// Linetypes go from mm.lin into a drawing through loadLineTypeFile, and the tests then look at the
// table record that results. What the record should hold is taken from OdLinFile reading the same
// file, so these tests cover the step from definition to record and rely on the reader's own tests
// for the parsing. Several of them also write the drawing as DXF and read it back, to show that
// the linetype survives. Refused loads are caught with raisedBy, which hands back the code, text
// and line of the error, and the drawing is then checked for leftovers.
constexpr double kPi = 3.14159265358979323846;

const std::string kMm = kt::test::sourcePath("data/linetypes/mm.lin");

// Each problem the check returns becomes a failure of its own, so one run shows the full list; an
// empty list passes.
void expectSound(OdDbDatabase* db) {
  for (const OdString& f : odDbCheckIntegrity(db)) ADD_FAILURE() << f.c_str();
}

// Finds the record by name in the linetype table and opens it. Where the linetype may be missing,
// test the result with isNull before using it.
OdDbLinetypeTableRecordPtr linetype(OdDbDatabase* db, const char* name) {
  return recordId(db, &OdDbDatabase::getLinetypeTableId, name).openObject();
}

// The loaded record holds what the file defines, element by element.
void expectLikeTheFile(OdDbDatabase* db, const char* name) {
  // Read anew on each call, so the expected values do not depend on what the drawing has done with
  // its copy.
  OdLinFile file = OdLinFile::load(kMm);
  const OdLinDefinition* def = file.find(name);
  ASSERT_NE(def, nullptr);
  OdDbLinetypeTableRecordPtr rec = linetype(db, name);
  ASSERT_FALSE(rec.isNull()) << name;
  // Case is ignored because a replaced record keeps the drawing's spelling, as "Dashed" does for
  // DASHED.
  EXPECT_TRUE(rec->getName().equalsNoCase(OdString(def->name)));
  EXPECT_EQ(rec->comments(), def->description);
  EXPECT_NEAR(rec->patternLength(), def->patternLength(), 1e-12);
  std::vector<OdDbLinetypeDash> dashes = rec->dashes();
  ASSERT_EQ(dashes.size(), def->elements.size());
  for (std::size_t i = 0; i < dashes.size(); ++i) {
    SCOPED_TRACE(i);
    const OdLinElement& e = def->elements[i];
    EXPECT_DOUBLE_EQ(dashes[i].length, e.dash);
    EXPECT_EQ(dashes[i].flags, e.dxfFlags());
    // Text, scale, rotation, offsets and style are compared for text elements alone; for the
    // others length and flags are enough.
    if (e.kind == OdLinElement::kText) {
      EXPECT_EQ(dashes[i].text, e.text);
      EXPECT_DOUBLE_EQ(dashes[i].scale, e.scale);
      // The file gives degrees and the record holds radians, so 90 becomes about 1.5708 and needs
      // a tolerance.
      EXPECT_NEAR(dashes[i].rotation, e.rotationDeg * kPi / 180, 1e-12);
      EXPECT_DOUBLE_EQ(dashes[i].offsetX, e.offsetX);
      EXPECT_DOUBLE_EQ(dashes[i].offsetY, e.offsetY);
      EXPECT_FALSE(dashes[i].style.isNull());
    }
  }
}

TEST(LinetypeLoadTest, SimpleAndTextLinetypesAreLoadedAsTheFileDefinesThem) {
  for (bool old : {false, true}) {
    SCOPED_TRACE(old ? "R2000" : "R2018");
    // One drawing is read from an R2000 template and the other is made new, so loading and writing
    // are tried on both.
    OdDbDatabasePtr db = old ? OdDbDatabase::readDxfFile(kt::test::dbDataPath(
                                   "template_r2000.dxf"))
                             : OdDbDatabase::createObject();
    for (const char* name : {"DASHED", "ISO04W100", "HOT_WATER_SUPPLY", "COLD_WATER_SUPPLY"}) {
      db->loadLineTypeFile(name, OdString(kMm));
    }
    // The first name is in lower case here although it was loaded in capitals: the lookups must
    // ignore case.
    for (const char* name : {"dashed", "ISO04W100", "HOT_WATER_SUPPLY", "COLD_WATER_SUPPLY"}) {
      SCOPED_TRACE(name);
      // Both drawings are compared with the file, so a failure tells whether loading or the trip
      // through DXF lost something.
      OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
      expectLikeTheFile(db, name);
      expectLikeTheFile(back, name);
    }
    // The text element refers to the style the file names.
    OdDbLinetypeTableRecordPtr hw = linetype(db, "HOT_WATER_SUPPLY");
    // The record refers to its style by object id, so the name has to be fetched from the style
    // record.
    EXPECT_TRUE(kt::test::recordName(hw->dashes()[1].style).equalsNoCase("Standard"));
    EXPECT_EQ(hw->textAt(1), "HW");
    expectSound(db);
  }
}

TEST(LinetypeLoadTest, AStarLoadsEveryDefinition) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // A new drawing may already have linetypes, so the count before is subtracted from the count
  // after.
  int before = OdSmartPtr<OdDbSymbolTable>(db->getLinetypeTableId().openObject())->count();
  db->loadLineTypeFile("*", OdString(kMm));
  std::size_t defined = OdLinFile::load(kMm).definitions().size();
  int after = OdSmartPtr<OdDbSymbolTable>(db->getLinetypeTableId().openObject())->count();
  // The difference matches just as long as no definition shares its name with a linetype already
  // there or with another definition.
  EXPECT_EQ(static_cast<std::size_t>(after - before), defined);
  OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
  expectSound(back);
  EXPECT_EQ(OdSmartPtr<OdDbSymbolTable>(back->getLinetypeTableId().openObject())->count(), after);
}

TEST(LinetypeLoadTest, ANameTheFileLacksIsRefusedAndAddsNothing) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // The whole DXF text serves as a snapshot, so a change elsewhere in the drawing would show too,
  // not just a new record.
  std::string before = db->writeDxf();
  kt::test::Raised r = raisedBy([&] { db->loadLineTypeFile("NO_SUCH_LINE", OdString(kMm)); });
  EXPECT_EQ(r.code, eUndefinedLineType) << r.text;
  EXPECT_NE(r.text.find("NO_SUCH_LINE"), std::string::npos) << r.text;
  EXPECT_EQ(db->writeDxf(), before);
}

TEST(LinetypeLoadTest, AnExistingLinetypeIsReplacedOnlyWhenAsked) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // The length 7.0 differs from that in the file, so it tells the old pattern from the loaded one.
  OdDbObjectId mine = kt::test::addLinetype(db, "Dashed", 7.0);
  // Without the third argument an existing linetype is kept, and that is not an error.
  db->loadLineTypeFile("DASHED", OdString(kMm));
  EXPECT_EQ(linetype(db, "DASHED")->dashLengthAt(0), 7.0);
  db->loadLineTypeFile("DASHED", OdString(kMm), true);
  // Replacing changes the record in place. The id stays the same, so objects that refer to the
  // linetype remain linked to it.
  EXPECT_EQ(recordId(db, &OdDbDatabase::getLinetypeTableId, "DASHED"), mine) << "same record";
  expectLikeTheFile(db, "DASHED");
  EXPECT_EQ(linetype(db, "DASHED")->getName(), "Dashed") << "the drawing's spelling stays";
}

TEST(LinetypeLoadTest, FileErrorsNameTheFileAndTheLine) {
  std::string dir = kt::test::scratchDir("LinetypeLoadTest");
  std::string broken = dir + "/broken.lin";
  kt::test::writeFile(broken, ";; a comment\n*GOOD,Good\nA,1,-1\n*BAD,Bad\nA,1,x\n");
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // GOOD stands before the broken definition and is itself correct, but the load still fails,
  // because an error anywhere in the file stops it before a record is added.
  kt::test::Raised r = raisedBy([&] { db->loadLineTypeFile("GOOD", OdString(broken)); });
  EXPECT_EQ(r.code, eLinFileError) << r.text;
  EXPECT_EQ(r.line, 5) << r.text;
  EXPECT_NE(r.text.find("broken.lin"), std::string::npos) << r.text;
  EXPECT_TRUE(recordId(db, &OdDbDatabase::getLinetypeTableId, "GOOD").isNull())
      << "a broken file loads nothing";
  r = raisedBy([&] { db->loadLineTypeFile("GOOD", OdString(dir + "/missing.lin")); });
  EXPECT_EQ(r.code, eFileNotFound) << r.text;
}

TEST(LinetypeLoadTest, AnR12DrawingKeepsTheDashesOnly) {
  OdDbDatabasePtr db =
      OdDbDatabase::readDxfFile(kt::test::corpusPath("ezdxf/POLI-ALL210_12.DXF"));
  db->loadLineTypeFile("HOT_WATER_SUPPLY", OdString(kMm));
  std::string text = db->writeDxf();
  OdDbDatabasePtr back = kt::test::readText(text);
  OdDbLinetypeTableRecordPtr rec = linetype(back, "HOT_WATER_SUPPLY");
  ASSERT_FALSE(rec.isNull());
  // The gap that carried the text stays as a plain gap, so the three lengths survive and only the
  // flags become 0.
  EXPECT_EQ(rec->numDashes(), 3);
  for (const OdDbLinetypeDash& d : rec->dashes()) EXPECT_EQ(d.flags, 0);
  // The line breaks on both sides make this match a value that is exactly HW, not a longer one
  // that contains it.
  EXPECT_EQ(text.find("\nHW\n"), std::string::npos);
  EXPECT_EQ(text.find("\nAcDbLinetypeTableRecord\n"), std::string::npos);
}

TEST(LinetypeLoadTest, AStyleOfAnotherDrawingIsRefused) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbDatabasePtr other = OdDbDatabase::createObject();
  // Opened for writing because setDashes below is meant to change the record.
  OdDbLinetypeTableRecordPtr rec = kt::test::addLinetype(db, "Mixed").openObject(OdDb::kForWrite);
  OdDbLinetypeDash text;
  text.length = -1;
  text.flags = 2;
  text.text = "X";
  // The style belongs to the other drawing; an id from there would point outside the database that
  // holds the linetype.
  text.style = kt::test::addTextStyle(other, "Foreign");
  EXPECT_EQ(raisedBy([&] { rec->setDashes({text}); }).code, eWrongDatabase);
  // The dashes must be checked before the old ones are given up: the two from addLinetype are
  // still there, not the single new one.
  EXPECT_EQ(rec->numDashes(), 2) << "the pattern stays as it was";
}

}  // namespace
