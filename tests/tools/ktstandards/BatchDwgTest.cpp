// ktstandards on DWG drawings and their DXF twins: each checked against the other finds
// what truly differs between them and nothing else, the same both ways; both give the same
// violations against the office standards.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <future>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "support/TestData.h"

namespace kt::test::batch {
namespace {

using Violations = std::set<std::string>;

// Each property difference of a violation as "Kind Name problem | property current>standard"
// (a violation without differences as "Kind Name problem"); `swap` writes each difference
// the other way round, so that a check one way reads as the check the other way.
Violations violationsOf(const ToolRun& run, bool swap = false) {
  Violations out;
  QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
  QJsonArray drawings = report.value("drawings").toArray();
  EXPECT_EQ(1, drawings.size()) << run.out << run.err;
  for (const QJsonValue& d : drawings) {
    EXPECT_NE("not_checked", d.toObject().value("status").toString().toStdString()) << run.err;
    for (const QJsonValue& value : d.toObject().value("violations").toArray()) {
      QJsonObject v = value.toObject();
      std::string record = v.value("object_type").toString().toStdString() + " " +
                           v.value("name").toString().toStdString() + " " +
                           v.value("problem").toString().toStdString();
      QJsonArray diffs = v.value("differences").toArray();
      if (diffs.isEmpty()) out.insert(record);
      for (const QJsonValue& diff : diffs) {
        QJsonObject p = diff.toObject();
        std::string current = p.value("current").toString().toStdString();
        std::string standard = p.value("standard").toString().toStdString();
        if (swap) std::swap(current, standard);
        out.insert(record + " | " + p.value("property").toString().toStdString() + " " +
                   current + ">" + standard);
      }
    }
  }
  return out;
}

// The items of `a` that `b` lacks.
Violations without(const Violations& a, const Violations& b) {
  Violations out;
  for (const std::string& v : a) {
    if (!b.count(v)) out.insert(v);
  }
  return out;
}

struct Pair {
  const char* id;
  const char* name;  // NAME.dwg (or .dws) and NAME.dxf in tests/data/dwg
  const char* ext;
  // Checked against each other, either way: what truly differs (as the twin sees it).
  Violations differ;
  // Against the office standards: what only the twin shows, and what only the DWG shows.
  Violations onlyTwin, onlyDwg;
};

// The dimension style variables an R2000 converter wrote as 0 where the DXF it converted
// left them at their defaults (read from the DWG's own fields: they hold 0), as the twin
// checked against the DWG shows them, and as the DWG checked against the office standards
// (which keep the defaults) does.
#define KT_ZEROED(order)                                                                      \
  {"DimensionStyle Standard properties | Alt precision " order("2", "0"),                     \
   "DimensionStyle Standard properties | Alt scale " order("25.4", "0.0"),                    \
   "DimensionStyle Standard properties | Alt tol precision " order("2", "0"),                 \
   "DimensionStyle Standard properties | Arrow size " order("0.18", "0.0"),                   \
   "DimensionStyle Standard properties | Fit arrow and text " order("3", "0"),                \
   "DimensionStyle Standard properties | Center mark size " order("0.09", "0.0"),             \
   "DimensionStyle Standard properties | Dim line color " order("ByBlock", "ByLayer"),        \
   "DimensionStyle Standard properties | Ext line color " order("ByBlock", "ByLayer"),        \
   "DimensionStyle Standard properties | Text color " order("ByBlock", "ByLayer"),           \
   "DimensionStyle Standard properties | Precision " order("4", "0"),                         \
   "DimensionStyle Standard properties | Dim line spacing " order("0.38", "0.0"),             \
   "DimensionStyle Standard properties | Decimal separator " order("46", "0"),                \
   "DimensionStyle Standard properties | Ext line extension " order("0.18", "0.0"),           \
   "DimensionStyle Standard properties | Ext line offset " order("0.0625", "0.0"),            \
   "DimensionStyle Standard properties | Text offset " order("0.09", "0.0"),                  \
   "DimensionStyle Standard properties | Tol precision " order("4", "0"),                     \
   "DimensionStyle Standard properties | Text inside align " order("true", "false"),          \
   "DimensionStyle Standard properties | Text outside align " order("true", "false"),         \
   "DimensionStyle Standard properties | Text height " order("0.18", "0.0"),                  \
   "DimensionStyle Standard properties | Tol pos vert " order("1", "0")}
#define KT_TWIN_FIRST(a, b) a ">" b
#define KT_DWG_FIRST(a, b) b ">" a

const Pair kPairs[] = {
    // Saved by a commercial CAD program as DWG and as DXF.
    {"PAIR-r2.10", "r2.10_block", "dwg", {}, {}, {}},
    {"PAIR-r2.6", "r2.6_entities", "dwg", {}, {}, {}},
    {"PAIR-r9", "r9_entities", "dwg", {}, {}, {}},
    {"PAIR-r11", "r11_entities-2d", "dwg", {}, {}, {}},
    {"PAIR-r2000", "sample_2000", "dwg", {}, {}, {}},
    {"PAIR-r2018-constraints", "2018_Constraints", "dwg", {}, {}, {}},
    // The twin has a layer the DWG lacks, made as the twin was written: its handle (9EC) is
    // above the DWG's handle seed (838), and the leader moved onto it. (The DWG checked
    // against the twin finds nothing: what it has, the twin has.)
    {"PAIR-r2018-leader", "2018_Leader", "dwg", {"Layer 0 @ 1 name"}, {"Layer 0 @ 1 name"},
     {}},
    // Converted to R2000 DWG from our DXF samples.
    {"PAIR-office-drawing", "office-drawing", "dwg", KT_ZEROED(KT_TWIN_FIRST), {},
     KT_ZEROED(KT_DWG_FIRST)},
    {"PAIR-office-standards", "office-standards", "dws", KT_ZEROED(KT_TWIN_FIRST), {},
     KT_ZEROED(KT_DWG_FIRST)},
    // R2000 has no fixed extension line length: the DWG holds the default, which the office
    // standards have too.
    {"PAIR-office-marked", "office-drawing-marked", "dwg",
     {"DimensionStyle Standard properties | Fixed ext line length 2.5>1.0"},
     {"DimensionStyle Standard properties | Fixed ext line length 2.5>1.0"}, {}},
};

TEST(BatchDwgTest, PairsCheckAlike) {
  const std::string dir = sourcePath("tests/data/dwg");
  const std::string office = sourcePath("data/samples/office-standards.dxf");
  // Every run the table asks for, four at a time: each is a whole ktstandards.
  std::map<std::pair<std::string, std::string>, ToolRun> runs;
  for (const Pair& p : kPairs) {
    const std::string dwg = std::string(p.name) + "." + p.ext;
    const std::string dxf = std::string(p.name) + ".dxf";
    for (auto run : {std::make_pair(dxf, dwg), std::make_pair(dwg, dxf),
                     std::make_pair(dwg, office), std::make_pair(dxf, office)}) {
      runs[run];
    }
  }
  std::vector<std::pair<const std::pair<std::string, std::string>*, std::future<ToolRun>>> busy;
  auto finish = [&](std::size_t keep) {
    while (busy.size() > keep) {
      runs[*busy.front().first] = busy.front().second.get();
      busy.erase(busy.begin());
    }
  };
  for (auto& [key, result] : runs) {
    finish(3);
    const auto* k = &key;
    busy.emplace_back(k, std::async(std::launch::async, [&dir, k] {
      return ktstandards(dir, {"check", "--jobs", "1", "--format", "json", "--standards",
                               k->second, k->first});
    }));
  }
  finish(0);
  auto check = [&](const std::string& drawing, const std::string& standards) {
    const ToolRun& r = runs[{drawing, standards}];
    EXPECT_LE(r.status, 1) << drawing << ": " << r.err;
    return r;
  };

  for (const Pair& p : kPairs) {
    SCOPED_TRACE(p.id);
    const std::string dwg = std::string(p.name) + "." + p.ext;
    const std::string dxf = std::string(p.name) + ".dxf";
    EXPECT_EQ(p.differ, violationsOf(check(dxf, dwg)));
    // A record the DWG lacks is none of its violations.
    Violations back = violationsOf(check(dwg, dxf), true);
    for (const std::string& v : p.differ) {
      if (v.find(" | ") != std::string::npos) {
        EXPECT_TRUE(back.count(v)) << v;
      }
    }
    EXPECT_EQ(without(back, p.differ), Violations{});
    Violations ofDwg = violationsOf(check(dwg, office));
    Violations ofTwin = violationsOf(check(dxf, office));
    EXPECT_EQ(p.onlyTwin, without(ofTwin, ofDwg));
    EXPECT_EQ(p.onlyDwg, without(ofDwg, ofTwin));
  }
}

// A DWG's records have no line of its file (it is binary): json gives none and SARIF puts
// them on the first, where the twin's come with the lines its text has.
TEST(BatchDwgTest, ADwgsRecordsHaveNoLineOfItsFile) {
  const std::string dir = sourcePath("tests/data/dwg");
  const std::string office = sourcePath("data/samples/office-standards.dxf");
  struct Case {
    const char* id;
    const char* drawing;
    bool lines;  // whether the records come with lines past the first
  };
  const Case cases[] = {
      {"LINES-dwg", "sample_2000.dwg", false},
      {"LINES-dxf-twin", "sample_2000.dxf", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    for (const char* format : {"json", "sarif"}) {
      ToolRun run = ktstandards(
          dir, {"check", "--jobs", "1", "--format", format, "--standards", office, c.drawing});
      ASSERT_EQ(1, run.status) << run.err;
      QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(run.out)).object();
      std::vector<int> lines;
      if (std::string(format) == "json") {
        for (const QJsonValue& d : report.value("drawings").toArray()) {
          for (const QJsonValue& v : d.toObject().value("violations").toArray()) {
            lines.push_back(v.toObject().value("line").toInt());
          }
        }
      } else {
        for (const QJsonValue& r : report.value("runs").toArray()[0].toObject()
                                      .value("results").toArray()) {
          lines.push_back(r.toObject().value("locations").toArray()[0].toObject()
                              .value("physicalLocation").toObject().value("region")
                              .toObject().value("startLine").toInt());
        }
      }
      ASSERT_FALSE(lines.empty()) << format;
      const int past = static_cast<int>(
          std::count_if(lines.begin(), lines.end(), [](int l) { return l > 1; }));
      EXPECT_EQ(c.lines ? static_cast<int>(lines.size()) : 0, past) << format;
    }
  }
}

}  // namespace
}  // namespace kt::test::batch
