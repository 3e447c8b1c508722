// Interoperability with an independent DXF library (ezdxf under /usr/bin/python3): it
// reads what we write, and we read what it writes.
#include "DbTestSupport.h"
#include "support/TestData.h"

#include "db/DbIntegrityCheck.h"
#include "db/OdCmColor.h"
#include "db/OdDbAnnotative.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbDimension.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbTextEntities.h"
#include "db/OdDbTextStyleTableRecord.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using kt::test::recordId;

// Angles go into the setters in radians, so degrees are converted with this: 15 degrees becomes 15
// * kPi / 180, about 0.2618.
constexpr double kPi = 3.14159265358979323846;
// The full path is used for the access check and for every script run, so the interpreter probed
// for ezdxf is the one that runs the scripts, whatever PATH says.
const char* const kPython = "/usr/bin/python3";

// Result of run(). The status is the exit code of the command, or -1 when it could not be started
// or did not exit normally, so a comparison with 0 covers these cases too.
struct Command {
  int status = -1;
  std::string output;
};

// Runs a command and collects what it prints (standard error included).
Command run(const std::string& command) {
  Command r;
  // Standard error is merged into the one pipe that popen gives, so a Python traceback ends up in
  // the output that the assertions print on failure.
  std::FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  std::array<char, 4096> buf{};
  std::size_t n;
  while ((n = std::fread(buf.data(), 1, buf.size(), p)) > 0) r.output.append(buf.data(), n);
  // pclose waits for the child and returns its wait status. It comes after the pipe has been read
  // to its end, so a child with much output is not left blocked on a full pipe.
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

// Path of a helper script in the source tree, so the tests do not depend on the directory they are
// started from.
std::string script(const char* name) {
  return kt::test::sourcePath(std::string("tests/db/interop/") + name);
}

// The file check comes first and short-circuits, so no process is started without an interpreter.
// The import then shows by its exit code whether the module can be loaded, and a false result
// makes the callers skip instead of fail.
bool haveEzdxf() {
  return ::access(kPython, X_OK) == 0 &&
         run(std::string(kPython) + " -c 'import ezdxf'").status == 0;
}

// Names the record before adding it, because the table files records by name. T is deduced from
// the createObject() result, so the caller gets its own record type back and can go on setting
// properties on the record now in the table.
template <class T>
OdSmartPtr<T> add(OdDbObjectId tableId, OdSmartPtr<T> rec, const char* name) {
  rec->setName(name);
  OdSmartPtr<OdDbSymbolTable> table = tableId.openObject(OdDb::kForWrite);
  table->add(rec);
  return rec;
}

// The drawing that check_api_drawing.py expects: every kind of record, entity and object
// that the interface can make, each with the properties the checks read and write.
void buildDrawing(OdDbDatabase* db) {
  // Linetypes: simple, complex with text, complex with a shape, one from our .lin file.
  OdDbObjectId standard = recordId(db, &OdDbDatabase::getTextStyleTableId, "Standard");
  {
    // Two elements: a dash of 0.5 and a gap of 0.25. In DXF a positive length draws and a negative
    // one leaves space, so one repeat is 0.75 long.
    OdDbLinetypeTableRecordPtr lt =
        add(db->getLinetypeTableId(), OdDbLinetypeTableRecord::createObject(), "KT_DASHED");
    OdDbLinetypeDash a, b;
    a.length = 0.5;
    b.length = -0.25;
    lt->setDashes({a, b});
    lt->setComments("Dashed __ __ __");
  }
  {
    OdDbLinetypeTableRecordPtr lt =
        add(db->getLinetypeTableId(), OdDbLinetypeTableRecord::createObject(), "KT_GAS");
    OdDbLinetypeDash a, t, g;
    a.length = 0.5;
    t.length = -0.2;
    // The flags say what the element carries: 2 goes with a text here, 4 goes with a shape number
    // in KT_TRACK below. The style must suit it, a text style here and a shape file record there.
    t.flags = 2;
    t.style = standard;
    t.scale = 0.1;
    t.offsetX = -0.1;
    t.offsetY = -0.05;
    t.text = "GAS";
    g.length = -0.25;
    lt->setDashes({a, t, g});
    lt->setComments("Gas ---- GAS ----");
  }
  // Declared outside the block because KT_TRACK needs the id. The shape file record gets no name,
  // so it can't be found with recordId() later and the id returned by the table is kept.
  OdDbObjectId shapes;
  {
    OdDbTextStyleTableRecordPtr s = OdDbTextStyleTableRecord::createObject();
    s->setIsShapeFile(true);
    s->setFileName("ltypeshp.shx");
    // Added straight to the table, since the add() helper would give the record a name.
    OdDbTextStyleTablePtr table = db->getTextStyleTableId().openObject(OdDb::kForWrite);
    shapes = table->add(s);
  }
  {
    OdDbLinetypeTableRecordPtr lt =
        add(db->getLinetypeTableId(), OdDbLinetypeTableRecord::createObject(), "KT_TRACK");
    OdDbLinetypeDash a, s, g;
    a.length = 0.25;
    s.length = -0.1;
    s.flags = 4;
    s.shapeNumber = 130;
    s.style = shapes;
    s.scale = 0.2;
    // A quarter turn, in radians.
    s.rotation = kPi / 2;
    g.length = -0.1;
    lt->setDashes({a, s, g});
  }
  db->loadLineTypeFile("HOT_WATER_SUPPLY", kt::test::sourcePath("data/linetypes/mm.lin"));
  // Looked up once and reused below by a layer, the dimension style, an entity and CELTYPE. One
  // wrongly written handle for this record would therefore show in several places.
  OdDbObjectId dashed = recordId(db, &OdDbDatabase::getLinetypeTableId, "KT_DASHED");

  // Layers with every property.
  auto layer = [&](const char* name) {
    return add(db->getLayerTableId(), OdDbLayerTableRecord::createObject(), name);
  };
  {
    OdDbLayerTableRecordPtr l = layer("KT_OFF");
    l->setColor(OdCmColor::fromIndex(3));
    l->setIsOff(true);
    // The dictionary has to be created before extensionDictionary() can give an id to open.
    l->createExtensionDictionary();
    OdDbDictionaryPtr xd = l->extensionDictionary().openObject(OdDb::kForWrite);
    OdDbXrecordPtr x = OdDbXrecord::createObject();
    // The xrecord is put into its dictionary first and filled afterwards. The objects and entities
    // below follow the same order: into the database, then the values.
    xd->setAt("KT_NOTE", x);
    x->setFromRbChain(OdResBuf::newRb(1, OdString("checked")));
  }
  layer("KT_FROZEN")->setIsFrozen(true);
  layer("KT_LOCKED")->setIsLocked(true);
  layer("KT_NOPLOT")->setIsPlottable(false);
  layer("KT_HIDDEN")->setIsHidden(true);
  // A true colour and not an index, so that both ways of storing a colour are written; KT_OFF and
  // KT_LW cover the index and the linetype reference.
  layer("KT_RGB")->setColor(OdCmColor::fromRGB(10, 20, 30));
  {
    OdDbLayerTableRecordPtr l = layer("KT_LW");
    l->setLineWeight(OdDb::kLnWt050);
    l->setLinetypeObjectId(dashed);
  }
  // Latin and Cyrillic letters in one name: it comes through only if the writer's text encoding
  // handles characters outside ASCII, in R2000 as well as in R2018.
  layer("Wände-Стены")->setColor(OdCmColor::fromIndex(5));
  layer("KT_ARROWS");

  // Text styles: TrueType, shape font with every flag, vertical, annotative.
  auto style = [&](const char* name, const char* font) {
    OdDbTextStyleTableRecordPtr s =
        add(db->getTextStyleTableId(), OdDbTextStyleTableRecord::createObject(), name);
    s->setFileName(font);
    return s;
  };
  style("KT_TTF", "arial.ttf")->setFont("Arial", true, true, 0, 34);
  {
    OdDbTextStyleTableRecordPtr s = style("KT_SHX", "romans.shx");
    s->setBigFontFileName("gbcbig.shx");
    s->setTextSize(2.5);
    s->setXScale(0.8);
    s->setObliquingAngle(15 * kPi / 180);
    s->setIsBackwards(true);
    s->setIsUpsideDown(true);
  }
  style("KT_VERT", "txt.shx")->setIsVertical(true);
  {
    OdDbTextStyleTableRecordPtr s = style("KT_ANNO", "txt.shx");
    odDbSetAnnotative(*s, true, false);
  }
  // Kept for the dimension style, the model space text and TEXTSTYLE, which all refer to this
  // style by id.
  OdDbObjectId shx = recordId(db, &OdDbDatabase::getTextStyleTableId, "KT_SHX");

  // Blocks: an arrow block with its entity on its own layer, a block with entities.
  OdDbObjectId arrow = kt::test::addBlock(db, "_KtArrow", "KT_ARROWS");
  OdDbObjectId block = kt::test::addBlock(db, "KT_BLOCK", "KT_LOCKED");
  {
    OdDbBlockTableRecordPtr b = block.openObject(OdDb::kForWrite);
    OdDbTextPtr t = OdDbText::createObject();
    b->appendOdDbEntity(t);
    t->setTextString("inside");
  }

  // A dimension style with many variables and references.
  {
    // This block depends on the steps before it: shx, arrow and dashed are ids of records that
    // must already exist. The plain numbers are mostly distinct, which helps to show a value
    // written under the wrong variable.
    OdDbDimStyleTableRecordPtr d =
        add(db->getDimStyleTableId(), OdDbDimStyleTableRecord::createObject(), "KT_ISO");
    d->setDimasz(2.5);
    d->setDimtxt(3.5);
    d->setDimexe(1.25);
    d->setDimexo(0.625);
    d->setDimgap(0.625);
    d->setDimdec(2);
    d->setDimtad(1);
    d->setDimdsep(44);
    d->setDimzin(8);
    d->setDimtxsty(shx);
    d->setDimblk(arrow);
    d->setDimldrblk(arrow);
    d->setDimclrd(OdCmColor::fromIndex(1));
    d->setDimlwd(OdDb::kLnWt025);
    // The bracket pair marks where the measured value goes, so a measurement of 12 reads as 12 mm.
    d->setDimpost("<> mm");
    d->setDimltype(dashed);
    d->setDimltex1(dashed);
    d->setDimfxlon(true);
    d->setDimfxl(2);
    d->setDimtfill(1);
    d->setDimjogang(0.5);
    d->setDimmzf(10);
  }

  // Entities of model space.
  {
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject(OdDb::kForWrite);
    OdDbTextPtr t = OdDbText::createObject();
    // Appended before its style and layer are set: a layer given by name can only be looked up in
    // a database, and the entity belongs to one from here on.
    ms->appendOdDbEntity(t);
    t->setTextString("Hello ÄЖ");
    t->setTextStyle(shx);
    t->setLayer("KT_LW");
    OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
    ms->appendOdDbEntity(ref);
    ref->setBlockTableRecord(block);
    ref->setLayer("KT_RGB");
    OdDbEntityPtr p = OdDbEntity::createObject();
    ms->appendOdDbEntity(p);
    p->setLinetype(dashed);
    p->setColor(OdCmColor::fromRGB(1, 2, 3));
    p->setLineWeight(OdDb::kLnWt035);
    // Extended data starts with the 1001 item that names the application; the string and the
    // integer after it belong to that name. The variable stays at the head of the chain while the
    // setNext calls extend it link by link.
    OdResBufPtr xd = OdResBuf::newRb(1001, OdString("KT_APP"));
    xd->setNext(OdResBuf::newRb(1000, OdString("payload")))
        ->setNext(OdResBuf::newRb(1070, 42));
    p->setXData(xd);
  }

  // Nested dictionaries and an xrecord with every kind of value.
  {
    OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
    OdDbDictionaryPtr root = OdDbDictionary::createObject();
    nod->setAt("KT_ROOT", root);
    OdDbDictionaryPtr inner = OdDbDictionary::createObject();
    root->setAt("KT_INNER", inner);
    OdDbXrecordPtr x = OdDbXrecord::createObject();
    inner->setAt("KT_REC", x);
    OdResBufPtr head = OdResBuf::newRb(1, OdString("text"));
    // A point and an object id have no short form here, so the item is made with its group code
    // alone and the value is set afterwards.
    OdResBufPtr pt = OdResBuf::newRb(10);
    pt->setPoint3d(OdGePoint3d(1, 2, 3));
    OdResBufPtr ref = OdResBuf::newRb(340);
    // A reference from inside an xrecord: it is written as a handle and must still lead to layer
    // KT_OFF when the file is read.
    ref->setObjectId(recordId(db, &OdDbDatabase::getLayerTableId, "KT_OFF"));
    head->setNext(OdResBuf::newRb(40, 2.5))->setNext(OdResBuf::newRb(70, 7))->setNext(pt)
        ->setNext(ref);
    x->setFromRbChain(head);
  }

  // Header variables.
  db->setCLAYER(recordId(db, &OdDbDatabase::getLayerTableId, "KT_LW"));
  // The header comes last because these variables hold ids of records made in the steps above.
  db->setCELTYPE(dashed);
  db->setTEXTSTYLE(shx);
  db->setDIMSTYLE(recordId(db, &OdDbDatabase::getDimStyleTableId, "KT_ISO"));
  db->setMEASUREMENT(OdDb::kMetric);
  db->setDimasz(2.5);
  // KT_ISO is not given this variable, so the 4 belongs to the header alone, while Dimasz just
  // above repeats the 2.5 of the style.
  db->setDimscale(4);
  db->setSysVar("STANDARDSVIOLATION", OdResBuf::newRb(OdResBuf::kRtInt16, 0));
}

// Common base of the tests that take a DXF version as their parameter. The check is in SetUp,
// where a skip also keeps the test body from running.
class DxfInteropTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    if (!haveEzdxf()) GTEST_SKIP() << kPython << " with ezdxf is not installed";
  }
};
// Two fixtures, one for each direction, because each has its own list of versions in the
// instantiations below.
class EzdxfReadsOursTest : public DxfInteropTest {};
class WeReadEzdxfsTest : public DxfInteropTest {};

