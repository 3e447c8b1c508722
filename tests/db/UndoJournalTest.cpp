// Undo and redo of the drawing database: every kind of change, on R12, R2000 and R2018
// drawings, undone to the bytes a save wrote before it and redone to those it wrote after;
// the users index, steps, the saved state and the journal's size.
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"

#include "DbTestSupport.h"
#include "UsersTestSupport.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kt::test::changedLines;

// The last record of a table, which most drawings use somewhere.
OdDbObjectId lastRecord(const OdDbObjectId& table) {
  OdSmartPtr<OdDbSymbolTable> t = OdDbSymbolTable::cast(table.openObject());
  // Stays null when the table has no records, which is how the changes below tell that there is no
  // layer to work on.
  OdDbObjectId last;
  for (OdDbSymbolTableIteratorPtr it = t->newIterator(); !it->done(); it->step()) {
    last = it->getRecordId();
  }
  return last;
}

// A layer other than 0 that something uses; null when none.
OdDbObjectId usedLayer(OdDbDatabase* db) {
  OdSmartPtr<OdDbSymbolTable> t = OdDbSymbolTable::cast(db->getLayerTableId().openObject());
  for (OdDbSymbolTableIteratorPtr it = t->newIterator(); !it->done(); it->step()) {
    // Layer 0 is passed over because one of the changes moves a layer's users to layer 0, which
    // would alter nothing if they were there already.
    if (it->getRecordId() != db->getLayerZeroId() && !db->usersOf(it->getRecordId()).empty()) {
      return it->getRecordId();
    }
  }
  return OdDbObjectId();
}

OdDbObjectId firstEntity(OdDbDatabase* db) {
  OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject());
  OdDbObjectIteratorPtr it = model->newIterator();
  // Null when model space is empty; the change that erases an entity is then left out for that
  // drawing.
  return it->done() ? OdDbObjectId() : it->objectId();
}

// The layers nothing uses.
OdDbObjectIdArray purgeableLayers(OdDbDatabase* db) {
  OdDbObjectIdArray ids;
  OdSmartPtr<OdDbSymbolTable> t = OdDbSymbolTable::cast(db->getLayerTableId().openObject());
  // A drawing need not have a layer table: the bare one below has none as read.
  if (t.isNull()) return ids;
  for (OdDbSymbolTableIteratorPtr it = t->newIterator(); !it->done(); it->step()) {
    ids.append(it->getRecordId());
  }
  // Takes every layer as a candidate and drops from the array those still in use. The layers left
  // are not erased by this call; the change that uses the list does that itself.
  db->purge(ids);
  return ids;
}

bool hasSubclasses(OdDbDatabase* db) { return db->version() > OdDb::kDHL_AC1009; }

struct Change {
  const char* id;
  // Asked of the freshly read drawing, before undo is switched on. A change that has nothing to
  // work on there is skipped, not failed.
  std::function<bool(OdDbDatabase*)> applies;
  // Runs between beginUndoStep() and endUndoStep(), so all it does has to come back with a single
  // undo.
  std::function<void(OdDbDatabase*)> make;
};

