// Tests of dimension style records: every variable's default, every setter through a save
// in DXF 2018 and 2000 (with the 2000 XDATA forms), and references into the drawing.
#include "DbTestSupport.h"
#include "support/TestData.h"

#include "db/DbIntegrityCheck.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbIdMapping.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>

namespace {

using kt::dimvars::Def;
using kt::dimvars::Kind;
using kt::dimvars::Value;
using kt::test::recordId;

// Drives most checks from the kt::dimvars table of definitions, so a variable added there is
// covered without a new test, provided its kind is handled in the switches here. testValue makes a
// value by kind, setValue stores it, and expectValue compares it with what value() returns.
// Targets supplies the records that reference variables point to. Other tests use the typed
// setters and getters, and look at raw groups and XDATA to see which form a DXF 2000 drawing
// stores. Saved drawings are read back as new ones, so references are then matched by record name.
constexpr double kPi = 3.14159265358979323846;

// Returns the first definition and sets n to the count. Callers leave n uninitialised, so this
// must run before n is used.
const Def* defs(std::size_t& n) { return kt::dimvars::table(n); }

void expectSound(OdDbDatabase* db) {
  for (const OdString& f : odDbCheckIntegrity(db)) ADD_FAILURE() << f.c_str();
}

// Reads the template on each call, so a test can change its drawing without affecting another.
OdDbDatabasePtr r2000() {
  return OdDbDatabase::readDxfFile(kt::test::dbDataPath("template_r2000.dxf"));
}

// The records a test style refers to, in one drawing.
struct Targets {
  // The constructor adds all three records at once under fixed names, and names must be new, so
  // make only one Targets for a drawing.
  OdDbObjectId block, style, linetype;
  explicit Targets(OdDbDatabase* db)
      : block(kt::test::addBlock(db, "_KtArrow")),
        style(kt::test::addTextStyle(db, "DimText")),
        linetype(kt::test::addLinetype(db, "DimLine")) {}
};

// A value different from the variable's default.
Value testValue(const Def& d, const Targets& t) {
  // The result depends only on the definition and the targets, so later loops call this again for
  // the expected value instead of storing it.
  Value v;
  switch (d.kind) {
    // Flipping the default makes sure the setter has something to change.
    case Kind::Bool: v.num = d.dflt != 0 ? 0 : 1; break;
    // An offset from the default cannot equal it: dimdec goes from 4 to 6, and below, dimasz from
    // 0.18 to 1.43.
    case Kind::I16: case Kind::U16: case Kind::U8: v.num = d.dflt + 2; break;
    case Kind::LineWeight: v.num = 35; break;
    case Kind::Real: v.num = d.dflt + 1.25; break;
    // In radians, as value() gives angles; the table's defaults are in degrees.
    case Kind::Angle: v.num = 0.5; break;
    case Kind::Text: v.text = "<> mm"; break;
    case Kind::Block: v.id = t.block; break;
    case Kind::TextStyle: v.id = t.style; break;
    case Kind::Linetype: v.id = t.linetype; break;
    case Kind::Color: v.color = OdCmColor::fromIndex(3); v.num = 3; break;
    // Within this kind, a name ending in S holds text and the others a number. expectValue and the
    // defaults test use the same rule, so the three must change together. back() needs a name that
    // is not empty.
    case Kind::Ours:
      if (std::string(d.name).back() == 'S') v.text = "cm";
      else v.num = 10;
      break;
  }
  return v;
}

// want may hold ids of the drawing the style was first made in, while got comes from db, which may
// be a reread copy. References are therefore checked for belonging to db and then compared by
// name.
void expectValue(const Def& d, const Value& got, const Value& want, OdDbDatabase* db) {
  switch (d.kind) {
    case Kind::Text: EXPECT_EQ(got.text, want.text); break;
    case Kind::Block: case Kind::TextStyle: case Kind::Linetype:
      // Guards the name comparison, since recordName gives "(null)" for a null id. A failure
      // returns from this function only, and the caller's loop goes on with the next variable.
      ASSERT_FALSE(got.id.isNull());
      EXPECT_EQ(got.id.database(), db);
      EXPECT_EQ(kt::test::recordName(got.id),
                kt::test::recordName(want.id));
      break;
    case Kind::Color: EXPECT_EQ(got.color, want.color); break;
    case Kind::Ours:
      if (std::string(d.name).back() == 'S') EXPECT_EQ(got.text, want.text);
      else EXPECT_EQ(got.num, want.num);
      break;
    // Takes in the numeric kinds and angles; the tolerance leaves room for rounding.
    default: EXPECT_NEAR(got.num, want.num, 1e-12); break;
  }
}

TEST(DimStyleRecordTest, AnEmptyRecordHasEveryDefault) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId id = kt::test::addDimStyle(db, "Empty");
  OdDbDimStyleTableRecordPtr rec = id.openObject();
  std::size_t n;
  const Def* d = defs(n);
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(d[i].name);
    Value v = rec->value(d[i]);
    switch (d[i].kind) {
      case Kind::Text: EXPECT_TRUE(v.text.isEmpty()); break;
      case Kind::Block: case Kind::Linetype: EXPECT_TRUE(v.id.isNull()); break;
      case Kind::TextStyle:
        // Unlike blocks and linetypes, an unset text style is not null but the drawing's own
        // "Standard" style.
        EXPECT_EQ(v.id, recordId(db, &OdDbDatabase::getTextStyleTableId, "Standard"));
        break;
      case Kind::Color: EXPECT_TRUE(v.color.isByBlock()); break;
      // The table gives degrees and value() radians: a default of 45 must come out as pi / 4,
      // which the dimjogang check below confirms.
      case Kind::Angle: EXPECT_NEAR(v.num, d[i].dflt * kPi / 180, 1e-12); break;
      case Kind::Ours:
        if (std::string(d[i].name).back() == 'S') EXPECT_TRUE(v.text.isEmpty());
        else EXPECT_EQ(v.num, d[i].dflt);
        break;
      default: EXPECT_EQ(v.num, d[i].dflt); break;
    }
  }
  // The typed getters give the same, for some of each kind.
  EXPECT_EQ(rec->dimasz(), 0.18);
  EXPECT_TRUE(rec->dimtih());
  EXPECT_EQ(rec->dimdec(), 4);
  EXPECT_EQ(rec->dimlwd(), OdDb::kLnWtByBlock);
  EXPECT_EQ(rec->dimmzf(), 100);
  EXPECT_NEAR(rec->dimjogang(), kPi / 4, 1e-12);
}

