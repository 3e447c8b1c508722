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
  // Opens erased objects too, because the comparison below asks about the users of erased records
  // as well.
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
  // Keyed by the object referred to. The set counts a user once however many references it holds,
  // and keeps users in id order.
  std::map<OdDbStub*, std::set<OdDbObjectId>> scan;
  std::vector<OdDbStub*> all;
  // Gathered into a vector first, so the loops below do not run inside the walk over the stubs.
  impl.stubs.forEach([&](OdDbStub* s) { all.push_back(s); });
  for (OdDbStub* s : all) {
    // Erased and virtual objects do not count as users. They are still asked about as targets in
    // the second loop.
    if (s->has(kStubErased) || s->has(kStubVirtual)) continue;
    kt::refs::forEachReference(impl, s, [&](OdDbStub* t) { scan[t].insert(OdDbObjectId(s)); });
  }
  int wrong = 0;
  for (OdDbStub* t : all) {
    OdDbObjectIdArray got = db->usersOf(OdDbObjectId(t));
    // For an object without users this makes an empty set, so usersOf must return an empty list.
    std::vector<OdDbObjectId> want(scan[t].begin(), scan[t].end());
    std::vector<OdDbObjectId> have(got.begin(), got.end());
    // Order counts here: the index must list users by ascending id and without repeats. Only the
    // first five mismatches are printed; the rest are just counted for the check at the end.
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
    // Taking the smallest id makes the result independent of the order in which the stubs are
    // stored.
    if (best.isNull() || id < best) best = id;
  });
  return best;
}

OdDbObjectId layerId(OdDbDatabase* db, const char* name) {
  return recordId(db, &OdDbDatabase::getLayerTableId, name);
}

std::string generatedDrawing(int entities) {
  std::string d = "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n"
                  "0\nLTYPE\n2\nDASHED\n70\n0\n3\n__ __\n72\n65\n73\n2\n40\n0.75\n"
                  "49\n0.5\n49\n-0.25\n0\nENDTAB\n0\nTABLE\n2\nLAYER\n70\n41\n";
  // Layer 0 and L0 to L39 together make the 41 announced in the table's group 70.
  d += "0\nLAYER\n2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n";
  for (int i = 0; i < 40; ++i) {
    d += "0\nLAYER\n2\nL" + std::to_string(i) + "\n70\n0\n62\n" + std::to_string(i % 255 + 1) +
         "\n6\n" + (i < 2 ? "DASHED" : "CONTINUOUS") + "\n";
  }
  d += "0\nENDTAB\n0\nTABLE\n2\nSTYLE\n70\n5\n";
  for (const char* s : {"STANDARD", "S1", "S2", "S3", "S4"}) {
    d += std::string("0\nSTYLE\n2\n") + s +
         "\n70\n0\n40\n0.0\n41\n1.0\n50\n0.0\n71\n0\n42\n2.5\n3\ntxt\n4\n\n";
  }
  d += "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n";
  for (int i = 0; i < entities; ++i) {
    // Entity 97 goes on MISSING, while 98 goes on L18. Entity 0 is a multiple of 97 too. The
    // expected count in the big-drawing test depends on these two numbers.
    std::string layer = i % 97 == 0 ? "MISSING" : "L" + std::to_string(i % 40);
    if (i % 3 == 0) {
      d += "0\nTEXT\n8\n" + layer + "\n10\n1.0\n20\n2.0\n40\n2.5\n1\nT\n";
      // Every other text names a style: text 6 gets S1 and 12 gets S2, while text 3 has no group 7
      // at all.
      if (i % 6 == 0) d += "7\nS" + std::to_string(i % 5) + "\n";
    } else {
      d += "0\nLINE\n8\n" + layer + (i % 7 == 0 ? "\n6\nDASHED" : "") +
           "\n10\n0.0\n20\n0.0\n11\n1.0\n21\n1.0\n";
    }
  }
  d += "0\nENDSEC\n0\nEOF\n";
  return d;
}

std::vector<std::string> readableDrawings() {
  std::vector<std::string> out;
  for (const char* dir : {"", "corpus"}) {
    std::string root = dir[0] ? corpusPath("") : dbDataPath("");
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      std::string ext = e.path().extension().string();
      // Lowered so that files ending in .DXF are taken as well.
      std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
      if (!e.is_regular_file() || ext != ".dxf") continue;
      try {
        // A trial read whose result is dropped. Only OdError marks a drawing as unreadable;
        // another exception gets out and fails the calling test.
        OdDbDatabase::readDxfFile(OdString(e.path().string()));
        out.push_back(e.path().string());
      } catch (const OdError&) {
        // Damaged files the reader refuses are the robustness tests' business.
      }
    }
  }
  // Directory iteration has no set order, so sorting keeps the test's sequence the same between
  // runs.
  std::sort(out.begin(), out.end());
  // An empty list would let the loops over the drawings pass without checking anything.
  EXPECT_GE(out.size(), 10u) << "the test drawings were not found";
  return out;
}

}  // namespace kt::test
