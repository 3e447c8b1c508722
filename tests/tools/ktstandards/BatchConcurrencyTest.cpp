// Two in-place fixes of one drawing started together, in a loop: whatever order they take,
// no fix that says it saved is lost. KT_CONCURRENT_FIX_PAIRS sets how many pairs (the
// default is a few dozen; the figure given in the docs was made with 1000).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "support/TestData.h"

extern char** environ;

namespace kt::test::batch {
namespace {

int pairsToRun() {
  const char* v = std::getenv("KT_CONCURRENT_FIX_PAIRS");
  int n = v ? std::atoi(v) : 0;
  return n > 0 ? n : 40;
}

// A started ktstandards whose output goes to files of the folder.
pid_t start(const std::string& dir, const std::vector<std::string>& args, const std::string& log) {
  std::vector<std::string> storage{std::string(KT_BINARY_DIR) + "/bin/ktstandards"};
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& s : storage) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, (dir + "/" + log + ".out").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&files, STDERR_FILENO, (dir + "/" + log + ".err").c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // Relative paths are the folder's: the drawing is given with its full path.
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

int finished(pid_t pid) {
  int raw = 0;
  while (waitpid(pid, &raw, 0) < 0) {
  }
  return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The fixture drawing: dims.dxf's dimension style violations and a layer of the wrong colour.
std::string bothCategories(const std::string& dir) {
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(dir + "/dims.dxf");
  OdSmartPtr<OdDbSymbolTable> layers = db->getLayerTableId().openObject(OdDb::kForWrite);
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName("A-WALL");
  layer->setColor(OdCmColor::fromIndex(3));
  layers->add(layer);
  layer.release();
  layers.release();
  const std::string path = dir + "/both.dxf";
  db->writeDxfFile(path);
  return readFile(path);
}

TEST(BatchConcurrencyTest, TwoFixesOfOneDrawingStartedTogetherLoseNothing) {
  const std::string dir = freshInputs("concurrent-fixes");
  const std::string original = bothCategories(dir);
  const std::string drawing = dir + "/both.dxf";
  // What each category's fix leaves as a violation when it was applied.
  const std::vector<std::string> layers{"check", "--category", "Layers", drawing};
  const std::vector<std::string> dims{"check", "--category", "Dimension Styles", drawing};
  ASSERT_NE(ktstandards(dir, layers).out.find("\"A-WALL\": Layer properties"), std::string::npos);
  ASSERT_NE(ktstandards(dir, dims).out.find("\"A-DIMS\": DimensionStyle properties"),
            std::string::npos);

  int lost = 0, bothSaved = 0, oneRefused = 0;
  const int pairs = pairsToRun();
  for (int i = 0; i < pairs; ++i) {
    writeFile(drawing, original);
    pid_t a = start(dir, {"fix", "--in-place", "--category", "Layers", drawing}, "a");
    pid_t b = start(dir, {"fix", "--in-place", "--category", "Dimension Styles", drawing}, "b");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    const int sa = finished(a), sb = finished(b);
    // Saved, as the report says; or refused with status 2, and it must say why.
    bool saved[2] = {};
    int k = 0;
    for (auto [status, log] : {std::pair{sa, "a"}, std::pair{sb, "b"}}) {
      const std::string err = readFile(dir + "/" + log + ".err");
      saved[k++] = readFile(dir + "/" + log + ".out").find("saved as") != std::string::npos;
      ASSERT_TRUE(status >= 0 && status <= 2) << "pair " << i << ": " << log << " ended "
                                              << status << ": " << err;
      if (status == 2) {
        EXPECT_NE(err.find("is being changed by another program"), std::string::npos) << err;
      }
    }
    if (sa == 2 || sb == 2) ++oneRefused;
    if (saved[0] && saved[1]) ++bothSaved;
    const bool layerLeft =
        ktstandards(dir, layers).out.find("\"A-WALL\": Layer properties") != std::string::npos;
    const bool dimsLeft = ktstandards(dir, dims).out.find(
                              "\"A-DIMS\": DimensionStyle properties") != std::string::npos;
    if ((saved[0] && layerLeft) || (saved[1] && dimsLeft)) ++lost;
  }
  EXPECT_EQ(lost, 0) << "of " << pairs << " pairs (" << bothSaved << " both saved, "
                     << oneRefused << " one refused)";
  std::printf("%d pairs: %d lost, %d both saved, %d with one refused\n", pairs, lost, bothSaved,
              oneRefused);
}

}  // namespace
}  // namespace kt::test::batch
