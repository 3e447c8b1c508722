// Tests of the users index: after every kind of change it answers what a walk over every
// object finds, on real and generated drawings.
#include "DbTestSupport.h"
#include "UsersTestSupport.h"

#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbDimension.h"
#include "db/OdDbEntity.h"
#include "db/OdDbIdMapping.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbTextEntities.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kt::test::addBlock;
using kt::test::addEntity;
using kt::test::addLayer;
using kt::test::addLinetype;
using kt::test::addTextStyle;
using kt::test::expectUsersMatchScan;
using kt::test::firstOfType;
using kt::test::layerId;
using kt::test::recordId;

// Hands the table getter to recordId as a member pointer. The three lookups after it differ only
// in that getter.
OdDbObjectId styleId(OdDbDatabase* db, const char* name) {
  return recordId(db, &OdDbDatabase::getTextStyleTableId, name);
}
OdDbObjectId ltypeId(OdDbDatabase* db, const char* name) {
  return recordId(db, &OdDbDatabase::getLinetypeTableId, name);
}
OdDbObjectId dimStyleId(OdDbDatabase* db, const char* name) {
  return recordId(db, &OdDbDatabase::getDimStyleTableId, name);
}
OdDbObjectId blockId(OdDbDatabase* db, const char* name) {
  return recordId(db, &OdDbDatabase::getBlockTableId, name);
}

// With erasing false this brings an erased object back, so one helper serves both the erase and
// the unerase rows.
void erase(const OdDbObjectId& id, bool erasing = true) {
  // The second argument lets an already erased object be opened. Without it erase(id, false) would
  // have nothing to work on.
  OdDbObjectPtr o = id.openObject(OdDb::kForWrite, true);
  // A failed ASSERT leaves only this helper. The calling change goes on, with the failure
  // recorded.
  ASSERT_FALSE(o.isNull());
  o->erase(erasing);
}

// Opens the record through the common base of symbol table records, so layers, linetypes and
// blocks can all be renamed here. The pointer is dropped on return, before the caller asks the
// index anything.
void rename(const OdDbObjectId& id, const char* name) {
  OdSmartPtr<OdDbSymbolTableRecord> r = id.openObject(OdDb::kForWrite);
  r->setName(name);
}

// A drawing made here: records of every table, used in every way, and a name that names
// nothing ("GHOST").
OdDbDatabasePtr madeDrawing() {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  addLayer(db, "A");
  addLayer(db, "B");
  addLinetype(db, "DASHED");
  addTextStyle(db, "S1");
  kt::test::addDimStyle(db, "D1");
  addBlock(db, "BLK", "A");
  {
    // The inner scope drops the write-opened record before the drawing is changed further.
    OdDbLayerTableRecordPtr l = layerId(db, "B").openObject(OdDb::kForWrite);
    // Gives DASHED a user that is a table record, beside the entity that takes it below.
    l->setLinetypeObjectId(ltypeId(db, "DASHED"));
  }
  OdDbObjectId e = addEntity(db, "A");
  {
    OdDbEntityPtr ent = e.openObject(OdDb::kForWrite);
    ent->setLinetype(ltypeId(db, "DASHED"));
    // Group 1001 names the application and 1003 a layer in extended data. The entity itself is on
    // A, so this is a reference to B that its own layer property does not show.
    OdResBufPtr xd = OdResBuf::newRb(1001, OdString("KT_USERS"));
    xd->setNext(OdResBuf::newRb(1003, OdString("B")));
    ent->setXData(xd);
  }
  OdDbBlockTableRecordPtr ms = db->getModelSpaceId().openObject(OdDb::kForWrite);
  // No text style is set on this text, so its use of Standard is an implied one, which is what
  // redirect-implied-standard moves to S1.
  OdDbTextPtr text = OdDbText::createObject();
  ms->appendOdDbEntity(text);
  // Set after the append, so the text already belongs to the drawing in which the name "B" is
  // looked up.
  text->setLayer("B");
  text.release();
  OdDbEntityPtr ghost = OdDbEntity::createObject();
  ms->appendOdDbEntity(ghost);
  // Writes group 8, the layer name, straight into the tags, since there is no layer record whose
  // id or name setLayer could be given. The changes named after a ghost later supply such a
  // record, spelled "ghost" or "Ghost" to bring in the comparison of case.
  for (kt::dxf::Tag& t : ghost->tags()) {
    if (t.code == 8) t.value = "GHOST";  // a layer the drawing lacks, as damaged files have
  }
  ghost.release();
  return db;
}

