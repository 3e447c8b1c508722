// ktstandards fix: golden reports, what a check of the fixed drawings finds, sound output.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "support/TestData.h"

namespace kt::test::batch {
namespace {

using Args = std::vector<std::string>;

// Layers with their colour, linetype and lineweight, the lines per layer, the linetypes and
// the current layer, as ezdxf reads them.
const char* const kDescribe = R"(import sys, ezdxf
doc = ezdxf.readfile(sys.argv[1])
for l in sorted(doc.layers, key=lambda l: l.dxf.name.lower()):
    print('layer', l.dxf.name, l.dxf.color, l.dxf.linetype, l.dxf.get('lineweight', -3))
counts = {}
for e in doc.modelspace():
    counts[e.dxf.layer] = counts.get(e.dxf.layer, 0) + 1
print('entities', sorted(counts.items()))
print('linetypes', sorted(lt.dxf.name for lt in doc.linetypes))
print('clayer', doc.header.get('$CLAYER'))
)";

// "drawing\nname" of each violation that a json report lists as not fixed.
std::multiset<std::string> notFixed(const std::string& json, bool renamed) {
  // A multiset keeps repeats, so a name reported twice in one drawing has to turn up twice on both
  // sides of a comparison. Its sorting makes the order of the drawings and violations in the
  // reports irrelevant.
  std::multiset<std::string> out;
  QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object();
  for (const QJsonValue& d : report["drawings"].toArray()) {
    QString drawing = d.toObject()["drawing"].toString();
    // A recheck reads plan.fixed.dxf where the fix reported plan.dxf. Undoing the suffix gives
    // both reports the same keys.
    if (renamed) drawing.replace(QStringLiteral(".fixed.dxf"), QStringLiteral(".dxf"));
    for (const QJsonValue& v : d.toObject()["violations"].toArray()) {
      // A violation without a "fixed" member reads as false here, so it counts as not fixed.
      if (v.toObject()["fixed"].toBool()) continue;
      out.insert((drawing + '\n' + v.toObject()["name"].toString()).toStdString());
    }
  }
  return out;
}

// The id names the input folder and starts the golden file names: "fix" works in fix-fix and is
// compared with fix.txt, fix-recheck.txt and fix-plan.ezdxf.txt, among others.
struct FixCase {
  const char* id;
  Args options;  // before the drawings
  int status;    // of the fix
  int recheckStatus;
};

const FixCase kFixes[] = {
    // Only violations with a recommended candidate: the name violations stay (translation
    // rules for them are tried on the project, BatchProjectTest).
    {"fix", {}, 1, 1},
};

TEST(BatchFixTest, FixedDrawingsKeepOnlyWhatCouldNotBeFixedAndAreSound) {
  for (const FixCase& c : kFixes) {
    SCOPED_TRACE(c.id);
    std::string dir = freshInputs(std::string("fix-") + c.id);
    std::string id = c.id;
    // Each call fixes the same three drawings in the same folder and so writes over the output of
    // the call before. Only the report format differs.
    auto fix = [&](const char* format) {
      Args args{"fix", "--format", format};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.insert(args.end(), {"plan.dxf", "site.dxf", "ignored-only.dxf"});
      return ktstandards(dir, args);
    };
    ToolRun text = fix("text");
    EXPECT_EQ(text.status, c.status);
    EXPECT_EQ(text.err, "");
    expectGolden(id + ".txt", text.out);
    // Fixing again starts from the same drawings: the same reports, the same drawings.
    std::string planBytes = readFile(dir + "/plan.fixed.dxf");
    ToolRun json = fix("json");
    expectGolden(id + ".json", json.out);
    ToolRun html = fix("html");
    expectGolden(id + ".html", html.out);
    // By now the text, json and html runs have each written this file. Equal bytes show that the
    // output depends neither on the report format nor on a fixed drawing that is already there.
    EXPECT_EQ(readFile(dir + "/plan.fixed.dxf"), planBytes);

    ToolRun recheck = ktstandards(dir, {"check", "--format", "json", "plan.fixed.dxf",
                                        "site.fixed.dxf", "ignored-only.fixed.dxf"});
    EXPECT_EQ(recheck.status, c.recheckStatus);
    EXPECT_EQ(recheck.err, "");
    // Only the recheck needs its names mapped back; the fix report already uses the source names.
    // The comparison works both ways: a violation the fix claims to have removed but did not, and
    // one that the fix introduced, both make the sets differ.
    EXPECT_EQ(notFixed(recheck.out, true), notFixed(json.out, false))
        << "the check of the output finds exactly what the fix left";
    ToolRun recheckText = ktstandards(dir, {"check", "plan.fixed.dxf", "site.fixed.dxf"});
    expectGolden(id + "-recheck.txt", recheckText.out);

    for (const char* name : {"plan", "site"}) {
      SCOPED_TRACE(name);
      std::string file = std::string(name) + ".fixed.dxf";
      // Two separate readers look at the output: ktdxf checks the file, then ezdxf lists its
      // layers, linetypes and entity counts for the golden file.
      ToolRun sound = runProgram("ktdxf", dir, {"check", file});
      EXPECT_EQ(sound.status, 0) << sound.out << sound.err;
      std::string described = python(kDescribe, dir + "/" + file);
      // rfind with position 0 matches only at the very start, so a layer whose name contains ERROR
      // further on does no harm.
      EXPECT_EQ(described.rfind("ERROR", 0), std::string::npos) << described;
      expectGolden(id + "-" + name + ".ezdxf.txt", described);
    }
  }
}

TEST(BatchFixTest, OutputFolderAndInPlaceWriteTheSameDrawing) {
  std::string dir = freshInputs("fix-places");
  std::filesystem::create_directories(dir + "/out");
  std::string original = readFile(dir + "/site.dxf");
  ASSERT_EQ(ktstandards(dir, {"fix", "site.dxf"}).status, 1);
  std::string fixed = readFile(dir + "/site.fixed.dxf");
  // Without a real change the comparisons below would also hold for a drawing that was merely
  // copied or left alone.
  EXPECT_NE(fixed, original);

  // In an output folder the drawing keeps its own name, out/site.dxf, without the .fixed suffix.
  ASSERT_EQ(ktstandards(dir, {"fix", "--output-dir", "out", "site.dxf"}).status, 1);
  EXPECT_EQ(readFile(dir + "/out/site.dxf"), fixed);
  EXPECT_EQ(readFile(dir + "/site.dxf"), original) << "the drawing itself stays";

  // This run comes last because it overwrites site.dxf, the source that both earlier runs start
  // from.
  ToolRun inPlace = ktstandards(dir, {"fix", "--in-place", "site.dxf"});
  ASSERT_EQ(inPlace.status, 1);
  EXPECT_NE(inPlace.out.find("site.dxf: saved as site.dxf"), std::string::npos) << inPlace.out;
  EXPECT_EQ(readFile(dir + "/site.dxf"), fixed);
  std::vector<std::string> files = filesUnder(dir);
  // The list covers the whole input folder, so leftovers of all three runs would show here.
  for (const std::string& f : files) {
    EXPECT_EQ(f.find(".tmp"), std::string::npos) << "a temporary file stayed: " << f;
  }
}

TEST(BatchFixTest, WorkersFixTheSameWay) {
  std::string dir = freshInputs("fix-workers");
  Args drawings{"site.dxf", "plan.dxf", "ignored-only.dxf"};
  Args one{"fix", "--format", "json", "--jobs", "1"};
  one.insert(one.end(), drawings.begin(), drawings.end());
  ToolRun a = ktstandards(dir, one);
  // The second run writes to the same file names, so the drawings of the first must be read before
  // it starts.
  std::vector<std::string> first;
  for (const std::string& d : drawings) {
    // Cutting four characters removes ".dxf": "site.dxf" has eight, which leaves "site" and gives
    // site.fixed.dxf.
    first.push_back(readFile(dir + "/" + d.substr(0, d.size() - 4) + ".fixed.dxf"));
  }
  Args three = one;
  // Index 4 is the value after --jobs: fix, --format, json, --jobs, 1. Everything else stays
  // equal, so a difference in the report or the drawings can only come from the number of workers.
  three[4] = "3";
  ToolRun b = ktstandards(dir, three);
  EXPECT_EQ(a.status, 1);
  EXPECT_EQ(a.out, b.out);
  for (std::size_t i = 0; i < drawings.size(); ++i) {
    SCOPED_TRACE(drawings[i]);
    const std::string& d = drawings[i];
    EXPECT_EQ(readFile(dir + "/" + d.substr(0, d.size() - 4) + ".fixed.dxf"), first[i]);
  }
}

}  // namespace
}  // namespace kt::test::batch