// The list is built once, on the first call, and outlives the lambdas declared here. Entries that
// use them therefore copy them with [=]; a reference would be left dangling when the function
// returns.
const std::vector<Change>& changes() {
  auto always = [](OdDbDatabase*) { return true; };
  auto layered = [](OdDbDatabase* db) { return !lastRecord(db->getLayerTableId()).isNull(); };
  auto zero = [](OdDbDatabase* db) { return !db->getLayerZeroId().isNull(); };
  static const std::vector<Change> c = {
      {"UNDO-layer-colour", layered,
       [](OdDbDatabase* db) {
         OdDbLayerTableRecordPtr l = lastRecord(db->getLayerTableId()).openObject(OdDb::kForWrite);
         // Picks a colour the layer doesn't have, 4 when it is 3 and 3 otherwise. Setting the same
         // colour would leave the save unchanged, and the test requires a difference.
         l->setColor(OdCmColor::fromIndex(l->color().colorIndex() == 3 ? 4 : 3));
       }},
      {"UNDO-layer-added-and-current", zero,
       [](OdDbDatabase* db) { db->setCLAYER(kt::test::addLayer(db, "UNDO-CURRENT")); }},
      {"UNDO-layer-added", always, [](OdDbDatabase* db) { kt::test::addLayer(db, "UNDO-NEW"); }},
      {"UNDO-layer-renamed", [](OdDbDatabase* db) { return !usedLayer(db).isNull(); },
       [](OdDbDatabase* db) {
         OdDbLayerTableRecordPtr l = usedLayer(db).openObject(OdDb::kForWrite);
         l->setName("UNDO-RENAMED");
       }},
      {"UNDO-users-redirected",
       [=](OdDbDatabase* db) { return zero(db) && !usedLayer(db).isNull(); },
       [](OdDbDatabase* db) { db->redirectUsers(usedLayer(db), db->getLayerZeroId()); }},
      {"UNDO-entity-erased", [](OdDbDatabase* db) { return !firstEntity(db).isNull(); },
       [](OdDbDatabase* db) { firstEntity(db).openObject(OdDb::kForWrite)->erase(); }},
      {"UNDO-entity-added", zero, [](OdDbDatabase* db) { kt::test::addEntity(db, "0"); }},
      {"UNDO-block-added", zero,
       [](OdDbDatabase* db) { kt::test::addBlock(db, "UNDO-BLOCK", "0"); }},
      {"UNDO-header", always,
       [](OdDbDatabase* db) {
         db->setSysVar("LTSCALE", OdResBuf::newRb(OdResBuf::kRtDouble, 2.5).get());
       }},
      {"UNDO-linetype-loaded", always,
       [](OdDbDatabase* db) {
         db->loadLineTypeFile("DASHDOT", OdString(kt::test::sourcePath("data/linetypes/mm.lin")),
                              true);
       }},
      {"UNDO-extension-dictionary",
       [=](OdDbDatabase* db) { return hasSubclasses(db) && layered(db); },
       [](OdDbDatabase* db) {
         // One step with changes at three levels: the layer gets a dictionary, the dictionary an
         // entry, and the entry data of its own. Undo has to take back all of them.
         OdDbObjectPtr l = lastRecord(db->getLayerTableId()).openObject(OdDb::kForWrite);
         // Has to come before the next line, which opens the dictionary through the layer.
         l->createExtensionDictionary();
         OdDbDictionaryPtr x = l->extensionDictionary().openObject(OdDb::kForWrite);
         OdDbXrecordPtr flags = OdDbXrecord::createObject();
         OdResBufPtr chain = OdResBuf::newRb(90, 1);
         flags->setFromRbChain(chain);
         x->setAt("UNDO", flags);
       }},
      {"UNDO-named-object", hasSubclasses,
       [](OdDbDatabase* db) {
         OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
         nod->setAt("UNDO-DICT", OdDbDictionary::createObject());
       }},
      {"UNDO-drawing-inserted", zero,
       [](OdDbDatabase* db) {
         // The inserted drawing is held only by this function, so undo and redo run after this
         // pointer to it is gone.
         OdDbDatabasePtr part =
             OdDbDatabase::readDxfFile(OdString(kt::test::dbDataPath("entities_refs_r2018.dxf")));
         db->insert("UNDO-INSERTED", part.get());
       }},
      {"UNDO-layers-purged", [](OdDbDatabase* db) { return !purgeableLayers(db).isEmpty(); },
       [](OdDbDatabase* db) {
         // The list is made once, before the first erase, so erasing layers doesn't disturb the
         // loop.
         for (const OdDbObjectId& id : purgeableLayers(db)) {
           id.openObject(OdDb::kForWrite)->erase();
         }
       }},
  };
  return c;
}

