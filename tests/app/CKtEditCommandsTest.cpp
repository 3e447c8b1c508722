// Style, file and editing commands: -STYLE, -DIMSTYLE, -LINETYPE, SETVAR, RENAME, PURGE,
// INSERT, OPEN, SAVEAS, QSAVE and CLOSE.
#include "AppTestSupport.h"

#include "db/DbIntegrityCheck.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbDimension.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbTextStyleTableRecord.h"
#include "kernel/CKtCommand.h"
#include "kernel/CKtSystemServices.h"
#include "kernel/CKtUtils.h"
#include "support/TestData.h"

#include <QFileInfo>

#include <cmath>

namespace {

using kt::test::AppTest;
using EditCommandsTest = AppTest;

// Runs the style, editing and file commands as a user would, by name with a list of answers, and
// then checks the status, the log and the records in the drawing. The steps of a test build on one
// another: what one command creates, the next one changes, purges or saves, so their order
// matters. The fixture renews doc and db after each run, so ids taken before a CLOSE or OPEN
// belong to the earlier document. A null id from recordOf or layer means the table has no such
// name, and many checks rest on that.
OdDbObjectId recordOf(const OdDbObjectId& tableId, const char* name) {
  OdSmartPtr<OdDbSymbolTable> t = OdDbSymbolTable::cast(tableId.openObject());
  return t->getAt(name);
}

QString sample(const char* name) {
  return QString::fromStdString(kt::test::sourcePath(std::string("data/samples/") + name));
}

// Reads the sample separately and counts its model space, so that INSERT is measured against the
// file itself and not against a fixed number.
int sampleEntities() {
  OdDbDatabasePtr sampleDb =
      OdDbDatabase::readDxfFile(CKtString(sample("office-drawing.dxf")).toOdString());
  OdDbBlockTableRecordPtr model =
      OdDbBlockTableRecord::cast(sampleDb->getModelSpaceId().openObject());
  int n = 0;
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) ++n;
  return n;
}

TEST_F(EditCommandsTest, StyleCreatesAndChangesATextStyleAndEmptyAnswersKeepValues) {
  // The answers are name, font file, height, width factor, obliquing angle, backwards, upside
  // down, vertical and annotative. The empty one leaves vertical at its default, which check()
  // expects to be off.
  ASSERT_EQ(run("-STYLE", {"TITLE", "romans.shx", "2.5", "0.8", "15", "No", "Yes", "", "Yes"}),
            kKtCmdNormal)
      << log.all().toStdString();
  OdDbObjectId id = recordOf(db->getTextStyleTableId(), "TITLE");
  auto check = [&] {
    OdDbTextStyleTableRecordPtr s = OdDbTextStyleTableRecord::cast(id.openObject());
    EXPECT_EQ(s->fileName(), "romans.shx");
    EXPECT_DOUBLE_EQ(s->textSize(), 2.5);
    EXPECT_DOUBLE_EQ(s->xScale(), 0.8);
    // The command takes degrees and the record holds radians, so 15 becomes about 0.2618.
    EXPECT_NEAR(s->obliquingAngle(), 15 * M_PI / 180, 1e-12);
    EXPECT_FALSE(s->isBackwards());
    EXPECT_TRUE(s->isUpsideDown());
    EXPECT_FALSE(s->isVertical());
    EXPECT_TRUE(CKtObjectAnnotationContext::IsAnnotative(id));
    EXPECT_EQ(db->getTEXTSTYLE(), id);
  };
  check();
  // The first run made TITLE current, so nine empty answers go through the same style and must
  // leave all its values alone.
  EXPECT_EQ(run("-STYLE", {"", "", "", "", "", "", "", "", ""}), kKtCmdNormal)
      << "the current style is the default name";
  check();
  EXPECT_EQ(run("-STYLE", {"TITLE", "", "-1"}), kKtCmdError) << "a negative height";
  EXPECT_EQ(run("-STYLE", {"TITLE", "", "", "", "89"}), kKtCmdError) << "obliquing beyond 85";
}

TEST_F(EditCommandsTest, DimStyleSavesAndRestoresTheDimensionVariables) {
  ASSERT_EQ(run("SETVAR", {"DIMASZ", "0.5"}), kKtCmdNormal) << log.all().toStdString();
  ASSERT_EQ(run("-DIMSTYLE", {"S", "ARCH"}), kKtCmdNormal) << log.all().toStdString();
  OdDbObjectId arch = recordOf(db->getDimStyleTableId(), "ARCH");
  ASSERT_FALSE(arch.isNull());
  EXPECT_DOUBLE_EQ(OdDbDimStyleTableRecord::cast(arch.openObject())->dimasz(), 0.5);
  EXPECT_EQ(db->getDIMSTYLE(), arch);

  // Changes the drawing's variable only. ARCH still holds 0.5, which gives the declined save and
  // the later restore a difference to show.
  run("SETVAR", {"DIMASZ", "3"});
  EXPECT_EQ(run("-DIMSTYLE", {"Save", "ARCH", "No"}), kKtCmdNormal);
  EXPECT_DOUBLE_EQ(OdDbDimStyleTableRecord::cast(arch.openObject())->dimasz(), 0.5)
      << "declining to redefine keeps the style";
  // Leaves ARCH first, so that restoring it is a real switch; the lower-case answers after it show
  // that keyword and style name ignore case.
  EXPECT_EQ(run("-DIMSTYLE", {"R", "Standard"}), kKtCmdNormal);
  EXPECT_EQ(run("-DIMSTYLE", {"restore", "arch"}), kKtCmdNormal);
  EXPECT_DOUBLE_EQ(db->getDimasz(), 0.5);
  EXPECT_EQ(run("-DIMSTYLE", {"R", "NOPE"}), kKtCmdError);
  EXPECT_EQ(run("SETVAR", {"NOSUCHVAR", "1"}), kKtCmdError);
  EXPECT_EQ(run("SETVAR", {"DIMASZ", "big"}), kKtCmdError);
}

