// ktcad and ktstandards agree: the same drawings, standards files and check file give the same
// violations with the same recommended candidates, whether the module runs in ktcad's process
// (its Verify Standards dialog), in a real `ktcad --script` run, or in the batch checker.
#include "KtStandards/CKtStdsManagerImpl.h"
#include "KtStandards/dialogs/CKtVerifyStandards.h"
#include "db/OdDbDictionary.h"
#include "kernel/CKtSystemServices.h"
#include "support/ModuleHarness.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"
#include "support/TextStyleFixtures.h"
#include "tests/app/KtCadProcess.h"

#include <gtest/gtest.h>

#include <QFileInfo>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <map>
#include <set>

using namespace kt::test;

namespace {

// One violation as every program must tell it: "Layers/WALLS name -> A-WALL@office.dxf",
// with " ignored" for a violation marked ignored and "-" for no recommended candidate.
using Found = std::set<std::string>;

std::string row(const QString& category, const QString& name, const QString& problem,
                bool ignored, const QString& candidate, const QString& file) {
  return QStringLiteral("%1/%2 %3 -> %4%5")
      .arg(category, name, problem,
           candidate.isEmpty() ? QStringLiteral("-")
                               : candidate + QLatin1Char('@') + QFileInfo(file).fileName(),
           ignored ? QStringLiteral(" ignored") : QString())
      .toStdString();
}

// A drawing of the table: its layers and text styles, which of them are marked ignored, and
// its standards files in association order.
struct DrawingSpec {
  const char* id;
  std::vector<LayerSpec> layers;
  std::vector<StyleSpec> styles;
  std::vector<std::string> ignored;  // layer names
  std::vector<std::string> standards;
  Found expected;
  bool ktcadRun;  // also checked by a real ktcad process
};

void markIgnored(OdDbDatabase* db, const std::string& layer) {
  OdDbObjectPtr record = layerId(db, layer).openObject(OdDb::kForWrite);
  record->createExtensionDictionary();
  OdDbDictionaryPtr xdict = record->extensionDictionary().openObject(OdDb::kForWrite);
  OdDbDictionaryPtr marks = OdDbDictionary::createObject();
  xdict->setAt(CKtStdsManagerImpl::kIgnoreMarkDictionary, marks);
  OdResBufPtr chain = OdResBuf::createObject();
  chain->insert(OdResBuf::newRb(90, 1));
  chain->insert(OdResBuf::newRb(300, OdString("anna")));
  OdDbXrecordPtr flags = OdDbXrecord::createObject();
  flags->setFromRbChain(chain);
  marks->setAt(CKtStdsManagerImpl::kIgnoreMarkEntry, flags);
}

const char* const kCheckFile =
    "[Layers]\n"
    "WALL* = A-WALL\n"
    "TREE* = S-TREE\n"
    "allow = X-??\n"
    "allow-regex = Z-[0-9]+\n"
    "[Text Styles]\n"
    "NOTE* = A-NOTES\n";

class RulesAgreementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    dir = scratchDir("rules-agreement");
    OdDbDatabasePtr office = makeDrawing({{"A-WALL", 1}, {"A-ANNO", 2}, {"A-DOOR", 3}});
    addStyles(office, {{"A-NOTES", "romans"}});
    save(office, dir, "office.dxf");
    // Listed first, the site's A-WALL is the standard one; its trees only it has.
    saveStandards(dir, "site.dxf", {{"A-WALL", 5}, {"S-TREE", 3}});
    // Beside office.dxf: found there when no check file is named.
    writeFile(dir + "/office.ini", kCheckFile);
    useFreshSettings(dir);
  }

  // The check file named in ktcad's settings (for this process and the ktcad runs alike)
  // and given to ktstandards; or neither, and both find the one beside the standards files.
  void nameCheckFile(bool named) {
    writeFile(dir + "/settings.ini",
              named ? "[Standards]\nCheckFile=" + dir + "/office.ini\n" : std::string());
    configArgs = named ? QStringList{"--config", "office.ini"} : QStringList();
  }

  std::string drawing(const DrawingSpec& d) {
    OdDbDatabasePtr db = makeDrawing(d.layers);
    if (!d.styles.empty()) addStyles(db, d.styles);
    for (const std::string& name : d.ignored) markIgnored(db, name);
    std::vector<std::string> paths;
    for (const std::string& s : d.standards) paths.push_back(dir + "/" + s);
    associate(db, paths);
    return save(db, dir, std::string(d.id) + ".dxf");
  }

  // The module in this process, as ktcad runs it: VERIFYSTANDARDS's pass and the list its
  // dialog walks, with the candidate the dialog marks as recommended.
  Found inProcess(const std::string& path) {
    LoadedModule module;
    OdDbDatabasePtr db = OdDbDatabase::readDxfFile(OdString(path));
    CKtDocument* doc = openDocument(db);
    Found found;
    onNextModal([&found](QWidget* w) {
      auto* d = qobject_cast<CKtVerifyStandards*>(w);
      ASSERT_NE(d, nullptr);
      for (const CKtVerifyStandardsInfo& e : d->getErrorInfoList()) {
        OdSmartPtr<CKtStdsError> error = e.getError();
        OdSmartPtr<CKtStdsFix> fix = e.getChosenFix();
        const bool none = fix.isNull();
        found.insert(row(e.getCurrentPlugin()->CategoryName().toQString(),
                         error->objectName().toQString(),
                         error->kind() == CKtStdsError::Kind::Name ? "name" : "properties",
                         e.getIsIgnored(), none ? QString() : fix->fixObjectName().toQString(),
                         none ? QString() : fix->standardsFile().toQString()));
      }
      onNextModal([](QWidget* s) { clickButton(s, QDialogButtonBox::Close); }, 2000, false);
      clickButton(w, QDialogButtonBox::Close);
    });
    EXPECT_TRUE(manager()->init(doc));
    EXPECT_TRUE(manager()->checkForErrors(doc->database(), {}, true));
    QTest::qWait(20);
    closeAllDocuments();
    return found;
  }

  // ktstandards with the same check file on all the drawings (a translation rule must find
  // its record in the standards files of the run), from its json report, by drawing.
  std::map<std::string, Found> batch(const std::vector<std::string>& paths) {
    QStringList args = QStringList{"check", "--format", "json"} + configArgs;
    for (const std::string& path : paths) args << QString::fromStdString(path);
    QJsonObject report = QJsonDocument::fromJson(ktstandards(args, 1)).object();
    std::map<std::string, Found> found;
    // The report names drawings from its root, which it states from the folder it ran in.
    const QDir root(QDir(QString::fromStdString(dir)).absoluteFilePath(
        report.value("root").toString()));
    for (const QJsonValue d : report.value("drawings").toArray()) {
      const QString drawing = d.toObject().value("drawing").toString();
      Found& of = found[QDir::cleanPath(root.absoluteFilePath(drawing)).toStdString()];
      for (const QJsonValue value : d.toObject().value("violations").toArray()) {
        QJsonObject v = value.toObject();
        // The candidate a fix takes: the rule's, else the recommended one.
        QJsonObject rule = v.value("rule").toObject();
        QJsonObject c = (rule.isEmpty() ? v.value("recommended_candidate")
                                        : rule.value("candidate")).toObject();
        of.insert(row(v.value("category").toString(), v.value("name").toString(),
                      v.value("problem").toString(), v.value("ignored").toBool(),
                      c.value("name").toString(), c.value("standards_file").toString()));
      }
    }
    return found;
  }

  // Runs ktstandards in the folder; its report, after its status was checked.
  QByteArray ktstandards(const QStringList& args, int status) {
    QProcess p;
    p.setWorkingDirectory(QString::fromStdString(dir));
    p.start(QStringLiteral(KT_BINARY_DIR "/bin/ktstandards"), args);
    EXPECT_TRUE(p.waitForFinished(60000));
    batchErrors = QString::fromUtf8(p.readAllStandardError());
    EXPECT_EQ(p.exitCode(), status) << batchErrors.toStdString();
    return p.readAllStandardOutput();
  }

  // A real ktcad running a script: INTERSTATEVERIFY with nothing pending checks the whole
  // drawing and writes each violation (not ignored) with its recommendation to the log.
  Found ktcad(const std::string& path) {
    const QString folder = QString::fromStdString(dir);
    writeFile(dir + "/check.scr", "INTERSTATEVERIFY\n");
    KtCadOutcome r = runKtCad(folder, {"--script", "check.scr", QString::fromStdString(path)},
                              QStringLiteral(KT_BINARY_DIR "/bin/libKtStandards.so"));
    EXPECT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_FALSE(r.errors.contains("unknown category")) << r.errors.toStdString();
    // The log names the object type; the report names its category.
    const std::map<QString, QString> categories{{"Layer", "Layers"}, {"TextStyle", "Text Styles"}};
    QRegularExpression line(
        QStringLiteral("Standard violation: (\\w+) \"([^\"]*)\": \\w+ (name|properties) "
                       "(?:is|are) non-standard\\.(?: Recommended: (\\S+) from (.+?)(?:, by the "
                       "office rule .*)?\\.)?$"),
        QRegularExpression::MultilineOption);
    Found found;
    for (auto it = line.globalMatch(r.errors); it.hasNext();) {
      QRegularExpressionMatch m = it.next();
      found.insert(row(categories.at(m.captured(1)), m.captured(2), m.captured(3), false,
                       m.captured(4), m.captured(5)));
    }
    return found;
  }

  std::string dir;
  QStringList configArgs;
  QString batchErrors;
};