// A drawing of a header and entities only: what a change needs (a table, the OBJECTS section,
// the named-objects dictionary) is made in memory, and undo takes it away again.
const char* const kBare =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1015\n  9\n$HANDSEED\n  5\n40\n"
    "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  5\n30\n100\nAcDbEntity\n"
    "  8\nWALLS\n100\nAcDbLine\n 10\n0.0\n 20\n0.0\n 30\n0.0\n 11\n1.0\n 21\n1.0\n"
    " 31\n0.0\n  0\nENDSEC\n  0\nEOF\n";

// An R12 drawing whose TABLES section has only its layers (as some old writers leave it):
// a linetype loaded makes a table of its own beside them, which undo takes away again.
const char* const kLayersOnly =
    "  0\nSECTION\n  2\nHEADER\n  9\n$ACADVER\n  1\nAC1009\n  0\nENDSEC\n"
    "  0\nSECTION\n  2\nTABLES\n  0\nTABLE\n  2\nLAYER\n 70\n1\n  0\nLAYER\n  2\n0\n"
    " 70\n0\n 62\n7\n  6\nCONTINUOUS\n  0\nENDTAB\n  0\nENDSEC\n  0\nSECTION\n"
    "  2\nENTITIES\n  0\nLINE\n  8\n0\n 10\n0.0\n 20\n0.0\n 11\n1.0\n 21\n1.0\n"
    "  0\nENDSEC\n  0\nEOF\n";

std::vector<std::string> drawings() {
  // The last two entries are not paths but keys, which readDrawing() turns into the texts above.
  return {kt::test::dbDataPath("entities_refs_r2018.dxf"),
          kt::test::dbDataPath("template_r2000.dxf"),
          kt::test::dbDataPath("dimstyle_users_r12.dxf"),
          kt::test::sourcePath("data/samples/office-drawing.dxf"), "bare", "layers-only"};
}

OdDbDatabasePtr readDrawing(const std::string& path) {
  if (path == "bare") return OdDbDatabase::readDxf(kBare, "bare.dxf");
  if (path == "layers-only") return OdDbDatabase::readDxf(kLayersOnly, "layers-only.dxf");
  return OdDbDatabase::readDxfFile(OdString(path));
}

// A difference of two saves, the first lines that differ, for a readable failure.
std::string diff(const std::string& a, const std::string& b) {
  // Equal saves give an empty string, so the tests compare the result with "" and a failure prints
  // the lines that differ, twelve at most.
  if (a == b) return std::string();
  std::vector<std::string> lines = changedLines(a, b);
  std::string out;
  for (std::size_t i = 0; i < lines.size() && i < 12; ++i) out += lines[i] + "\n";
  return out;
}

}  // namespace

TEST(UndoJournalTest, EveryChangeUndoesToTheBytesSavedBeforeAndRedoesToThoseAfter) {
  for (const std::string& path : drawings()) {
    for (const Change& c : changes()) {
      // Each change runs with and without the users index asked for beforehand, on a drawing read
      // anew, so nothing carries over from one round to the next.
      for (bool indexed : {false, true}) {
        SCOPED_TRACE(path + " " + c.id + (indexed ? " (users index built)" : ""));
        OdDbDatabasePtr db = readDrawing(path);
        if (!c.applies(db.get())) continue;
        // Called for its effect, not its result: it builds the users index, which undo and redo
        // then have to keep in step with the drawing.
        if (indexed) db->usersOf(db->getLayerZeroId());
        db->enableUndo(true);
        // Saved after undo is enabled and before the step begins, so the only thing between the
        // two saves is the change itself.
        std::string before = db->writeDxf();
        db->beginUndoStep("CHANGE");
        c.make(db.get());
        db->endUndoStep();
        std::string after = db->writeDxf();
        // A change that did nothing would make every comparison below pass without testing undo.
        ASSERT_NE(before, after) << "the change changes the drawing";
        // However many records the change touched, it has to count as one step.
        ASSERT_EQ(db->undoSteps(), 1);
        EXPECT_EQ(db->undoStepName(), "CHANGE");
        ASSERT_TRUE(db->undo());
        EXPECT_EQ(diff(before, db->writeDxf()), "");
        // Equal bytes say nothing about the users index, which is kept in memory, so it is
        // compared with a scan of the drawing.
        if (indexed) kt::test::expectUsersMatchScan(db.get());
        EXPECT_EQ(db->redoSteps(), 1);
        ASSERT_TRUE(db->redo());
        EXPECT_EQ(diff(after, db->writeDxf()), "");
        if (indexed) kt::test::expectUsersMatchScan(db.get());
        // A second undo shows that redo left the step whole, ready to be taken back again.
        ASSERT_TRUE(db->undo());
        EXPECT_EQ(diff(before, db->writeDxf()), "") << "undone again";
      }
    }
  }
}