TEST_F(EditCommandsTest, LinetypeLoadsFromTheHostFileOrAGivenFile) {
  // One load takes several names separated by commas, and the empty file answer stands for the
  // host's own linetype file.
  EXPECT_EQ(run("-LINETYPE", {"L", "DASHED,CENTER", "", ""}), kKtCmdNormal)
      << log.all().toStdString();
  EXPECT_FALSE(recordOf(db->getLinetypeTableId(), "CENTER").isNull());
  EXPECT_EQ(run("-LINETYPE", {"L", "NOT_IN_FILE", "", ""}), kKtCmdError);
  EXPECT_EQ(run("-LINETYPE", {"L", "X", "/nowhere/x.lin", ""}), kKtCmdError);
  EXPECT_TRUE(log.contains("Cannot find the linetype file"));
  // DASHED is in the drawing from the first load, so this step only has to make it current.
  EXPECT_EQ(run("-LINETYPE", {"S", "DASHED", ""}), kKtCmdNormal);
  EXPECT_EQ(db->getCELTYPE(), recordOf(db->getLinetypeTableId(), "DASHED"));
}

TEST_F(EditCommandsTest, RenameKeepsTheNamesADrawingNeeds) {
  run("-LAYER", {"N", "OLD", ""});
  // The rows run in order on one drawing. The first turns OLD into NEW, and the taken and bad-name
  // rows need NEW to exist; placed ahead of it they would fail merely for want of the layer.
  struct Case {
    const char* id;
    QStringList answers;
    int status;
  } cases[] = {
      {"layer", {"LA", "OLD", "NEW"}, kKtCmdNormal},
      {"text-style", {"S", "Standard", "Body"}, kKtCmdNormal},
      {"dimension-style", {"D", "Standard", "Main"}, kKtCmdNormal},
      {"layer-zero", {"LA", "0", "Zero"}, kKtCmdError},
      {"continuous", {"LT", "Continuous", "Solid"}, kKtCmdError},
      {"model-space", {"B", "*Model_Space", "Model"}, kKtCmdError},
      {"taken", {"LA", "NEW", "0"}, kKtCmdError},
      {"bad-name", {"LA", "NEW", "a|b"}, kKtCmdError},
      {"missing", {"LA", "GHOST", "X"}, kKtCmdError},
      {"unknown-type", {"Material", "X", "Y"}, kKtCmdError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(run("RENAME", c.answers), c.status);
  }
  // Also shows that the two refused renames of NEW left its name alone.
  EXPECT_FALSE(layer("NEW").isNull());
  EXPECT_FALSE(recordOf(db->getTextStyleTableId(), "Body").isNull());
  EXPECT_FALSE(recordOf(db->getDimStyleTableId(), "Main").isNull());
}

TEST_F(EditCommandsTest, PurgeErasesUnusedRecordsOnly) {
  // N creates three layers at once, while M creates CURRENT and makes it the current layer.
  run("-LAYER", {"N", "UNUSED1,UNUSED2,KEEP", "M", "CURRENT", ""});
  EXPECT_EQ(run("PURGE", {"LA", "UNUSED1"}), kKtCmdNormal);
  EXPECT_TRUE(layer("UNUSED1").isNull());
  EXPECT_FALSE(layer("UNUSED2").isNull());
  // An empty name stands for all unused layers, so UNUSED2 and KEEP both go; the name KEEP gives
  // no protection.
  EXPECT_EQ(run("PURGE", {"LAyers", ""}), kKtCmdNormal);
  EXPECT_TRUE(layer("UNUSED2").isNull());
  EXPECT_TRUE(layer("KEEP").isNull());
  EXPECT_FALSE(layer("0").isNull());
  EXPECT_FALSE(layer("CURRENT").isNull()) << "the current layer stays";
  EXPECT_TRUE(odDbCheckIntegrity(db).empty());
}

TEST_F(EditCommandsTest, InsertBringsTheOtherDrawingsRecordsAndAReferenceToIt) {
  // Made beforehand in colour 1, so that the sample's own A-WALL meets a layer of the same name.
  run("-LAYER", {"N", "A-WALL", "C", "1", "A-WALL", ""});
  ASSERT_EQ(run("INSERT", {sample("office-drawing.dxf"), ""}), kKtCmdNormal)
      << log.all().toStdString();
  // The empty second answer leaves the block with the file's name without its extension.
  OdDbObjectId block = recordOf(db->getBlockTableId(), "office-drawing");
  ASSERT_FALSE(block.isNull());
  int entities = 0;
  OdDbBlockTableRecordPtr def = OdDbBlockTableRecord::cast(block.openObject());
  for (OdDbObjectIteratorPtr it = def->newIterator(); !it->done(); it->step()) ++entities;
  EXPECT_EQ(entities, sampleEntities()) << "every entity of the drawing's model space";
  for (const char* name : {"a-door", "A-GLAZ", "S-GRID"}) {
    EXPECT_FALSE(layer(name).isNull()) << name;
  }
  EXPECT_EQ(OdDbLayerTableRecord::cast(layer("A-WALL").openObject())->color().colorIndex(), 1)
      << "a layer the drawing has keeps its own properties";
  int references = 0;
  OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject());
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    OdDbBlockReferencePtr ref = OdDbBlockReference::cast(it->entity());
    // The cast gives null for an entity that is not a block reference, so that is tested before
    // the block is compared.
    if (!ref.isNull() && ref->blockTableRecord() == block) ++references;
  }
  EXPECT_EQ(references, 1);
  EXPECT_TRUE(odDbCheckIntegrity(db).empty());

  // A block name already in use is no error: the command ends normally and mentions it in the log.
  EXPECT_EQ(run("INSERT", {sample("office-drawing.dxf"), "office-drawing"}), kKtCmdNormal);
  EXPECT_TRUE(log.contains("already defined"));
  EXPECT_EQ(run("INSERT", {"/nowhere/x.dxf", ""}), kKtCmdError);

  // The result survives a save and a new reading.
  ASSERT_EQ(run("SAVEAS", {dir + "/inserted"}), kKtCmdNormal) << log.all().toStdString();
  // The path was given without an extension, and SAVEAS added .dxf.
  OdDbDatabasePtr back = OdDbDatabase::readDxfFile(CKtString(dir + "/inserted.dxf").toOdString());
  EXPECT_FALSE(recordOf(back->getBlockTableId(), "office-drawing").isNull());
  EXPECT_TRUE(odDbCheckIntegrity(back.get()).empty());
}

