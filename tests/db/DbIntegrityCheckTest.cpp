// Tests of the integrity check: faults as values, and telling a change's new faults from
// those the drawing had.
#include "DbTestSupport.h"

#include "db/DbIntegrityCheck.h"
#include "db/DbIntegrityGate.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbDimension.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

using kt::test::addEntity;
using kt::test::addLayer;

// Points the layer's plot style at a handle no object has, as some programs write layers.
void danglingPlotStyle(const OdDbObjectId& layer) {
  // The groups are changed directly, so the handle is not checked against the drawing as it is
  // written. The layer closes when the function returns.
  OdDbObjectPtr rec = layer.openObject(OdDb::kForWrite);
  kt::dxf::TagList& tags = rec->tags();
  // An existing plot style group is overwritten and the function ends there. The group is added
  // when there is none, so the layer does not get a second one from here.
  for (kt::dxf::Tag& t : tags) {
    if (t.code == 390) {
      t.value = "DEAD";
      return;
    }
  }
  tags.emplace_back(390, "DEAD");
}

// Puts the faults into one string that can be compared and printed. The text is left out because
// it may differ for the same fault, and the order counts. The object is printed in decimal: handle
// 0x40 with group 330 and detail DEAD gives "64 330 DEAD" after the number of the kind.
std::string keysOf(const std::vector<OdDbIntegrityFault>& faults) {
  std::string out;
  for (const OdDbIntegrityFault& f : faults) {
    out += std::to_string(static_cast<int>(f.kind)) + " " + std::to_string(f.object) + " " +
           std::to_string(f.group) + " " + f.detail + "; ";
  }
  return out;
}

struct ChangeCase {
  const char* id;
  std::function<void(OdDbDatabase*)> change;
  // Read only for cases that add a fault; in the others its value has no effect.
  OdDbFaultKind newKind;  // of the one new fault
  bool adds;              // false: the change adds none
};

// A fault is known again by what is wrong and where, so a change that merely alters its wording is
// not blamed for it. Each case starts from a drawing with exactly one fault, the plot style of
// "OLD".
TEST(DbIntegrityCheckTest, NewFaultsAreKnownByKindAndObjectNotByText) {
  const ChangeCase cases[] = {
      {"renamed-record-keeps-its-fault",
       [](OdDbDatabase* db) {
         OdDbSymbolTableRecordPtr l =
             kt::test::recordId(db, &OdDbDatabase::getLayerTableId, "OLD")
                 .openObject(OdDb::kForWrite);
         l->setName("NEW");
       },
       OdDbFaultKind::kUnknownHandle, false},
      {"second-record-with-the-fault",
       [](OdDbDatabase* db) { danglingPlotStyle(addLayer(db, "OTHER")); },
       OdDbFaultKind::kUnknownHandle, true},
      {"erased-layer-still-named",
       [](OdDbDatabase* db) {
         OdDbObjectPtr l = kt::test::recordId(db, &OdDbDatabase::getLayerTableId, "USED")
                               .openObject(OdDb::kForWrite);
         l->erase();
       },
       OdDbFaultKind::kMissingRecord, true},
  };
  for (const ChangeCase& c : cases) {
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    danglingPlotStyle(addLayer(db, "OLD"));
    addLayer(db, "USED");
    // This entity makes "USED" a layer in use. Erasing the layer then leaves a name that leads
    // nowhere, and the entity is where that fault is reported.
    OdDbObjectId user = addEntity(db, "USED");
    std::vector<OdDbIntegrityFault> before = odDbIntegrityFaults(db);
    ASSERT_EQ(before.size(), 1u) << keysOf(before);
    c.change(db);
    std::vector<OdDbIntegrityFault> after = odDbIntegrityFaults(db);
    std::vector<OdDbIntegrityFault> added = odDbNewFaults(before, after);
    if (!c.adds) {
      EXPECT_TRUE(added.empty()) << keysOf(added);
      ASSERT_EQ(after.size(), 1u);
      // The fault is the same but its wording must have changed with the layer's name. Otherwise
      // the case would not show that the text is ignored.
      EXPECT_NE(after[0].text, before[0].text) << "the text names the record as it is now";
      continue;
    }
    ASSERT_EQ(added.size(), 1u) << keysOf(added);
    EXPECT_EQ(added[0].kind, c.newKind);
    if (c.newKind == OdDbFaultKind::kMissingRecord) {
      // The fault belongs to the entity that names the layer, in its group 8, and not to the
      // erased layer.
      EXPECT_EQ(added[0].object, user.getHandle().value());
      EXPECT_EQ(added[0].group, 8);
    }
  }
}