TEST(UndoJournalTest, StepsUndoInTurnAndANewChangeForgetsWhatWasUndone) {
  OdDbDatabasePtr db =
      OdDbDatabase::readDxfFile(OdString(kt::test::dbDataPath("entities_refs_r2018.dxf")));
  db->enableUndo(true);
  // saves[0] is the drawing as read and saves[n] the drawing after the n-th step, so each undo or
  // redo below can be checked against the state it should reach.
  std::vector<std::string> saves{db->writeDxf()};
  const char* names[] = {"FIRST", "SECOND", "THIRD"};
  for (const char* name : names) {
    db->beginUndoStep(name);
    kt::test::addLayer(db.get(), OdString("L-") + name);
    // A nested step is part of the outer one.
    db->beginUndoStep("INNER");
    // The entity lies on the layer added just above, so the inner step depends on the outer one
    // and both have to be undone together.
    kt::test::addEntity(db.get(), OdString("L-") + name);
    // Closes only the inner step. The one after it closes the outer step, which is why six calls
    // of beginUndoStep() leave three steps.
    db->endUndoStep();
    db->endUndoStep();
    saves.push_back(db->writeDxf());
  }
  db->beginUndoStep("NOTHING");
  db->endUndoStep();
  EXPECT_EQ(db->undoSteps(), 3) << "a step that changed nothing is no step";
  EXPECT_EQ(db->undoStepName(), "THIRD");
  ASSERT_TRUE(db->undo());
  ASSERT_TRUE(db->undo());
  // THIRD and SECOND are undone, which leaves the state after FIRST.
  EXPECT_EQ(diff(saves[1], db->writeDxf()), "");
  EXPECT_EQ(db->redoStepName(), "SECOND");
  EXPECT_TRUE(kt::test::recordId(db.get(), &OdDbDatabase::getLayerTableId, "L-THIRD").isNull())
      << "an undone record is not found by name";
  ASSERT_TRUE(db->redo());
  EXPECT_EQ(diff(saves[2], db->writeDxf()), "");
  // Changes outside any step make a step of their own; it forgets the step left to redo.
  kt::test::addLayer(db.get(), "L-LOOSE");
  EXPECT_EQ(db->redoSteps(), 0);
  // FIRST, the redone SECOND and the loose change make three; THIRD can no longer be redone.
  EXPECT_EQ(db->undoSteps(), 3);
  EXPECT_EQ(db->undoStepName(), "");
  ASSERT_TRUE(db->undo());
  // The first undo takes back only the loose change. The two after it take back SECOND and FIRST,
  // down to the drawing as read.
  EXPECT_EQ(diff(saves[2], db->writeDxf()), "");
  ASSERT_TRUE(db->undo());
  ASSERT_TRUE(db->undo());
  EXPECT_EQ(diff(saves[0], db->writeDxf()), "");
  OdString why;
  EXPECT_FALSE(db->undo(&why));
  EXPECT_EQ(why, "there is nothing to undo");
  // A record made again after its undo is a new record of that name.
  kt::test::addLayer(db.get(), "L-FIRST");
  EXPECT_FALSE(kt::test::recordId(db.get(), &OdDbDatabase::getLayerTableId, "L-FIRST").isNull());
  kt::test::expectUsersMatchScan(db.get());
}