Found notIgnored(const Found& all) {
  Found out;
  for (const std::string& r : all) {
    if (r.size() < 8 || r.compare(r.size() - 8, 8, " ignored") != 0) out.insert(r);
  }
  return out;
}

}  // namespace

TEST_F(RulesAgreementTest, KtcadAndKtstandardsReportTheSameViolationsAndCandidates) {
  const DrawingSpec drawings[] = {
      {"AGREE-naming-rules",
       {{"X-12", 4}, {"X-123", 4}, {"Z-7", 4}, {"Z-7a", 4}, {"A-ANNO", 2}},
       {},
       {},
       {"office.dxf"},
       {"Layers/X-123 name -> -", "Layers/Z-7a name -> -"},
       true},
      {"AGREE-translation-rules",
       {{"WALLS", 4}, {"wall-old", 6}, {"A-WALL", 4}, {"DOOR", 3}},
       {{"NOTES", "txt"}},
       {},
       {"office.dxf"},
       {"Layers/WALLS name -> A-WALL@office.dxf", "Layers/wall-old name -> A-WALL@office.dxf",
        "Layers/A-WALL properties -> A-WALL@office.dxf", "Layers/DOOR name -> -",
        "Text Styles/NOTES name -> A-NOTES@office.dxf"},
       true},
      // An ignored violation stays one (marked); an allowed name is none, marked or not.
      {"AGREE-ignored",
       {{"WALLS", 4}, {"TEMP", 4}, {"X-99", 4}, {"DOOR", 3}},
       {},
       {"WALLS", "TEMP", "X-99"},
       {"office.dxf"},
       {"Layers/WALLS name -> A-WALL@office.dxf ignored", "Layers/TEMP name -> - ignored",
        "Layers/DOOR name -> -"},
       false},
      // The first file that has a record decides; a rule finds its record in any file.
      {"AGREE-several-standards",
       {{"A-WALL", 1}, {"TREES", 3}, {"WALLS", 4}, {"A-ANNO", 2}, {"X-1", 7}},
       {},
       {},
       {"site.dxf", "office.dxf"},
       {"Layers/A-WALL properties -> A-WALL@site.dxf", "Layers/TREES name -> S-TREE@site.dxf",
        "Layers/WALLS name -> A-WALL@site.dxf", "Layers/X-1 name -> -"},
       true},
      {"AGREE-clean", {{"A-WALL", 1}, {"X-42", 2}}, {}, {}, {"office.dxf"}, {}, false},
  };
  std::vector<std::string> paths;
  for (const DrawingSpec& d : drawings) paths.push_back(drawing(d));
  for (bool named : {true, false}) {
    SCOPED_TRACE(named ? "the check file named" : "the check file beside the standards");
    nameCheckFile(named);
    std::map<std::string, Found> reported = batch(paths);
    for (std::size_t i = 0; i < paths.size(); ++i) {
      const DrawingSpec& d = drawings[i];
      SCOPED_TRACE(d.id);
      const Found desktop = inProcess(paths[i]);
      EXPECT_EQ(desktop, d.expected);
      EXPECT_EQ(reported[paths[i]], desktop);
      if (d.ktcadRun) EXPECT_EQ(ktcad(paths[i]), notIgnored(desktop));
    }
  }
}

