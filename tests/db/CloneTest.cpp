// Tests of copying records between drawings: what each record brings along, duplicate
// names, code pages, and an object taking another's place.
#include "DbTestSupport.h"
#include "support/TestData.h"

#include "db/DbIntegrityCheck.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbEntity.h"
#include "db/OdDbIdMapping.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbTextStyleTableRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using kt::test::addBlock;
using kt::test::addLayer;
using kt::test::addLinetype;
using kt::test::addTextStyle;
using kt::test::raisedBy;
using kt::test::recordId;

// Each finding becomes its own non-fatal failure, so a test lists all the problems the check
// reports and then carries on. A drawing without findings adds nothing. Most tests call this last,
// on the destination, after their own detailed checks.
void expectSound(OdDbDatabase* db) {
  for (const OdString& f : odDbCheckIntegrity(db)) ADD_FAILURE() << f.c_str();
}

// Clones one record of `src` into the matching table of `dst`; the id of the copy.
OdDbObjectId cloneInto(OdDbDatabase* src, OdDbObjectId id, OdDbDatabase* dst,
                       OdDbObjectId (OdDbDatabase::*table)() const,
                       OdDb::DuplicateRecordCloning drc = OdDb::kDrcIgnore) {
  // The mapping is made for the destination drawing and filled by the clone call. The target table
  // comes from a pointer to a member function, so one helper serves layers, styles, linetypes and
  // blocks alike.
  OdDbIdMapping map(dst);
  OdDbObjectIdArray ids{id};
  src->wblockCloneObjects(ids, (dst->*table)(), map, drc);
  // A pair starts with only the source id; compute() looks it up in the map and fills in the id it
  // was mapped to. With kDrcIgnore or kDrcReplace that may be a record the destination had before,
  // so a returned id does not prove that a new record was made.
  OdDbIdPair pair(id);
  EXPECT_TRUE(map.compute(pair));
  EXPECT_EQ(pair.value().database(), dst);
  return pair.value();
}

// The drawing after a save and a new read: what another program would find.
OdDbDatabasePtr reread(OdDbDatabase* db) {
  // Writing to DXF text and parsing it again drops everything that lived only in memory. The
  // result is a separate database: ids from `db` mean nothing in it, so callers look records up by
  // name or compare handles.
  OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
  expectSound(back);
  return back;
}

class CloneTest : public ::testing::Test {
 protected:
  // Every test starts with two new, separate drawings, so a record found in `dst` beyond what a
  // new drawing holds was put there by the test itself or came along with a clone.
  void SetUp() override {
    src = OdDbDatabase::createObject();
    dst = OdDbDatabase::createObject();
  }
  OdDbDatabasePtr src, dst;
};

// Only the linetype is passed to the clone. The text style is reached through the second dash
// element, so its presence in `dst` shows that references inside the dash list are followed too.
TEST_F(CloneTest, ALinetypeBringsTheTextStyleOfItsTextElements) {
  OdDbObjectId style = addTextStyle(src, "LT_TEXT_STYLE", "romans.shx");
  OdDbObjectId lt = addLinetype(src, "GAS");
  {
    // The inner block drops the pointer opened for write before the clone reads the same record.
    // The other tests set up their records in the same way.
    OdDbLinetypeTableRecordPtr rec = lt.openObject(OdDb::kForWrite);
    OdDbLinetypeDash dash, text, gap;
    dash.length = 0.5;
    text.length = -0.2;
    text.flags = 2;
    text.style = style;
    text.text = "GAS";
    text.scale = 0.1;
    gap.length = -0.25;
    rec->setDashes({dash, text, gap});
    rec->setComments("Gas line ---- GAS ----");
  }
  OdDbObjectId copy = cloneInto(src, lt, dst, &OdDbDatabase::getLinetypeTableId);
  OdDbObjectId copiedStyle = recordId(dst, &OdDbDatabase::getTextStyleTableId, "LT_TEXT_STYLE");
  // This has to be an ASSERT: the style is opened further down, and a null id would leave nothing
  // to look at.
  ASSERT_FALSE(copiedStyle.isNull());
  OdDbLinetypeTableRecordPtr rec = copy.openObject();
  EXPECT_EQ(rec->getName(), "GAS");
  EXPECT_EQ(rec->comments(), "Gas line ---- GAS ----");
  ASSERT_EQ(rec->numDashes(), 3);
  // The reference must be the id of the style in `dst`. A copied but unmapped id would still point
  // into `src`.
  EXPECT_EQ(rec->dashes()[1].style, copiedStyle);
  EXPECT_EQ(rec->textAt(1), "GAS");
  // The length counts gaps by their absolute value: 0.5 + 0.2 + 0.25 = 0.95. The sum of the signed
  // values would be 0.05.
  EXPECT_NEAR(rec->patternLength(), 0.95, 1e-12);
  OdDbTextStyleTableRecordPtr s = copiedStyle.openObject();
  EXPECT_EQ(s->fileName(), "romans.shx");
  expectSound(dst);
  reread(dst);
}