TEST_F(EditCommandsTest, FilesAreSavedAsDxfAndOpenedAgain) {
  run("-LAYER", {"N", "SAVED", ""});
  EXPECT_TRUE(doc->isModified());
  // The extension is refused before anything is written, so no plan.dwg may exist afterwards.
  EXPECT_EQ(run("SAVEAS", {dir + "/plan.dwg"}), kKtCmdError);
  EXPECT_TRUE(log.contains("saved as DXF"));
  EXPECT_FALSE(QFileInfo::exists(dir + "/plan.dwg"));
  // Saving under a new name also moves the document to that path and title and clears its modified
  // state.
  ASSERT_EQ(run("SAVEAS", {dir + "/plan"}), kKtCmdNormal);
  EXPECT_EQ(doc->fileName().toQString(), dir + "/plan.dxf");
  EXPECT_EQ(doc->title().toUtf8(), "plan.dxf");
  EXPECT_FALSE(doc->isModified());
  // Created after SAVEAS, so it can be in the file opened below only if QSAVE wrote it.
  run("-LAYER", {"N", "LATER", ""});
  ASSERT_EQ(run("QSAVE"), kKtCmdNormal);

  EXPECT_EQ(run("CLOSE"), kKtCmdNormal) << "nothing to save: no question";
  EXPECT_EQ(run("OPEN", {dir + "/plan.dxf"}), kKtCmdNormal);
  EXPECT_FALSE(layer("LATER").isNull());
  run("-LAYER", {"N", "UNSAVED", ""});
  // With no answer to the question about saving, the command is cancelled. run has just fetched
  // doc again, so a pointer that is not null means a document is still open.
  EXPECT_EQ(run("CLOSE"), kKtCmdCancelled) << "the question needs an answer";
  EXPECT_NE(doc, nullptr);
  // Declining to save drops the UNSAVED layer, as opening the file again shows.
  EXPECT_EQ(run("CLOSE", {"No"}), kKtCmdNormal);
  EXPECT_EQ(run("OPEN", {dir + "/plan.dxf"}), kKtCmdNormal);
  EXPECT_TRUE(layer("UNSAVED").isNull());

  // The length is given because the content has null bytes: six characters, two nulls and one more
  // byte make 9, whereas a plain literal would stop after AC1027.
  kt::test::writeFile((dir + "/binary.dwg").toStdString(), std::string("AC1027\0\0\x01", 9));
  EXPECT_EQ(run("OPEN", {dir + "/binary.dwg"}), kKtCmdError);
  EXPECT_TRUE(log.contains("must be saved as DXF"));
}

}  // namespace