// The comparison pairs faults off one by one. With one before and two alike after, the first is
// matched and the second is left over as new.
TEST(DbIntegrityCheckTest, EachFaultBeforeExcusesOneLikeIt) {
  OdDbIntegrityFault f{OdDbFaultKind::kUnknownHandle, 0x40, 330, "DEAD", OdString("a")};
  OdDbIntegrityFault g = f;
  g.text = OdString("b");
  EXPECT_TRUE(odDbNewFaults({f}, {g}).empty()) << "the text plays no part";
  EXPECT_EQ(odDbNewFaults({f}, {g, g}).size(), 1u) << "a second like fault is new";
  OdDbIntegrityFault other = f;
  other.detail = "BEEF";
  EXPECT_EQ(odDbNewFaults({f}, {other}).size(), 1u) << "another handle named is another fault";
}

OdDbObjectId layer(OdDbDatabase* db, const char* name) {
  return kt::test::recordId(db, &OdDbDatabase::getLayerTableId, name);
}

void eraseRecord(OdDbDatabase* db, const char* name) {
  OdDbObjectPtr rec = layer(db, name).openObject(OdDb::kForWrite);
  rec->erase();
}

// Gives the object one more group, as another program may write it.
void addGroup(const OdDbObjectId& id, int code, const std::string& value) {
  OdDbObjectPtr obj = id.openObject(OdDb::kForWrite);
  // The groups are edited past the setters, so the object is first asked to confirm that it may be
  // changed. This raises an error unless it is open for write.
  obj->assertWriteEnabled();
  obj->tags().emplace_back(code, value);
}

std::string handleOf(const OdDbObjectId& id) { return id.getHandle().ascii().utf8(); }

// A drawing read from its text: its entities are bytes nobody has open, as in a file read.
OdDbDatabasePtr reread(const OdDbDatabasePtr& db) { return kt::test::readText(db->writeDxf()); }

// Three entities on "OLD", one on "NEW" and none on "SPARE", so the cases can erase, merge or
// point at a layer whose use is known. It is returned as read back from text.
OdDbDatabasePtr layersAndLines() {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  for (const char* n : {"OLD", "NEW", "SPARE"}) addLayer(db, n);
  for (int i = 0; i < 3; ++i) addEntity(db, "OLD");
  addEntity(db, "NEW");
  return reread(db);
}

// Block `from` gets an INSERT of block `to`.
void insertInto(OdDbDatabase* db, const char* from, const char* to) {
  OdDbObjectId block = kt::test::recordId(db, &OdDbDatabase::getBlockTableId, from);
  OdDbBlockTableRecordPtr rec = block.openObject(OdDb::kForWrite);
  OdDbBlockReferencePtr ref = OdDbBlockReference::createObject();
  // The reference joins its block before it is told which block it shows. Both names may be the
  // same, which makes a block that inserts itself.
  rec->appendOdDbEntity(ref);
  ref->setBlockTableRecord(kt::test::recordId(db, &OdDbDatabase::getBlockTableId, to));
}

// The drawing is a function and not a value, so each case builds its own and no change carries
// over to the next.
struct GateCase {
  const char* id;
  std::function<OdDbDatabasePtr()> drawing;
  std::function<void(OdDbDatabase*)> change;
  bool adds;  // whether the whole check finds new faults
};