// A drawing of another file, as clone sources.
OdDbDatabasePtr otherDrawing() {
  // FROM_OTHER uses CENTER, a linetype madeDrawing does not add, so cloning the layer concerns a
  // reference as well as a record.
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  addLinetype(db, "CENTER");
  OdDbObjectId l = addLayer(db, "FROM_OTHER");
  {
    OdDbLayerTableRecordPtr rec = l.openObject(OdDb::kForWrite);
    rec->setLinetypeObjectId(ltypeId(db, "CENTER"));
  }
  addLayer(db, "A");  // found in the destination by name
  addEntity(db, "FROM_OTHER");
  addEntity(db, "A");
  return db;
}

// One row of the table below. The id labels failures, and apply gets a drawing of its own, so rows
// do not depend on each other or on their order.
struct Change {
  const char* id;
  const char* drawing;  // "made", or a fixture of tests/data/db
  std::function<void(OdDbDatabase*)> apply;
};

// Builds or reads the drawing anew on each call, so what one row changes cannot reach the next.
OdDbDatabasePtr load(const std::string& which) {
  if (which == "made") return madeDrawing();
  return OdDbDatabase::readDxfFile(OdString(kt::test::dbDataPath(which)));
}

// Each change must end without raising an error, since the test expects eOk. Objects a lambda
// opens are held in locals, so they are let go before the second scan.
const Change kChanges[] = {
    {"append-entity", "made", [](OdDbDatabase* db) { addEntity(db, "B"); }},
    {"append-layer-named-by-a-ghost", "made", [](OdDbDatabase* db) { addLayer(db, "ghost"); }},
    {"erase-entity", "made", [](OdDbDatabase* db) { erase(firstOfType(db, "TEXT")); }},
    {"unerase-entity", "made",
     [](OdDbDatabase* db) {
       // The id is kept because firstOfType skips erased objects: asked again after the erase, it
       // would give another text or null.
       OdDbObjectId t = firstOfType(db, "TEXT");
       erase(t);
       erase(t, false);
     }},
    {"erase-used-layer", "made", [](OdDbDatabase* db) { erase(layerId(db, "A")); }},
    {"erase-then-add-layer-of-the-name", "made",
     [](OdDbDatabase* db) {
       // Leaves two records that bore the name A, one erased and one live, while entities still
       // refer to that layer. The index must attribute them just as the scan does.
       erase(layerId(db, "A"));
       addLayer(db, "A");
     }},
    {"unerase-layer", "made",
     [](OdDbDatabase* db) {
       // Held across both calls, so the same record comes back without a second lookup by name.
       OdDbObjectId a = layerId(db, "A");
       erase(a);
       erase(a, false);
     }},
    {"rename-layer", "made", [](OdDbDatabase* db) { rename(layerId(db, "A"), "A_NEW"); }},
    {"rename-layer-to-a-ghost", "made", [](OdDbDatabase* db) { rename(layerId(db, "B"), "Ghost"); }},
    {"rename-linetype", "made", [](OdDbDatabase* db) { rename(ltypeId(db, "DASHED"), "D2"); }},
    {"rename-block", "entities_refs_r2018.dxf",
     [](OdDbDatabase* db) {
       // The block is found through an insert rather than by name, which ensures it has at least
       // one user and keeps the row free of the fixture's block names.
       OdDbEntityPtr ins = firstOfType(db, "INSERT").openObject();
       rename(ins->blockId(), "RENAMED_BLOCK");
     }},
    {"set-layer", "made",
     [](OdDbDatabase* db) {
       OdDbEntityPtr e = firstOfType(db, "TEXT").openObject(OdDb::kForWrite);
       e->setLayer(layerId(db, "A"));
     }},
    {"set-linetype", "made",
     [](OdDbDatabase* db) {
       OdDbEntityPtr e = firstOfType(db, "TEXT").openObject(OdDb::kForWrite);
       e->setLinetype(ltypeId(db, "DASHED"));
     }},
    {"set-text-style", "made",
     [](OdDbDatabase* db) {
       OdDbTextPtr e = firstOfType(db, "TEXT").openObject(OdDb::kForWrite);
       e->setTextStyle(styleId(db, "S1"));
     }},
    {"set-layer-of-insert-and-attributes", "entities_refs_r2018.dxf",
     [](OdDbDatabase* db) {
       OdDbEntityPtr e = firstOfType(db, "INSERT").openObject(OdDb::kForWrite);
       e->setLayer(layerId(db, "0"));
     }},
    {"set-dimension-style", "entities_refs_r2018.dxf",
     [](OdDbDatabase* db) {
       OdDbDimensionPtr d = firstOfType(db, "DIMENSION").openObject(OdDb::kForWrite);
       d->setDimensionStyle(dimStyleId(db, "Standard"));
     }},
    {"set-dimension-style-text-style", "entities_refs_r2018.dxf",
     [](OdDbDatabase* db) {
       // The text style is created while the dimension style is already open for write, so a new
       // record and a new reference to it arrive within one change.
       OdDbDimStyleTableRecordPtr d = dimStyleId(db, "Standard").openObject(OdDb::kForWrite);
       d->setDimtxsty(addTextStyle(db, "DIM_TEXT"));
     }},
    {"erase-insert-with-attributes", "entities_refs_r2018.dxf",
     [](OdDbDatabase* db) { erase(firstOfType(db, "INSERT")); }},
    {"unerase-insert-with-attributes", "entities_refs_r2018.dxf",
     [](OdDbDatabase* db) {
       OdDbObjectId insert = firstOfType(db, "INSERT");
       erase(insert);
       erase(insert, false);
     }},
    {"erase-block", "made", [](OdDbDatabase* db) { erase(blockId(db, "BLK")); }},
    {"unerase-block", "made",
     [](OdDbDatabase* db) {
       OdDbObjectId b = blockId(db, "BLK");
       erase(b);
       erase(b, false);
     }},
    {"clone-layer-in", "made",
     [](OdDbDatabase* db) {
       OdDbDatabasePtr other = otherDrawing();
       OdDbObjectIdArray ids;
       ids.append(layerId(other, "FROM_OTHER"));
       OdDbIdMapping map(db);
       // The source drawing runs the clone; the destination comes from the map and the layer table
       // id. The other drawing stays alive until the lambda ends.
       other->wblockCloneObjects(ids, db->getLayerTableId(), map, OdDb::kDrcIgnore);
     }},
    {"insert-drawing", "made",
     [](OdDbDatabase* db) { db->insert("IMPORTED", otherDrawing()); }},
    {"hand-over-renaming", "made",
     [](OdDbDatabase* db) {
       OdDbLayerTableRecordPtr copy = OdDbLayerTableRecord::createObject();
       // The replacement bears the name an entity already carries without a layer to match, so the
       // swap concerns that entity as well as the users of B.
       copy->setName("GHOST");
       OdDbLayerTableRecordPtr old = layerId(db, "B").openObject(OdDb::kForWrite);
       old->handOverTo(copy);
     }},
    {"purge-and-erase", "entities_refs_r2018.dxf",
     [](OdDbDatabase* db) {
       OdDbObjectIdArray ids;
       // The braced list must deduce to one type, so a getter added here needs the same signature
       // as the others.
       for (auto table : {&OdDbDatabase::getLayerTableId, &OdDbDatabase::getTextStyleTableId,
                          &OdDbDatabase::getLinetypeTableId, &OdDbDatabase::getBlockTableId}) {
         OdSmartPtr<OdDbSymbolTable> t = (db->*table)().openObject();
         for (OdDbStub* r : t->records()) ids.append(OdDbObjectId(r));
       }
       // purge works on ids in place, and the loop then erases what it has left there.
       db->purge(ids);
       for (const OdDbObjectId& id : ids) erase(id);
     }},
    {"redirect-layer", "made",
     [](OdDbDatabase* db) { db->redirectUsers(layerId(db, "A"), layerId(db, "B")); }},
    {"redirect-implied-standard", "made",
     [](OdDbDatabase* db) { db->redirectUsers(styleId(db, "Standard"), styleId(db, "S1")); }},
    {"redirect-linetype", "made",
     [](OdDbDatabase* db) {
       // Both a layer record, B, and an entity use DASHED in madeDrawing, so the redirect has to
       // reach table records too.
       db->redirectUsers(ltypeId(db, "DASHED"), ltypeId(db, "Continuous"));
     }},
    {"redirect-text-style", "entities_refs_r2018.dxf",
     [](OdDbDatabase* db) {
       db->redirectUsers(styleId(db, "Standard"), addTextStyle(db, "KT_TARGET"));
     }},
    {"redirect-layer-0", "xref_r2018.dxf",
     [](OdDbDatabase* db) { db->redirectUsers(layerId(db, "0"), addLayer(db, "KT"), kAllUsers, false); }},
};

