// ktstandards and a standards file at fault (two records whose names differ only in letter
// case): the fault is told once per run, naming the file and both records, however many
// worker processes checked drawings against it and whether the cache kept the drawings.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "support/TestData.h"

namespace kt::test::batch {
namespace {

using Args = std::vector<std::string>;

const std::vector<std::string> kDrawings{"d1.dxf", "d2.dxf", "d3.dxf",
                                         "d4.dxf", "d5.dxf", "d6.dxf"};
const std::string kFault = "differ only in letter case";

// Six drawings associated with office.dxf, whose layer A-ANNO is renamed "a-wall": a
// namesake of its A-WALL, as another program may write the file.
std::string inputsWithNamesakes(const std::string& name) {
  std::string dir = freshInputs(name);
  std::string office = readFile(dir + "/office.dxf");
  const std::size_t at = office.find("\nA-ANNO\n");
  EXPECT_NE(at, std::string::npos);
  office.replace(at, 8, "\na-wall\n");
  writeFile(dir + "/office.dxf", office);
  for (const std::string& d : kDrawings) writeFile(dir + "/" + d, readFile(dir + "/site.dxf"));
  return dir;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
    ++n;
  }
  return n;
}

struct FaultCase {
  const char* id;
  const char* jobs;
  const char* cache;  // empty: none; a folder that an earlier case may have filled
  bool warm;          // every drawing comes from the cache
  Args drawings;      // empty: all six
  const char* format;
};

TEST(BatchStandardsFaultTest, ANamesakeInAStandardsFileIsToldOncePerRun) {
  const std::string dir = inputsWithNamesakes("standards-fault");
  // The cache trusts a file's state only once it has settled.
  sleep(3);
  const FaultCase cases[] = {
      {"jobs-1", "1", "", false, {}, "json"},
      {"jobs-3", "3", "", false, {}, "json"},
      {"jobs-1-cold-cache", "1", "cache-1", false, {}, "json"},
      {"jobs-3-cold-cache", "3", "cache-3", false, {}, "json"},
      {"jobs-1-warm-cache", "1", "cache-3", true, {}, "json"},
      {"jobs-3-warm-cache", "3", "cache-1", true, {}, "sarif"},
      {"one-drawing-warm-cache", "3", "cache-1", true, {"d5.dxf"}, "json"},
  };
  for (const FaultCase& c : cases) {
    SCOPED_TRACE(c.id);
    Args args{"check", "--jobs", c.jobs, "--format", c.format};
    if (*c.cache) args.insert(args.end(), {"--cache", c.cache});
    const Args& drawings = c.drawings.empty() ? kDrawings : c.drawings;
    args.insert(args.end(), drawings.begin(), drawings.end());
    const ToolRun run = ktstandards(dir, args);
    EXPECT_EQ(run.status, 1) << run.err;
    if (c.warm) {
      const std::string all = std::to_string(drawings.size());
      EXPECT_EQ(occurrences(run.err, all + " of " + all + " drawings from the cache"), 1u)
          << run.err;
    }
    ASSERT_EQ(occurrences(run.err, kFault), 1u) << run.err;
    const std::size_t line = run.err.rfind("ktstandards: ", run.err.find(kFault));
    const std::string told = run.err.substr(line, run.err.find('\n', line) - line);
    // Named as the reports name it, not as some drawing's line.
    EXPECT_EQ(told.find("ktstandards: office.dxf: the Layer records \"A-WALL\" and \"a-wall\""),
              0u)
        << told;

    const QJsonObject report =
        QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
    QJsonArray faults;
    if (std::string(c.format) == "sarif") {
      faults = report["runs"][0]["invocations"][0]["toolConfigurationNotifications"].toArray();
      ASSERT_EQ(faults.size(), 1);
      const QJsonObject f = faults[0].toObject();
      EXPECT_EQ(f["level"].toString(), "warning");
      EXPECT_EQ(f["locations"][0]["physicalLocation"]["artifactLocation"]["uri"].toString(),
                "office.dxf");
      EXPECT_TRUE(f["message"]["text"].toString().contains("\"a-wall\""));
    } else {
      faults = report["standards_faults"].toArray();
      ASSERT_EQ(faults.size(), 1) << run.out;
      const QJsonObject f = faults[0].toObject();
      EXPECT_EQ(f["file"].toString(), "office.dxf");
      EXPECT_EQ(f["category"].toString(), "layers");
      EXPECT_EQ(f["names"].toArray(), (QJsonArray{"A-WALL", "a-wall"}));
    }
  }
}

// The parts of a sharded run each carry the fault; the merged report has it once.
TEST(BatchStandardsFaultTest, AMergeOfPartsKeepsTheFaultOnce) {
  const std::string dir = inputsWithNamesakes("standards-fault-merge");
  for (const char* part : {"1/2", "2/2"}) {
    Args args{"check", "--shard", part, "--format", "json", "--output",
              std::string("p") + part[0] + ".json"};
    args.insert(args.end(), kDrawings.begin(), kDrawings.end());
    ASSERT_EQ(ktstandards(dir, args).status, 1);
  }
  const ToolRun merged = ktstandards(dir, {"merge", "--format", "json", "p1.json", "p2.json"});
  ASSERT_EQ(merged.status, 1) << merged.err;
  const QJsonArray faults = QJsonDocument::fromJson(QByteArray::fromStdString(merged.out))
                                .object()["standards_faults"]
                                .toArray();
  ASSERT_EQ(faults.size(), 1) << merged.out;
  EXPECT_EQ(faults[0].toObject()["file"].toString(), "office.dxf");
}

// A run whose standards files are sound says nothing of faults, in any report.
TEST(BatchStandardsFaultTest, SoundStandardsFilesGiveNoFault) {
  const std::string dir = freshInputs("standards-sound");
  for (const char* format : {"json", "sarif"}) {
    SCOPED_TRACE(format);
    const ToolRun run = ktstandards(dir, {"check", "--format", format, "site.dxf", "plan.dxf"});
    EXPECT_EQ(run.err.find(kFault), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("standards_faults"), std::string::npos);
    EXPECT_EQ(run.out.find("toolConfigurationNotifications"), std::string::npos);
  }
}

}  // namespace
}  // namespace kt::test::batch