TEST(UndoJournalTest, TheSavedStateIsKnownAcrossUndoAndRedo) {
  OdDbDatabasePtr db =
      OdDbDatabase::readDxfFile(OdString(kt::test::dbDataPath("template_r2000.dxf")));
  db->enableUndo(true);
  EXPECT_TRUE(db->isAtUndoSaved()) << "as read";
  db->beginUndoStep("A");
  kt::test::addLayer(db.get(), "A");
  db->endUndoStep();
  EXPECT_FALSE(db->isAtUndoSaved());
  // Ties the saved state to this place in the journal, so moving away by undo and back by redo is
  // noticed without comparing drawings.
  db->markUndoSaved();
  EXPECT_TRUE(db->isAtUndoSaved());
  ASSERT_TRUE(db->undo());
  EXPECT_FALSE(db->isAtUndoSaved());
  ASSERT_TRUE(db->redo());
  EXPECT_TRUE(db->isAtUndoSaved()) << "back where it was saved";
  // Goes back before A, so that step B starts from there and forgets A. The saved state lay after
  // A, and no undo or redo leads to it any more.
  ASSERT_TRUE(db->undo());
  db->beginUndoStep("B");
  kt::test::addLayer(db.get(), "B");
  db->endUndoStep();
  EXPECT_FALSE(db->isAtUndoSaved()) << "the saved state can no longer be reached";
  kt::test::addLayer(db.get(), "LOOSE");
  EXPECT_FALSE(db->isAtUndoSaved());
  // Switching undo off also drops the steps already kept, so the undo below has nothing to take
  // back.
  db->enableUndo(false);
  EXPECT_EQ(db->undoSteps(), 0);
  EXPECT_FALSE(db->undo());
}

TEST(UndoJournalTest, TheJournalKeepsWhatAStepChangedNotTheDrawing) {
  // 20,000 entities on 40 layers: one layer's colour is a few hundred bytes; re-pointing
  // every user of a layer costs in proportion to those users.
  OdDbDatabasePtr db = OdDbDatabase::readDxf(kt::test::generatedDrawing(20000), "big.dxf");
  db->enableUndo(true);
  // What the journal takes before any step, subtracted below so that only the steps are measured.
  std::size_t empty = db->undoMemory();
  db->beginUndoStep("COLOUR");
  {
    // The layer is released at the end of this block, before the step is closed and measured.
    OdDbLayerTableRecordPtr l = usedLayer(db.get()).openObject(OdDb::kForWrite);
    l->setColor(OdCmColor::fromIndex(1));
  }
  db->endUndoStep();
  std::size_t colour = db->undoMemory() - empty;
  EXPECT_LT(colour, 4096u);
  OdDbObjectId from = usedLayer(db.get());
  std::size_t users = db->usersOf(from).size();
  // With only a few users, the fixed cost of a step would hide the cost per user that the limit
  // below is about.
  ASSERT_GT(users, 100u);
  db->beginUndoStep("REDIRECT");
  db->redirectUsers(from, db->getLayerZeroId());
  db->endUndoStep();
  // The journal still holds the colour step, so its share is subtracted along with the starting
  // size.
  std::size_t redirect = db->undoMemory() - empty - colour;
  // The limit grows with the users: 500 of them would allow 100,000 bytes.
  EXPECT_LT(redirect, users * 200) << "about the same for each user changed";
  // In other words, the step has to take less than a twentieth of the size of the saved text.
  EXPECT_LT(redirect * 20, db->writeDxf().size()) << "far from a copy of the drawing";
}