// A wrong check file is never half applied: ktcad says what is wrong and applies none of its
// rules; ktstandards checks no drawing by it (status 2), naming the file and the line.
TEST_F(RulesAgreementTest, AWrongCheckFileBesideTheStandardsIsSaidAndAppliesNothing) {
  writeFile(dir + "/office.ini", "[Layers]\nallow = X-??\nWALL* = \n");
  nameCheckFile(false);
  const std::string path = drawing({"WRONG", {{"X-12", 4}}, {}, {}, {"office.dxf"}, {}, false});
  writeFile(dir + "/check.scr", "INTERSTATEVERIFY\n");
  KtCadOutcome r = runKtCad(QString::fromStdString(dir),
                            {"--script", "check.scr", QString::fromStdString(path)},
                            QStringLiteral(KT_BINARY_DIR "/bin/libKtStandards.so"));
  const QString fault = QString::fromStdString(dir + "/office.ini:3: a rule of the form");
  EXPECT_TRUE(r.errors.contains(fault)) << r.errors.toStdString();
  EXPECT_TRUE(r.errors.contains("are not applied until it is mended")) << r.errors.toStdString();
  EXPECT_TRUE(r.errors.contains("Standard violation: Layer \"X-12\"")) << "nothing is allowed";

  const QByteArray report = ktstandards({"check", "--keep-going", "--format", "json",
                                         QString::fromStdString(path)}, 2);
  EXPECT_TRUE(batchErrors.contains("the check file beside its standards files is wrong: " + fault))
      << batchErrors.toStdString();
  EXPECT_EQ(batchErrors.count(fault), 1) << "told once, not again from the module's log";
  const QJsonObject drawingReport =
      QJsonDocument::fromJson(report).object().value("drawings").toArray().at(0).toObject();
  EXPECT_EQ(drawingReport.value("status").toString(), "error");
  EXPECT_EQ(drawingReport.value("violations").toArray().size(), 0);

  // A rule that names a record none of the standards files has is a fault of the file found
  // beside them as of one named.
  writeFile(dir + "/office.ini", "[Layers]\nGH* = A-GONE\n");
  ktstandards({"check", QString::fromStdString(path)}, 2);
  EXPECT_TRUE(batchErrors.contains(QString::fromStdString(
      dir + "/office.ini:2: the rule \"GH* = A-GONE\" names \"A-GONE\", which none of the "
            "standards files of the run has among its Layers")))
      << batchErrors.toStdString();
}
