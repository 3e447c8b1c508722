// ktstandards check: golden reports, refused input, determinism across workers, progress.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "support/TestData.h"

namespace kt::test::batch {
namespace {

using Args = std::vector<std::string>;

// Each report against its golden file. The drawings are given relative to the folder the
// checker runs in, so the reports hold no path of the machine.
const GoldenCase kReports[] = {
    // Name and properties violations, an ignored mark, a moved association ("S:\...").
    {"plan.txt", {"check", "plan.dxf"}, 1},
    {"plan.json", {"check", "--format", "json", "plan.dxf"}, 1},
    {"plan.html", {"check", "--format", "html", "plan.dxf"}, 1},
    // Every candidate of every violation, in the layout of the reports before the count.
    {"plan-candidates-all.json", {"check", "--format", "json", "--candidates", "all", "plan.dxf"},
     1},
    {"plan-candidates-all.html", {"check", "--format", "html", "--candidates", "all", "plan.dxf"},
     1},
    // A relative "\" association and two files; a drawing whose only violation is ignored.
    {"several.txt", {"check", "plan.dxf", "site.dxf", "ignored-only.dxf"}, 1},
    {"several.json", {"check", "--format", "json", "plan.dxf", "site.dxf", "ignored-only.dxf"}, 1},
    {"ignored-only.txt", {"check", "ignored-only.dxf"}, 0},
    // --standards instead of the associations (and for a drawing that has none).
    {"override.txt",
     {"check", "--standards", "extra.dxf", "--standards", "office.dxf", "plan.dxf",
      "nostandards.dxf"},
     1},
    {"override.json",
     {"check", "--format", "json", "--standards", "extra.dxf", "--standards", "office.dxf",
      "plan.dxf", "nostandards.dxf"},
     1},
    // Dimension styles: the category needs no code of the checker's own.
    {"dims.txt", {"check", "dims.dxf"}, 1},
    {"dims.json", {"check", "--format", "json", "--category", "Dimension Styles", "dims.dxf"}, 1},
    // The preferred file goes first among the associated ones.
    {"preferred.json", {"check", "--format", "json", "--preferred", "office.dxf", "site.dxf"}, 1},
};

TEST(BatchCheckTest, ReportsMatchTheirGoldenFiles) {
  std::string dir = freshInputs("check-golden");
  std::vector<std::string> before = filesUnder(dir);
  for (const GoldenCase& c : kReports) {
    SCOPED_TRACE(c.golden);
    ToolRun r = ktstandards(dir, c.args);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "") << "nothing on standard error when it is not a terminal";
    expectGolden(c.golden, r.out);
  }
  EXPECT_EQ(filesUnder(dir), before) << "check writes nothing";
}

TEST(BatchCheckTest, ReportGoesToTheOutputFileInstead) {
  std::string dir = freshInputs("check-output");
  ToolRun shown = ktstandards(dir, {"check", "--format", "json", "plan.dxf"});
  ToolRun saved =
      ktstandards(dir, {"check", "--format", "json", "--output", "report.json", "plan.dxf"});
  EXPECT_EQ(saved.status, 1);
  EXPECT_EQ(saved.out, "");
  EXPECT_EQ(readFile(dir + "/report.json"), shown.out);
  // Into folders that do not exist yet; none is made when nothing is written.
  ToolRun nested = ktstandards(dir, {"check", "--output", "reports/ci/plan.txt", "plan.dxf"});
  EXPECT_EQ(nested.status, 1) << nested.err;
  EXPECT_EQ(readFile(dir + "/reports/ci/plan.txt"), ktstandards(dir, {"check", "plan.dxf"}).out);
  ToolRun failed = ktstandards(dir, {"check", "--output", "gone/x/plan.txt", "broken.dxf"});
  EXPECT_EQ(failed.status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir + "/gone"));
}

