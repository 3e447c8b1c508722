// Tests of the integrity check: faults as values, and telling a change's new faults from
// those the drawing had.
#include "DbTestSupport.h"

#include "db/DbIntegrityCheck.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using kt::test::addEntity;
using kt::test::addLayer;

// Points the layer's plot style at a handle no object has, as some programs write layers.
void danglingPlotStyle(const OdDbObjectId& layer) {
  OdDbObjectPtr rec = layer.openObject(OdDb::kForWrite);
  kt::dxf::TagList& tags = rec->tags();
  for (kt::dxf::Tag& t : tags) {
    if (t.code == 390) {
      t.value = "DEAD";
      return;
    }
  }
  tags.emplace_back(390, "DEAD");
}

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
  OdDbFaultKind newKind;  // of the one new fault
  bool adds;              // false: the change adds none
};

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
    OdDbObjectId user = addEntity(db, "USED");
    std::vector<OdDbIntegrityFault> before = odDbIntegrityFaults(db);
    ASSERT_EQ(before.size(), 1u) << keysOf(before);
    c.change(db);
    std::vector<OdDbIntegrityFault> after = odDbIntegrityFaults(db);
    std::vector<OdDbIntegrityFault> added = odDbNewFaults(before, after);
    if (!c.adds) {
      EXPECT_TRUE(added.empty()) << keysOf(added);
      ASSERT_EQ(after.size(), 1u);
      EXPECT_NE(after[0].text, before[0].text) << "the text names the record as it is now";
      continue;
    }
    ASSERT_EQ(added.size(), 1u) << keysOf(added);
    EXPECT_EQ(added[0].kind, c.newKind);
    if (c.newKind == OdDbFaultKind::kMissingRecord) {
      EXPECT_EQ(added[0].object, user.getHandle().value());
      EXPECT_EQ(added[0].group, 8);
    }
  }
}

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

}  // namespace