TEST(DimStyleRecordTest, SettingADefaultAddsNoGroup) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId id = kt::test::addDimStyle(db, "Plain");
  OdDbDimStyleTableRecordPtr rec = id.openObject(OdDb::kForWrite);
  // Counts the stored groups before setting values that equal the defaults. An empty text and a
  // null block count as defaults too, so none of the five calls may add a group.
  std::size_t before = rec->tags().size();
  rec->setDimasz(0.18);
  rec->setDimtih(true);
  rec->setDimpost("");
  rec->setDimblk(OdDbObjectId());
  rec->setDimmzf(100);
  EXPECT_EQ(rec->tags().size(), before);
}

class DimStyleVersionTest : public ::testing::TestWithParam<const char*> {
 protected:
  OdDbDatabasePtr make() {
    // Only "R2000" loads the template; another parameter gets a newly created drawing.
    return std::string(GetParam()) == "R2000" ? r2000() : OdDbDatabase::createObject();
  }
};

TEST_P(DimStyleVersionTest, EverySetterSurvivesASave) {
  OdDbDatabasePtr db = make();
  Targets targets(db);
  OdDbObjectId id = kt::test::addDimStyle(db, "Everything");
  std::size_t n;
  const Def* d = defs(n);
  {
    // The scope releases the record before the drawing is checked and written.
    OdDbDimStyleTableRecordPtr rec = id.openObject(OdDb::kForWrite);
    for (std::size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(d[i].name);
      Value want = testValue(d[i], targets);
      rec->setValue(d[i], want);
      // Read back at once, so a setter that fails shows up under its own name before the others
      // have run.
      expectValue(d[i], rec->value(d[i]), want, db);
    }
    // Setting one variable leaves the others as they were.
    for (std::size_t i = 0; i < n; ++i) {
      SCOPED_TRACE(std::string("after all: ") + d[i].name);
      expectValue(d[i], rec->value(d[i]), testValue(d[i], targets), db);
    }
  }
  expectSound(db);
  OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
  expectSound(back);
  OdDbDimStyleTableRecordPtr rec =
      recordId(back, &OdDbDatabase::getDimStyleTableId, "Everything").openObject();
  for (std::size_t i = 0; i < n; ++i) {
    SCOPED_TRACE(std::string("reread: ") + d[i].name);
    // The expected ids still belong to db, while the values must refer to records of back, hence
    // the last argument.
    expectValue(d[i], rec->value(d[i]), testValue(d[i], targets), back);
  }
}