// The layer is the only record asked for; its linetype must follow and be referred to by its new
// id. Colour and lock state are set to values checked afterwards, so a copy that took only name
// and linetype would fail.
TEST_F(CloneTest, ALayerBringsItsLinetype) {
  OdDbObjectId lt = addLinetype(src, "HIDDEN_KT");
  OdDbObjectId layer = addLayer(src, "Hidden Edges");
  {
    OdDbLayerTableRecordPtr rec = layer.openObject(OdDb::kForWrite);
    rec->setLinetypeObjectId(lt);
    rec->setColor(OdCmColor::fromIndex(3));
    rec->setIsLocked(true);
  }
  OdDbObjectId copy = cloneInto(src, layer, dst, &OdDbDatabase::getLayerTableId);
  OdDbLayerTableRecordPtr rec = copy.openObject();
  OdDbObjectId copiedLt = rec->linetypeObjectId();
  ASSERT_FALSE(copiedLt.isNull());
  // A non-null id is not enough, since an id left over from `src` would pass that test and also
  // give the right name. The owning database tells the two apart.
  EXPECT_EQ(copiedLt.database(), dst.get());
  EXPECT_EQ(kt::test::recordName(copiedLt), "HIDDEN_KT");
  EXPECT_EQ(rec->color(), OdCmColor::fromIndex(3));
  EXPECT_TRUE(rec->isLocked());
  expectSound(dst);
}

TEST_F(CloneTest, ATextStyleKeepsItsFontDescription) {
  OdDbObjectId style = addTextStyle(src, "Notes", "arial.ttf");
  {
    OdDbTextStyleTableRecordPtr rec = style.openObject(OdDb::kForWrite);
    rec->setFont("Arial", true, true, 0, 34);
    rec->setXScale(0.8);
  }
  OdDbObjectId copy = cloneInto(src, style, dst, &OdDbDatabase::getTextStyleTableId);
  OdDbTextStyleTableRecordPtr rec = copy.openObject();
  OdString face;
  // The start values differ from the ones expected, so a font() that left an argument untouched
  // would be noticed. The character set is read because the call needs the argument, but it is not
  // compared.
  bool bold = false, italic = false;
  int charset = -1, pitch = -1;
  rec->font(face, bold, italic, charset, pitch);
  EXPECT_EQ(face, "Arial");
  EXPECT_TRUE(bold);
  EXPECT_TRUE(italic);
  EXPECT_EQ(pitch, 34);
  EXPECT_EQ(rec->xScale(), 0.8);
  expectSound(dst);
}