TEST_P(EzdxfReadsOursTest, WithTheValuesSetAndNoAuditError) {
  std::string version = GetParam();
  // Neither buildDrawing nor writeDxfFile is told a version, so it comes from the starting
  // database: a template read from disk for R2000, a newly created one otherwise.
  OdDbDatabasePtr db = version == "R2000"
                           ? OdDbDatabase::readDxfFile(kt::test::dbDataPath("template_r2000.dxf"))
                           : OdDbDatabase::createObject();
  buildDrawing(db);
  // Checked before writing, so that a fault made while building is told apart from one that
  // appears only after the file is read back.
  for (const OdString& f : odDbCheckIntegrity(db)) ADD_FAILURE() << f.c_str();
  std::string dir = kt::test::scratchDir("DxfInteropTest." + version);
  std::string path = dir + "/api_" + version + ".dxf";
  db->writeDxfFile(path);

  // The script holds the expected values and reports through its exit code; what it prints becomes
  // the failure message. A change to buildDrawing that alters a value has to be matched there.
  Command r = run(std::string(kPython) + " " + script("check_api_drawing.py") + " " + path + " " +
              version);
  EXPECT_EQ(r.status, 0) << r.output;

  // Our own values come back too, STANDARDSVIOLATION among them.
  OdDbDatabasePtr back = OdDbDatabase::readDxfFile(path);
  EXPECT_EQ(back->getSysVar("STANDARDSVIOLATION")->getInt16(), 0);
  OdDbLayerTableRecordPtr hidden =
      recordId(back, &OdDbDatabase::getLayerTableId, "KT_HIDDEN").openObject();
  EXPECT_TRUE(hidden->isHidden());
  OdDbDimStyleTableRecordPtr ds =
      recordId(back, &OdDbDatabase::getDimStyleTableId, "KT_ISO").openObject();
  EXPECT_EQ(ds->dimmzf(), 10);
  // Follows the id to the record and compares its name, which shows that the written handle leads
  // to the right linetype and not just that some id is set.
  EXPECT_EQ(kt::test::recordName(ds->dimltype()), "KT_DASHED");
  for (const OdString& f : odDbCheckIntegrity(back)) ADD_FAILURE() << f.c_str();
}