// Runs each TEST_P of the fixture once per value.
INSTANTIATE_TEST_SUITE_P(Versions, DimStyleVersionTest, ::testing::Values("R2018", "R2000"));

// The groups of one record as "code" strings.
std::multiset<int> codesOf(const OdDbObject& obj) {
  std::multiset<int> codes;
  // Set at the first 1001 and never cleared, so everything from there on counts as XDATA: tags 2,
  // 70, 1001, 1070 give {2, 70}. The multiset keeps repeats, which lets a test require exactly one
  // group 70.
  bool xdata = false;
  for (const auto& t : obj.tags()) {
    xdata = xdata || t.code == 1001;
    if (!xdata) codes.insert(t.code);
  }
  return codes;
}

TEST(DimStyleRecordTest, DXF2000KeepsTheNewerVariablesInXdata) {
  OdDbDatabasePtr db = r2000();
  OdDbObjectId lt = kt::test::addLinetype(db, "DimLine");
  OdDbObjectId id = kt::test::addDimStyle(db, "Old");
  {
    OdDbDimStyleTableRecordPtr rec = id.openObject(OdDb::kForWrite);
    // The linetype has to be in the same drawing as the style; one record serves all three
    // variables.
    rec->setDimltype(lt);
    rec->setDimltex1(lt);
    rec->setDimltex2(lt);
    rec->setDimfxlon(true);
    rec->setDimfxl(2.5);
    rec->setDimtfill(2);
    rec->setDimtfillclr(OdCmColor::fromRGB(54, 117, 66));
    rec->setDimjogang(0.5);  // these two have no DXF 2000 form at all
    rec->setDimarcsym(1);
  }
  OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
  OdDbDimStyleTableRecordPtr rec = recordId(back, &OdDbDatabase::getDimStyleTableId, "Old")
                                       .openObject();
  std::multiset<int> codes = codesOf(*rec);
  // None of the groups that newer files use for these variables may remain among the record's own.
  for (int code : {345, 346, 347, 290, 49, 69, 50, 90}) EXPECT_EQ(codes.count(code), 0u) << code;
  EXPECT_EQ(codes.count(70), 1u) << "only the flags";
  // Both values must survive the save even though groups 50 and 90 were just found absent.
  EXPECT_EQ(rec->dimjogang(), 0.5);
  EXPECT_EQ(rec->dimarcsym(), 1);
  for (const char* app : {"ACAD_DSTYLE_DIM_LINETYPE", "ACAD_DSTYLE_DIM_EXT1_LINETYPE",
                          "ACAD_DSTYLE_DIM_EXT2_LINETYPE", "ACAD_DSTYLE_DIMEXT_ENABLED",
                          "ACAD_DSTYLE_DIMEXT_LENGTH", "ACAD_DSTYLE_DIMTEXT_FILL"}) {
    EXPECT_FALSE(rec->xData(app).isNull()) << app;
    // XDATA names its application, and that name must also stand in the table of registered
    // applications.
    EXPECT_TRUE(OdSmartPtr<OdDbSymbolTable>(back->getRegAppTableId().openObject())->has(app));
  }
  // Compared by name, because lt is an id of the drawing before the save.
  EXPECT_EQ(kt::test::recordName(rec->dimltex2()), "DimLine");
  EXPECT_TRUE(rec->dimfxlon());
  EXPECT_EQ(rec->dimfxl(), 2.5);
  EXPECT_EQ(rec->dimtfill(), 2);
  EXPECT_EQ(rec->dimtfillclr(), OdCmColor::fromRGB(54, 117, 66));
}

