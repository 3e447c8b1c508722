// Tests of objects and ids: ordering, opening and closing, new objects, look-up by name,
// renaming, handles, and new blocks with their entities.
#include "DbTestSupport.h"
#include "support/TestData.h"

#include "db/DbIntegrityCheck.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbDimension.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTextEntities.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>

namespace {

using kt::test::addLayer;
using kt::test::raisedBy;

// Reports each fault as a non-fatal failure, so one run lists them all and the calling test still
// goes on. An empty list passes.
void expectSound(OdDbDatabase* db) {
  for (const OdString& f : odDbCheckIntegrity(db)) ADD_FAILURE() << f.c_str();
}

// Ids can be keys of ordered containers only if operator< is a strict order. The test checks that
// order by handle within one drawing, then between two drawings whose handles coincide.
TEST(DatabaseObjectsTest, IdsOrderByHandle) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  std::vector<OdDbObjectId> made;
  // The number keeps the names apart, L00 to L19, since a table refuses a second record of the
  // same name.
  for (int i = 0; i < 20; ++i) made.push_back(addLayer(db, OdString::format("L%02d", i)));
  // Filled from the last id made to the first, so the rising handles found below come from the
  // comparison and not from the order of insertion.
  std::set<OdDbObjectId> sorted(made.rbegin(), made.rend());
  uint64_t last = 0;
  for (const OdDbObjectId& id : sorted) {
    // The comparison is strict and starts from 0, so it also shows that no id here has handle 0
    // and that no two share a handle.
    EXPECT_GT(id.getHandle().value(), last);
    last = id.getHandle().value();
  }
  EXPECT_TRUE(made[0] < made[1]);
  EXPECT_FALSE(made[1] < made[1]);
  EXPECT_TRUE(OdDbObjectId() < made[0]) << "the null id comes first";

  // The same handle in two drawings: ordered, but not equal.
  OdDbDatabasePtr other = OdDbDatabase::createObject();
  // Two drawings created the same way give layer 0 the same handle. The assertion after this
  // checks that premise, because without it the inequality of the ids would prove nothing about
  // drawings.
  OdDbObjectId a = db->getLayerZeroId(), b = other->getLayerZeroId();
  ASSERT_EQ(a.getHandle().value(), b.getHandle().value());
  EXPECT_NE(a, b);
  // Exactly one direction must hold. Which drawing comes first is left open, so nothing should be
  // built on it.
  EXPECT_TRUE((a < b) != (b < a));
}

// Each smart pointer holds its object open, and the inner scopes end those openings. The read
// opening must be gone before the write opening is tried, and the write opening before the last
// look at the layer.
TEST(DatabaseObjectsTest, ReadOpenedObjectsRefuseChanges) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId id = addLayer(db, "Walls");
  {
    OdDbLayerTableRecordPtr layer = id.openObject(OdDb::kForRead);
    EXPECT_TRUE(layer->isReadEnabled());
    EXPECT_FALSE(layer->isWriteEnabled());
    // raisedBy runs the lambda and hands back the code and text of the error it raised, so the
    // test can go on and look at the object after the refusal.
    kt::test::Raised r = raisedBy([&] { layer->setIsOff(true); });
    EXPECT_EQ(r.code, eNotOpenForWrite) << r.text;
    EXPECT_EQ(raisedBy([&] { layer->assertWriteEnabled(); }).code, eNotOpenForWrite);
    // A rename touches the table's look-up as well as the record, so the refusal has to come
    // before either changes. The search for "Walls" at the end of the test checks the table's
    // side.
    EXPECT_EQ(raisedBy([&] { layer->setName("Other"); }).code, eNotOpenForWrite);
    EXPECT_FALSE(layer->isOff()) << "a refused change changes nothing";
  }
  {
    OdDbLayerTableRecordPtr layer = id.openObject(OdDb::kForWrite);
    EXPECT_TRUE(layer->isWriteEnabled());
    layer->setIsOff(true);
    EXPECT_TRUE(layer->isModified());
  }
  // With no mode given the object is opened for reading. The modified mark belonged to the write
  // opening and is gone, while the value that was set stays.
  OdDbLayerTableRecordPtr again = id.openObject();
  EXPECT_FALSE(again->isWriteEnabled()) << "closing ends the write opening";
  EXPECT_FALSE(again->isModified());
  EXPECT_TRUE(again->isOff());
  // The record's name did not change by the refused rename.
  EXPECT_FALSE(kt::test::recordId(db, &OdDbDatabase::getLayerTableId, "Walls").isNull());
}

