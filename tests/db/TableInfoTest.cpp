// Tests of the table kinds: a record of every kind is made, saved and read back as its own,
// and the current record of every table that has one is set, kept and refused.
#include "DbTestSupport.h"

#include "db/DbIntegrityCheck.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdDbTableInfo.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using kt::test::raisedBy;

OdDbTableKind kindAt(int k) { return static_cast<OdDbTableKind>(k); }

// A new record of the kind's own class, as the reader and the clone engine make them.
OdDbSymbolTableRecordPtr newRecord(OdDbTableKind kind, const OdString& name) {
  OdRxObjectPtr obj = odDbTable(kind).recordClass()->create();
  OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(obj);
  rec->initNewTags();
  rec->setName(name);
  return rec;
}

OdDbObjectId addRecord(OdDbDatabase* db, OdDbTableKind kind, const OdString& name) {
  OdSmartPtr<OdDbSymbolTable> table = db->getTableId(kind).openObject(OdDb::kForWrite);
  return table->add(newRecord(kind, name));
}

TEST(TableInfoTest, ARecordOfEveryKindIsSavedAndReadBackAsItsOwn) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  for (int k = 0; k < kTableKindCount; ++k) {
    const OdDbTableInfo& row = odDbTable(kindAt(k));
    SCOPED_TRACE(row.dxfName);
    EXPECT_EQ(odDbTableNamed(row.dxfName), &row);
    OdDbObjectId id = addRecord(db, row.kind, OdString("Kt_") + row.dxfName);
    EXPECT_EQ(OdDbObjectId(db->getTableId(row.kind)), id.openObject()->ownerId());
  }
  OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
  for (const OdString& f : odDbCheckIntegrity(back)) ADD_FAILURE() << f.c_str();
  for (int k = 0; k < kTableKindCount; ++k) {
    const OdDbTableInfo& row = odDbTable(kindAt(k));
    SCOPED_TRACE(row.dxfName);
    OdSmartPtr<OdDbSymbolTable> table = back->getTableId(row.kind).openObject();
    ASSERT_FALSE(table.isNull());
    EXPECT_TRUE(table->isA() == row.tableClass());
    OdDbSymbolTableRecordPtr rec =
        table->getAt(OdString("Kt_") + row.dxfName, OdDb::kForRead);
    ASSERT_FALSE(rec.isNull());
    EXPECT_TRUE(rec->isA() == row.recordClass());
    EXPECT_EQ(rec->tableKind(), row.kind);
    EXPECT_EQ(rec->dxfName(), OdString(row.dxfName));
    // The handle was written where the reader looks for it: it finds the record by it.
    EXPECT_EQ(back->getOdDbObjectId(rec->getDbHandle()), rec->objectId());
  }
  EXPECT_EQ(odDbTableNamed("LAYERS"), nullptr);
  EXPECT_EQ(odDbTableNamed("layer"), nullptr) << "table names are exact";
}

TEST(TableInfoTest, TheCurrentRecordOfEachTableIsSetKeptAndRefused) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  for (int k = 0; k < kTableKindCount; ++k) {
    const OdDbTableInfo& row = odDbTable(kindAt(k));
    SCOPED_TRACE(row.dxfName);
    OdDbObjectId mine = addRecord(db, row.kind, "Mine");
    if (!row.current.name) {
      EXPECT_TRUE(db->getCurrentRecord(row.kind).isNull());
      EXPECT_EQ(raisedBy([&] { db->setCurrentRecord(row.kind, mine); }).code,
                eInvalidSysvarValue);
      continue;
    }
    // A new drawing has the default current.
    EXPECT_EQ(kt::test::recordName(db->getCurrentRecord(row.kind)), OdString(row.current.dflt));
    db->setCurrentRecord(row.kind, mine);
    EXPECT_EQ(db->getCurrentRecord(row.kind), mine);
    EXPECT_EQ(db->getSysVar(row.current.name)->getString(), "Mine");
    // Records of other tables, erased ones and null ids are refused and change nothing.
    OdDbObjectId other = db->getCurrentRecord(row.kind == kLayerTable ? kStyleTable
                                                                      : kLayerTable);
    OdDbObjectId gone = addRecord(db, row.kind, "Gone");
    gone.openObject(OdDb::kForWrite)->erase();
    for (const OdDbObjectId& bad : {other, gone, OdDbObjectId()}) {
      EXPECT_EQ(raisedBy([&] { db->setCurrentRecord(row.kind, bad); }).code,
                eInvalidSysvarValue);
      EXPECT_EQ(db->getCurrentRecord(row.kind), mine);
    }
  }
  OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
  for (int k = 0; k < kTableKindCount; ++k) {
    const OdDbTableInfo& row = odDbTable(kindAt(k));
    if (!row.current.name) continue;
    SCOPED_TRACE(row.dxfName);
    EXPECT_EQ(kt::test::recordName(back->getCurrentRecord(row.kind)), "Mine");
  }
  EXPECT_EQ(back->getCLAYER(), back->getCurrentRecord(kLayerTable));
  EXPECT_EQ(back->getDIMSTYLE(), back->getCurrentRecord(kDimstyleTable));
}

}  // namespace