// A second independent reader: LibreCAD prints the drawing headless.
TEST_P(EzdxfReadsOursTest, LibreCadPrintsIt) {
  // Skips on its own when the program is absent. The fixture has already skipped by then if ezdxf
  // is missing, so this test needs both installed.
  if (run("command -v librecad").status != 0) GTEST_SKIP() << "librecad is not installed";
  std::string version = GetParam();
  OdDbDatabasePtr db = version == "R2000"
                           ? OdDbDatabase::readDxfFile(kt::test::dbDataPath("template_r2000.dxf"))
                           : OdDbDatabase::createObject();
  buildDrawing(db);
  std::string dir = kt::test::scratchDir("DxfInteropTest.librecad." + version);
  std::string path = dir + "/api.dxf";
  db->writeDxfFile(path);
  // The offscreen platform plugin lets a Qt program start without a display, as on a build server.
  Command r = run("QT_QPA_PLATFORM=offscreen librecad dxf2pdf " + path);
  EXPECT_EQ(r.status, 0) << r.output;
  struct stat st {};
  // The PDF is expected beside the drawing under the same base name. A missing file ends the test
  // here, since its size would mean nothing.
  ASSERT_EQ(::stat((dir + "/api.pdf").c_str(), &st), 0) << r.output;
  // A clean exit alone does not show that anything was printed; the size limit rejects an empty or
  // nearly empty file.
  EXPECT_GT(st.st_size, 500) << r.output;
}

