// Tests of purge: what anything still refers to stays, what a drawing must keep is never
// offered, and what only unused records refer to goes with them.
#include "DbTestSupport.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbDimension.h"
#include "db/OdDbEntity.h"
#include "db/OdDbIdMapping.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbTextEntities.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

namespace {

using kt::test::addBlock;
using kt::test::addDimStyle;
using kt::test::addEntity;
using kt::test::addLayer;
using kt::test::addLinetype;
using kt::test::addTextStyle;

// A drawing where each record is used in one way, or not at all ("free" ones).
class PurgeTest : public ::testing::Test {
 protected:
  // Two drawings are involved: the records are made in a local one, which is written out, given
  // one more entity as text and read back into db. Ids taken from the first do not belong to db,
  // so the tests look their records up again by name through rec().
  void SetUp() override {
    OdDbDatabasePtr made = OdDbDatabase::createObject();
    for (const char* n : {"L_ENTITY", "L_FREE", "L_OF_BLOCK_ENTITY", "L_XDATA", "L_OF_LT"}) {
      addLayer(made, n);
    }
    for (const char* n : {"LT_ENTITY", "LT_OF_LAYER", "LT_FREE", "LT_XDATA", "LT_DIMSTYLE"}) {
      addLinetype(made, n);
    }
    for (const char* n : {"ST_TEXT", "ST_DIMSTYLE", "ST_FREE", "ST_DICT"}) addTextStyle(made, n);
    for (const char* n : {"DS_DIMENSION", "DS_FREE"}) addDimStyle(made, n);
    addBlock(made, "B_INSERT");
    addBlock(made, "B_ARROW");
    // The third argument puts the block's entity on that layer. Since no insert uses B_FREE, this
    // layer has a user that is itself unused.
    addBlock(made, "B_FREE", "L_OF_BLOCK_ENTITY");

    // A pointer to the getter picks the table, so one lambda serves layers, linetypes, styles and
    // blocks. It looks in the drawing being built, whereas rec() looks in db.
    auto id = [&](OdDbObjectId (OdDbDatabase::*t)() const, const char* n) {
      return kt::test::recordId(made, t, n);
    };
    {
      OdDbLayerTableRecordPtr l = id(&OdDbDatabase::getLayerTableId, "L_OF_LT")
                                      .openObject(OdDb::kForWrite);
      l->setLinetypeObjectId(id(&OdDbDatabase::getLinetypeTableId, "LT_OF_LAYER"));
    }
    OdDbObjectId e = addEntity(made, "L_ENTITY");
    {
      OdDbEntityPtr ent = e.openObject(OdDb::kForWrite);
      ent->setLinetype(id(&OdDbDatabase::getLinetypeTableId, "LT_ENTITY"));
      // Extended data refers to records in two ways, and both have to count: group 1003 holds a
      // layer's name as plain text, group 1005 a handle.
      OdResBufPtr xd = OdResBuf::newRb(1001, OdString("KT_PURGE"));
      xd->setNext(OdResBuf::newRb(1003, OdString("L_XDATA")));
      OdResBufPtr h = OdResBuf::newRb(1005);
      h->setObjectId(id(&OdDbDatabase::getLinetypeTableId, "LT_XDATA"));
      // At this point last() is the 1003 item, so the chain runs 1001, 1003, 1005 and the
      // application name stays at its head.
      xd->last()->setNext(h);
      ent->setXData(xd);
    }
    {
      OdDbBlockTableRecordPtr ms = made->getModelSpaceId().openObject(OdDb::kForWrite);
      OdDbTextPtr t = OdDbText::createObject();
      ms->appendOdDbEntity(t);
      t->setTextStyle(id(&OdDbDatabase::getTextStyleTableId, "ST_TEXT"));
      OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
      ms->appendOdDbEntity(ref);
      ref->setBlockTableRecord(id(&OdDbDatabase::getBlockTableId, "B_INSERT"));
    }
    {
      // DS_FREE is itself unused but refers to three records of three other tables. All four can
      // go together, yet each of the three must stay when asked about without DS_FREE.
      OdDbDimStyleTableRecordPtr ds = id(&OdDbDatabase::getDimStyleTableId, "DS_FREE")
                                          .openObject(OdDb::kForWrite);
      ds->setDimtxsty(id(&OdDbDatabase::getTextStyleTableId, "ST_DIMSTYLE"));
      ds->setDimblk(id(&OdDbDatabase::getBlockTableId, "B_ARROW"));
      ds->setDimltype(id(&OdDbDatabase::getLinetypeTableId, "LT_DIMSTYLE"));
    }
    {
      OdDbDictionaryPtr nod = made->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
      OdDbXrecordPtr x = OdDbXrecord::createObject();
      nod->setAt("KT_PURGE_REFS", x);
      // The style is referred to from an xrecord in the named objects dictionary, so a search
      // through entities and tables alone would miss it.
      OdResBufPtr r = OdResBuf::newRb(340);
      r->setObjectId(id(&OdDbDatabase::getTextStyleTableId, "ST_DICT"));
      x->setFromRbChain(r);
    }
    // A dimension that names DS_DIMENSION, in the file as another program writes it.
    std::string text = made->writeDxf();
    std::string ms = made->getModelSpaceId().getHandle().ascii().utf8();
    // The owner in group 330 is the model space of the drawing just written, and group 3 gives the
    // dimension style by name, not by handle. F000 has to be a handle the drawing does not use
    // yet.
    std::string dim = "  0\nDIMENSION\n  5\nF000\n330\n" + ms +
                      "\n100\nAcDbEntity\n  8\n0\n100\nAcDbDimension\n 10\n0.0\n 20\n0.0\n"
                      " 30\n0.0\n 70\n1\n  3\nDS_DIMENSION\n100\nAcDbAlignedDimension\n";
    // The search for ENDSEC starts at ENTITIES because the sections before it end with the same
    // lines. The new entity goes in just before that ENDSEC, as the last of its section.
    std::size_t ents = text.find("ENTITIES\n");
    std::size_t end = text.find("  0\nENDSEC\n", ents);
    db = kt::test::readText(text.substr(0, end) + dim + text.substr(end));
  }