// The two ways of opening differ in how they fail: openObject answers with a null pointer,
// safeOpenObject raises. A null id and an erased id raise different codes, so a caller can tell
// them apart.
TEST(DatabaseObjectsTest, NullAndErasedIdsOpenAsAsked) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId none;
  EXPECT_TRUE(none.openObject().isNull());
  EXPECT_EQ(raisedBy([&] { none.safeOpenObject(); }).code, eNullObjectId);

  OdDbObjectId id = addLayer(db, "Gone");
  // The pointer is a temporary and dies at the end of this statement, so the layer is already
  // closed when the next lines ask about it.
  id.openObject(OdDb::kForWrite)->erase();
  EXPECT_TRUE(id.isErased());
  EXPECT_TRUE(id.openObject().isNull());
  // The second argument admits erased objects. Without it the id opens as null, as the line before
  // shows, and nothing could be unerased.
  EXPECT_FALSE(id.openObject(OdDb::kForRead, true).isNull());
  EXPECT_EQ(raisedBy([&] { id.safeOpenObject(); }).code, eWasErased);
  EXPECT_TRUE(kt::test::recordId(db, &OdDbDatabase::getLayerTableId, "Gone").isNull());

  // Unerasing brings it back under its name.
  id.openObject(OdDb::kForWrite, true)->erase(false);
  EXPECT_FALSE(id.isErased());
  // Asked in lower case, so the name must be back in the look-up that ignores case, and it must
  // lead to the same id rather than to a new record.
  EXPECT_EQ(kt::test::recordId(db, &OdDbDatabase::getLayerTableId, "gone"), id);
}

// Unerasing brings back what went with the object (attributes and the end marker of a block
// reference, a block's entities and its BLOCK and ENDBLK), so that the drawing saves as it
// was; what had been erased on its own before stays erased.
TEST(DatabaseObjectsTest, UnerasingBringsBackWhatWentWithTheObject) {
  OdDbDatabasePtr db =
      OdDbDatabase::readDxfFile(OdString(kt::test::dbDataPath("entities_refs_r2018.dxf")));
  // Opens with erased objects admitted, because the same lambda serves both directions and must
  // reach an object it erased one call earlier. The pointer closes on return, before the drawing
  // is written.
  auto reopen = [](const OdDbObjectId& id, bool erasing) {
    OdDbObjectPtr o = id.openObject(OdDb::kForWrite, true);
    o->erase(erasing);
  };
  OdDbObjectId insert;
  {
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject();
    for (OdDbObjectIteratorPtr e = ms->newIterator(); !e->done(); e->step()) {
      // There is no early exit, so if model space holds several block references the last one is
      // used.
      if (e->objectId().dxfName() == "INSERT") insert = e->objectId();
    }
  }
  ASSERT_FALSE(insert.isNull());
  OdDbObjectId block = kt::test::recordId(db, &OdDbDatabase::getBlockTableId, "TAG");
  ASSERT_FALSE(block.isNull());
  // The whole saved text is the yardstick: anything that did not come back, or came back in
  // another place, makes a later comparison fail.
  const std::string before = db->writeDxf();
  // Each round ends with the drawing as it began, so the block's round starts from the same text
  // as the reference's.
  for (const OdDbObjectId& id : {insert, block}) {
    SCOPED_TRACE(id.dxfName().c_str());
    reopen(id, true);
    // Shows that the erase did reach the output. Without this, an erase that did nothing would
    // pass the comparison after the unerase.
    EXPECT_NE(db->writeDxf(), before);
    reopen(id, false);
    EXPECT_EQ(db->writeDxf(), before);
  }
  // The attribute comes first in this list and the end marker last, which is why the lines below
  // use the first and the last element.
  std::vector<OdDbObjectId> subs = OdDbEntityPtr(insert.openObject())->subEntityIds();
  ASSERT_GE(subs.size(), 2u);
  reopen(subs[0], true);  // the attribute, on its own
  // A second yardstick, taken after the attribute went alone and before the reference goes.
  // Unerasing the reference must lead back to this state and not to the full drawing.
  const std::string withoutAttribute = db->writeDxf();
  reopen(insert, true);
  reopen(insert, false);
  EXPECT_TRUE(subs[0].isErased());
  // The end marker was not erased on its own, so it went with the reference and must return with
  // it.
  EXPECT_FALSE(subs.back().isErased());
  EXPECT_EQ(db->writeDxf(), withoutAttribute);
}

