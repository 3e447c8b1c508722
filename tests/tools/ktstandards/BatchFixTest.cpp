// ktstandards fix: golden reports, what a check of the fixed drawings finds, sound output.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "BatchTestSupport.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "support/TestData.h"

namespace kt::test::batch {
namespace {

namespace fs = std::filesystem;

using Args = std::vector<std::string>;

// Each violation's name with its reason's kind and text, from a json report of one drawing.
using Reasons = std::map<std::string, std::pair<std::string, std::string>>;
Reasons reasonsOf(const QJsonObject& report) {
  Reasons out;
  const QJsonObject drawing = report["drawings"].toArray()[0].toObject();
  for (const QJsonValue& v : drawing["violations"].toArray()) {
    out[v["name"].toString().toStdString()] = {v["reason_kind"].toString().toStdString(),
                                               v["reason"].toString().toStdString()};
  }
  return out;
}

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

// A layer whose plot style names a handle no object has, as some programs write layers.
void addFaultyLayer(OdDbDatabase* db, const char* name, int aci, bool faulty) {
  OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject(OdDb::kForWrite);
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName(OdString(name));
  layer->setColor(OdCmColor::fromIndex(static_cast<int16_t>(aci)));
  OdDbObjectId id = t->add(layer);
  layer.release();
  if (faulty) {
    OdDbObjectPtr rec = id.openObject(OdDb::kForWrite);
    kt::dxf::TagList& tags = rec->tags();
    auto at = std::find_if(tags.begin(), tags.end(),
                           [](const dxf::Tag& g) { return g.code == 390; });
    if (at != tags.end()) at->value = "DEAD";
    else tags.emplace_back(390, "DEAD");
  }
  OdDbBlockTableRecordPtr space = db->getModelSpaceId().openObject(OdDb::kForWrite);
  OdDbEntityPtr line = OdDbEntity::createObject();
  space->appendOdDbEntity(line);
  line->setLayer(OdString(name));
}

// Faults a drawing had are not new when a fix renames, merges or changes their records:
// the gate knows a fault by its kind and object, not by the text that names the record.
TEST(BatchFixTest, FaultsTheDrawingHadDoNotRefuseItsFix) {
  std::string dir = scratchDir("ktstandards/fix-old-faults");
  OdDbDatabasePtr standards = OdDbDatabase::createObject();
  addFaultyLayer(standards, "STD-NEW", 2, false);
  addFaultyLayer(standards, "STD-HAS", 3, false);
  standards->writeDxfFile(OdString(dir + "/standards.dxf"));
  OdDbDatabasePtr drawing = OdDbDatabase::createObject();
  addFaultyLayer(drawing, "OLD", 1, true);     // renamed: STD-NEW is not in the drawing
  addFaultyLayer(drawing, "OTHER", 1, true);   // merged into STD-HAS
  addFaultyLayer(drawing, "STD-HAS", 5, true); // given the standard's colour
  drawing->writeDxfFile(OdString(dir + "/plan.dxf"));
  writeFile(dir + "/check.ini",
            "[check]\nstandards = standards.dxf\ncategories = Layers\n"
            "[Layers]\nOLD = STD-NEW\nOTHER = STD-HAS\n");
  ToolRun fix = ktstandards(dir, {"fix", "--config", "check.ini", "plan.dxf"});
  EXPECT_EQ(fix.status, 0) << fix.out << fix.err;
  EXPECT_EQ(fix.err, "");
  EXPECT_NE(fix.out.find("3 fixed"), std::string::npos) << fix.out;
  ToolRun sound = runProgram("ktdxf", dir, {"check", "plan.fixed.dxf"});
  EXPECT_EQ(sound.out,
            "plan.fixed.dxf: LAYER 40 \"STD-NEW\": group 390 refers to handle DEAD, which no "
            "object has\n"
            "plan.fixed.dxf: LAYER 44 \"STD-HAS\": group 390 refers to handle DEAD, which no "
            "object has\n2 faults found\n");
}

// A merge that leaves the old record in use (a dimension style still names the text style,
// and dimension styles are not checked) did not take: every report says why, and check says
// beforehand which violations fix will leave alone.
TEST(BatchFixTest, EveryReportSaysWhyAFixDidNotTake) {
  std::string dir = freshInputs("fix-reason");
  for (const char* f : {"textstyle_merge_r2018.dxf", "textstyle_standards.dxf"}) {
    writeFile(dir + "/" + f, readFile(sourcePath(std::string("tests/data/textstyles/") + f)));
  }
  writeFile(dir + "/merge.ini", "[text-styles]\nOLD = A\n");
  const Args run{"--config", "merge.ini", "--standards", "textstyle_standards.dxf",
                 "--category", "text-styles", "textstyle_merge_r2018.dxf"};
  const std::string why = "1 object still uses the old record.";
  const struct {
    const char* format;
    std::string says;
  } cases[] = {
      {"text",
       "TextStyle \"OLD\": TextStyle name is non-standard. (not fixed: A from "
       "textstyle_standards.dxf by rule OLD = A at merge.ini:2 did not take: " + why + ")"},
      {"json", "\"reason\": \"" + why + "\""},
      {"json", "\"reason_kind\": \"old-record-kept\""},
      {"html", "<span class=\"left\">not fixed: " + why + "</span>"},
      {"junit", "did not take: " + why},
      {"sarif", "\"reason\": \"" + why + "\""},
      {"sarif", "\"reasonKind\": \"old-record-kept\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.format);
    Args args{"fix", "--format", c.format, "--output-dir", "out"};
    args.insert(args.end(), run.begin(), run.end());
    std::filesystem::create_directories(dir + "/out");
    ToolRun r = ktstandards(dir, args);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
  }
  // What check says fix will not fix, and nothing for what it will.
  Args check{"check", "--format", "json"};
  check.insert(check.end(), run.begin(), run.end());
  ToolRun r = ktstandards(dir, check);
  QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).object();
  const std::pair<std::string, std::string> none{
      "no-recommended-candidate", "no recommended candidate among 4, no translation rule"};
  EXPECT_EQ(reasonsOf(report), (Reasons{{"A", {"", ""}},
                                        {"GONE", none},
                                        {"NOTES", {"", ""}},
                                        {"OLD", {"", ""}},
                                        {"RENAMEME", none}}));
}

// A fix report read back (merge) keeps the kinds of its reasons and words its notes after
// them; one written before kinds were kept words them alike, its kinds following from the
// rest.
TEST(BatchFixTest, AReportReadBackKeepsTheKindsOfItsReasons) {
  std::string dir = freshInputs("fix-reason-read");
  for (const char* f : {"textstyle_merge_r2018.dxf", "textstyle_standards.dxf"}) {
    writeFile(dir + "/" + f, readFile(sourcePath(std::string("tests/data/textstyles/") + f)));
  }
  writeFile(dir + "/merge.ini", "[text-styles]\nOLD = A\n");
  fs::create_directories(dir + "/out");
  ToolRun fixed = ktstandards(dir, {"fix", "--format", "json", "--output", "fix.json",
                                    "--output-dir", "out", "--config", "merge.ini",
                                    "--standards", "textstyle_standards.dxf", "--category",
                                    "text-styles", "textstyle_merge_r2018.dxf"});
  ASSERT_EQ(fixed.status, 1) << fixed.err;
  QJsonObject report = QJsonDocument::fromJson(QByteArray::fromStdString(
                                                   readFile(dir + "/fix.json")))
                           .object();
  const std::pair<std::string, std::string> none{
      "no-recommended-candidate", "no recommended candidate among 4, no translation rule"};
  const Reasons expected{{"A", {"", ""}},
                         {"GONE", none},
                         {"NOTES", {"", ""}},
                         {"OLD", {"old-record-kept", "1 object still uses the old record."}},
                         {"RENAMEME", none}};
  EXPECT_EQ(reasonsOf(report), expected);
  // The same report as an older release wrote it.
  QJsonArray drawings = report["drawings"].toArray();
  QJsonObject drawing = drawings[0].toObject();
  QJsonArray violations = drawing["violations"].toArray();
  for (QJsonValueRef v : violations) {
    QJsonObject o = v.toObject();
    o.remove("reason_kind");
    v = o;
  }
  drawing["violations"] = violations;
  drawings[0] = drawing;
  report["drawings"] = drawings;
  writeFile(dir + "/older.json", QJsonDocument(report).toJson().toStdString());

  ToolRun now = ktstandards(dir, {"merge", "--format", "text", "fix.json"});
  ToolRun older = ktstandards(dir, {"merge", "--format", "text", "older.json"});
  EXPECT_EQ(now.out, older.out);
  EXPECT_NE(now.out.find("by rule OLD = A at merge.ini:2 did not take: 1 object still uses "
                         "the old record.)"),
            std::string::npos)
      << now.out;
  EXPECT_NE(now.out.find("(not fixed: no recommended candidate among 4, no translation rule)"),
            std::string::npos)
      << now.out;
  ToolRun merged = ktstandards(dir, {"merge", "--format", "json", "older.json"});
  EXPECT_EQ(reasonsOf(QJsonDocument::fromJson(QByteArray::fromStdString(merged.out)).object()),
            (Reasons{{"A", {"", ""}},
                     {"GONE", none},
                     {"NOTES", {"", ""}},
                     {"OLD", {"still-found", "1 object still uses the old record."}},
                     {"RENAMEME", none}}))
      << "an older report says no more than that the check after fixing still found it";
}

// Drawings of other programs fixed with a rule for every name of every category: each
// readable drawing is written with no fault it did not have, and a check of what was written
// finds exactly what the fix report lists as not fixed.
TEST(BatchFixTest, ForeignDrawingsFixedWithCatchAllRules) {
  std::string dir = scratchDir("ktstandards/fix-corpus");
  fs::create_directories(dir + "/out");
  fs::copy_file(sourcePath("data/samples/office-standards.dxf"), dir + "/office-standards.dxf");
  writeFile(dir + "/check.ini",
            "[check]\nstandards = office-standards.dxf\nkeep-going = true\n"
            "[Layers]\n\"*\" = A-WALL\n[Text Styles]\n\"*\" = Standard\n"
            "[Dimension Styles]\n\"*\" = Standard\n[Line Styles]\n\"*\" = DASHED\n");
  Args drawings;
  for (const fs::directory_entry& e :
       fs::recursive_directory_iterator(sourcePath("tests/data/corpus"))) {
    std::string ext = e.path().extension().string();
    if (ext != ".dxf" && ext != ".DXF") continue;
    std::string name = e.path().parent_path().filename().string() + "-" +
                       e.path().filename().string();
    // Only drawings that read: the damaged ones are the reader's tests.
    if (runProgram("ktdxf", e.path().parent_path().string(), {"info", e.path().string()})
            .status != 0) {
      continue;
    }
    fs::copy_file(e.path(), dir + "/" + name);
    drawings.push_back(name);
  }
  ASSERT_GE(drawings.size(), 8u);
  Args fixArgs{"fix", "--config", "check.ini", "--format", "json", "--output-dir", "out"};
  fixArgs.insert(fixArgs.end(), drawings.begin(), drawings.end());
  ToolRun fix = ktstandards(dir, fixArgs);
  EXPECT_LE(fix.status, 1) << fix.err;
  EXPECT_EQ(fix.err.find("unsound"), std::string::npos) << fix.err;
  Args written;
  for (const std::string& d : drawings) {
    SCOPED_TRACE(d);
    std::string out = "out/" + d;
    ASSERT_TRUE(fs::exists(dir + "/" + out)) << "a readable drawing was not written";
    written.push_back(out);
    auto faults = [&](const std::string& file) {
      std::string text = runProgram("ktdxf", dir, {"check", file}).out;
      return std::count(text.begin(), text.end(), '\n');
    };
    EXPECT_LE(faults(out), faults(d));
  }
  Args checkArgs{"check", "--config", "check.ini", "--format", "json"};
  checkArgs.insert(checkArgs.end(), written.begin(), written.end());
  ToolRun recheck = ktstandards(dir, checkArgs);
  std::multiset<std::string> left;
  for (const std::string& v : notFixed(recheck.out, false)) left.insert(v.substr(4));
  EXPECT_EQ(left, notFixed(fix.out, false)) << "the check of the output finds what the fix left";
}

}  // namespace
}  // namespace kt::test::batch
