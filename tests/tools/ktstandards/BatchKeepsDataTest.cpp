// ktstandards fix by translation rules in every category keeps what other programs stored
// on the records it renames and merges into, and fixes third-party drawings soundly.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "support/TestData.h"

namespace kt::test::batch {
namespace {

namespace fs = std::filesystem;

// Renames and merges by rule (OLDHID = HIDDEN is the form users write), fixes in place by
// the recommendation; the merge targets carry an ignore mark.
const char* const kRules = R"([check]
standards = standards.dxf
[Layers]
OLDWALL = NEWWALL
DUPWALL = MAINWALL
[Line Styles]
OLDDASH = NEWDASH
DUPDASH = MAINDASH
[Text Styles]
OLDNOTES = NEWNOTES
DUPNOTES = MAINNOTES
[Dimension Styles]
OLDDIMS = NEWDIMS
DUPDIMS = MAINDIMS
)";

TEST(BatchKeepsDataTest, RulesRenameAndMergeWithEveryRecordsDataKept) {
  std::string dir = scratchDir("batch-keepdata");
  for (const char* name : {"drawing.dxf", "standards.dxf"}) {
    fs::copy_file(sourcePath(std::string("tests/data/keepdata/") + name), dir + "/" + name);
  }
  writeFile(dir + "/rules.ini", kRules);
  ToolRun run = ktstandards(dir, {"fix", "--config", "rules.ini", "drawing.dxf"});
  // The merge targets' own violations stay, ignored; everything else is fixed.
  EXPECT_EQ(0, run.status) << run.out << run.err;
  EXPECT_NE(std::string::npos, run.out.find("16 violations, 12 fixed, 4 ignored, 0 left"))
      << run.out;
  std::string described = python(readFile(sourcePath("tests/data/keepdata/describe_records.py")),
                                 dir + "/drawing.fixed.dxf");
  std::set<std::string> lines;
  std::istringstream in(described);
  for (std::string line; std::getline(in, line);) lines.insert(line);
  ASSERT_TRUE(lines.count("audit 0")) << described;
  struct Kept {
    const char* type;
    const char* name;
    const char* original;
    bool ignoreMark;
  };
  const Kept expected[] = {
      {"LAYER", "WALL", "WALL", false},        {"LAYER", "NEWWALL", "OLDWALL", false},
      {"LAYER", "MAINWALL", "MAINWALL", true}, {"LTYPE", "DASHED", "DASHED", false},
      {"LTYPE", "NEWDASH", "OLDDASH", false},  {"LTYPE", "MAINDASH", "MAINDASH", true},
      {"STYLE", "NOTES", "NOTES", false},      {"STYLE", "NEWNOTES", "OLDNOTES", false},
      {"STYLE", "MAINNOTES", "MAINNOTES", true}, {"DIMSTYLE", "DIMS", "DIMS", false},
      {"DIMSTYLE", "NEWDIMS", "OLDDIMS", false}, {"DIMSTYLE", "MAINDIMS", "MAINDIMS", true},
  };
  for (const Kept& k : expected) {
    std::string line = std::string(k.type) + " " + k.name + " OTHERAPP=keep-" + k.original +
                       ",7 STDAPP=no XRECORD=payload-keep-" + k.original +
                       " IGNORED=" + (k.ignoreMark ? "1,drafter" : "-");
    EXPECT_TRUE(lines.count(line)) << line << "\n" << described;
  }
}

}  // namespace
}  // namespace kt::test::batch

namespace kt::test::batch {
namespace {

// Every record of the four categories renamed or merged into one standard record per
// category, on every drawing of the corpus that reads: each is written, none is refused by
// the integrity gate, none gets a fault it did not have, and no fix is refused.
const char* const kCatchAll = R"([check]
standards = standards.dxf
keep-going = true
[Layers]
* = NEWWALL
[Line Styles]
* = NEWDASH
[Text Styles]
* = NEWNOTES
[Dimension Styles]
* = NEWDIMS
)";

// The number of faults ktdxf check finds; -1 when it cannot read the file.
int faultsOf(const std::string& dir, const std::string& file) {
  ToolRun r = runProgram("ktdxf", dir, {"check", file});
  if (r.status != 0 && r.status != 1) return -1;
  return r.status == 0 ? 0 : static_cast<int>(std::count(r.out.begin(), r.out.end(), '\n')) - 1;
}

TEST(BatchKeepsDataTest, CatchAllRulesFixEveryReadableCorpusDrawingSoundly) {
  std::string dir = scratchDir("batch-corpus-catch-all");
  fs::copy_file(sourcePath("tests/data/keepdata/standards.dxf"), dir + "/standards.dxf");
  writeFile(dir + "/rules.ini", kCatchAll);
  std::vector<std::string> drawings;
  for (const auto& e : fs::recursive_directory_iterator(sourcePath("tests/data/corpus"))) {
    std::string ext = e.path().extension().string();
    if (ext != ".dxf" && ext != ".DXF") continue;
    std::string name = e.path().parent_path().filename().string() + "-" +
                       e.path().stem().string() + ".dxf";
    fs::copy_file(e.path(), dir + "/" + name);
    drawings.push_back(name);
  }
  std::sort(drawings.begin(), drawings.end());
  ASSERT_GE(drawings.size(), 10u);
  std::vector<std::string> args{"fix", "--config", "rules.ini", "--jobs", "1"};
  args.insert(args.end(), drawings.begin(), drawings.end());
  ToolRun run = ktstandards(dir, args);
  for (const char* refusal : {"refused", "unsound", "not written", "not saved", "did not take",
                              "no longer", "cannot be"}) {
    EXPECT_EQ(std::string::npos, run.out.find(refusal)) << refusal << "\n" << run.out;
    EXPECT_EQ(std::string::npos, run.err.find(refusal)) << refusal << "\n" << run.err;
  }
  int written = 0;
  for (const std::string& d : drawings) {
    SCOPED_TRACE(d);
    int before = faultsOf(dir, d);
    if (before < 0) continue;  // the damaged ones the reader refuses
    std::string fixed = d.substr(0, d.size() - 4) + ".fixed.dxf";
    if (!fs::exists(dir + "/" + fixed)) continue;  // nothing to fix
    ++written;
    EXPECT_LE(faultsOf(dir, fixed), before);
  }
  EXPECT_GE(written, 8);
}

}  // namespace
}  // namespace kt::test::batch