// The gate, which checks only what a change touched, finds what checking the whole drawing
// before and after finds.
TEST(DbIntegrityCheckTest, GateFindsWhatTheWholeCheckFinds) {
  const GateCase cases[] = {
      {"rename", layersAndLines, [](OdDbDatabase* db) {
         OdDbSymbolTableRecordPtr l = layer(db, "OLD").openObject(OdDb::kForWrite);
         l->setName("RENAMED");
       }, false},
      {"erase-used-layer", layersAndLines, [](OdDbDatabase* db) { eraseRecord(db, "OLD"); },
       true},
      {"merge", layersAndLines, [](OdDbDatabase* db) {
         // After the redirection nothing uses "OLD". Purge leaves in the array the ids that may
         // go, so a size of 1 confirms this before the layer is erased.
         db->redirectUsers(layer(db, "OLD"), layer(db, "NEW"));
         OdDbObjectIdArray ids;
         ids.append(layer(db, "OLD"));
         db->purge(ids);
         ASSERT_EQ(ids.size(), 1u);
         eraseRecord(db, "OLD");
       }, false},
      {"merge-then-erase-target", layersAndLines, [](OdDbDatabase* db) {
         // All four entities are on "NEW" by now, so erasing it leaves them without a layer. The
         // gate has to follow the users that were moved a moment before.
         db->redirectUsers(layer(db, "OLD"), layer(db, "NEW"));
         eraseRecord(db, "NEW");
       }, true},
      {"name-comes-to-exist",
       [] {
         OdDbDatabasePtr db = layersAndLines();
         // The drawing starts with a fault, and the change cures it by adding the linetype. A
         // fault that goes away must not be counted as a new one.
         addGroup(addEntity(db, "OLD"), 6, "GHOST-LT");  // a linetype nobody has
         return db;
       },
       [](OdDbDatabase* db) { kt::test::addLinetype(db, "GHOST-LT"); }, false},
      {"added-then-erased",
       [] {
         OdDbDatabasePtr db = layersAndLines();
         addGroup(addEntity(db, "OLD"), 6, "GHOST-LT");
         return db;
       },
       [](OdDbDatabase* db) {
         // The linetype comes and goes while the gate watches. The drawing ends with the fault it
         // began with, so nothing is new.
         OdDbObjectPtr lt = kt::test::addLinetype(db, "GHOST-LT").openObject(OdDb::kForWrite);
         lt->erase();
       }, false},
      {"erase-object-named-by-handle",
       [] {
         OdDbDatabasePtr db = layersAndLines();
         addGroup(addEntity(db, "NEW"), 340, handleOf(layer(db, "SPARE")));
         return reread(db);
       },
       [](OdDbDatabase* db) { eraseRecord(db, "SPARE"); }, true},
      {"erase-reactor-of-a-pointer",
       [] {
         // SPARE points at the entity, which names SPARE among its reactors.
         OdDbDatabasePtr db = layersAndLines();
         OdDbObjectId e = addEntity(db, "NEW");
         {
           OdDbObjectPtr obj = e.openObject(OdDb::kForWrite);
           obj->assertWriteEnabled();
           kt::dxf::TagList& tags = obj->tags();
           // The reactor list goes in after the first two groups, between the pair of 102 groups
           // that open and close it.
           tags.insert(tags.begin() + 2, {kt::dxf::Tag(102, "{ACAD_REACTORS"),
                                          kt::dxf::Tag(330, handleOf(layer(db, "SPARE"))),
                                          kt::dxf::Tag(102, "}")});
         }
         addGroup(layer(db, "SPARE"), 340, handleOf(e));
         return reread(db);
       },
       [](OdDbDatabase* db) { eraseRecord(db, "SPARE"); }, true},
      {"entity-added-on-missing-layer", layersAndLines,
       [](OdDbDatabase* db) {
         OdDbObjectId e = addEntity(db, "NEW");
         OdDbObjectPtr obj = e.openObject(OdDb::kForWrite);
         obj->assertWriteEnabled();
         for (kt::dxf::Tag& t : obj->tags()) {
           // The entity is made on a layer that exists, then its layer group is overwritten
           // directly. The fault thus sits on an object that did not exist when the gate was set
           // up.
           if (t.code == 8) t.value = "NOWHERE";
         }
       }, true},
      {"dictionary-entry-dropped",
       [] {
         OdDbDatabasePtr db = layersAndLines();
         OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
         nod->setAt("KT_GATE", OdDbXrecord::createObject());
         return reread(db);
       },
       [](OdDbDatabase* db) {
         OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
         // Fetched before the groups are cut. The assertion at the end of the change then shows
         // that there was an entry to lose.
         OdDbObjectId entry = nod->getAt("KT_GATE");
         nod->assertWriteEnabled();
         // The entry goes from the groups, as a program that forgot it would write them.
         kt::dxf::TagList& tags = nod->tags();
         // An entry is two groups, the key and the handle after it, and both must go together.
         // Stopping one short of the end guarantees that the second group is there to erase.
         for (std::size_t i = 0; i + 1 < tags.size(); ++i) {
           if (tags[i].code == 3 && tags[i].value == "KT_GATE") {
             auto at = tags.begin() + static_cast<long>(i);
             tags.erase(at, at + 2);
             break;
           }
         }
         // Called once the groups have been changed by hand, when the list is complete again.
         nod->onTagsLoaded();
         ASSERT_FALSE(entry.isNull());
       }, true},
      {"insert-closes-a-cycle",
       [] {
         OdDbDatabasePtr db = layersAndLines();
         for (const char* b : {"A", "B"}) kt::test::addBlock(db, b);
         // "A" already inserts "B", which is no fault. The change adds the way back, so the cycle
         // appears through a block that was sound before.
         insertInto(db, "A", "B");
         return reread(db);
       },
       [](OdDbDatabase* db) { insertInto(db, "B", "A"); }, true},
      {"erased-insert-opens-a-cycle",
       [] {
         OdDbDatabasePtr db = layersAndLines();
         for (const char* b : {"A", "B"}) kt::test::addBlock(db, b);
         insertInto(db, "A", "B");
         insertInto(db, "B", "A");
         return reread(db);
       },
       [](OdDbDatabase* db) {
         OdDbBlockTableRecordPtr b =
             kt::test::recordId(db, &OdDbDatabase::getBlockTableId, "B").openObject();
         for (OdDbObjectIteratorPtr it = b->newIterator(); !it->done(); it->step()) {
           OdDbObjectPtr e = it->objectId().openObject(OdDb::kForWrite);
           // The block may hold other entities as well, so only the references are erased. That
           // breaks the cycle and adds no fault.
           if (e->dxfName() == OdString("INSERT")) e->erase();
         }
       }, false},
      {"table-of-an-entities-only-drawing",
       [] {
         // The text has no tables at all, and its line names a layer. Adding an unrelated layer is
         // expected to bring up a fault that the drawing did not have before.
         return kt::test::readText(
             "  0\nSECTION\n  2\nENTITIES\n  0\nLINE\n  8\nWALLS\n 10\n0\n 20\n0\n"
             " 11\n1\n 21\n1\n  0\nENDSEC\n  0\nEOF\n");
       },
       [](OdDbDatabase* db) { addLayer(db, "OTHER"); }, true},
  };
  for (const GateCase& c : cases) {
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr db = c.drawing();
    // Taken before the gate exists and before the change, as the starting point for the full
    // comparison.
    std::vector<OdDbIntegrityFault> before = odDbIntegrityFaults(db);
    std::vector<OdDbIntegrityFault> watched;
    {
      // The gate must be set up before the change, since it judges by what is touched while it
      // watches. Its answer is taken before it goes out of scope.
      OdDbIntegrityGate gate(db);
      c.change(db);
      watched = gate.newFaults();
    }
    std::vector<OdDbIntegrityFault> whole = odDbNewFaults(before, odDbIntegrityFaults(db));
    // Compared as strings of keys, so the same faults must be found in the same order.
    EXPECT_EQ(keysOf(watched), keysOf(whole));
    // Guards against both checks agreeing on nothing: the case says beforehand whether there is a
    // fault to find.
    EXPECT_EQ(!whole.empty(), c.adds) << keysOf(whole);
  }
}