TEST_P(WeReadEzdxfsTest, WithTheValuesItWrote) {
  std::string version = GetParam();
  std::string dir = kt::test::scratchDir("DxfInteropTest.ezdxf." + version);
  std::string path = dir + "/ezdxf_" + version + ".dxf";
  Command r = run(std::string(kPython) + " " + script("write_ezdxf_drawing.py") + " " + path + " " +
              version);
  // Fatal, because without the file everything below would fail for the wrong reason.
  ASSERT_EQ(r.status, 0) << r.output;
  std::string bytes = kt::test::readFile(path);
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(path);
  // Compared inside EXPECT_TRUE so that a failure prints the message and not two whole drawings.
  // It runs before any object is opened, on a database that has only been read.
  EXPECT_TRUE(db->writeDxf() == bytes) << "an unchanged drawing writes back as read";

  OdDbLayerTableRecordPtr walls =
      recordId(db, &OdDbDatabase::getLayerTableId, "EZ_WALLS").openObject();
  ASSERT_FALSE(walls.isNull());
  EXPECT_EQ(walls->color(), OdCmColor::fromIndex(1));
  EXPECT_EQ(walls->linetypeName(), "EZ_DASHED");
  // The name above could match even if the reference led nowhere, so the id is checked as well.
  EXPECT_FALSE(walls->linetypeObjectId().isNull());
  OdDbLayerTableRecordPtr off = recordId(db, &OdDbDatabase::getLayerTableId, "EZ_OFF").openObject();
  EXPECT_TRUE(off->isOff());
  // DXF marks a layer as off by negating its colour number: 4 is stored as -4. The reader has to
  // split this into the flag and the positive index.
  EXPECT_EQ(off->color(), OdCmColor::fromIndex(4)) << "an off layer keeps its colour";
  EXPECT_TRUE(OdDbLayerTableRecordPtr(
                  recordId(db, &OdDbDatabase::getLayerTableId, "EZ_FROZEN").openObject())
                  ->isFrozen());
  EXPECT_TRUE(OdDbLayerTableRecordPtr(
                  recordId(db, &OdDbDatabase::getLayerTableId, "EZ_LOCKED").openObject())
                  ->isLocked());
  OdDbLinetypeTableRecordPtr lt =
      recordId(db, &OdDbDatabase::getLinetypeTableId, "EZ_DASHED").openObject();
  ASSERT_EQ(lt->numDashes(), 2);
  // Exact comparison works for numbers read directly from text. The pattern length gets a
  // tolerance, as 0.6 + 0.3 does not give exactly 0.9 in binary, and so does the angle below,
  // which is converted from degrees.
  EXPECT_EQ(lt->dashLengthAt(0), 0.6);
  EXPECT_EQ(lt->dashLengthAt(1), -0.3);
  EXPECT_NEAR(lt->patternLength(), 0.9, 1e-12);
  EXPECT_EQ(lt->comments(), "EZ dashed");
  OdDbTextStyleTableRecordPtr st =
      recordId(db, &OdDbDatabase::getTextStyleTableId, "EZ_STYLE").openObject();
  EXPECT_EQ(st->fileName(), "romans.shx");
  EXPECT_EQ(st->xScale(), 0.75);
  EXPECT_NEAR(st->obliquingAngle(), 10 * kPi / 180, 1e-12);
  OdDbDimStyleTableRecordPtr ds =
      recordId(db, &OdDbDatabase::getDimStyleTableId, "EZ_DIM").openObject();
  EXPECT_EQ(ds->dimasz(), 3.0);
  EXPECT_EQ(ds->dimtxt(), 2.0);
  if (version != "R12") {  // R12 has neither group
    EXPECT_EQ(ds->dimdec(), 3);
    EXPECT_EQ(kt::test::recordName(ds->dimtxsty()), "EZ_STYLE");
  }

  // Entities and their references.
  OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject();
  // Layer name by entity type. A later entity of the same type overwrites an earlier one, and a
  // type that never turned up yields an empty string, which fails the comparison below.
  std::map<std::string, std::string> layers;
  for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step()) {
    OdDbEntityPtr e = it->entity();
    layers[e->dxfName().utf8()] = e->layer().utf8();
    // The cast gives null for other entity types, so these checks are passed over if no text
    // exists. The lookups after the loop make up for that by requiring TEXT and INSERT to have
    // been seen.
    if (OdDbTextPtr t = OdDbText::cast(e)) {
      EXPECT_EQ(t->textString(), "EZ text ÄÖ");
      EXPECT_EQ(kt::test::recordName(t->textStyle()), "EZ_STYLE");
    }
    if (OdDbBlockReferencePtr ref = OdDbBlockReference::cast(e)) {
      EXPECT_EQ(kt::test::recordName(ref->blockTableRecord()), "EZ_BLOCK");
    }
  }
  EXPECT_EQ(layers["TEXT"], "EZ_WALLS");
  EXPECT_EQ(layers["LINE"], "EZ_OFF");
  EXPECT_EQ(layers["INSERT"], "EZ_WALLS");
  // R12 has neither MTEXT entities nor the dictionaries and xrecords, so these are looked for in
  // the newer versions only.
  if (version != "R12") {
    EXPECT_EQ(layers["MTEXT"], "EZ_WALLS");
    OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().openObject();
    OdDbDictionaryPtr dict = nod->getAt("EZ_DATA", OdDb::kForRead);
    ASSERT_FALSE(dict.isNull());
    OdDbXrecordPtr x = dict->getAt("EZ_RECORD", OdDb::kForRead);
    ASSERT_FALSE(x.isNull());
    OdResBufPtr rb = x->rbChain();
    ASSERT_FALSE(rb.isNull());
    EXPECT_EQ(rb->getString(), "ezdxf value");
    // The order of the chain matters: the string comes first and the number is the item after it.
    EXPECT_EQ(rb->next()->getDouble(), 1.5);
  }
  EXPECT_EQ(kt::test::recordName(db->getCLAYER()), "EZ_WALLS");
  EXPECT_EQ(db->getDimscale(), 2.0);
  for (const OdString& f : odDbCheckIntegrity(db)) ADD_FAILURE() << f.c_str();
}

