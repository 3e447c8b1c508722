// Helpers of the users-index tests: the users recomputed by a walk over every object.
#include "UsersTestSupport.h"

#include "DbTestSupport.h"

#include "db/OdDbObject.h"
#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/References.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

namespace kt::test {

namespace {

std::string describe(const OdDbObjectId& id) {
  OdDbObjectPtr o = id.openObject(OdDb::kForRead, true);
  return std::string(o.isNull() ? OdString("?").view() : o->dxfName().view()) + " " +
         std::string(id.getHandle().ascii().view());
}

std::vector<std::string> described(const std::vector<OdDbObjectId>& ids) {
  std::vector<std::string> out;
  for (const OdDbObjectId& id : ids) out.push_back(describe(id));
  return out;
}

}  // namespace

void expectUsersMatchScan(OdDbDatabase* db) {
  OdDbDatabaseImpl& impl = *db->impl();
  std::map<OdDbStub*, std::set<OdDbObjectId>> scan;
  std::vector<OdDbStub*> all;
  impl.stubs.forEach([&](OdDbStub* s) { all.push_back(s); });
  for (OdDbStub* s : all) {
    if (s->has(kStubErased) || s->has(kStubVirtual)) continue;
    kt::refs::forEachReference(impl, s, [&](OdDbStub* t) { scan[t].insert(OdDbObjectId(s)); });
  }
  int wrong = 0;
  for (OdDbStub* t : all) {
    OdDbObjectIdArray got = db->usersOf(OdDbObjectId(t));
    std::vector<OdDbObjectId> want(scan[t].begin(), scan[t].end());
    std::vector<OdDbObjectId> have(got.begin(), got.end());
    if (have != want && ++wrong <= 5) {
      ADD_FAILURE() << "users of " << describe(OdDbObjectId(t)) << ": index has "
                    << ::testing::PrintToString(described(have)) << ", a scan finds "
                    << ::testing::PrintToString(described(want));
    }
  }
  EXPECT_EQ(wrong, 0);
}

OdDbObjectId firstOfType(OdDbDatabase* db, const char* type) {
  OdDbObjectId best;
  db->impl()->stubs.forEach([&](OdDbStub* s) {
    if (s->has(kStubErased) || db->impl()->typeNames[s->type] != type) return;
    OdDbObjectId id(s);
    if (best.isNull() || id < best) best = id;
  });
  return best;
}

OdDbObjectId layerId(OdDbDatabase* db, const char* name) {
  return recordId(db, &OdDbDatabase::getLayerTableId, name);
}

std::vector<std::string> readableDrawings() {
  std::vector<std::string> out;
  for (const char* dir : {"", "corpus"}) {
    std::string root = dir[0] ? corpusPath("") : dbDataPath("");
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      std::string ext = e.path().extension().string();
      std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
      if (!e.is_regular_file() || ext != ".dxf") continue;
      try {
        OdDbDatabase::readDxfFile(OdString(e.path().string()));
        out.push_back(e.path().string());
      } catch (const OdError&) {
        // Damaged files the reader refuses are the robustness tests' business.
      }
    }
  }
  std::sort(out.begin(), out.end());
  EXPECT_GE(out.size(), 10u) << "the test drawings were not found";
  return out;
}

}  // namespace kt::test