// The scan before the change matters: without it the index could be built for the first time
// afterwards, and the test would show a correct build but not correct upkeep.
TEST(UsersIndexTest, AnswersWhatAFullScanFindsAfterEveryKindOfChange) {
  for (const Change& c : kChanges) {
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr db = load(c.drawing);
    expectUsersMatchScan(db);  // builds the index before the change
    // An error raised by the change is caught and compared as a code, so one failing row does not
    // stop the rest.
    kt::test::Raised r = kt::test::raisedBy([&] { c.apply(db); });
    EXPECT_EQ(r.code, eOk) << r.text;
    expectUsersMatchScan(db);
  }
}

// Every real drawing: built right, and kept right through redirecting every layer's users
// to one new layer and renaming that layer.
TEST(UsersIndexTest, StaysTrueOnRealDrawings) {
  for (const std::string& path : kt::test::readableDrawings()) {
    SCOPED_TRACE(path);
    OdDbDatabasePtr db = OdDbDatabase::readDxfFile(OdString(path));
    expectUsersMatchScan(db);
    // Added after the first scan, so the index already exists and has to take in the new layer.
    OdDbObjectId target = addLayer(db, "KT_TARGET");
    OdSmartPtr<OdDbSymbolTable> layers = db->getLayerTableId().openObject();
    std::vector<OdDbStub*> records = layers->records();
    // The ids were copied into a vector, so the table can be let go before redirectUsers starts
    // changing the drawing.
    layers.release();
    for (OdDbStub* r : records) {
      // The target was added before the list was taken and is therefore in it; it is skipped so
      // that it is not redirected to itself.
      if (OdDbObjectId(r) != target && !OdDbObjectId(r).isErased()) db->redirectUsers(OdDbObjectId(r), target);
    }
    expectUsersMatchScan(db);
    rename(target, "KT_RENAMED");
    expectUsersMatchScan(db);
  }
}