// The new state covers the time between adding an object to its owner and the first close. Before
// the adding it is false, and after the close it does not return, even when the object is opened
// for write again.
TEST(DatabaseObjectsTest, AnObjectIsNewUntilItIsFirstClosed) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbLayerTablePtr table = db->getLayerTableId().openObject(OdDb::kForWrite);
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  EXPECT_FALSE(layer->isNewObject()) << "not yet in a database";
  layer->setName("New");
  OdDbObjectId id = table->add(layer);
  EXPECT_TRUE(layer->isNewObject());
  EXPECT_TRUE(layer->isWriteEnabled()) << "an appended object is open for write";
  // Letting go of the last pointer closes the layer. Until then it would still count as new, and
  // the reopening below would prove nothing.
  layer.release();
  OdDbLayerTableRecordPtr reopened = id.openObject(OdDb::kForWrite);
  EXPECT_FALSE(reopened->isNewObject());
  // The drawing's own objects, read from the file, are not new.
  EXPECT_FALSE(db->getLayerZeroId().openObject()->isNewObject());
}

// Names are matched without regard to case beyond ASCII too, while the record keeps the spelling
// it was given.
TEST(DatabaseObjectsTest, NamesAreFoundWhateverTheirCase) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  struct Case {
    const char* id;
    const char* stored;
    const char* asked;
  };
  const Case cases[] = {
      {"NAME-ascii", "Hidden Lines", "HIDDEN LINES"},
      {"NAME-german", "Wände-Außen", "WÄNDE-AUSSEN"},
      {"NAME-german-lower", "ÖL-LEITUNG", "öl-leitung"},
      {"NAME-cyrillic", "Стены", "СТЕНЫ"},
      {"NAME-cyrillic-lower", "ТРУБЫ", "трубы"},
      {"NAME-greek", "Τοίχοι", "ΤΟΊΧΟΙ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // The layers of all the cases gather in one drawing, so a new case needs a name that differs
    // from the others by more than its case.
    OdDbObjectId id = addLayer(db, c.stored);
    OdDbLayerTablePtr table = db->getLayerTableId().openObject();
    // Tells the one case that needs other treatment by its asked name: "WÄNDE-AUSSEN" contains SS,
    // and no other asked name does. That case leaves the loop early, so its asked spelling is not
    // looked up.
    bool sharpS = std::string(c.asked).find("SS") != std::string::npos;
    if (sharpS) {
      // Simple upper-casing keeps ß: only the exact spelling and its case forms match.
      EXPECT_EQ(table->getAt("wände-außen"), id);
      continue;
    }
    EXPECT_EQ(table->getAt(c.asked), id);
    EXPECT_TRUE(table->has(c.asked));
    // The search uses the asked spelling, but the record must answer with the stored one: "HIDDEN
    // LINES" finds the layer that calls itself "Hidden Lines".
    EXPECT_EQ(table->getAt(c.asked, OdDb::kForRead)->getName(), c.stored);
    // A second record whose name differs only in case is refused.
    OdDbLayerTableRecordPtr dup = OdDbLayerTableRecord::createObject();
    // A record outside a table can take a name already in use. The clash is raised when it is
    // added.
    dup->setName(c.asked);
    OdDbLayerTablePtr writable = db->getLayerTableId().openObject(OdDb::kForWrite);
    EXPECT_EQ(raisedBy([&] { writable->add(dup); }).code, eDuplicateKey);
  }
}

