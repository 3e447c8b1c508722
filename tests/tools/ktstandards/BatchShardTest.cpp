// ktstandards across machines: shard reports that say which part they are, a merge that
// refuses what is not one run and names what is missing, parts taken from a runner's
// environment.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdlib>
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

// Drawings of three parts: lost.dxf (its standards file is found nowhere) falls to the
// second, by sorted path.
const Args kDrawings{"--keep-going", "--format", "json", "plan.dxf", "lost.dxf", "dims.dxf"};

// The report goes to a file in dir, the child's working directory. kDrawings carries the options
// --keep-going and --format json besides the drawings, so the parts made here differ in nothing
// but their shard and file name.
ToolRun part(const std::string& dir, const std::string& shard, const std::string& out) {
  Args args{"check", "--shard", shard, "--output", out};
  args.insert(args.end(), kDrawings.begin(), kDrawings.end());
  return ktstandards(dir, args);
}

// Sorted by path the three drawings are dims.dxf, lost.dxf and plan.dxf, so part 2 of 3 holds
// lost.dxf alone. That is why its status is 2, while parts 1 and 3 end with 1 in the missing-part
// test below.
TEST(BatchShardTest, AShardReportSaysWhichPartOfWhichRunItIs) {
  std::string dir = freshInputs("shard-info");
  ASSERT_EQ(part(dir, "2/3", "p2.json").status, 2);
  QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(
                                                   readFile(dir + "/p2.json")))
                           .object();
  QJsonObject shard = report["shard"].toObject();
  EXPECT_EQ(shard["part"].toInt(), 2);
  EXPECT_EQ(shard["parts"].toInt(), 3);
  // kDrawings gives them as plan, lost, dims; a sorted list here shows that the cut does not
  // depend on the order of the command line.
  EXPECT_EQ(shard["inputs"].toArray(),
            (QJsonArray{"dims.dxf", "lost.dxf", "plan.dxf"}))
      << "the whole run's drawings, in the order parts are cut from";
  // Without --output the report comes on standard output, so the text of the run itself is
  // searched.
  ToolRun whole = ktstandards(dir, {"check", "--format", "json", "plan.dxf"});
  EXPECT_EQ(whole.out.find("\"shard\""), std::string::npos) << "a run not cut has none";
}

// One merge that must fail. The order of reports matters, since the messages name the files in the
// order given; says is the text right after "ktstandards: " on standard error.
struct MergeRefusal {
  const char* id;
  Args reports;
  const char* says;
};

TEST(BatchShardTest, MergeRefusesWhatIsNotOneRun) {
  std::string dir = freshInputs("shard-refused");
  for (const char* k : {"1", "2", "3"}) {
    // The status is not checked here: part 2 ends with 2 because of lost.dxf, yet its report is
    // still needed by the cases.
    part(dir, std::string(k) + "/3", std::string("p") + k + ".json");
  }
  // The same three drawings cut in two instead of three, so that it is the number of parts that
  // sets it apart from p1.json.
  part(dir, "1/2", "other.json");
  // Same content under another name: it passes as a different file and must be caught by the part
  // number it states.
  writeFile(dir + "/copy.json", readFile(dir + "/p1.json"));
  // Two runs that were not cut and so state no part. They overlap in plan.dxf, which is what the
  // drawing-twice case needs.
  ktstandards(dir, {"check", "--format", "json", "--output", "a.json", "plan.dxf"});
  ktstandards(dir, {"check", "--format", "json", "--output", "b.json", "plan.dxf", "site.dxf"});
  const MergeRefusal cases[] = {
      {"same-file", {"p1.json", "p2.json", "./p1.json"},
       "./p1.json is given twice (also as p1.json)"},
      {"same-part", {"p1.json", "copy.json", "p2.json", "p3.json"},
       "p1.json and copy.json are both part 1 of 3"},
      {"other-run", {"p1.json", "other.json"},
       "p1.json and other.json are not parts of one run (part 1 of 3 of 3 drawings and part 1 "
       "of 2 of 3 drawings)"},
      {"drawing-twice", {"a.json", "b.json"}, "plan.dxf is in a.json and in b.json"},
  };
  for (const MergeRefusal& c : cases) {
    SCOPED_TRACE(c.id);
    // Listed anew for each case, so that a merged.json left behind counts against the case that
    // wrote it and not against the next ones.
    std::vector<std::string> before = filesUnder(dir);
    Args args{"merge", "--output", "merged.json"};
    args.insert(args.end(), c.reports.begin(), c.reports.end());
    ToolRun r = ktstandards(dir, args);
    EXPECT_EQ(r.status, 2);
    EXPECT_TRUE(has(r.err, std::string("ktstandards: ") + c.says)) << r.err;
    EXPECT_EQ(filesUnder(dir), before) << "nothing written";
  }
}