TEST(DimStyleRecordTest, TheXdataFormsOfOtherProgramsAreRead) {
  OdDbDatabasePtr db =
      OdDbDatabase::readDxfFile(kt::test::dbDataPath("dimstyle_xdata_r2000.dxf"));
  OdDbDimStyleTableRecordPtr rec =
      recordId(db, &OdDbDatabase::getDimStyleTableId, "R2000-LT").openObject();
  // The style and the linetype come from the same drawing here, so ids can be compared directly.
  OdDbObjectId dashed = recordId(db, &OdDbDatabase::getLinetypeTableId, "DASHED2");
  EXPECT_EQ(rec->dimltype(), dashed);
  EXPECT_EQ(rec->dimltex1(), dashed);
  EXPECT_EQ(rec->dimltex2(), dashed);
  EXPECT_TRUE(rec->dimfxlon());
  EXPECT_EQ(rec->dimfxl(), 1.5);
  EXPECT_EQ(rec->dimtfill(), 2);
  EXPECT_EQ(rec->dimtfillclr(), OdCmColor::fromRGB(54, 117, 66));
  // Values in the record's own groups, written relative to the imperial defaults.
  EXPECT_EQ(rec->dimasz(), 2.5);
  EXPECT_EQ(rec->dimzin(), 8);
  EXPECT_EQ(rec->dimdsep(), 44);
  OdDbDimStyleTableRecordPtr standard =
      recordId(db, &OdDbDatabase::getDimStyleTableId, "Standard").openObject();
  // "Standard" in the same file must keep its defaults, which shows that the XDATA values went to
  // their own record only.
  EXPECT_TRUE(standard->dimltype().isNull());
  EXPECT_FALSE(standard->dimfxlon());
  EXPECT_EQ(standard->dimtfill(), 0);
}

TEST(DimStyleRecordTest, ACloneIntoAnOlderDrawingTakesTheOlderForm) {
  OdDbDatabasePtr src = OdDbDatabase::createObject();
  OdDbObjectId lt = kt::test::addLinetype(src, "DimLine");
  OdDbObjectId id = kt::test::addDimStyle(src, "Modern");
  {
    OdDbDimStyleTableRecordPtr rec = id.openObject(OdDb::kForWrite);
    rec->setDimltype(lt);
    rec->setDimfxl(3);
    rec->setDimtfill(1);
    rec->setDimtfillclr(OdCmColor::fromIndex(5));
  }
  for (OdDb::DuplicateRecordCloning drc : {OdDb::kDrcIgnore, OdDb::kDrcReplace}) {
    SCOPED_TRACE(drc);
    OdDbDatabasePtr dst = r2000();
    // The replace pass needs a record to replace; "MODERN" matches "Modern" when case is ignored.
    // The ignore pass meets no such record added by the test and simply inserts the clone.
    if (drc == OdDb::kDrcReplace) kt::test::addDimStyle(dst, "MODERN");
    // The mapping is made for the receiving drawing, while the source drawing does the cloning and
    // owns the ids.
    OdDbIdMapping map(dst);
    OdDbObjectIdArray ids{id};
    src->wblockCloneObjects(ids, dst->getDimStyleTableId(), map, drc);
    // Saving and reading again makes the checks see the form that is written, not just the clone
    // in memory.
    OdDbDatabasePtr back = kt::test::readText(dst->writeDxf());
    OdDbDimStyleTableRecordPtr rec =
        recordId(back, &OdDbDatabase::getDimStyleTableId, "Modern").openObject();
    std::multiset<int> codes = codesOf(*rec);
    for (int code : {345, 49, 69}) EXPECT_EQ(codes.count(code), 0u) << code;
    EXPECT_EQ(codes.count(70), 1u);
    // The test adds no "DimLine" to dst, so the linetype has to arrive with the style that refers
    // to it.
    EXPECT_EQ(kt::test::recordName(rec->dimltype()), "DimLine");
    EXPECT_EQ(rec->dimfxl(), 3);
    EXPECT_EQ(rec->dimtfill(), 1);
    EXPECT_EQ(rec->dimtfillclr(), OdCmColor::fromIndex(5));
    expectSound(back);
  }
}

TEST(DimStyleRecordTest, ReferencesIntoAnotherDrawingAreRefused) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbDatabasePtr other = OdDbDatabase::createObject();
  OdDbObjectId foreign = kt::test::addTextStyle(other, "Foreign");
  OdDbDimStyleTableRecordPtr rec =
      kt::test::addDimStyle(db, "Local").openObject(OdDb::kForWrite);
  kt::test::Raised r = kt::test::raisedBy([&] { rec->setDimtxsty(foreign); });
  EXPECT_EQ(r.code, eWrongDatabase) << r.text;
  // A refused setter must leave the record as it was, still giving the local "Standard" style.
  EXPECT_EQ(rec->dimtxsty(), recordId(db, &OdDbDatabase::getTextStyleTableId, "Standard"));
}

}  // namespace
