// The live standards check in a real ktcad process: what a script or expression made is
// checked once, against the drawing's switch and ignore marks, and nothing else.
#include "db/OdDbDatabase.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "kernel/CKtString.h"
#include "support/TestData.h"
#include "tests/app/KtCadProcess.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

const QString kModule = QStringLiteral(KT_BINARY_DIR "/bin/libKtStandards.so");

// Copies the sample drawing (four violations of its own) and its standards file beside it,
// where the association is found.
QString prepareDrawing(const QString& dir) {
  for (const char* name : {"office-drawing.dxf", "office-standards.dxf"}) {
    std::string from = kt::test::sourcePath(std::string("data/samples/") + name);
    kt::test::writeFile((dir + "/" + name).toStdString(), kt::test::readFile(from));
  }
  return dir + "/office-drawing.dxf";
}

OdDbObjectId layerOf(OdDbDatabase* db, const char* name) {
  OdSmartPtr<OdDbSymbolTable> layers = OdDbSymbolTable::cast(db->getLayerTableId().openObject());
  return layers->getAt(name);
}

// Marks the violation of a layer as ignored by "anna", as the Verify Standards dialog does.
void markIgnored(const QString& drawing, const char* layer) {
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(CKtString(drawing).toOdString());
  OdDbObjectPtr record = layerOf(db.get(), layer).openObject(OdDb::kForWrite);
  record->createExtensionDictionary();
  OdDbDictionaryPtr xdict = record->extensionDictionary().openObject(OdDb::kForWrite);
  OdDbDictionaryPtr marks = OdDbDictionary::createObject();
  xdict->setAt("AcStStandard", marks);
  OdResBufPtr chain = OdResBuf::createObject();
  chain->insert(OdResBuf::newRb(90, 1));
  chain->insert(OdResBuf::newRb(300, OdString("anna")));
  OdDbXrecordPtr flags = OdDbXrecord::createObject();
  flags->setFromRbChain(chain);
  marks->setAt("AcStFlags", flags);
  record.release();
  db->writeDxfFile(CKtString(drawing).toOdString());
}

// A drawing to insert: the sample with one layer the standards do not have.
void preparePart(const QString& dir) {
  OdDbDatabasePtr db = OdDbDatabase::readDxfFile(
      CKtString(QString::fromStdString(kt::test::sourcePath("data/samples/office-drawing.dxf")))
          .toOdString());
  OdSmartPtr<OdDbSymbolTable> layers =
      OdDbSymbolTable::cast(db->getLayerTableId().openObject(OdDb::kForWrite));
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
  layer->setName("PARTROGUE");
  layers->add(layer);
  layers.release();
  layer.release();
  db->writeDxfFile(CKtString(dir + "/part.dxf").toOdString());
}

struct Seen {
  int notifications = 0;        // notification dialogs shown (and closed by the script run)
  std::set<std::string> names;  // records the live check named
};

Seen seenIn(const QString& log) {
  Seen s;
  // The notification's title names the drawing and the application.
  s.notifications = log.count(QStringLiteral("office-drawing.dxf \u2014 KtCAD\" was closed"));
  QRegularExpression line(QStringLiteral("Standard violation: \\w+ \"([^\"]*)\""));
  for (auto it = line.globalMatch(log); it.hasNext();) {
    s.names.insert(it.next().captured(1).toStdString());
  }
  return s;
}

}  // namespace