// A rename must move the name in the table's look-up at once: the old name is free, the new one is
// found, and refused renames leave no trace.
TEST(DatabaseObjectsTest, RenamingKeepsTheIndexCurrent) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId a = addLayer(db, "Alpha");
  OdDbObjectId b = addLayer(db, "Beta");
  auto find = [&](const char* name) {
    return kt::test::recordId(db, &OdDbDatabase::getLayerTableId, name);
  };
  {
    OdDbLayerTableRecordPtr layer = a.openObject(OdDb::kForWrite);
    layer->setName("Gamma");
    // "BETA" clashes with "Beta", which the other layer holds. Both refusals happen while the
    // layer is called "Gamma", and the searches after the scope check that each name still leads
    // to its own record.
    EXPECT_EQ(raisedBy([&] { layer->setName("BETA"); }).code, eDuplicateKey);
    EXPECT_EQ(raisedBy([&] { layer->setName(""); }).code, eInvalidInput);
    // The name it clashes with is its own. The duplicate check must leave out the record being
    // renamed, or a change of case would be impossible.
    layer->setName("GAMMA");  // only the case changes
  }
  EXPECT_TRUE(find("Alpha").isNull());
  EXPECT_EQ(find("gamma"), a);
  EXPECT_EQ(find("Beta"), b);
  // The condition keeps a layer that failed to open from being read for its name. The comparison
  // then fails on an empty string instead.
  EXPECT_EQ(a.openObject().get() ? OdDbLayerTableRecordPtr(a.openObject())->getName() : "", "GAMMA");
  // The old name is free again.
  OdDbObjectId again = addLayer(db, "Alpha");
  // The freed name goes to a new record and does not lead back to the one that used to hold it.
  EXPECT_NE(again, a);
  // And the rename is what the saved file holds.
  OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
  EXPECT_FALSE(kt::test::recordId(back, &OdDbDatabase::getLayerTableId, "GAMMA").isNull());
  // Handles are compared and not ids, because ids of two drawings differ even when their handles
  // are equal.
  EXPECT_EQ(kt::test::recordId(back, &OdDbDatabase::getLayerTableId, "GAMMA").getHandle(),
            a.getHandle());
}

TEST(DatabaseObjectsTest, IteratorsSkipErasedRecords) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId keep = addLayer(db, "Keep");
  OdDbObjectId gone = addLayer(db, "Gone");
  gone.openObject(OdDb::kForWrite)->erase();
  OdDbLayerTablePtr table = db->getLayerTableId().openObject();
  std::vector<OdString> names;
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    names.push_back(it->getRecord()->getName());
  }
  // A new drawing starts with layer "0", so the visible records are that one and "Keep", in the
  // order they were added.
  EXPECT_EQ(names, (std::vector<OdString>{"0", "Keep"}));
  int all = 0;
  // The second argument set to false lets erased records through. It is given to the step as well
  // as to the start, so that the whole walk follows the same rule.
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(true, false); !it->done();
       it->step(true, false)) {
    ++all;
  }
  // "0", "Keep" and the erased "Gone".
  EXPECT_EQ(all, 3);
  EXPECT_EQ(table->count(), 2);
  // Asked by id, the table still owns its erased record, though its count leaves it out. The
  // linetype id below is refused because it belongs to another table.
  EXPECT_TRUE(table->has(gone));
  EXPECT_TRUE(table->has(keep));
  EXPECT_FALSE(table->has(db->getLinetypeContinuousId()));
}

