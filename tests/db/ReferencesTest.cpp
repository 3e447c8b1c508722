// Tests of which group names which table, where the users index, renaming, the integrity
// check and copying into another drawing must agree: an INSERT's group 7 names a text style,
// a DIMENSION's group 2 its block, a TABLESTYLE's group 7 a text style.
#include "DbTestSupport.h"

#include "db/DbIntegrityCheck.h"
#include "db/OdDbSymbolTable.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Case {
  const char* id;
  const char* type;     // of the object that names the record
  int code;             // the group that names it
  OdDbTableKind table;  // the table of the record named
  const char* record;   // the record named
  bool entity;          // in model space (else in OBJECTS)
};

const Case kCases[] = {
    {"REF-insert-7", "INSERT", 7, kStyleTable, "Notes", true},
    {"REF-dimension-2", "DIMENSION", 2, kBlockRecordTable, "*D1", true},
    {"REF-tablestyle-7", "TABLESTYLE", 7, kStyleTable, "Notes", false},
};

// The groups of the naming object, with `name` in the case's group.
std::string objectText(const Case& c, const std::string& name) {
  std::string g = "  0\n" + std::string(c.type) + "\n";
  auto group = [&](int code, const std::string& v) {
    std::string n = std::to_string(code);
    g += std::string(3 - std::min<std::size_t>(3, n.size()), ' ') + n + "\n" + v + "\n";
  };
  if (std::string(c.type) == "INSERT") {
    group(100, "AcDbEntity"), group(8, "0"), group(100, "AcDbBlockReference");
    group(2, "B"), group(7, name), group(10, "0.0"), group(20, "0.0"), group(30, "0.0");
  } else if (std::string(c.type) == "DIMENSION") {
    group(100, "AcDbEntity"), group(8, "0"), group(100, "AcDbDimension"), group(2, name);
    group(10, "0.0"), group(20, "0.0"), group(30, "0.0"), group(70, "33"), group(3, "Standard");
  } else {
    group(100, "AcDbTableStyle"), group(3, "Standard"), group(70, "0"), group(7, name);
    group(7, name), group(7, name);
  }
  return g;
}

// A drawing with the text style "Notes", the blocks "B" and "*D1" and the case's object.
OdDbDatabasePtr drawingWith(const Case& c, const std::string& name) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  kt::test::addTextStyle(db, "Notes");
  kt::test::addBlock(db, "B");
  kt::test::addBlock(db, "*D1");
  std::string text = db->writeDxf();
  const char* section = c.entity ? "ENTITIES\n" : "OBJECTS\n";
  std::size_t end = text.find("  0\nENDSEC\n", text.find(section));
  text.insert(end, objectText(c, name));
  return kt::test::readText(text, c.id);
}

OdDbObjectId namingObject(OdDbDatabase* db, const Case& c) {
  for (uint64_t h = 1; h < 0x1000; ++h) {
    OdDbObjectId id = db->getOdDbObjectId(OdDbHandle(h));
    OdDbObjectPtr obj = id.openObject();
    if (!obj.isNull() && obj->dxfName() == OdString(c.type)) return id;
  }
  return OdDbObjectId();
}

std::string groupValue(const OdDbObjectId& id, int code) {
  OdDbObjectPtr obj = id.openObject();
  for (const kt::dxf::Tag& t : obj->tags()) {
    if (t.code == code) return t.value;
  }
  return "(none)";
}

TEST(ReferencesTest, TheRecordAGroupNamesHasItsObjectAsAUserAndIsNotPurged) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr db = drawingWith(c, c.record);
    OdDbObjectId user = namingObject(db, c);
    ASSERT_FALSE(user.isNull());
    OdDbObjectId record = OdSmartPtr<OdDbSymbolTable>(db->getTableId(c.table).openObject())
                              ->getAt(c.record);
    ASSERT_FALSE(record.isNull());
    OdDbObjectIdArray users = db->usersOf(record);
    EXPECT_NE(std::find(users.begin(), users.end(), user), users.end());
    OdDbObjectIdArray ids;
    ids.append(record);
    db->purge(ids);
    EXPECT_TRUE(ids.empty()) << "a record in use is purged";
  }
}

TEST(ReferencesTest, RenamingTheRecordRewritesTheGroup) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr db = drawingWith(c, c.record);
    OdDbSymbolTableRecordPtr rec = OdSmartPtr<OdDbSymbolTable>(
        db->getTableId(c.table).openObject())->getAt(c.record, OdDb::kForWrite);
    rec->setName("Renamed");
    rec.release();
    OdDbDatabasePtr back = kt::test::readText(db->writeDxf());
    EXPECT_EQ(groupValue(namingObject(back, c), c.code), "Renamed");
  }
}

TEST(ReferencesTest, AGroupNamingNoRecordIsAFaultOfTheDrawing) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    EXPECT_TRUE(odDbIntegrityFaults(drawingWith(c, c.record)).empty());
    OdDbDatabasePtr db = drawingWith(c, "Nowhere");
    std::vector<OdDbIntegrityFault> faults = odDbIntegrityFaults(db);
    // One fault per group that names nothing (a table style names a style per row type).
    ASSERT_FALSE(faults.empty());
    for (const OdDbIntegrityFault& f : faults) {
      EXPECT_EQ(f.kind, OdDbFaultKind::kMissingRecord);
      EXPECT_EQ(f.group, c.code);
      std::string text = f.text.utf8();
      EXPECT_EQ(text.find(c.type), 0u) << text;
      EXPECT_NE(text.find(std::string(odDbTable(c.table).recordWord) + " \"Nowhere\""),
                std::string::npos) << text;
    }
  }
}

TEST(ReferencesTest, ACopyInAnotherDrawingBringsTheRecordItNames) {
  for (const Case& c : kCases) {
    if (!c.entity) continue;  // only entities are copied with a drawing's model space
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr source = drawingWith(c, c.record);
    OdDbDatabasePtr target = OdDbDatabase::createObject();
    target->insert("PART", source);
    OdSmartPtr<OdDbSymbolTable> table = target->getTableId(c.table).openObject();
    EXPECT_TRUE(table->has(OdString(c.record)));
    for (const OdString& f : odDbCheckIntegrity(target)) ADD_FAILURE() << f.c_str();
  }
}

}  // namespace