// The chain here is two steps long: the dimension style refers to an arrow block, and the entity
// inside that block lies on ARROW_LAYER. Nothing but the style is passed to the clone, so block,
// entity and layer must all be found by following references.
TEST_F(CloneTest, ADimensionStyleBringsItsStylesArrowBlocksAndTheirLayers) {
  OdDbObjectId text = addTextStyle(src, "DIM_TEXT");
  addLayer(src, "ARROW_LAYER");
  OdDbObjectId arrow = addBlock(src, "_KtTick", "ARROW_LAYER");
  OdDbObjectId lt = addLinetype(src, "DIM_CENTER");
  OdDbObjectId ds = kt::test::addDimStyle(src, "KT-ISO");
  {
    OdDbDimStyleTableRecordPtr rec = ds.openObject(OdDb::kForWrite);
    rec->setDimtxsty(text);
    // The same block is set for two variables on purpose. The clone has to map both to one copy,
    // which the comparison of dimblk() and dimldrblk() checks below.
    rec->setDimblk(arrow);
    rec->setDimldrblk(arrow);
    rec->setDimltype(lt);
    rec->setDimasz(2.5);
  }
  OdDbObjectId copy = cloneInto(src, ds, dst, &OdDbDatabase::getDimStyleTableId);
  OdDbDimStyleTableRecordPtr rec = copy.openObject();
  EXPECT_EQ(rec->dimasz(), 2.5);
  // The four references are checked alike: each must be set and belong to `dst`. The ASSERT guards
  // the openings by id that follow.
  for (OdDbObjectId ref : {rec->dimtxsty(), rec->dimblk(), rec->dimldrblk(), rec->dimltype()}) {
    ASSERT_FALSE(ref.isNull());
    EXPECT_EQ(ref.database(), dst.get());
  }
  EXPECT_EQ(rec->dimblk(), rec->dimldrblk());
  EXPECT_EQ(kt::test::recordName(rec->dimtxsty()), "DIM_TEXT");
  EXPECT_EQ(kt::test::recordName(rec->dimltype()), "DIM_CENTER");
  OdDbBlockTableRecordPtr block = rec->dimblk().openObject();
  EXPECT_EQ(block->getName(), "_KtTick");
  // addBlock put one entity into the source block. A count of 0 would mean that only the block
  // record came over, a count of 2 that its contents were copied twice, for instance once for each
  // of the two references.
  int entities = 0;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    ++entities;
    EXPECT_EQ(it->entity()->layer(), "ARROW_LAYER");
  }
  EXPECT_EQ(entities, 1);
  EXPECT_FALSE(recordId(dst, &OdDbDatabase::getLayerTableId, "ARROW_LAYER").isNull());
  expectSound(dst);
  OdDbDatabasePtr back = reread(dst);
  // The record is found by name because the reread drawing has ids of its own. The arrow must
  // still resolve to its block after the reference has gone through the file.
  OdDbDimStyleTableRecordPtr again =
      recordId(back, &OdDbDatabase::getDimStyleTableId, "KT-ISO").openObject();
  EXPECT_EQ(kt::test::recordName(again->dimblk()), "_KtTick");
}

// The two layers differ in case, \"Shared\" against \"SHARED\", so all three modes also show that
// names are matched without regard to case. Colour 1 marks the source's data and colour 5 the
// destination's. The order matters: ignoring is checked while colour 5 is still there, and
// replacing comes last because it overwrites it.
TEST_F(CloneTest, DuplicateNamesAreKeptReplacedOrMangledAsAsked) {
  OdDbObjectId theirs = addLayer(src, "Shared");
  {
    OdDbLayerTableRecordPtr rec = theirs.openObject(OdDb::kForWrite);
    rec->setColor(OdCmColor::fromIndex(1));
  }
  OdDbObjectId ours = addLayer(dst, "SHARED");
  {
    OdDbLayerTableRecordPtr rec = ours.openObject(OdDb::kForWrite);
    rec->setColor(OdCmColor::fromIndex(5));
  }
  // An entity of the destination refers to the layer while records are added beside it and its own
  // data is replaced; the soundness check at the end covers that reference.
  kt::test::addEntity(dst, "SHARED");

  // Ignore: the existing record stands for the copy.
  {
    // cloneInto would give back only the id. Here the pair itself is needed, because isCloned()
    // tells a record that was merely matched from one that was copied.
    OdDbIdMapping map(dst);
    OdDbObjectIdArray ids{theirs};
    src->wblockCloneObjects(ids, dst->getLayerTableId(), map, OdDb::kDrcIgnore);
    OdDbIdPair pair(theirs);
    ASSERT_TRUE(map.compute(pair));
    EXPECT_EQ(pair.value(), ours);
    EXPECT_FALSE(pair.isCloned());
    EXPECT_EQ(OdDbLayerTableRecordPtr(ours.openObject())->color(), OdCmColor::fromIndex(5));
  }
  // Mangle: a second record beside it.
  OdDbObjectId mangled = cloneInto(src, theirs, dst, &OdDbDatabase::getLayerTableId,
                                   OdDb::kDrcMangleName);
  EXPECT_NE(mangled, ours);
  // The mangled name is the source's own spelling behind the prefix $0$. That keeps it distinct
  // from \"SHARED\", so the replacing clone below still finds the original record and not this
  // one.
  EXPECT_EQ(OdDbLayerTableRecordPtr(mangled.openObject())->getName(), "$0$Shared");
  // Replace: the existing record takes the copy's data and keeps its id.
  OdDbObjectId replaced = cloneInto(src, theirs, dst, &OdDbDatabase::getLayerTableId,
                                    OdDb::kDrcReplace);
  // The id must not change, as everything in `dst` that uses the layer holds it. The values come
  // from the source: the colour goes from 5 to 1, while the owner stays the layer table of `dst`.
  EXPECT_EQ(replaced, ours);
  OdDbLayerTableRecordPtr rec = ours.openObject();
  EXPECT_EQ(rec->color(), OdCmColor::fromIndex(1));
  EXPECT_EQ(rec->ownerId(), dst->getLayerTableId());
  expectSound(dst);
  reread(dst);
}