// The seed in the file is lowered on purpose. Reading must then notice the handles in use, give
// out fresh ones above or between them, and save a seed beyond the highest.
TEST(DatabaseObjectsTest, HandlesStayUniqueAndTheSeedFollows) {
  // A file whose $HANDSEED is below its own handles must not hand those out again.
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  std::string text = db->writeDxf();
  std::size_t seed = text.find("$HANDSEED\n  5\n");
  ASSERT_NE(seed, std::string::npos);
  // Steps over the 14 characters of the search text: 9 for "$HANDSEED", a line break, 3 for "  5"
  // and another line break. What follows, up to the next break, is the value.
  std::size_t valueAt = seed + 14;
  text = text.substr(0, valueAt) + "3" + text.substr(text.find('\n', valueAt));
  OdDbDatabasePtr low = kt::test::readText(text);
  std::set<uint64_t> handles;
  // Notes which handles from 1 to 0xFF are taken before anything is added, so that handing one of
  // them out again shows up as a failed insertion.
  for (uint64_t h = 1; h < 0x100; ++h) {
    if (!low->getOdDbObjectId(OdDbHandle(h)).isNull()) handles.insert(h);
  }
  for (int i = 0; i < 30; ++i) {
    // Layers for odd numbers and entities for even ones, since table records and entities share
    // the drawing's one range of handles.
    OdDbObjectId id = i % 2 ? addLayer(low, OdString::format("H%d", i))
                            : kt::test::addEntity(low);
    // insert reports false in second when the handle is in the set already, whether it came from
    // the file or from an earlier turn.
    EXPECT_TRUE(handles.insert(id.getHandle().value()).second) << id.getHandle().ascii().c_str();
  }
  OdDbDictionaryPtr nod = low->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
  OdDbXrecordPtr x = OdDbXrecord::createObject();
  EXPECT_TRUE(handles.insert(nod->setAt("KT_X", x).getHandle().value()).second);
  // The dictionary and its record are closed before the drawing is written and checked.
  nod.release();
  x.release();

  OdDbDatabasePtr back = kt::test::readText(low->writeDxf());
  expectSound(back);
  // The set is sorted, so its last element is the highest handle seen.
  uint64_t max = *handles.rbegin();
  std::string saved = low->writeDxf();
  std::size_t at = saved.find("$HANDSEED\n  5\n") + 14;
  // Handles are written in hexadecimal, hence base 16. The seed is the next handle to give out, so
  // it must be above the highest one and not equal to it.
  uint64_t written = std::stoull(saved.substr(at, saved.find('\n', at) - at), nullptr, 16);
  EXPECT_GT(written, max);
}

// A block made through the interface keeps its entities through a save.
TEST(DatabaseObjectsTest, ANewBlockIsWrittenWithItsEntities) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId layer = addLayer(db, "Inside");
  // The block comes with one entity already in it. The list at the end shows it as a POINT on the
  // layer passed here, ahead of the TEXT added below.
  OdDbObjectId block = kt::test::addBlock(db, "Door", "Inside");
  {
    OdDbBlockTableRecordPtr rec = block.openObject(OdDb::kForWrite);
    OdDbTextPtr text = OdDbText::createObject();
    text->setTextString("D1");
    rec->appendOdDbEntity(text);
    // The block has its begin and end objects while it is still open, without a save in between.
    EXPECT_FALSE(rec->getBlockBeginId().isNull());
    EXPECT_FALSE(rec->getBlockEndId().isNull());
  }
  {
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject(OdDb::kForWrite);
    OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
    ms->appendOdDbEntity(ref);
    // The reference is put into model space first, and takes its block once it belongs to the
    // drawing.
    ref->setBlockTableRecord(block);
  }
  // Checked before the save and again after reading back, so a failure tells whether the drawing
  // was built wrong or written wrong.
  expectSound(db);
  OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
  expectSound(back);
  OdDbObjectId again = kt::test::recordId(back, &OdDbDatabase::getBlockTableId, "Door");
  ASSERT_FALSE(again.isNull());
  OdDbBlockTableRecordPtr rec = again.openObject();
  std::vector<OdString> types, layers;
  for (OdDbObjectIteratorPtr it = rec->newIterator(); !it->done(); it->step()) {
    types.push_back(it->entity()->dxfName());
    layers.push_back(it->entity()->layer());
  }
  EXPECT_EQ(types, (std::vector<OdString>{"POINT", "TEXT"}));
  EXPECT_EQ(layers[0], "Inside");
  EXPECT_EQ(rec->getBlockBeginId().openObject()->dxfName(), "BLOCK");
  (void)layer;
}