  // A missing record is reported by name but does not end the test; the null id is still returned.
  // A misspelt name therefore shows up here first and then in whatever the caller checks.
  OdDbObjectId rec(OdDbObjectId (OdDbDatabase::*t)() const, const char* n) {
    OdDbObjectId id = kt::test::recordId(db, t, n);
    EXPECT_FALSE(id.isNull()) << n;
    return id;
  }
  // Every record of the drawing as "TYPE:name", and what purge leaves of all of them.
  std::map<OdDbObjectId, std::string> allRecords() {
    std::map<OdDbObjectId, std::string> out;
    for (auto t : {&OdDbDatabase::getLayerTableId, &OdDbDatabase::getLinetypeTableId,
                   &OdDbDatabase::getTextStyleTableId, &OdDbDatabase::getDimStyleTableId,
                   &OdDbDatabase::getBlockTableId}) {
      OdSmartPtr<OdDbSymbolTable> table = ((*db).*t)().openObject();
      for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        OdDbSymbolTableRecordPtr r = it->getRecord();
        // The type prefix keeps records of different tables apart: without it the text style
        // Standard and the dimension style Standard would be one entry in the sets compared.
        out[it->getRecordId()] = r->dxfName().utf8() + ":" + r->getName().utf8();
      }
    }
    return out;
  }
  std::set<std::string> purgeable() {
    // Names are collected before the call because purge works on the array itself: it takes out
    // the ids that must stay and leaves those that may go. The records are not erased by it, so a
    // test can ask again about the same drawing.
    std::map<OdDbObjectId, std::string> all = allRecords();
    OdDbObjectIdArray ids;
    for (const auto& kv : all) ids.append(kv.first);
    db->purge(ids);
    std::set<std::string> names;
    for (const OdDbObjectId& id : ids) names.insert(all[id]);
    return names;
  }

  OdDbDatabasePtr db;
};

