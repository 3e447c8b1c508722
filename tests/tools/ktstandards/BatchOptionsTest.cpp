// ktstandards' arguments: help per command, argument errors in one line, and the check file
// and the command line taking a setting alike.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "support/TestData.h"

namespace kt::test::batch {
namespace {

using Args = std::vector<std::string>;

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

struct HelpCase {
  const char* id;
  Args args;
  std::vector<const char*> shows;
  std::vector<const char*> hides;
};

// Each command's help lists what that command takes and nothing it refuses.
const HelpCase kHelp[] = {
    {"general",
     {"--help"},
     {"ktstandards check [options]", "ktstandards merge", "ktstandards init-config [FILE]",
      "--jobs N", "--in-place", "merge takes --format, --output"},
     {}},
    {"check", {"check", "--help"}, {"usage: ktstandards check", "--jobs N", "--shard K/N"},
     {"--in-place", "--output-dir", "ktstandards merge"}},
    {"fix", {"fix", "-h"}, {"usage: ktstandards fix", "--in-place", "--output-dir", "--jobs"}, {}},
    {"merge",
     {"merge", "--help"},
     {"usage: ktstandards merge [options] REPORT.json...", "--format", "--output"},
     {"--jobs", "--standards", "--in-place", "Exit status"}},
    {"init-config", {"init-config", "--help"}, {"usage: ktstandards init-config [FILE]"},
     {"--format", "--jobs"}},
    // Help wins over what else is wrong, as long as the command takes the options given.
    {"help-without-drawings", {"check", "--jobs", "many", "--help"}, {"--jobs N"}, {}},
};

TEST(BatchOptionsTest, HelpShowsTheOptionsOfItsCommand) {
  std::string dir = freshInputs("options-help");
  for (const HelpCase& c : kHelp) {
    SCOPED_TRACE(c.id);
    ToolRun r = ktstandards(dir, c.args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    for (const char* s : c.shows) EXPECT_TRUE(has(r.out, s)) << s << "\n" << r.out;
    for (const char* s : c.hides) EXPECT_FALSE(has(r.out, s)) << s << "\n" << r.out;
    for (const std::string& line : linesOf(r.out)) EXPECT_LE(line.size(), 92u) << line;
  }
}

// ktdxf answers --help as a request (standard output, status 0), a missing command as an
// error.
TEST(BatchOptionsTest, KtdxfHelpIsAnAnswerAndNoCommandAnError) {
  std::string dir = freshInputs("options-ktdxf");
  for (const char* flag : {"--help", "-h"}) {
    ToolRun help = runProgram("ktdxf", dir, {flag});
    EXPECT_EQ(help.status, 0) << flag;
    EXPECT_TRUE(has(help.out, "usage: ktdxf info FILE")) << help.out;
    EXPECT_EQ(help.err, "");
  }
  ToolRun none = runProgram("ktdxf", dir, {});
  EXPECT_EQ(none.status, 2);
  EXPECT_TRUE(has(none.err, "usage: ktdxf")) << none.err;
}

struct ArgumentError {
  const char* id;
  Args args;
  const char* says;  // the first line, after "ktstandards: "
  const char* see;   // the second line
};

// One line saying what is wrong and one saying where the options are: no usage dump.
const ArgumentError kArgumentErrors[] = {
    {"no-command", {}, "a command is expected: check, fix, merge or init-config",
     "see ktstandards --help"},
    {"unknown-command", {"verify", "plan.dxf"},
     "unknown command \"verify\": check, fix, merge or init-config expected",
     "see ktstandards --help"},
    {"unknown-option", {"check", "--colour", "plan.dxf"}, "Unknown option 'colour'.",
     "see ktstandards --help"},
    {"bad-value", {"check", "--jobs", "0", "plan.dxf"},
     "--jobs expects a whole number of at least 1, not \"0\"", "see ktstandards check --help"},
    {"twice", {"check", "--format", "json", "--format=html", "plan.dxf"},
     "--format is given more than once", "see ktstandards check --help"},
    {"run-option-in-merge", {"merge", "--jobs", "2", "a.json"},
     "--jobs belongs to check and fix, not merge", "see ktstandards merge --help"},
    {"report-option-in-init-config", {"init-config", "--format", "json"},
     "--format belongs to check, fix and merge, not init-config",
     "see ktstandards init-config --help"},
    {"fix-option-in-check", {"check", "--output-dir", "out", "plan.dxf"},
     "--output-dir belongs to fix, not check", "see ktstandards check --help"},
    {"no-report", {"merge"}, "no report given", "see ktstandards merge --help"},
    {"init-config-two-files", {"init-config", "a.ini", "b.ini"}, "init-config writes one file",
     "see ktstandards init-config --help"},
};

TEST(BatchOptionsTest, AnArgumentErrorIsOneLineAndPointsAtHelp) {
  std::string dir = freshInputs("options-errors");
  for (const ArgumentError& c : kArgumentErrors) {
    SCOPED_TRACE(c.id);
    ToolRun r = ktstandards(dir, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(linesOf(r.err), (std::vector<std::string>{std::string("ktstandards: ") + c.says,
                                                        std::string("ktstandards: ") + c.see}));
  }
}

struct SettingCase {
  const char* option;  // on the command line, "" for a check file's key only
  const char* key;     // in the check file's [check]
  const char* value;
  const char* expects;
};

// One value, refused with the same words wherever it is written: at its line in the check
// file, after the option on the command line.
const SettingCase kSettings[] = {
    {"jobs", "jobs", "many", "a whole number of at least 1, not \"many\""},
    {"candidates", "candidates", "some", "all or recommended, not \"some\""},
    {"format", "format", "xml", "text, json, html, junit or sarif, not \"xml\""},
    {"", "keep-going", "maybe", "true or false, not \"maybe\""},
};

TEST(BatchOptionsTest, TheCheckFileAndTheCommandLineRefuseAValueAlike) {
  std::string dir = freshInputs("options-settings");
  for (const SettingCase& c : kSettings) {
    SCOPED_TRACE(c.key);
    writeFile(dir + "/bad.ini", std::string("; the office\n[check]\n") + c.key + " = " +
                                    c.value + "\n");
    ToolRun inFile = ktstandards(dir, {"check", "--config", "bad.ini", "plan.dxf"});
    EXPECT_EQ(inFile.status, 2);
    EXPECT_EQ(inFile.err,
              std::string("ktstandards: bad.ini:3: ") + c.key + " expects " + c.expects + "\n");
    if (*c.option == '\0') continue;
    ToolRun onLine = ktstandards(dir, {"check", std::string("--") + c.option, c.value, "plan.dxf"});
    EXPECT_EQ(onLine.status, 2);
    EXPECT_TRUE(has(onLine.err, std::string("ktstandards: --") + c.option + " expects " +
                                    c.expects + "\n"))
        << onLine.err;
  }
}

// What the check file sets holds unless the command line sets it; a list given on the
// command line replaces the check file's whole list.
TEST(BatchOptionsTest, TheCommandLineOverridesTheCheckFile) {
  std::string dir = freshInputs("options-override");
  writeFile(dir + "/run.ini",
            "[check]\nformat = json\ncategories = Dimension Styles\nkeep-going = yes\n");
  ToolRun fromFile = ktstandards(dir, {"check", "--config", "run.ini", "plan.dxf", "broken.dxf"});
  EXPECT_EQ(fromFile.status, 2) << "keep-going: broken.dxf is a row";
  EXPECT_TRUE(has(fromFile.out, "\"schema_version\"")) << fromFile.out;
  EXPECT_FALSE(has(fromFile.out, "\"category\": \"Layers\"")) << fromFile.out;
  ToolRun overridden = ktstandards(dir, {"check", "--config", "run.ini", "--format", "text",
                                         "--category", "Layers", "plan.dxf"});
  EXPECT_EQ(overridden.status, 1) << overridden.err;
  EXPECT_TRUE(has(overridden.out, "plan.dxf: Layer \"")) << overridden.out;
  EXPECT_FALSE(has(overridden.out, "\"schema_version\"")) << overridden.out;
}

// A check file comes with a project from anywhere: the files it names are its folder's.
// A relative path out of it is refused; a path given whole is used, and the run says so
// when it lies outside.
TEST(BatchOptionsTest, ACheckFilesPathsStayInItsFolderUnlessGivenWhole) {
  std::string dir = freshInputs("options-paths");
  std::filesystem::create_directories(dir + "/project/reports");
  std::filesystem::copy_file(dir + "/plan.dxf", dir + "/project/plan.dxf");
  std::filesystem::copy_file(dir + "/office.dxf", dir + "/project/office.dxf");
  struct Case {
    const char* id;
    std::string setting;  // a line of [check]
    int status;
    std::string err;      // a part of standard error
    const char* written;  // a file the report goes to, relative to dir; null: none
  };
  const Case cases[] = {
      {"PATH-output-out-of-folder", "output = ../outside/x.txt", 2,
       "check.ini:2: output \"../outside/x.txt\" leads out of the folder of the check file",
       nullptr},
      {"PATH-standards-out-of-folder", "standards = ../../../etc/passwd", 2,
       "standards \"../../../etc/passwd\" leads out of the folder of the check file", nullptr},
      {"PATH-dots-that-stay-inside", "output = reports/../reports/x.txt", 1, "",
       "project/reports/x.txt"},
      {"PATH-absolute-outside-is-said", "output = " + dir + "/elsewhere.txt", 1,
       "note: project/check.ini:2: output is " + dir + "/elsewhere.txt, outside the folder of "
       "the check file",
       "elsewhere.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    writeFile(dir + "/project/check.ini", "[check]\n" + c.setting + "\nstandards = office.dxf\n");
    ToolRun r = ktstandards(dir, {"check", "--config", "project/check.ini", "project/plan.dxf"});
    EXPECT_EQ(r.status, c.status) << r.err;
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_TRUE(has(r.err, c.err)) << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(dir + "/outside"));
    if (c.written) {
      EXPECT_TRUE(std::filesystem::exists(dir + "/" + c.written));
      std::filesystem::remove(dir + "/" + c.written);
    }
  }
}

}  // namespace
}  // namespace kt::test::batch