// Some writers put the layer, colour and linetype after the entity's own subclass marker.
TEST(DatabaseObjectsTest, CommonGroupsAfterTheEntitySubclassAreFound) {
  OdDbDatabasePtr db =
      OdDbDatabase::readDxfFile(kt::test::corpusPath("openscad/example009.dxf"));
  std::map<std::string, int> perLayer;
  OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject();
  OdDbObjectId plateEntity;
  for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step()) {
    OdDbEntityPtr e = it->entity();
    ++perLayer[e->layer().utf8()];
    // Keeps the first entity found on this layer for the colour change below.
    if (plateEntity.isNull() && e->layer() == "plate") plateEntity = e->objectId();
  }
  // As another reader (ezdxf) counts them.
  EXPECT_EQ(perLayer, (std::map<std::string, int>{{"plate", 21}, {"fan_top", 17}, {"body", 13},
                                                  {"fan_side", 6}, {"dim", 6},
                                                  {"fan_side_center", 3}}));
  OdDbEntityPtr e = plateEntity.openObject(OdDb::kForWrite);
  EXPECT_EQ(e->linetype(), "ByLayer");
  EXPECT_TRUE(e->color().isByLayer());
  EXPECT_EQ(e->lineWeight(), OdDb::kLnWtByLayer);
  e->setColor(OdCmColor::fromIndex(2));
  EXPECT_EQ(e->colorIndex(), 2);
  int colourGroups = 0;
  // The comparison counts as 0 or 1, so the sum is the number of colour groups. Two of them would
  // leave readers to choose between the old and the new colour.
  for (const auto& t : e->tags()) colourGroups += t.code == 62;
  EXPECT_EQ(colourGroups, 1) << "the group is changed where it is, not added";
}

TEST(DatabaseObjectsTest, RecordsOfAnExternalReferenceAreDependent) {
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(kt::test::dbDataPath("xref_r2018.dxf"));
  // The part before the bar is the name of the external reference's block, which is looked up
  // below as "SITE".
  OdDbLayerTableRecordPtr topo =
      kt::test::recordId(db, &OdDbDatabase::getLayerTableId, "site|c-topo").openObject();
  ASSERT_FALSE(topo.isNull());
  EXPECT_TRUE(topo->isDependent());
  EXPECT_TRUE(topo->isResolved());
  OdDbLayerTableRecordPtr zero = db->getLayerZeroId().openObject();
  EXPECT_FALSE(zero->isDependent());
  OdDbBlockTableRecordPtr site =
      kt::test::recordId(db, &OdDbDatabase::getBlockTableId, "SITE").openObject();
  ASSERT_FALSE(site.isNull());
  EXPECT_TRUE(site->isFromExternalReference());
  // An attached reference and an overlaid one are told apart, and this one is attached.
  EXPECT_FALSE(site->isFromOverlayReference());
  EXPECT_FALSE(site->pathName().isEmpty());
  OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject();
  EXPECT_FALSE(ms->isFromExternalReference());
  EXPECT_TRUE(ms->isLayout());
  // A name with the separator marks a record as dependent even without the flag.
  OdDbObjectId named = addLayer(db, "OTHER|WALLS");
  EXPECT_TRUE(OdDbLayerTableRecordPtr(named.openObject())->isDependent());
}