// Comparing the whole set catches errors both ways, a used record offered and an unused one left
// out. The Standard styles are missing from it because they are the current ones here.
TEST_F(PurgeTest, OnlyWhatNothingRefersToIsOffered) {
  // B_FREE goes with the layer its entity is on, L_OF_LT with its linetype, DS_FREE with
  // its text style, arrow block and linetype: only purged records refer to them.
  EXPECT_EQ(purgeable(),
            (std::set<std::string>{"LAYER:L_FREE", "LAYER:L_OF_BLOCK_ENTITY", "LAYER:L_OF_LT", "LTYPE:LT_OF_LAYER",
                                   "LTYPE:LT_FREE", "STYLE:ST_FREE", "DIMSTYLE:DS_FREE", "BLOCK_RECORD:B_FREE", "STYLE:ST_DIMSTYLE",
                                   "BLOCK_RECORD:B_ARROW", "LTYPE:LT_DIMSTYLE"}));
}

TEST_F(PurgeTest, ARecordReferredToFromOutsideTheListStays) {
  // Alone in the list, each of these is used by something that stays.
  struct Case {
    const char* id;
    // The table is kept as a getter and not as an id, since ids exist only once SetUp has made the
    // drawing.
    OdDbObjectId (OdDbDatabase::*table)() const;
    const char* name;
  };
  const Case cases[] = {
      {"PRG-entity-layer", &OdDbDatabase::getLayerTableId, "L_ENTITY"},
      {"PRG-entity-linetype", &OdDbDatabase::getLinetypeTableId, "LT_ENTITY"},
      {"PRG-layer-linetype", &OdDbDatabase::getLinetypeTableId, "LT_OF_LAYER"},
      {"PRG-text-style", &OdDbDatabase::getTextStyleTableId, "ST_TEXT"},
      {"PRG-dimension-style", &OdDbDatabase::getDimStyleTableId, "DS_DIMENSION"},
      {"PRG-insert-block", &OdDbDatabase::getBlockTableId, "B_INSERT"},
      {"PRG-dimstyle-text-style", &OdDbDatabase::getTextStyleTableId, "ST_DIMSTYLE"},
      {"PRG-dimstyle-arrow", &OdDbDatabase::getBlockTableId, "B_ARROW"},
      {"PRG-dimstyle-linetype", &OdDbDatabase::getLinetypeTableId, "LT_DIMSTYLE"},
      {"PRG-xdata-layer-name", &OdDbDatabase::getLayerTableId, "L_XDATA"},
      {"PRG-xdata-handle", &OdDbDatabase::getLinetypeTableId, "LT_XDATA"},
      {"PRG-xrecord-handle", &OdDbDatabase::getTextStyleTableId, "ST_DICT"},
      {"PRG-block-entity-layer", &OdDbDatabase::getLayerTableId, "L_OF_BLOCK_ENTITY"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A reference is disregarded only if the record making it is in the list too. LT_OF_LAYER
    // shows this: its layer L_OF_LT is unused, but with the linetype alone in the list the layer
    // counts as staying, and so the linetype stays.
    OdDbObjectIdArray ids{rec(c.table, c.name)};
    db->purge(ids);
    EXPECT_TRUE(ids.isEmpty());
  }
  // And a record that is free is offered alone too.
  OdDbObjectIdArray free{rec(&OdDbDatabase::getLayerTableId, "L_FREE")};
  db->purge(free);
  EXPECT_EQ(free.size(), 1u);
}

TEST_F(PurgeTest, WhatADrawingMustKeepIsNeverOffered) {
  // These four were all offered in the first test. Being current is now the one thing that holds
  // them, and DS_FREE in turn holds its text style, arrow block and linetype.
  db->setCLAYER(rec(&OdDbDatabase::getLayerTableId, "L_FREE"));
  db->setCELTYPE(rec(&OdDbDatabase::getLinetypeTableId, "LT_FREE"));
  db->setTEXTSTYLE(rec(&OdDbDatabase::getTextStyleTableId, "ST_FREE"));
  db->setDIMSTYLE(rec(&OdDbDatabase::getDimStyleTableId, "DS_FREE"));
  std::set<std::string> left = purgeable();
  const char* const kept[] = {
      "LAYER:0", "LTYPE:ByLayer", "LTYPE:ByBlock", "LTYPE:Continuous",
      "BLOCK_RECORD:*Model_Space", "BLOCK_RECORD:*Paper_Space", "LAYER:L_FREE",
      "LTYPE:LT_FREE", "STYLE:ST_FREE", "DIMSTYLE:DS_FREE", "STYLE:ST_DIMSTYLE",
      "BLOCK_RECORD:B_ARROW", "LTYPE:LT_DIMSTYLE"};
  // Checking the names one at a time tells which record was wrongly offered; the comparison after
  // it covers the rest of the drawing.
  for (const char* k : kept) EXPECT_EQ(left.count(k), 0u) << k;
  // The Standard styles are neither current nor used: they may go now.
  EXPECT_EQ(left, (std::set<std::string>{"LAYER:L_OF_BLOCK_ENTITY", "BLOCK_RECORD:B_FREE",
                                         "LAYER:L_OF_LT", "LTYPE:LT_OF_LAYER",
                                         "STYLE:Standard", "DIMSTYLE:Standard"}));
  // Ids of another drawing and null ids are dropped as well.
  OdDbDatabasePtr other = OdDbDatabase::createObject();
  OdDbObjectIdArray ids{OdDbObjectId(), kt::test::addLayer(other, "Elsewhere")};
  db->purge(ids);
  EXPECT_TRUE(ids.isEmpty());
}

// Entities that name no style use the Standard ones, as DXF readers take them.
TEST_F(PurgeTest, EntitiesWithoutAStyleGroupUseTheStandardStyles) {
  // Other styles are made current first, otherwise the Standard ones would be kept for being
  // current and the test would prove nothing about entities.
  db->setTEXTSTYLE(rec(&OdDbDatabase::getTextStyleTableId, "ST_FREE"));
  db->setDIMSTYLE(rec(&OdDbDatabase::getDimStyleTableId, "DS_FREE"));
  {
    OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject(OdDb::kForWrite);
    OdDbTextPtr t = OdDbText::createObject();
    // No text style is set on this text, unlike the one in SetUp that uses ST_TEXT.
    ms->appendOdDbEntity(t);
  }
  std::string text = db->writeDxf();
  // The leader has no group 3, so it names no dimension style. Its handle differs from F000, which
  // the dimension added in SetUp already has.
  std::string dim = "  0\nLEADER\n  5\nF100\n330\n" +
                    db->getModelSpaceId().getHandle().ascii().utf8() +
                    "\n100\nAcDbEntity\n  8\n0\n100\nAcDbLeader\n 10\n0.0\n 20\n0.0\n 30\n0.0\n";
  std::size_t end = text.find("  0\nENDSEC\n", text.find("ENTITIES\n"));
  db = kt::test::readText(text.substr(0, end) + dim + text.substr(end));
  std::set<std::string> left = purgeable();
  EXPECT_EQ(left.count("STYLE:Standard"), 0u);
  EXPECT_EQ(left.count("DIMSTYLE:Standard"), 0u);
}

TEST_F(PurgeTest, ALayerAndItsLinetypeGoTogether) {
  // The linetype is listed before the layer that uses it, so it cannot be judged by looking only
  // at the ids before it.
  OdDbObjectIdArray ids{rec(&OdDbDatabase::getLinetypeTableId, "LT_OF_LAYER"),
                        rec(&OdDbDatabase::getLayerTableId, "L_OF_LT")};
  db->purge(ids);
  EXPECT_EQ(ids.size(), 2u);
  // The linetype alone stays while its layer is there.
  OdDbObjectIdArray alone{rec(&OdDbDatabase::getLinetypeTableId, "LT_OF_LAYER")};
  db->purge(alone);
  EXPECT_TRUE(alone.isEmpty());
}

TEST_F(PurgeTest, ChangesAfterTheFirstPurgeAreTakenIntoAccount) {
  // This first call matters beyond its result: whatever purge remembers about references now dates
  // from before the edits below, and has to follow them.
  EXPECT_EQ(purgeable().count("LAYER:L_ENTITY"), 0u);
  // Moving the entity to another layer frees its old one and keeps the new one.
  OdDbObjectId entLayer = rec(&OdDbDatabase::getLayerTableId, "L_ENTITY");
  OdDbObjectId target = rec(&OdDbDatabase::getLayerTableId, "L_FREE");
  OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject();
  for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step()) {
    OdDbEntityPtr e = it->entity(OdDb::kForWrite);
    if (e->layer() == "L_ENTITY") e->setLayer(target);
  }
  std::set<std::string> now = purgeable();
  EXPECT_EQ(now.count("LAYER:L_ENTITY"), 1u);
  EXPECT_EQ(now.count("LAYER:L_FREE"), 0u);
  // Erasing the insert frees its block; a new entity keeps its layer.
  for (OdDbObjectIteratorPtr it = ms->newIterator(); !it->done(); it->step()) {
    // The insert is erased while the iterator stands on it, so step() has to go on from an erased
    // entity. It is the only insert of B_INSERT, which leaves the block without a user.
    OdDbEntityPtr e = it->entity(OdDb::kForWrite);
    if (e->dxfName() == "INSERT") e->erase();
  }
  // L_ENTITY was free a moment ago; an entity appended after the earlier calls must hold it again.
  addEntity(db, "L_ENTITY");
  now = purgeable();
  EXPECT_EQ(now.count("BLOCK_RECORD:B_INSERT"), 1u);
  EXPECT_EQ(now.count("LAYER:L_ENTITY"), 0u);
  (void)entLayer;
}

