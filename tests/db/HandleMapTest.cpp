// Tests of the handle map: handles near the others go to its array, far ones to its table,
// and either kind is found, refused twice and moved when the array grows over it.
#include "db/internal/HandleMap.h"
#include "db/internal/OdDbStub.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

TEST(HandleMapTest, FindsDenseAndFarHandlesAndRefusesDuplicates) {
  struct Case {
    const char* id;
    std::vector<uint64_t> handles;  // inserted in this order
  };
  const Case cases[] = {
      {"ascending", {1, 2, 3, 4, 5, 1000}},
      {"far-first-then-covered", {0x30000, 0x10, 0x20000, 0x20001, 0x1FFFF}},
      {"beyond-any-array", {0xFFFFFFFFFFFFull, 0x7, 0xFFFFFFFFFFFEull, 0x123456789ull}},
      {"descending", {5000, 4000, 3000, 2000, 1000, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<OdDbStub> stubs(c.handles.size());
    kt::HandleMap map;
    for (std::size_t i = 0; i < c.handles.size(); ++i) {
      EXPECT_TRUE(map.insert(c.handles[i], &stubs[i]));
    }
    // Many more near the start, so that the array grows over the far ones.
    std::vector<OdDbStub> many(80000);
    for (std::size_t i = 0; i < many.size(); ++i) map.insert(0x40000 + i, &many[i]);
    for (std::size_t i = 0; i < c.handles.size(); ++i) {
      EXPECT_EQ(map.find(c.handles[i]), &stubs[i]) << c.handles[i];
      EXPECT_FALSE(map.insert(c.handles[i], &many[0])) << c.handles[i];
    }
    EXPECT_EQ(map.find(0x40000 + 79999), &many[79999]);
    EXPECT_EQ(map.find(0), nullptr);
    EXPECT_FALSE(map.insert(0, &many[0]));
    EXPECT_EQ(map.find(0x40000 + 80000), nullptr);
    EXPECT_EQ(map.find(0xFFFFFFFFFFFDull), nullptr);
    EXPECT_EQ(map.size(), c.handles.size() + many.size());
  }
}

}  // namespace