// Names are compared in three forms: as text in memory, as raw bytes in the saved file and as text
// after a new read. Checking memory alone would not show a name written in the wrong encoding.
TEST_F(CloneTest, TextsAreConvertedToTheDestinationsCodePage) {
  // An R2000 drawing in code page 1250 (Central European).
  std::string path = kt::test::corpusPath("freecad/A3_Landscape_ISO7200.dxf");
  OdDbDatabasePtr legacy = OdDbDatabase::readDxfFile(path);
  ASSERT_EQ(legacy->codePageName(), "ANSI_1250");
  struct Case {
    const char* id;
    const char* name;
    const char* inFile;  // the name as the saved file holds it
  };
  // The first two names exist in code page 1250 and take one byte per character: Ł is A3, ó is F3,
  // ź is 9F. The Cyrillic letters do not, so each becomes a \\U+XXXX escape. The first literal is
  // split before the d because d is a hexadecimal digit and would otherwise be read as part of the
  // escape \\xF3.
  const Case cases[] = {
      {"CP-polish", "Łódź", "\xA3\xF3" "d\x9F"},
      {"CP-german", "Wände", "W\xE4nde"},
      {"CP-cyrillic", "Стены", "\\U+0421\\U+0442\\U+0435\\U+043D\\U+044B"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    OdDbObjectId layer = addLayer(src, c.name);
    OdDbObjectId copy = cloneInto(src, layer, legacy, &OdDbDatabase::getLayerTableId);
    EXPECT_EQ(OdDbLayerTableRecordPtr(copy.openObject())->getName(), c.name);
    std::string text = legacy->writeDxf();
    // The line breaks on both sides make sure the name fills a whole line of the file, so a longer
    // text that merely contains it does not count.
    EXPECT_NE(text.find(std::string("\n") + c.inFile + "\n"), std::string::npos);
    OdDbDatabasePtr back = kt::test::readText(text);
    EXPECT_FALSE(recordId(back, &OdDbDatabase::getLayerTableId, c.name).isNull());
  }
  // And back into a UTF-8 drawing.
  OdDbObjectId fromLegacy = recordId(legacy, &OdDbDatabase::getLayerTableId, "Łódź");
  // The other direction: this uses the layer that the first case of the loop left in `legacy`. In
  // the new drawing the name must be written in UTF-8 and no longer as the bytes of code page
  // 1250.
  OdDbObjectId copy = cloneInto(legacy, fromLegacy, dst, &OdDbDatabase::getLayerTableId);
  EXPECT_EQ(OdDbLayerTableRecordPtr(copy.openObject())->getName(), "Łódź");
  EXPECT_NE(dst->writeDxf().find("\nŁódź\n"), std::string::npos);
}

// Two different refusals. The entity belongs to `src` but is not a table record, which gives
// eInvalidInput. Layer 0 of `dst` is a proper record but not one of the drawing asked to clone it,
// which gives eWrongDatabase.
TEST_F(CloneTest, OnlyRecordsOfTheSourceCanBeCloned) {
  OdDbObjectId entity = kt::test::addEntity(src);
  OdDbIdMapping map(dst);
  OdDbObjectIdArray ids{entity};
  EXPECT_EQ(raisedBy([&] {
              src->wblockCloneObjects(ids, dst->getLayerTableId(), map, OdDb::kDrcIgnore);
            }).code,
            eInvalidInput);
  OdDbObjectIdArray foreign{dst->getLayerZeroId()};
  EXPECT_EQ(raisedBy([&] {
              src->wblockCloneObjects(foreign, dst->getLayerTableId(), map, OdDb::kDrcIgnore);
            }).code,
            eWrongDatabase);
}

// Here the caller makes the copy with clone() and hands the place over, without an id mapping. The
// linetype reference therefore still leads to `src` when handOverTo() is called, and the method
// has to bring the linetype across itself.
TEST_F(CloneTest, HandOverToKeepsTheIdAndMapsTheNewObjectsReferences) {
  OdDbObjectId lt = addLinetype(src, "BORDER_KT");
  OdDbObjectId standard = addLayer(src, "Walls");
  {
    OdDbLayerTableRecordPtr rec = standard.openObject(OdDb::kForWrite);
    rec->setLinetypeObjectId(lt);
    rec->setColor(OdCmColor::fromRGB(10, 20, 30));
  }
  OdDbObjectId ours = addLayer(dst, "WALLS");
  kt::test::addEntity(dst, "WALLS");
  OdDbObjectId xdict;
  {
    OdDbLayerTableRecordPtr rec = ours.openObject(OdDb::kForWrite);
    rec->createExtensionDictionary();
    xdict = rec->extensionDictionary();
    // XDATA is a chain that starts with group 1001, the application's name, followed by that
    // application's values, here a single string in group 1000. It belongs to the old record and
    // must outlive the change.
    OdResBufPtr xd = OdResBuf::newRb(1001, OdString("KT_MINE"));
    xd->setNext(OdResBuf::newRb(1000, OdString("kept")));
    rec->setXData(xd);
  }
  uint64_t handle = ours.getHandle().value();
  {
    OdDbLayerTableRecordPtr theirs = standard.openObject();
    OdDbLayerTableRecordPtr copy = theirs->clone();
    // A clone belongs to no drawing yet, so its id is null. After the hand-over the roles are
    // swapped: the copy has the id and the old object has none, so `old` must no longer be treated
    // as the record in the drawing.
    EXPECT_TRUE(copy->objectId().isNull());
    OdDbLayerTableRecordPtr old = ours.openObject(OdDb::kForWrite);
    old->handOverTo(copy);
    EXPECT_EQ(copy->objectId(), ours);
    EXPECT_TRUE(old->objectId().isNull());
  }
  OdDbLayerTableRecordPtr now = ours.openObject();
  // Identity and values are told apart here: handle, extension dictionary and foreign XDATA are
  // those of the old record, while colour and name come from the new one. Even the spelling of the
  // name changes, from \"WALLS\" to \"Walls\".
  EXPECT_EQ(now->getDbHandle().value(), handle);
  EXPECT_EQ(now->getName(), "Walls");
  EXPECT_EQ(now->color(), OdCmColor::fromRGB(10, 20, 30));
  EXPECT_EQ(now->extensionDictionary(), xdict);
  EXPECT_FALSE(now->xData("KT_MINE").isNull());
  OdDbObjectId nowLt = now->linetypeObjectId();
  ASSERT_FALSE(nowLt.isNull());
  EXPECT_EQ(nowLt.database(), dst.get());
  // The table must still lead to the same id under the new spelling, so its lookup by name has to
  // agree with the record that now stands there.
  EXPECT_EQ(recordId(dst, &OdDbDatabase::getLayerTableId, "walls"), ours);
  expectSound(dst);
  reread(dst);
}

namespace {

// Gives a record XDATA of `app` and an xrecord of that name in its extension dictionary.
OdDbObjectId carryData(const OdDbObjectId& record, const char* app, const char* text) {
  // One call sets both kinds of attached data under the same application name and text, so a test
  // can look for either with one pair of strings. The returned dictionary id lets the caller check
  // later that the dictionary is still the same one. setXData() is given the whole chain, starting
  // with its 1001 group.
  OdDbObjectPtr rec = record.openObject(OdDb::kForWrite);
  OdResBufPtr xd = OdResBuf::newRb(1001, OdString(app));
  xd->setNext(OdResBuf::newRb(1000, OdString(text)));
  rec->setXData(xd);
  rec->createExtensionDictionary();
  OdDbDictionaryPtr xdict = rec->extensionDictionary().openObject(OdDb::kForWrite);
  OdDbXrecordPtr x = OdDbXrecord::createObject();
  OdResBufPtr data = OdResBuf::newRb(1, OdString(text));
  x->setFromRbChain(data, record.database());
  xdict->setAt(OdString(app), x);
  return rec->extensionDictionary();
}

}  // namespace

// The two ways a record takes another's data in place (a clone that replaces, a hand-over)
// keep what is the record's own: id, extension dictionary with its entries, other
// programs' XDATA. Only the values change, this program's XDATA among them (the hidden
// flag of a layer); the source's dictionary and other programs' data stay where they are.
TEST_F(CloneTest, ARecordCarriedOverInPlaceKeepsItsOwnData) {
  for (const char* way : {"INPLACE-replace", "INPLACE-handover"}) {
    SCOPED_TRACE(way);
    // Both ways change the two drawings, so each starts from new ones in place of those from
    // SetUp. Otherwise the hand-over would work on a record already replaced.
    src = OdDbDatabase::createObject();
    dst = OdDbDatabase::createObject();
    OdDbObjectId standard = addLayer(src, "WALLS");
    {
      OdDbLayerTableRecordPtr rec = standard.openObject(OdDb::kForWrite);
      rec->setColor(OdCmColor::fromIndex(3));
      rec->setIsHidden(true);
    }
    // The source record gets data of its own that must not travel. The text \"standards-own\"
    // occurs nowhere else, so it can be searched for in the saved file.
    carryData(standard, "STDAPP", "standards-own");
    OdDbObjectId ours = addLayer(dst, "Walls");
    kt::test::addEntity(dst, "Walls");
    OdDbObjectId xdict = carryData(ours, "OTHERAPP", "kept");
    uint64_t handle = ours.getHandle().value();
    if (std::string(way) == "INPLACE-replace") {
      EXPECT_EQ(cloneInto(src, standard, dst, &OdDbDatabase::getLayerTableId, OdDb::kDrcReplace),
                ours);
    } else {
      OdDbLayerTableRecordPtr theirs = standard.openObject();
      OdDbLayerTableRecordPtr copy = theirs->clone();
      OdDbLayerTableRecordPtr old = ours.openObject(OdDb::kForWrite);
      old->handOverTo(copy);
    }
    // The same checks run on the drawing in memory and on its reread copy. That is why handles are
    // compared and not ids: a handle survives the file, while an id belongs to one database.
    for (OdDbDatabasePtr db : {dst, reread(dst)}) {
      OdDbLayerTableRecordPtr now =
          recordId(db, &OdDbDatabase::getLayerTableId, "walls").openObject();
      ASSERT_FALSE(now.isNull());
      EXPECT_EQ(now->getDbHandle().value(), handle);
      EXPECT_EQ(now->color(), OdCmColor::fromIndex(3));
      EXPECT_TRUE(now->isHidden());
      EXPECT_EQ(now->extensionDictionary().getHandle().value(), xdict.getHandle().value());
      OdDbDictionaryPtr dict = now->extensionDictionary().openObject();
      ASSERT_FALSE(dict.isNull());
      EXPECT_EQ(dict->ownerId(), now->objectId());
      // Exactly one entry means that the source's dictionary was neither put in place of this one
      // nor merged into it.
      EXPECT_EQ(dict->numEntries(), 1);
      OdDbXrecordPtr x = dict->getAt("OTHERAPP", OdDb::kForRead);
      ASSERT_FALSE(x.isNull());
      EXPECT_EQ(x->rbChain()->getString(), "kept");
      OdResBufPtr other = now->xData("OTHERAPP");
      ASSERT_FALSE(other.isNull());
      EXPECT_EQ(other->next()->getString(), "kept");
      EXPECT_TRUE(now->xData("STDAPP").isNull());
      // Searching the whole file also finds a leftover that no record refers to any more, such as
      // a copied dictionary or xrecord that the lookups above would miss.
      EXPECT_EQ(db->writeDxf().find("standards-own"), std::string::npos);
    }
    expectSound(dst);
  }
}

// Both blocks hold one entity from addBlock. After the hand-over the block must have exactly one:
// none would mean that the contents were lost with the old object, two that both sets were kept.
TEST_F(CloneTest, AHandedOverBlockKeepsItsEntities) {
  OdDbObjectId ours = addBlock(dst, "Frame");
  OdDbObjectId replacement = addBlock(src, "Frame");
  {
    OdDbBlockTableRecordPtr theirs = replacement.openObject();
    OdDbBlockTableRecordPtr copy = theirs->clone();
    OdDbBlockTableRecordPtr old = ours.openObject(OdDb::kForWrite);
    old->handOverTo(copy);
  }
  OdDbBlockTableRecordPtr now = ours.openObject();
  int n = 0;
  for (OdDbObjectIteratorPtr it = now->newIterator(); !it->done(); it->step()) ++n;
  EXPECT_EQ(n, 1);
  // A block also owns a begin marker, which the entity iterator is not expected to count, so it is
  // checked separately.
  EXPECT_FALSE(now->getBlockBeginId().isNull());
  expectSound(dst);
  OdDbDatabasePtr back = reread(dst);
  OdDbBlockTableRecordPtr again =
      recordId(back, &OdDbDatabase::getBlockTableId, "Frame").openObject();
  n = 0;
  for (OdDbObjectIteratorPtr it = again->newIterator(); !it->done(); it->step()) ++n;
  EXPECT_EQ(n, 1);
}


// There is no wblockCloneObjects and no hand-over here. The copy comes from clone() and enters
// `dst` through the table's add(), which must therefore fetch the linetype and map the reference
// on its own.
TEST_F(CloneTest, ACopyMadeWithCloneAndAddedToAnotherDrawingBringsWhatItUses) {
  OdDbObjectId lt = addLinetype(src, "HIDDEN_KT");
  OdDbObjectId layer = addLayer(src, "Hidden Edges");
  {
    OdDbLayerTableRecordPtr rec = layer.openObject(OdDb::kForWrite);
    rec->setLinetypeObjectId(lt);
  }
  OdDbLayerTableRecordPtr original = layer.openObject();
  OdDbLayerTableRecordPtr copy = OdDbLayerTableRecord::cast(original->clone());
  // The pointers are released step by step: the original once it is copied, then the copy and the
  // table opened for write, before the new record is opened by its id.
  original.release();
  OdSmartPtr<OdDbSymbolTable> layers = dst->getLayerTableId().openObject(OdDb::kForWrite);
  OdDbObjectId added = layers->add(copy);
  copy.release();
  layers.release();
  OdDbLayerTableRecordPtr rec = added.openObject();
  EXPECT_EQ(kt::test::recordName(rec->linetypeObjectId()), "HIDDEN_KT");
  EXPECT_EQ(rec->linetypeObjectId().database(), dst.get());
  rec.release();
  // No handle of the source drawing is left in the copy.
  expectSound(dst);
  reread(dst);
}


// Model space and the new block are compared as lists of \"type@layer\" in iteration order, so a
// missing, added or reordered entity fails, and so does one that changed its layer.
TEST_F(CloneTest, InsertingADrawingCopiesItsModelSpaceWithAttributes) {
  OdDbDatabasePtr part =
      OdDbDatabase::readDxfFile(kt::test::dbDataPath("entities_refs_r2018.dxf"));
  OdDbObjectId block = dst->insert("PART", part);
  ASSERT_FALSE(block.isNull());
  EXPECT_EQ(block.database(), dst.get());
  OdDbBlockTableRecordPtr btr = block.openObject();
  OdDbBlockTableRecordPtr model = part->getModelSpaceId().openObject();
  std::vector<std::string> got, want;
  int subEntities = 0;
  for (OdDbObjectIteratorPtr it = btr->newIterator(); !it->done(); it->step()) {
    OdDbEntityPtr e = it->entity();
    got.push_back(e->dxfName().utf8() + "@" + e->layer().utf8());
    // Sub-entities do not appear in the lists compared below, so they are counted here. Without
    // this an INSERT that lost its attributes would go unnoticed.
    subEntities += static_cast<int>(e->subEntityIds().size());
    EXPECT_FALSE(e->layerId().isNull()) << e->layer().c_str();
  }
  for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
    OdDbEntityPtr e = it->entity();
    want.push_back(e->dxfName().utf8() + "@" + e->layer().utf8());
  }
  EXPECT_EQ(want, got);
  EXPECT_GT(subEntities, 0);  // the INSERT's attribute and its end marker came along
  btr.release();
  // The name differs from \"PART\" only in case and must still count as taken. The insert has to
  // raise an error and not replace the block or add a second one.
  EXPECT_EQ(OdError(eDuplicateKey).code(), raisedBy([&] { dst->insert("part", part); }).code);
  expectSound(dst);
  reread(dst);
}