TEST_F(PurgeTest, ClonedRecordsCountWithTheirReferences) {
  EXPECT_EQ(purgeable().count("LAYER:L_FREE"), 1u);  // the index exists from here on
  OdDbDatabasePtr source = OdDbDatabase::createObject();
  addLayer(source, "L_FREE");
  addLayer(source, "SRC_LAYER");
  OdDbObjectId blk = addBlock(source, "SRC_BLOCK", "SRC_LAYER");
  OdDbIdMapping map(db);
  // Only the block is listed for cloning. SRC_LAYER has to come along because the block's entity
  // is on it, and the checks below look for it in db.
  OdDbObjectIdArray ids{blk};
  source->wblockCloneObjects(ids, db->getBlockTableId(), map, OdDb::kDrcIgnore);
  std::set<std::string> now = purgeable();
  EXPECT_EQ(now.count("BLOCK_RECORD:SRC_BLOCK"), 1u);
  EXPECT_EQ(now.count("LAYER:SRC_LAYER"), 1u) << "only the unused block refers to it";
  // With the block out of the list its entity counts as a user, so the same layer that was offered
  // with the block must now stay.
  OdDbObjectIdArray layerOnly{rec(&OdDbDatabase::getLayerTableId, "SRC_LAYER")};
  db->purge(layerOnly);
  EXPECT_TRUE(layerOnly.isEmpty()) << "the cloned block's entity is on it";
}

// What a record owns may run thousands deep in a damaged drawing (dictionaries inside
// dictionaries under its extension dictionary): purge follows it all without the program's
// stack growing with it.
TEST(PurgeOwnershipTest, WhatARecordOwnsIsFollowedHoweverDeep) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId layer = addLayer(db, "CHAIN");
  {
    OdDbObjectPtr l = layer.openObject(OdDb::kForWrite);
    ASSERT_TRUE(l->createExtensionDictionary());
  }
  OdDbObjectId at = OdDbObjectPtr(layer.openObject())->extensionDictionary();
  for (int i = 0; i < 200000; ++i) {
    OdDbDictionaryPtr d = OdDbDictionary::cast(at.openObject(OdDb::kForWrite));
    ASSERT_FALSE(d.isNull());
    OdDbDictionaryPtr inner = OdDbDictionary::createObject();
    // setAt returns the id of the dictionary just added, and the next pass adds to that one. Each
    // pass thus goes one level deeper, ending 200000 levels below the extension dictionary.
    at = d->setAt("INNER", inner.get());
  }
  OdDbObjectIdArray ids{layer};
  db->purge(ids);
  EXPECT_EQ(ids.size(), 1u) << "nothing uses the layer: it may go, with all it owns";
}

}  // namespace