// Big enough to be built on several threads; every kind of change after that.
TEST(UsersIndexTest, StaysTrueOnABigGeneratedDrawing) {
  OdDbDatabasePtr db = kt::test::readText(kt::test::generatedDrawing(60000), "big.dxf");
  expectUsersMatchScan(db);
  // One in 40 is on L1, less those on the missing layer.
  EXPECT_EQ(db->redirectUsers(layerId(db, "L1"), layerId(db, "L2")), 1485);
  rename(layerId(db, "L2"), "L2_RENAMED");
  // Gives a record to the layer name that 619 entities carry, the multiples of 97 from 0 to 59946.
  addLayer(db, "MISSING");
  erase(layerId(db, "L3"));
  // Texts such as number 3 name no style, so this redirect has implied uses of STANDARD to deal
  // with.
  db->redirectUsers(styleId(db, "STANDARD"), styleId(db, "S1"));
  erase(kt::test::firstOfType(db, "TEXT"));
  expectUsersMatchScan(db);
}

TEST(UsersIndexTest, ARenamedRecordKeepsItsUsers) {
  OdDbDatabasePtr db = madeDrawing();
  OdDbObjectId a = layerId(db, "A");
  OdDbObjectIdArray before = db->usersOf(a);
  // Two empty lists would compare equal, so without this check the test could pass having shown
  // nothing.
  ASSERT_FALSE(before.isEmpty());
  rename(a, "A_RENAMED");
  EXPECT_EQ(db->usersOf(a), before);
  for (const OdDbObjectId& u : before) {
    // A user need not be an entity, and only entities have a layer to ask for. The check also
    // relies on madeDrawing naming B, not A, in its extended data: an entity that merely mentioned
    // A there would not report the new name.
    OdDbEntityPtr e = OdDbEntity::cast(u.openObject());
    if (!e.isNull()) {
      EXPECT_EQ(e->layer(), "A_RENAMED");
    }
  }
}

TEST(UsersIndexTest, IsReferencedCountsTheHeader) {
  OdDbDatabasePtr db = madeDrawing();
  OdDbObjectId freeLayer = addLayer(db, "FREE");
  EXPECT_FALSE(db->isReferenced(freeLayer));
  // The header is not an object with an id, so making the layer current turns isReferenced true
  // while usersOf stays empty.
  db->setCLAYER(freeLayer);
  EXPECT_TRUE(db->isReferenced(freeLayer));
  EXPECT_TRUE(db->usersOf(freeLayer).isEmpty());
  EXPECT_TRUE(db->isReferenced(layerId(db, "A")));
  EXPECT_FALSE(db->isReferenced(OdDbObjectId()));
  // The second drawing has a used layer A as well. Its id must still count as unreferenced in db,
  // which shows that the answer goes by record and not by name.
  OdDbDatabasePtr other = madeDrawing();
  EXPECT_FALSE(db->isReferenced(layerId(other, "A")));
  EXPECT_TRUE(db->usersOf(layerId(other, "A")).isEmpty());
}

}  // namespace