// Standard output, devices and pipes are written as they are: a report renamed over
// /dev/null (run as root) would put a regular file in its place, over a pipe would cut off
// its reader; "-" is standard output, not a file of that name.
TEST(BatchCheckTest, OutputsThatAreNoFilesAreWrittenAsTheyAre) {
  std::string dir = freshInputs("check-streams");
  const ToolRun shown = ktstandards(dir, {"check", "--format", "json", "plan.dxf"});
  ASSERT_EQ(shown.status, 1);
  ASSERT_LT(shown.out.size(), 60000u) << "a pipe must hold the report whole";
  struct Case {
    const char* id;
    Args options;            // besides check --format json plan.dxf
    const char* pipe;        // a FIFO made first, the report expected in it; null: none
    bool onStandardOutput;   // the report expected on standard output
  };
  const Case cases[] = {
      {"OUT-dash", {"--output", "-"}, nullptr, true},
      {"OUT-dev-stdout", {"--output", "/dev/stdout"}, nullptr, true},
      {"OUT-fifo", {"--output", "report.fifo"}, "report.fifo", false},
      {"OUT-baseline-fifo", {"--write-baseline", "base.fifo"}, "base.fifo", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    int fd = -1;
    if (c.pipe) {
      const std::string fifo = dir + "/" + c.pipe;
      std::remove(fifo.c_str());
      ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
      // Open both ways: its buffer takes the report with nobody reading meanwhile.
      fd = ::open(fifo.c_str(), O_RDWR | O_NONBLOCK);
      ASSERT_GE(fd, 0);
    }
    Args args{"check", "--format", "json"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("plan.dxf");
    ToolRun r = ktstandards(dir, args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.out, c.onStandardOutput ? shown.out : std::string());
    if (fd >= 0) {
      std::string received;
      char buf[65536];
      for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) received.append(buf, n);
      ::close(fd);
      EXPECT_EQ(received, shown.out);
      struct stat st {};
      ASSERT_EQ(::lstat((dir + "/" + c.pipe).c_str(), &st), 0);
      EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe is still a pipe";
    }
    struct stat st {};
    EXPECT_NE(::lstat((dir + "/-").c_str(), &st), 0) << "no file named -";
  }
  // A device of the folder's own (a mistake here must not replace the machine's /dev/null);
  // only root may make one.
  const std::string null = dir + "/null";
  if (::mknod(null.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0) {
    ToolRun r = ktstandards(dir, {"check", "--output", "null", "plan.dxf"});
    EXPECT_EQ(r.status, 1) << r.err;
    struct stat st {};
    ASSERT_EQ(::stat(null.c_str(), &st), 0);
    EXPECT_TRUE(S_ISCHR(st.st_mode)) << "the device is still a device";
  }
  // ktdxf writes a round trip to standard output the same way.
  ToolRun copy = runProgram("ktdxf", dir, {"roundtrip", "plan.dxf", "-"});
  EXPECT_EQ(copy.status, 0) << copy.err;
  EXPECT_EQ(copy.out, readFile(dir + "/plan.dxf"));
}

// A name from a drawing (or a path given) may hold control characters: the text report and
// messages show them escaped as the reader quotes values, JUnit keeps the name whole with an
// escaping that reads back, SARIF (JSON) escapes them itself. None reaches the terminal raw.
TEST(BatchCheckTest, ControlCharactersInNamesAreShownEscaped) {
  std::string dir = freshInputs("check-escapes");
  const std::string name = "WA\x1B[2JLL\\S";  // ESC [ 2 J clears a terminal
  std::string plan = readFile(dir + "/plan.dxf");
  ASSERT_NE(plan.find("\nWALLS\n"), std::string::npos);
  plan.replace(plan.find("\nWALLS\n"), 7, "\n" + name + "\n");
  writeFile(dir + "/plan.dxf", plan);
  struct Case {
    const char* id;
    Args args;
    const char* expected;  // on standard output or standard error
    bool onError;
  };
  const Case cases[] = {
      {"ESC-text", {"check", "plan.dxf"},
       "Layer \"WA\\x1B[2JLL\\S\": Layer name is non-standard.", false},
      {"ESC-junit-name", {"check", "--format", "junit", "plan.dxf"},
       "name=\"Layer &quot;WA\\x1B[2JLL\\\\S&quot; (name)\"", false},
      {"ESC-sarif", {"check", "--format", "sarif", "plan.dxf"},
       "\"name\": \"WA\\u001b[2JLL\\\\S\"", false},
      {"ESC-message", {"check", "no\x1B]0;title\x07such.dxf"},
       "no\\x1B]0;title\\x07such.dxf: there is no such file", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ToolRun r = ktstandards(dir, c.args);
    const std::string& text = c.onError ? r.err : r.out;
    EXPECT_NE(text.find(c.expected), std::string::npos) << text;
    EXPECT_EQ(r.out.find('\x1B'), std::string::npos) << "a raw ESC on standard output";
    EXPECT_EQ(r.err.find('\x1B'), std::string::npos) << "a raw ESC on standard error";
  }
}

struct RefusedCase {
  const char* id;
  Args args;
  const char* says;  // part of the message on standard error
};

// Exit status 2, the reason on standard error, and nothing written: no report, no drawing.
const RefusedCase kRefused[] = {
    {"unreadable-drawing", {"check", "broken.dxf"}, "broken.dxf: line "},
    {"unreadable-among-good", {"check", "plan.dxf", "broken.dxf"}, "broken.dxf: line "},
    {"unreadable-in-workers",
     {"check", "--jobs", "3", "plan.dxf", "site.dxf", "broken.dxf"},
     "broken.dxf: line "},
    {"missing-drawing", {"check", "absent.dxf"}, "absent.dxf: there is no such file"},
    {"no-association",
     {"check", "nostandards.dxf"},
     "nostandards.dxf: no standards file is associated with the drawing"},
    {"lost-association",
     {"check", "lost.dxf"},
     "lost.dxf: the associated standards file \"Q:\\Gone\\missing-standards.dxf\" was not found"},
    {"unreadable-association",
     {"check", "badassoc.dxf"},
     "badassoc.dxf: the associated standards file cannot be read: broken.dxf: line "},
    {"unreadable-standards",
     {"check", "--standards", "broken.dxf", "plan.dxf"},
     "standards file broken.dxf: line "},
    {"missing-standards",
     {"check", "--standards", "absent.dxf", "plan.dxf"},
     "standards file absent.dxf: there is no such file"},
    {"missing-preferred",
     {"check", "--preferred", "absent.dxf", "plan.dxf"},
     "preferred standards file absent.dxf: there is no such file"},
    {"unknown-category",
     {"check", "--category", "Hatches", "plan.dxf"},
     "unknown category \"Hatches\": the categories are Dimension Styles, Layers, Line Styles, "
     "Text Styles (keys: dimension-styles, layers, line-styles, text-styles)"},
    {"unknown-category-in-workers",
     {"check", "--jobs", "2", "--category", "Hatches", "plan.dxf", "site.dxf"},
     "unknown category \"Hatches\""},
    {"bad-jobs", {"check", "--jobs", "0", "plan.dxf"}, "--jobs expects a whole number"},
    {"bad-format",
     {"check", "--format", "xml", "plan.dxf"},
     "--format expects text, json, html, junit or sarif"},
    {"fix-option", {"check", "--in-place", "plan.dxf"}, "--in-place belongs to fix"},
    {"all-is-gone", {"fix", "--all", "plan.dxf"}, "--all is gone: name violations are fixed by"},
    {"bad-candidates",
     {"check", "--candidates", "some", "plan.dxf"},
     "--candidates expects all or recommended"},
    {"no-command", {"plan.dxf"}, "unknown command \"plan.dxf\""},
    {"no-drawing", {"check"}, "no drawing given"},
    {"unknown-option", {"check", "--colour", "plan.dxf"}, "Unknown option 'colour'"},
    {"fix-unreadable", {"fix", "plan.dxf", "broken.dxf"}, "nothing was written"},
    {"fix-unreadable-in-workers",
     {"fix", "--jobs", "3", "plan.dxf", "site.dxf", "broken.dxf"},
     "nothing was written"},
    {"fix-no-folder",
     {"fix", "--output-dir", "absent", "plan.dxf"},
     "--output-dir absent: there is no such folder"},
    {"fix-two-outputs",
     {"fix", "--in-place", "--output-dir", "out", "plan.dxf"},
     "exclude each other"},
    {"report-unwritable",
     {"check", "--output", "plan.dxf/report.txt", "plan.dxf"},
     "plan.dxf/report.txt: the report cannot be written"},
};

TEST(BatchCheckTest, RefusedInputStopsWithStatus2AndWritesNothing) {
  std::string dir = freshInputs("check-refused");
  std::vector<std::string> before = filesUnder(dir);
  for (const RefusedCase& c : kRefused) {
    SCOPED_TRACE(c.id);
    ToolRun r = ktstandards(dir, c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "") << "no report";
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(filesUnder(dir), before);
  }
}

// The module is found as the host finds it (KTCAD_MODULE first); one that cannot serve the
// check stops the run before any drawing is read.
TEST(BatchCheckTest, AModuleThatCannotServeStopsWithStatus2) {
  std::string dir = freshInputs("check-module");
  std::string bin = std::string(KT_BINARY_DIR) + "/bin/";
  const struct {
    const char* id;
    std::string module;
    const char* says;
  } cases[] = {
      {"missing", "/nowhere/libKtStandards.so", "The standards module was not loaded"},
      {"without-batch-entry", bin + "libKtTestModule0.so",
       "lacks the entry point KtStandardsRunPass"},
      {"old-interface", bin + "libKtTestModule1.so", "built for interface version 4.0.1.0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    setenv("KTCAD_MODULE", c.module.c_str(), 1);
    ToolRun r = ktstandards(dir, {"check", "plan.dxf"});
    unsetenv("KTCAD_MODULE");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
}

// A drawing named twice is one drawing of the run; two drawings that fix would save under
// one name are refused before anything runs.
TEST(BatchCheckTest, ADrawingNamedTwiceIsCheckedOnce) {
  std::string dir = freshInputs("check-twice");
  const std::string once = ktstandards(dir, {"check", "plan.dxf", "site.dxf"}).out;
  for (const char* jobs : {"1", "3"}) {
    SCOPED_TRACE(jobs);
    ToolRun twice = ktstandards(dir, {"check", "--jobs", jobs, "plan.dxf", "site.dxf",
                                      "./plan.dxf", "plan.dxf"});
    EXPECT_EQ(twice.status, 1);
    EXPECT_EQ(twice.out, once);
    EXPECT_NE(twice.out.find("2 drawings: "), std::string::npos) << twice.out;
    EXPECT_EQ(twice.err,
              "ktstandards: note: plan.dxf and ./plan.dxf are one drawing; it is checked once\n"
              "ktstandards: note: plan.dxf is named twice; it is checked once\n");
  }
  std::filesystem::create_directories(dir + "/copy");
  writeFile(dir + "/copy/plan.dxf", readFile(dir + "/plan.dxf"));
  std::filesystem::create_directories(dir + "/out");
  std::vector<std::string> before = filesUnder(dir);
  ToolRun clash = ktstandards(dir, {"fix", "--output-dir", "out", "plan.dxf", "copy/plan.dxf"});
  EXPECT_EQ(clash.status, 2);
  EXPECT_NE(clash.err.find("plan.dxf and copy/plan.dxf would both be saved as out/plan.dxf"),
            std::string::npos)
      << clash.err;
  EXPECT_EQ(filesUnder(dir), before);
}

TEST(BatchCheckTest, WorkersGiveTheSameReportsByteForByte) {
  std::string dir = freshInputs("check-workers");
  // More drawings than workers, in an order that is not the order they finish in.
  Args drawings{"site.dxf", "plan.dxf", "ignored-only.dxf", "plan.dxf", "site.dxf"};
  for (const char* format : {"text", "json", "html"}) {
    SCOPED_TRACE(format);
    Args base{"check", "--format", format};
    base.insert(base.end(), drawings.begin(), drawings.end());
    Args one = base, three = base;
    one.insert(one.begin() + 1, {"--jobs", "1"});
    three.insert(three.begin() + 1, {"--jobs", "3"});
    ToolRun a = ktstandards(dir, one);
    ToolRun b = ktstandards(dir, three);
    ToolRun c = ktstandards(dir, three);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(b.status, 1);
    EXPECT_FALSE(a.out.empty());
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(b.out, c.out);
  }
}

// A category is named by its stable key, its name or its class id, ignoring case.
TEST(BatchCheckTest, CategoriesArePickedByKeyNameOrClassId) {
  std::string dir = freshInputs("check-category");
  ToolRun all = ktstandards(dir, {"check", "plan.dxf"});
  ToolRun layers = ktstandards(dir, {"check", "--category", "layers", "plan.dxf"});
  EXPECT_EQ(layers.status, all.status);
  EXPECT_EQ(layers.out, all.out);
  const ToolRun byName =
      ktstandards(dir, {"check", "--format", "json", "--category", "Dimension Styles", "dims.dxf"});
  EXPECT_NE(byName.out.find("\"category_key\": \"dimension-styles\""), std::string::npos)
      << byName.out;
  for (const char* spelling :
       {"dimension-styles", "DIMENSION-STYLES", "4396F213-94B2-44ed-98BC-777707D15528"}) {
    SCOPED_TRACE(spelling);
    ToolRun r = ktstandards(dir, {"check", "--format", "json", "--category", spelling, "dims.dxf"});
    EXPECT_EQ(r.status, byName.status);
    EXPECT_EQ(r.out, byName.out);
  }
}

TEST(BatchCheckTest, ProgressShowsOnATerminalOnlyForSeveralDrawings) {
  std::string dir = freshInputs("check-progress");
  ToolRun several = ktstandardsOnTerminal(dir, {"check", "--jobs", "2", "plan.dxf", "site.dxf"});
  EXPECT_EQ(several.status, 1);
  EXPECT_NE(several.out.find("2 of 2 drawings done"), std::string::npos) << several.out;
  ToolRun one = ktstandardsOnTerminal(dir, {"check", "plan.dxf"});
  EXPECT_EQ(one.status, 1);
  EXPECT_EQ(one.out.find("drawings done"), std::string::npos) << one.out;
}

}  // namespace
}  // namespace kt::test::batch