// Keeps the cycle faults and drops the other kinds, so a case can count them without regard to
// what else the drawing has.
std::vector<std::string> cycleTexts(OdDbDatabase* db) {
  std::vector<std::string> out;
  for (const OdDbIntegrityFault& f : odDbIntegrityFaults(db)) {
    if (f.kind == OdDbFaultKind::kBlockCycle) out.push_back(f.text.utf8());
  }
  return out;
}

struct CycleCase {
  const char* id;
  std::vector<std::pair<const char*, const char*>> inserts;  // block, block it inserts
  std::vector<std::string> faults;  // after "BLOCK_RECORD <handle> "
};

// One fault is expected for each cycle, not for each block in it. In the last case "D" inserts "A"
// but nothing in that cycle leads back to "D", so "D" is not named there and is reported for
// inserting itself. The names start with "A" although the reference from "C" is made first.
TEST(DbIntegrityCheckTest, BlocksThatInsertThemselvesAreFaults) {
  const CycleCase cases[] = {
      {"none", {{"A", "B"}, {"B", "C"}, {"*Model_Space", "A"}}, {}},
      {"self", {{"A", "A"}}, {"\"A\": the block inserts itself"}},
      {"two", {{"A", "B"}, {"B", "A"}},
       {"\"A\": blocks \"A\" and \"B\" insert one another in a cycle"}},
      {"three-with-a-tail", {{"C", "A"}, {"A", "B"}, {"B", "C"}, {"D", "A"}, {"D", "D"}},
       {"\"A\": blocks \"A\", \"B\" and \"C\" insert one another in a cycle",
        "\"D\": the block inserts itself"}},
  };
  for (const CycleCase& c : cases) {
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    for (const char* b : {"A", "B", "C", "D"}) kt::test::addBlock(db, b);
    for (const auto& i : c.inserts) insertInto(db, i.first, i.second);
    // Each case is checked as built and again as read back from its text, where the references are
    // not objects that were just made. Both must give the same faults.
    for (OdDbDatabasePtr d : {db, reread(db)}) {
      std::vector<std::string> texts = cycleTexts(d);
      ASSERT_EQ(texts.size(), c.faults.size());
      for (std::size_t i = 0; i < texts.size(); ++i) {
        // Searched for within the text, because the handle in front of it is not fixed.
        EXPECT_NE(texts[i].find(c.faults[i]), std::string::npos) << texts[i];
      }
    }
  }
}