// Parts 1 and 3 have only violations; the missing part 2 had the drawing not checked: the
// joined report is that of one run with that drawing not checked, and its status is 2.
TEST(BatchShardTest, MergeNamesAMissingPartAndGivesTheStatusOfOneRun) {
  std::string dir = freshInputs("shard-missing");
  EXPECT_EQ(part(dir, "1/3", "p1.json").status, 1);
  EXPECT_EQ(part(dir, "3/3", "p3.json").status, 1);
  // No --format is given here, so the checks below read the text report. Its total is still 3
  // drawings: one from each of the two reports and the missing lost.dxf.
  ToolRun r = ktstandards(dir, {"merge", "p1.json", "p3.json"});
  EXPECT_EQ(r.status, 2);
  EXPECT_TRUE(has(r.err, "ktstandards: part 2 of 3 is missing: 1 drawing not checked "
                         "(lost.dxf)")) << r.err;
  EXPECT_TRUE(has(r.out, "lost.dxf: not checked: part 2 of 3, which checks it, is not among "
                         "the reports merged (not checked)")) << r.out;
  EXPECT_TRUE(has(r.out, "3 drawings: ")) << r.out;
  // All three give the one run's report and status.
  part(dir, "2/3", "p2.json");
  // The reports are given out of order on purpose: the joined report must not depend on it.
  ToolRun all = ktstandards(dir, {"merge", "--format", "json", "p3.json", "p1.json", "p2.json"});
  // Part 1 of 1 holds all the drawings, and with no --output its JSON lands on standard output,
  // where it can be compared byte for byte with the merge's.
  Args whole{"check", "--shard", "1/1"};
  whole.insert(whole.end(), kDrawings.begin(), kDrawings.end());
  ToolRun one = ktstandards(dir, whole);
  EXPECT_EQ(all.status, one.status);
  EXPECT_EQ(all.out, one.out);
}

// One environment and what --shard makes of it. Where same is set, the run must give the same
// report as that explicit part; where it is nullptr, the run must end with status 2.
struct AutoCase {
  const char* id;
  std::vector<std::pair<const char*, const char*>> environment;
  const char* shard;    // the --shard value
  const char* same;     // the K/N it stands for; nullptr: refused
  const char* says;     // on standard error
};

// Runners count differently. GitLab's index starts at 1, so 2 is part 2; the Kubernetes and
// KT_SHARD_INDEX values start at 0, so 1 is part 2 and 0 is part 1. Slurm's task number is turned
// into a position by minimum and step: (5 - 1) / 2 = 2 steps from the first, hence part 3. In
// the-pair-wins the two sources disagree, 3/3 against 1/3, so the result shows which one was
// taken.
const AutoCase kAuto[] = {
    {"gitlab", {{"CI_NODE_INDEX", "2"}, {"CI_NODE_TOTAL", "3"}}, "auto", "2/3",
     "note: part 2 of 3, from GitLab's CI_NODE_INDEX and CI_NODE_TOTAL"},
    {"slurm-steps",
     {{"SLURM_ARRAY_TASK_ID", "5"}, {"SLURM_ARRAY_TASK_MIN", "1"},
      {"SLURM_ARRAY_TASK_STEP", "2"}, {"SLURM_ARRAY_TASK_COUNT", "3"}},
     "auto", "3/3", "note: part 3 of 3, from Slurm's SLURM_ARRAY_TASK_ID"},
    {"kubernetes", {{"JOB_COMPLETION_INDEX", "1"}}, "auto/3", "2/3",
     "note: part 2 of 3, from the Kubernetes Job's JOB_COMPLETION_INDEX"},
    {"github-matrix", {{"KT_SHARD_INDEX", "0"}, {"KT_SHARD_TOTAL", "3"}}, "auto", "1/3",
     "note: part 1 of 3, from KT_SHARD_INDEX and KT_SHARD_TOTAL"},
    {"the-pair-wins", {{"KT_SHARD_INDEX", "2"}, {"KT_SHARD_TOTAL", "3"}, {"CI_NODE_INDEX", "1"},
                        {"CI_NODE_TOTAL", "3"}},
     "auto", "3/3", "from KT_SHARD_INDEX"},
    {"kubernetes-without-count", {{"JOB_COMPLETION_INDEX", "1"}}, "auto", nullptr,
     "--shard expects the number of parts as auto/N"},
    {"counts-disagree", {{"CI_NODE_INDEX", "1"}, {"CI_NODE_TOTAL", "3"}}, "auto/2", nullptr,
     "--shard expects auto/2 to agree with GitLab's CI_NODE_INDEX and CI_NODE_TOTAL"},
    {"index-out-of-range", {{"CI_NODE_INDEX", "4"}, {"CI_NODE_TOTAL", "3"}}, "auto", nullptr,
     "--shard expects a part between 1 and 3"},
    {"no-runner", {}, "auto", nullptr, "--shard expects a runner's part in the environment"},
};

TEST(BatchShardTest, AutoTakesThePartFromTheRunnerAndSaysWhichItUsed) {
  std::string dir = freshInputs("shard-auto");
  for (const AutoCase& c : kAuto) {
    SCOPED_TRACE(c.id);
    // Set in the test's own process, because the child inherits its environment.
    for (const auto& [name, value] : c.environment) setenv(name, value, 1);
    ToolRun r = part(dir, c.shard, "auto.json");
    // Removed before anything else runs: the explicit run below must not see them, nor may the
    // next case, since no-runner counts on finding none.
    for (const auto& [name, value] : c.environment) unsetenv(name);
    EXPECT_TRUE(has(r.err, c.says)) << r.err;
    if (!c.same) {
      EXPECT_EQ(r.status, 2);
      continue;
    }
    part(dir, c.same, "explicit.json");
    // Equal bytes mean that the report keeps no trace of how the part was chosen; the note on
    // standard error is where that is told.
    EXPECT_EQ(readFile(dir + "/auto.json"), readFile(dir + "/explicit.json"));
  }
}

}  // namespace
}  // namespace kt::test::batch