// Re-pointing every user of a record to another leaves ezdxf's audit with nothing new: the
// names and handles written are the ones it resolves.
TEST(RedirectInteropTest, EzdxfAuditsNothingNew) {
  if (!haveEzdxf()) GTEST_SKIP() << kPython << " with ezdxf is not installed";
  // One redirection: the drawing, the table as a pointer to the getter that returns its id, and
  // the record whose users are moved. The same getter finds both the old and the new record.
  struct Case {
    const char* file;  // under tests/data
    OdDbObjectId (OdDbDatabase::*table)() const;
    const char* from;
  };
  const Case cases[] = {
      {"db/entities_refs_r2018.dxf", &OdDbDatabase::getLayerTableId, "0"},
      {"db/entities_refs_r2018.dxf", &OdDbDatabase::getTextStyleTableId,
       "OpenSansCondensed-Light"},
      {"db/entities_refs_r2018.dxf", &OdDbDatabase::getDimStyleTableId, "EZDXF"},
      {"db/dimstyle_xdata_r2000.dxf", &OdDbDatabase::getLinetypeTableId, "Continuous"},
      {"db/xref_r2018.dxf", &OdDbDatabase::getLayerTableId, "0"},
      {"corpus/ezdxf/POLI-ALL210_12.DXF", &OdDbDatabase::getLayerTableId, "T-2DPLINE-ALL"},
  };
  std::string dir = kt::test::scratchDir("RedirectInteropTest");
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + c.from);
    std::string path = kt::test::sourcePath(std::string("tests/data/") + c.file);
    OdDbDatabasePtr db = OdDbDatabase::readDxfFile(path);
    OdDbObjectId from = recordId(db, c.table, c.from);
    ASSERT_FALSE(from.isNull());
    // Standard serves as the target for text and dimension styles. For layers and linetypes the
    // next two lines replace it with a fresh record, so that source and target are always in the
    // same table.
    OdDbObjectId to = recordId(db, c.table, "Standard");
    if (c.table == &OdDbDatabase::getLayerTableId) to = kt::test::addLayer(db, "KT_TO");
    if (c.table == &OdDbDatabase::getLinetypeTableId) to = kt::test::addLinetype(db, "KT_TO");
    // At least one user must have moved; otherwise the file would be written as it was and the
    // audits would agree without testing anything.
    EXPECT_GT(db->redirectUsers(from, to), 0);
    for (const OdString& f : odDbCheckIntegrity(db)) ADD_FAILURE() << f.c_str();
    // Numbered, because several cases start from the same drawing and would otherwise overwrite
    // each other's output.
    std::string out = dir + "/redirected_" + std::to_string(n++) + ".dxf";
    db->writeDxfFile(out);
    std::string audit = std::string(kPython) + " " + script("audit_messages.py") + " ";
    // The source drawing is audited too, and only the difference counts: messages it already
    // causes are accepted, while one added or lost by the redirection fails the comparison.
    Command before = run(audit + path), after = run(audit + out);
    ASSERT_EQ(before.status, 0) << before.output;
    ASSERT_EQ(after.status, 0) << after.output;
    EXPECT_EQ(after.output, before.output);
  }
}

