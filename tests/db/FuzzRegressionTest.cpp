// Inputs the fuzz targets once failed on (tests/data/fuzz/), replayed through the same checks
// in every build: each must now read or be refused, and keep every promise of the target.
#include "FuzzChecks.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::vector<std::string> inputsIn(const std::string& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(kt::test::sourcePath("tests/data/fuzz/" + folder))) {
    if (e.is_regular_file() && e.path().filename().string()[0] != '.') {
      out.push_back(e.path().string());
    }
  }
  std::sort(out.begin(), out.end());
  return out;
}

TEST(FuzzRegressionTest, InputsThatOnceBrokeATargetKeepItsPromises) {
  struct Target {
    const char* folder;
    bool drawing;
  };
  int replayed = 0;
  for (const Target& t : {Target{"reader", true}, Target{"checkfix", true}, Target{"lin", false}}) {
    for (const std::string& path : inputsIn(t.folder)) {
      SCOPED_TRACE(path);
      std::string bytes = kt::test::readFile(path);
      if (t.drawing) {
        EXPECT_EQ(kt::fuzz::readAndWriteBack(bytes), "");
        EXPECT_EQ(kt::fuzz::checkAndFix(bytes), "");
      } else {
        EXPECT_EQ(kt::fuzz::readLinetypes(bytes), "");
      }
      ++replayed;
    }
  }
  EXPECT_GT(replayed, 0) << "no input found under tests/data/fuzz";
}

}  // namespace
