// Tests of redirecting users by rewriting their bytes: a drawing saved after it is the same,
// byte for byte, as one saved after opening, changing and closing every user.
#include "DbTestSupport.h"
#include "UsersTestSupport.h"

#include "db/OdDbDatabaseReactor.h"
#include "db/OdDbSymbolTable.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using kt::test::expectUsersMatchScan;

// Attached, it makes every user be opened for write: reactors are told with the object.
struct Listener : OdDbDatabaseReactor {};

using TableOf = OdDbObjectId (OdDbDatabase::*)() const;
const TableOf kTables[] = {&OdDbDatabase::getLayerTableId, &OdDbDatabase::getLinetypeTableId,
                           &OdDbDatabase::getTextStyleTableId,
                           &OdDbDatabase::getDimStyleTableId};

// The live records of each table, in table order.
std::vector<std::vector<OdDbObjectId>> liveRecords(OdDbDatabase* db) {
  std::vector<std::vector<OdDbObjectId>> out;
  for (TableOf table : kTables) {
    out.emplace_back();
    OdSmartPtr<OdDbSymbolTable> t = (db->*table)().openObject();
    if (t.isNull()) continue;
    for (OdDbStub* r : t->records()) {
      OdDbObjectId id(r);
      if (!id.isErased()) out.back().push_back(id);
    }
  }
  return out;
}

// Every record's users go to the next record of its table, the last's to the first (users
// rewritten once are rewritten again from their new bytes); the counts of changed users.
std::vector<int> redirectAround(OdDbDatabase* db) {
  std::vector<int> counts;
  for (const std::vector<OdDbObjectId>& records : liveRecords(db)) {
    for (std::size_t i = 0; i < records.size(); ++i) {
      const OdDbObjectId& to = records[(i + 1) % records.size()];
      kt::test::Raised r = kt::test::raisedBy([&] {
        counts.push_back(db->redirectUsers(records[i], to));
      });
      if (r.code != eOk) counts.push_back(-static_cast<int>(r.code));
    }
  }
  return counts;
}

std::vector<std::string> drawings() {
  std::vector<std::string> out = kt::test::readableDrawings();
  for (const char* f : {"tests/data/layerfix/drawing.dxf", "tests/data/linestyles/plan-r12.dxf",
                        "tests/data/linestyles/plan-r2018.dxf"}) {
    out.push_back(kt::test::sourcePath(f));
  }
  return out;
}

// Both ways on two copies of one drawing: the same counts, the same bytes saved, and an
// index that matches a walk. `holdOpen`: one user stays open meanwhile (it is rewritten as
// an object even without reactors).
void expectSameAsOpening(const std::function<OdDbDatabasePtr()>& load, bool holdOpen) {
  OdDbDatabasePtr fast = load();
  OdDbDatabasePtr slow = load();
  Listener listener;
  slow->addReactor(&listener);
  OdDbObjectPtr heldFast, heldSlow;
  if (holdOpen) {
    std::vector<OdDbObjectId> layers = liveRecords(fast)[0];
    OdDbObjectIdArray users = layers.empty() ? OdDbObjectIdArray() : fast->usersOf(layers[0]);
    if (!users.isEmpty()) {
      heldFast = users[0].openObject();
      heldSlow = slow->getOdDbObjectId(users[0].getHandle()).openObject();
    }
  }
  std::vector<int> fastCounts = redirectAround(fast);
  std::vector<int> slowCounts = redirectAround(slow);
  slow->removeReactor(&listener);
  EXPECT_EQ(fastCounts, slowCounts);
  std::string fastBytes = fast->writeDxf();
  std::string slowBytes = slow->writeDxf();
  EXPECT_EQ(fastBytes.size(), slowBytes.size());
  EXPECT_TRUE(fastBytes == slowBytes) << "the saved drawings differ";
  expectUsersMatchScan(fast);
}

TEST(UserRedirectBytesTest, SavesWhatOpeningEveryUserSaves) {
  for (const std::string& path : drawings()) {
    for (bool holdOpen : {false, true}) {
      SCOPED_TRACE(path + (holdOpen ? " (one user held open)" : ""));
      expectSameAsOpening([&] { return OdDbDatabase::readDxfFile(OdString(path)); }, holdOpen);
    }
  }
}

