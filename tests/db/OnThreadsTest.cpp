// Tests of work run on threads: every part runs once whether the system starts all the
// threads, some or none, a part's error comes back to the caller, and parts of about equal
// bytes cover every item.
#include "db/internal/OnThreads.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace {

// Starts real threads until `allowed` are running, then fails as a system out of threads
// (or out of memory for a stack) does.
struct StartSome {
  std::size_t allowed;
  bool outOfMemory;
  std::size_t* started;
  template <class F>
  std::thread operator()(F& f, std::size_t i) const {
    if (*started == allowed) {
      if (outOfMemory) throw std::bad_alloc();
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    ++*started;
    return std::thread(f, i);
  }
};

TEST(OnThreadsTest, EveryPartRunsOnceHoweverManyThreadsTheSystemStarts) {
  struct Case {
    const char* id;
    std::size_t parts;
    std::size_t allowed;  // threads the system starts before refusing
    bool outOfMemory;
    int failing;  // the part that raises, or -1
  };
  const Case cases[] = {
      {"all-started", 8, 8, false, -1},
      {"none-started", 8, 0, false, -1},
      {"some-started", 8, 3, false, -1},
      {"no-memory-for-a-stack", 8, 2, true, -1},
      {"one-part", 1, 0, false, -1},
      {"no-parts", 0, 0, false, -1},
      {"a-part-raises", 6, 6, false, 4},
      {"a-part-run-here-raises", 6, 1, false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<std::atomic<int>> runs(c.parts);
    std::size_t started = 0;
    auto work = [&](std::size_t i) {
      ++runs[i];
      if (int(i) == c.failing) throw std::runtime_error("part failed");
    };
    bool raised = false;
    try {
      kt::threads::onThreads(c.parts, work, StartSome{c.allowed, c.outOfMemory, &started});
    } catch (const std::runtime_error&) {
      raised = true;
    }
    EXPECT_EQ(raised, c.failing >= 0);
    for (std::size_t i = 0; i < c.parts; ++i) EXPECT_EQ(runs[i].load(), 1) << "part " << i;
  }
}

TEST(OnThreadsTest, PartsOfAboutEqualBytesCoverEveryItem) {
  struct Case {
    const char* id;
    std::vector<int> bytes;
    std::size_t parts;
  };
  const Case cases[] = {
      {"even", {10, 10, 10, 10, 10, 10, 10, 10}, 4},
      {"one-big-item", {100000, 1, 1, 1, 1, 1}, 3},
      {"more-parts-than-items", {5, 5}, 6},
      {"no-items", {}, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    std::vector<std::size_t> b = kt::threads::boundsByBytes(
        c.bytes.size(), c.parts, [&](std::size_t i) { return c.bytes[i]; });
    ASSERT_EQ(b.size(), c.parts + 1);
    EXPECT_EQ(b.front(), 0u);
    EXPECT_EQ(b.back(), c.bytes.size());
    for (std::size_t p = 1; p < b.size(); ++p) EXPECT_LE(b[p - 1], b[p]);
  }
  // Even items split evenly.
  std::vector<std::size_t> even = kt::threads::boundsByBytes(8, 4, [](std::size_t) { return 10; });
  EXPECT_EQ(even, (std::vector<std::size_t>{0, 2, 4, 6, 8}));
}

}  // namespace
