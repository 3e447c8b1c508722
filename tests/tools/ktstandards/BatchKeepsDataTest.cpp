// ktstandards fix by translation rules in every category keeps what other programs stored
// on the records it renames and merges into.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>
#include <string>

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