// Line ends as the file has them: every line with CR LF, or some with LF alone in a file
// that mostly uses CR LF (those objects' bytes differ from what writing back makes).
std::string withLineEnds(const std::string& text, int lfEvery) {
  std::string out;
  out.reserve(text.size() * 2);
  long line = 0;
  for (char c : text) {
    if (c == '\n' && (lfEvery == 0 || ++line % lfEvery != 0)) out += '\r';
    out += c;
  }
  return out;
}

struct LineEndCase {
  const char* id;
  const char* file;  // under the source tree; null: the generated drawing
  bool crlf;
  int lfEvery;       // with crlf: every n-th line ends with LF alone (0: none)
};

const LineEndCase kLineEndCases[] = {
    {"generated-lf", nullptr, false, 0},
    {"generated-crlf", nullptr, true, 0},
    {"generated-mixed", nullptr, true, 37},
    {"layerfix-crlf", "tests/data/layerfix/drawing.dxf", true, 0},
    {"layerfix-mixed", "tests/data/layerfix/drawing.dxf", true, 11},
    {"linestyles-crlf", "tests/data/linestyles/plan-r2018.dxf", true, 0},
};

TEST(UserRedirectBytesTest, SavesWhatOpeningEveryUserSavesWhateverTheLineEnds) {
  std::string generated = kt::test::generatedDrawing(3000);
  for (const LineEndCase& c : kLineEndCases) {
    SCOPED_TRACE(c.id);
    std::string text = c.file ? kt::test::readFile(kt::test::sourcePath(c.file)) : generated;
    if (c.crlf) text = withLineEnds(text, c.lfEvery);
    expectSameAsOpening([&] { return kt::test::readText(text, "drawing.dxf"); }, false);
  }
}

}  // namespace

namespace {

// Counts what it is told, and takes the database's changes in bytes by id.
struct ByIdListener : OdDbDatabaseReactor {
  bool takesChangesById() const override { return true; }
  void entityModifiedById(const OdDbDatabase*, const OdDbObjectId& id) override { ++byId[id]; }
  void objectModified(const OdDbDatabase*, const OdDbObject* obj) override {
    ++opened[obj->objectId()];
  }
  std::map<OdDbObjectId, int> byId, opened;
};

int notices(const std::map<OdDbObjectId, int>& told) {
  int n = 0;
  for (const auto& kv : told) {
    EXPECT_EQ(1, kv.second) << "told twice of " << kv.first.getHandle().ascii().c_str();
    n += kv.second;
  }
  return n;
}

}  // namespace

// A document's reactors take changes by id, so a fix that re-points thousands of entities
// opens none of them; a reactor that needs the objects still gets them.
TEST(UserRedirectBytesTest, ReactorsThatTakeChangesByIdAreToldOncePerChange) {
  std::string path = kt::test::sourcePath("tests/data/layerfix/drawing.dxf");
  struct Case {
    const char* id;
    bool alsoOneThatNeedsObjects;
  };
  for (const Case& c : {Case{"RBYID-all-by-id", false}, Case{"RBYID-one-needs-objects", true}}) {
    SCOPED_TRACE(c.id);
    OdDbDatabasePtr db = OdDbDatabase::readDxfFile(OdString(path));
    OdDbDatabasePtr reference = OdDbDatabase::readDxfFile(OdString(path));
    ByIdListener listener;
    Listener needsObjects;
    db->addReactor(&listener);
    if (c.alsoOneThatNeedsObjects) db->addReactor(&needsObjects);
    OdSmartPtr<OdDbSymbolTable> layers = db->getLayerTableId().openObject();
    int changed = db->redirectUsers(layers->getAt("OLD"), layers->getAt("A"));
    db->removeReactor(&listener);
    db->removeReactor(&needsObjects);
    OdSmartPtr<OdDbSymbolTable> refLayers = reference->getLayerTableId().openObject();
    EXPECT_EQ(changed, reference->redirectUsers(refLayers->getAt("OLD"), refLayers->getAt("A")));
    ASSERT_GT(changed, 5);
    EXPECT_EQ(changed, notices(listener.byId) + notices(listener.opened));
    EXPECT_EQ(c.alsoOneThatNeedsObjects, listener.byId.empty());
    EXPECT_TRUE(db->writeDxf() == reference->writeDxf()) << "the saved drawings differ";
    expectUsersMatchScan(db);
  }
}