TEST(KtCadLiveCheckTest, WhatAnOperationMadeIsCheckedOnce) {
  struct Case {
    const char* id;
    const char* script;
    const char* inner;  // a second script, inner.scr, when not null
    bool ignoreText;    // the violation of layer TEXT is marked ignored
    bool showIgnored;
    bool part;          // part.dxf is there to be inserted
    int notifications;
    std::set<std::string> names;
  };
  const Case cases[] = {
      {"LIVE-expression", "(command \"-LAYER\" \"N\" \"ROGUE\" \"\")\n", nullptr, false, false,
       false, 1, {"ROGUE"}},
      {"LIVE-expression-switched-off",
       "SETVAR STANDARDSVIOLATION 0\n(command \"-LAYER\" \"N\" \"ROGUE\" \"\")\n", nullptr, false,
       false, false, 0, {}},
      {"LIVE-script-first-and-last", "-LAYER N ROGUE\n\n-LAYER C 7 0\n\n", nullptr, false, false,
       false, 1, {"ROGUE"}},
      {"LIVE-script-runs-a-script", "-LAYER N ROGUE\n\nSCRIPT inner.scr\n",
       "-LAYER C 7 0\n\n", false, false, false, 1, {"ROGUE"}},
      {"LIVE-ignored-hidden", "-LAYER C 3 TEXT\n\n", nullptr, true, false, false, 0, {}},
      {"LIVE-ignored-shown", "-LAYER C 3 TEXT\n\n", nullptr, true, true, false, 1, {"TEXT"}},
      // What the script made and then undid is not named; redone, it is again.
      {"LIVE-undone", "-LAYER N ROGUE\n\nUNDO\n\n", nullptr, false, false, false, 0, {}},
      {"LIVE-undone-redone", "-LAYER N ROGUE\n\nUNDO\n\nREDO\n", nullptr, false, false,
       false, 1, {"ROGUE"}},
      {"LIVE-insert-keeps", "-LAYER N ROGUE\n\nINSERT part.dxf\n\n", nullptr, false, false, true,
       1, {"ROGUE", "PARTROGUE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QString dir = QString::fromStdString(kt::test::scratchDir(std::string("live-") + c.id));
    QString drawing = prepareDrawing(dir);
    if (c.ignoreText) markIgnored(drawing, "TEXT");
    if (c.part) preparePart(dir);
    kt::test::writeFile((dir + "/settings.ini").toStdString(),
                        std::string("[Standards]\nShowIgnoredProblems=") +
                            (c.showIgnored ? "true" : "false") + "\n");
    kt::test::writeFile((dir + "/run.scr").toStdString(), c.script);
    if (c.inner) kt::test::writeFile((dir + "/inner.scr").toStdString(), c.inner);
    kt::test::KtCadOutcome r = kt::test::runKtCad(dir, {"--script", "run.scr", drawing}, kModule);
    ASSERT_EQ(0, r.exitCode) << r.errors.toStdString();
    Seen seen = seenIn(r.errors);
    EXPECT_EQ(c.notifications, seen.notifications) << r.errors.toStdString();
    EXPECT_EQ(c.names, seen.names) << r.errors.toStdString();
  }
}

// A script run closes the dialog before its first step: with automatic fix on or off it fixes
// nothing, and the line it prints says so (automatic fixes made after the dialog had closed,
// and had reported none, changed the drawing).
TEST(KtCadVerifyScriptTest, VerifyStandardsInAScriptPrintsWhatItFoundAndNoPlatformNoise) {
  for (bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "VERIFY-script-automatic" : "VERIFY-script");
    QString dir = QString::fromStdString(
        kt::test::scratchDir(automatic ? "cli-verify-script-auto" : "cli-verify-script"));
    QString drawing = prepareDrawing(dir);
    kt::test::writeFile((dir + "/settings.ini").toStdString(),
                        std::string("[Standards]\nAutomaticFix=") +
                            (automatic ? "true" : "false") + "\n");
    kt::test::writeFile((dir + "/verify.scr").toStdString(),
                        "-DWGSTANDARDS Clear Add office-standards.dxf\n\nSAVEAS before.dxf\n"
                        "VERIFYSTANDARDS\nSAVEAS after.dxf\n");
    kt::test::KtCadOutcome r =
        kt::test::runKtCad(dir, {"--script", "verify.scr", drawing}, kModule);
    ASSERT_EQ(r.exitCode, 0) << r.errors.toStdString();
    EXPECT_TRUE(r.errors.contains("Standards verification of before.dxf: 4 found, 0 fixed "
                                  "automatically, 0 fixed manually, 0 ignored, 4 left."))
        << r.errors.toStdString();
    EXPECT_TRUE(kt::test::readFile((dir + "/before.dxf").toStdString()) ==
                kt::test::readFile((dir + "/after.dxf").toStdString()))
        << "the drawing as it was";
    EXPECT_EQ(r.output.toStdString(), "") << "nothing on standard output";
    EXPECT_FALSE(r.errors.contains("plugin does not support")) << r.errors.toStdString();
  }
}
