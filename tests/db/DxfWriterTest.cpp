// Tests of the writer's check of a file written: it holds what the drawing writes, or the
// place where it first differs is named.
#include "DbTestSupport.h"

#include "db/OdDbEntity.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

struct WrittenCase {
  const char* id;
  std::function<void(std::string&)> damage;  // of the file's bytes
  const char* says;                          // part of the answer; "" when it holds
};

TEST(DxfWriterTest, VerifyWrittenNamesWhereTheFileDiffers) {
  const WrittenCase cases[] = {
      {"as-written", [](std::string&) {}, ""},
      {"byte-changed", [](std::string& b) { b[b.size() / 2] ^= 1; }, "differs from the drawing"},
      {"cut-short", [](std::string& b) { b.resize(b.size() - 7); }, "differs from the drawing"},
      {"longer", [](std::string& b) { b += "  0\nEOF\n"; }, "differs from the drawing"},
      {"empty", [](std::string& b) { b.clear(); }, "from byte 0 on"},
  };
  std::string dir = kt::test::scratchDir("db/verify-written");
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  kt::test::addLayer(db, "WALLS");
  kt::test::addEntity(db, "WALLS");
  const std::string bytes = db->writeDxf();
  for (const WrittenCase& c : cases) {
    SCOPED_TRACE(c.id);
    std::string file = bytes;
    c.damage(file);
    std::string path = dir + "/" + c.id + ".dxf";
    kt::test::writeFile(path, file);
    std::string answer = db->verifyWritten(OdString(path)).utf8();
    if (!*c.says) {
      EXPECT_EQ(answer, "");
      continue;
    }
    EXPECT_NE(answer.find(c.says), std::string::npos) << answer;
  }
  EXPECT_EQ(kt::test::raisedBy([&] { db->verifyWritten(OdString(dir + "/none.dxf")); }).code,
            eFileAccessErr);
}

TEST(DxfWriterTest, AValueWithALineEndIsNotWhatWasWritten) {
  // Such a value is written as two lines: the file reads back as other groups, even when it
  // holds exactly the bytes the writer made.
  std::string dir = kt::test::scratchDir("db/verify-line-end");
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId id = kt::test::addEntity(db, "0");
  {
    OdDbObjectPtr e = id.openObject(OdDb::kForWrite);
    e->assertWriteEnabled();
    e->tags().emplace_back(1, "first\n  0\nLINE");
  }
  std::string path = dir + "/line-end.dxf";
  kt::test::writeFile(path, db->writeDxf());
  std::string answer = db->verifyWritten(OdString(path)).utf8();
  EXPECT_NE(answer.find("group 1 'first\\n  0\\nLINE' of "), std::string::npos) << answer;
  EXPECT_NE(answer.find(id.getHandle().ascii().utf8() + " holds a line end"), std::string::npos)
      << answer;
}

}  // namespace