// Both tests of this fixture run for each version, which makes four runs.
INSTANTIATE_TEST_SUITE_P(Versions, EzdxfReadsOursTest, ::testing::Values("R2018", "R2000"));
// R12 is covered in this direction only, which is why the reading test has branches for it.
INSTANTIATE_TEST_SUITE_P(Versions, WeReadEzdxfsTest, ::testing::Values("R2018", "R2000", "R12"));

TEST(DxfInteropColourTest, TheIndexPaletteIsTheOneEzdxfReads) {
  if (!haveEzdxf()) GTEST_SKIP() << kPython << " with ezdxf is not installed";
  // Prints one line of red, green and blue per index, in order from 1 to 255.
  Command r = run(std::string(kPython) +
                  " -c 'from ezdxf.colors import aci2rgb\n"
                  "for i in range(1, 256): print(\"%d %d %d\" % tuple(aci2rgb(i)))'");
  ASSERT_EQ(r.status, 0) << r.output;
  std::istringstream lines(r.output);
  // Indexes 0 and 256 are left out: they mean by block and by layer and have no colour of their
  // own.
  for (int i = 1; i <= 255; ++i) {
    unsigned red = 0, green = 0, blue = 0;
    // Fatal when a line is missing or is not three numbers, since all later indexes would then be
    // compared with the wrong colours.
    ASSERT_TRUE(lines >> red >> green >> blue) << i;
    // The parts are packed with red highest: index 1 is pure red, 255 0 0, which gives 0xFF0000.
    // lookUpRGB must return the same 24 bits with nothing above them.
    EXPECT_EQ((red << 16) | (green << 8) | blue, OdCmEntityColor::lookUpRGB(i)) << "index " << i;
  }
}

}  // namespace