TEST(DbIntegrityCheckTest, ADeepChainOfBlocksIsCheckedWithoutRecursion) {
  // Thousands of blocks each inserting the next: deep enough to overflow a recursive walk.
  const int depth = 20000;
  std::string text = "  0\nSECTION\n  2\nBLOCKS\n";
  for (int i = 0; i < depth; ++i) {
    // The remainder closes the ring: B0 inserts B1, and so on, until B19999 inserts B0.
    std::string name = "B" + std::to_string(i), next = "B" + std::to_string((i + 1) % depth);
    text += "  0\nBLOCK\n  8\n0\n  2\n" + name + "\n 70\n0\n 10\n0\n 20\n0\n 30\n0\n"
            "  3\n" + name + "\n  0\nINSERT\n  8\n0\n  2\n" + next + "\n 10\n0\n 20\n0\n"
            " 30\n0\n  0\nENDBLK\n  8\n0\n";
  }
  text += "  0\nENDSEC\n  0\nEOF\n";
  OdDbDatabasePtr db = kt::test::readText(text, "deep_r12.dxf");
  std::vector<std::string> texts = cycleTexts(db);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].find("\"B0\", \"B1\""), std::string::npos) << texts[0];
  // Of the 20000 blocks, 19992 are only counted, which leaves 8 to be named. A long cycle thus
  // gives one fault with a readable text.
  EXPECT_NE(texts[0].find(" and 19992 more insert one another in a cycle"), std::string::npos)
      << texts[0];
  // The gate follows the cycle from a block it touches, without recursion too.
  OdDbIntegrityGate gate(db);
  // B3 already leads to B7 along the ring, so this reference makes a shorter cycle among blocks
  // that were in one before.
  insertInto(db, "B7", "B3");
  EXPECT_TRUE(gate.newFaults().empty()) << "the blocks were in a cycle already";
}

}  // namespace