// A block whose blocks nest thousands deep (a standards drawing from outside may be damaged
// or made so) comes over whole without the program's stack growing with it.
TEST_F(CloneTest, BlocksNestedThousandsDeepComeOverWhole) {
  // The depth is chosen so that one call per nesting level would need 20000 frames on the stack.
  // Reading, cloning and checking all run over this chain.
  const int depth = 20000;
  std::string text = "  0\nSECTION\n  2\nBLOCKS\n";
  // Block B0 holds a line and an insert of B1, B1 a line and an insert of B2, and so on. Each
  // insert names a block defined later in the text, so the reader must accept forward references.
  // The last block, B19999, has only its line.
  for (int i = 0; i < depth; ++i) {
    const std::string name = "B" + std::to_string(i);
    text += "  0\nBLOCK\n  8\n0\n  2\n" + name + "\n 70\n0\n 10\n0\n 20\n0\n 30\n0\n";
    // The lines are spread over the seven layers L0 to L6, for example B8 on L1, and the text has
    // no TABLES section that defines them.
    text += "  0\nLINE\n  8\nL" + std::to_string(i % 7) +
            "\n 10\n0\n 20\n0\n 30\n0\n 11\n1\n 21\n1\n 31\n0\n";
    if (i + 1 < depth) {
      text += "  0\nINSERT\n  8\n0\n  2\nB" + std::to_string(i + 1) +
              "\n 10\n0.5\n 20\n0\n 30\n0\n";
    }
    text += "  0\nENDBLK\n  8\n0\n";
  }
  text += "  0\nENDSEC\n  0\nEOF\n";
  OdDbDatabasePtr nested = kt::test::readText(text, "nested.dxf");
  OdDbObjectId b0 = recordId(nested, &OdDbDatabase::getBlockTableId, "B0");
  ASSERT_FALSE(b0.isNull());
  // Only B0 is asked for. The other 19999 blocks can reach `dst` solely by following the inserts.
  cloneInto(nested, b0, dst, &OdDbDatabase::getBlockTableId);
  // The samples are B0, B1, B10000 and B19999: both ends of the chain and its middle. All but the
  // last must have two entities, the line and the insert.
  for (int i : {0, 1, depth / 2, depth - 1}) {
    SCOPED_TRACE(i);
    OdDbBlockTableRecordPtr b = OdDbBlockTableRecord::cast(
        recordId(dst, &OdDbDatabase::getBlockTableId, OdString(("B" + std::to_string(i)).c_str()))
            .openObject());
    ASSERT_FALSE(b.isNull());
    int entities = 0;
    for (OdDbObjectIteratorPtr it = b->newIterator(); !it->done(); it->step()) ++entities;
    EXPECT_EQ(entities, i + 1 < depth ? 2 : 1);
  }
  expectSound(dst);
}

}  // namespace