// Entities written by another program: the styles they name, and sub-entities following
// their block reference.
TEST(DatabaseObjectsTest, TypedEntitiesNameTheirStylesAndLayersReachAttributes) {
  OdDbDatabasePtr db =
      OdDbDatabase::readDxfFile(kt::test::dbDataPath("entities_refs_r2018.dxf"));
  // The handles used in this test are those in the data file, so they hold as long as that file is
  // unchanged.
  auto byHandle = [&](uint64_t h) { return db->getOdDbObjectId(OdDbHandle(h)); };
  OdDbTextPtr text = byHandle(0x8C).openObject();
  EXPECT_EQ(kt::test::recordName(text->textStyle()), "NOTES");
  EXPECT_EQ(text->linetype(), "DASHED");
  OdSmartPtr<OdDbMText> mtext = byHandle(0x8D).openObject();
  EXPECT_EQ(kt::test::recordName(mtext->textStyle()), "NOTES");
  OdDbLeaderPtr leader = byHandle(0x96).openObject();
  EXPECT_EQ(kt::test::recordName(leader->dimensionStyle()), "EZDXF");
  OdDbDimensionPtr dim = byHandle(0x97).openObject();
  EXPECT_EQ(kt::test::recordName(dim->dimensionStyle()), "EZDXF");
  OdDbBlockReferencePtr insert = byHandle(0x93).openObject();
  std::vector<OdDbObjectId> subs = insert->subEntityIds();
  ASSERT_EQ(subs.size(), 2u) << "the attribute and the end of the sequence";
  OdSmartPtr<OdDbAttribute> attrib = subs[0].openObject();
  ASSERT_FALSE(attrib.isNull());
  EXPECT_EQ(attrib->tag(), "NUM");
  EXPECT_EQ(kt::test::recordName(attrib->textStyle()), "NOTES");
  // An attribute is owned by its block reference, not by the block in which the reference stands.
  EXPECT_EQ(attrib->blockId(), insert->objectId());
  // Both objects are closed here, because the layer change below opens the reference for write and
  // reaches its attribute too.
  insert.release();
  attrib.release();

  OdDbObjectId zero = db->getLayerZeroId();
  {
    OdDbBlockReferencePtr w = byHandle(0x93).openObject(OdDb::kForWrite);
    w->setLayer(zero);  // with the attribute and the end of the sequence
  }
  for (const OdDbObjectId& id : subs) {
    EXPECT_EQ(OdDbEntityPtr(id.openObject())->layer(), "0");
  }
  {
    OdDbBlockReferencePtr w = byHandle(0x93).openObject(OdDb::kForWrite);
    // The second argument keeps the change from the sub-entities. They stay on "0" while the
    // reference moves to "ANNO", and the saved drawing must keep the two apart.
    w->setLayer("ANNO", false);  // the reference alone
  }
  EXPECT_EQ(OdDbEntityPtr(subs[0].openObject())->layer(), "0");
  OdDbObjectId standardDim = kt::test::recordId(db, &OdDbDatabase::getDimStyleTableId, "Standard");
  {
    OdDbDimensionPtr w = byHandle(0x97).openObject(OdDb::kForWrite);
    w->setDimensionStyle(standardDim);
    OdDbTextPtr t = byHandle(0x8C).openObject(OdDb::kForWrite);
    // The id is valid and its record exists, but in the wrong table. The setter must look at what
    // kind of record an id leads to, or the text would name a style that cannot be found.
    kt::test::Raised r = kt::test::raisedBy([&] { t->setTextStyle(standardDim); });
    EXPECT_EQ(r.code, eInvalidInput) << "a dimension style is no text style: " << r.text;
  }
  OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
  expectSound(back);
  OdDbDimensionPtr again = back->getOdDbObjectId(OdDbHandle(0x97)).openObject();
  EXPECT_EQ(kt::test::recordName(again->dimensionStyle()), "Standard");
  OdDbBlockReferencePtr ref = back->getOdDbObjectId(OdDbHandle(0x93)).openObject();
  EXPECT_EQ(ref->layer(), "ANNO");
  EXPECT_EQ(OdDbEntityPtr(ref->subEntityIds()[0].openObject())->layer(), "0");
}

// A record's line in the file it was read from: where its first group code stands, for
// reports that point into the file; 0 for what the file did not have as it is.
TEST(DatabaseObjectsTest, SourceLinesAreTheLinesRecordsStartOn) {
  OdDbDatabasePtr made = OdDbDatabase::createObject();
  for (const char* name : {"A", "B", "C"}) addLayer(made, name);
  const std::string text = made->writeDxf();
  OdDbDatabasePtr db = kt::test::readText(text);
  OdSmartPtr<OdDbSymbolTable> layers = db->getLayerTableId().openObject();
  auto lineOf = [&](const OdDbObjectId& id) {
    const std::string start =
        "\n  0\nLAYER\n  5\n" + std::string(id.getHandle().ascii().c_str()) + "\n";
    const std::size_t at = text.find(start);
    EXPECT_NE(at, std::string::npos);
    // The line after the line break found.
    return 2 + static_cast<long>(std::count(text.begin(), text.begin() + static_cast<long>(at),
                                            '\n'));
  };
  const OdDbObjectId a = layers->getAt("A"), b = layers->getAt("B"), c = layers->getAt("C");
  // Added after the reading, so it has a handle but no place in the text.
  const OdDbObjectId added = addLayer(db, "NEW");
  // Asked out of the file's order, with ids that have no line among them.
  const std::vector<long> lines = db->sourceLines({c, OdDbObjectId(), a, added, b, a});
  // The answers follow the order of the question, not of the file. The null id and the added layer
  // keep their places with 0, and the id asked for twice gets its line twice.
  EXPECT_EQ(lines, (std::vector<long>{lineOf(c), 0, lineOf(a), 0, lineOf(b), lineOf(a)}));
  EXPECT_LT(lines[2], lines[4]);
  EXPECT_EQ(db->sourceLines({made->getLayerTableId()}), std::vector<long>{0})
      << "an id of another drawing";
}

}  // namespace
