// Fixes of all four categories undone: every check fixes every violation of the fixtures of
// the checks and of the foreign drawings, each category as one step; undoing the steps one
// by one gives back, byte for byte, what a save wrote before each, and redoing them what it
// wrote after. And VERIFYSTANDARDS as a user runs it: its automatic fixes and one by hand
// are one step, undone and redone to those bytes.
#include "KtStandards/KtDimStylePluginImpl/CKtDimStylePluginImpl.h"
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"
#include "KtStandards/KtLineStylePluginImpl/CKtLineStylePluginImpl.h"
#include "KtStandards/KtTextStylePluginImpl/CKtTextStylePluginImpl.h"
#include "KtStandards/dialogs/CKtVerfiyCompleteMessage.h"
#include "KtStandards/dialogs/CKtVerifyStandards.h"
#include "db/OdError.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtSystemServices.h"
#include "support/ModuleHarness.h"
#include "support/PluginRun.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"
#include "ui_CKtVerifyStandards.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <memory>

#include <map>
#include <string>
#include <vector>

using namespace kt::test;

namespace {

struct Category {
  const char* name;
  OdSmartPtr<CKtStdsPlugins> (*make)();
};

template <class T>
OdSmartPtr<CKtStdsPlugins> check() {
  return OdSmartPtr<CKtStdsPlugins>(T::createObject());
}

const Category kCategories[] = {{"Dimension Styles", &check<CKtDimStylePluginImpl>},
                                {"Layers", &check<CKtLayerPluginImpl>},
                                {"Line Styles", &check<CKtLineStylePluginImpl>},
                                {"Text Styles", &check<CKtTextStylePluginImpl>}};

// Standards of every category, for the drawings below.
std::vector<std::string> standardsFiles() {
  return {sourcePath("tests/data/layerfix/standards.dxf"),
          sourcePath("data/samples/office-standards.dxf"),
          sourcePath("tests/data/linestyles/office-linetypes.dxf"),
          sourcePath("tests/data/textstyles/textstyle_standards.dxf"),
          sourcePath("tests/data/db/dimstyle_users_r2018.dxf")};
}

std::vector<std::string> drawings() {
  std::vector<std::string> out = {
      sourcePath("tests/data/layerfix/drawing.dxf"),
      sourcePath("tests/data/linestyles/plan-r12.dxf"),
      sourcePath("tests/data/linestyles/plan-r2018.dxf"),
      sourcePath("tests/data/textstyles/textstyle_merge_r12.dxf"),
      sourcePath("tests/data/textstyles/textstyle_merge_r2018.dxf"),
      sourcePath("tests/data/db/dimstyle_users_r12.dxf"),
      sourcePath("tests/data/db/dimstyle_xdata_r2000.dxf"),
      sourcePath("data/samples/office-drawing.dxf")};
  QDir corpus(QString::fromStdString(sourcePath("tests/data/corpus")));
  for (const QString& sub : corpus.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
    QDir d(corpus.filePath(sub));
    for (const QString& name : d.entryList({"*.dxf", "*.DXF"}, QDir::Files, QDir::Name)) {
      out.push_back(d.filePath(name).toStdString());
    }
  }
  return out;
}

// Where two saves part: the line number and both lines; empty when they are the same.
std::string firstDifference(const std::string& a, const std::string& b) {
  if (a == b) return std::string();
  QStringList x = QString::fromStdString(a).split('\n'), y = QString::fromStdString(b).split('\n');
  int i = 0;
  while (i < x.size() && i < y.size() && x[i] == y[i]) ++i;
  return "line " + std::to_string(i + 1) + ": \"" + x.value(i).toStdString() + "\" then \"" +
         y.value(i).toStdString() + "\"";
}

}  // namespace

TEST(UndoFixTest, FixesOfEveryCategoryUndoToTheBytesBeforeAndRedoToThoseAfter) {
  const std::vector<std::string> standards = standardsFiles();
  std::map<std::string, int> fixedPerCategory;
  for (const std::string& path : drawings()) {
    SCOPED_TRACE(path);
    OdDbDatabasePtr db;
    try {
      db = OdDbDatabase::readDxfFile(OdString(path));
    } catch (const OdError&) {
      continue;  // the damaged ones of the corpus
    }
    db->enableUndo(true);
    std::vector<std::string> saves{db->writeDxf()};
    for (const Category& category : kCategories) {
      OdSmartPtr<CKtStdsPlugins> plugin = category.make();
      db->beginUndoStep(category.name);
      for (const Found& f : runPlugin(*plugin, db, standards)) {
        if (f.fixes.empty()) continue;
        int pick = f.recommended >= 0 ? f.recommended : 0;
        CKtString message;
        plugin->FixError(f.error, f.fixes[static_cast<unsigned>(pick)], message);
        ++fixedPerCategory[category.name];
      }
      db->endUndoStep();
      delete plugin.detach();
      // A step that changed objects to what they were already is a step all the same.
      if (db->undoSteps() == static_cast<int>(saves.size())) saves.push_back(db->writeDxf());
    }
    ASSERT_EQ(db->undoSteps(), static_cast<int>(saves.size()) - 1);
    for (std::size_t i = saves.size() - 1; i > 0; --i) {
      SCOPED_TRACE("undone down to step " + std::to_string(i - 1));
      ASSERT_TRUE(db->undo());
      EXPECT_EQ(firstDifference(saves[i - 1], db->writeDxf()), "");
    }
    for (std::size_t i = 1; i < saves.size(); ++i) {
      SCOPED_TRACE("redone up to step " + std::to_string(i));
      ASSERT_TRUE(db->redo());
      EXPECT_EQ(firstDifference(saves[i], db->writeDxf()), "");
    }
  }
  for (const Category& category : kCategories) {
    EXPECT_GT(fixedPerCategory[category.name], 0) << category.name << " had something to fix";
  }
}

namespace {

// What the walk of a Verify Standards dialog did, answered as a user would: the summaries
// closed, once the automatic fixes are done one violation fixed by hand with its first
// candidate, then the dialog closed.
struct Walk {
  int summaries = 0;
  bool byHand = false;   // a violation was fixed by hand
  bool closed = false;
  std::string other;     // a modal dialog nobody expected
};

void answerModals(const std::shared_ptr<Walk>& walk) {
  QTimer::singleShot(10, [walk] {
    if (walk->closed) return;
    // Polled again first: a click below may open a modal dialog of its own and wait on it.
    answerModals(walk);
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || !modal->isVisible()) return;
    if (qobject_cast<CKtVerfiyCompleteMessage*>(modal)) {
      ++walk->summaries;
      clickButton(modal, QDialogButtonBox::Close);
      return;
    }
    auto* dialog = qobject_cast<CKtVerifyStandards*>(modal);
    if (!dialog) {
      walk->other = modal->objectName().toStdString();
      walk->closed = true;
      static_cast<QDialog*>(modal)->reject();
      return;
    }
    if (walk->summaries == 0) return;  // the automatic fixes end with a summary
    if (!walk->byHand && !dialog->getErrorInfoList().isEmpty()) {
      walk->byHand = true;
      if (dialog->getCurrentIndex() < 0) {
        QTest::mouseClick(dialog->form()->NextIssueButton, Qt::LeftButton);
      }
      QTableWidget* rows = dialog->form()->ReplaceWithTableWidget;
      if (dialog->getCurrentIndex() >= 0 && rows->rowCount() > 0) {
        QTest::mouseClick(rows->viewport(), Qt::LeftButton, {},
                          rows->visualItemRect(rows->item(0, 1)).center());
        if (dialog->form()->FixIssueButton->isEnabled()) {
          QTest::mouseClick(dialog->form()->FixIssueButton, Qt::LeftButton);
          return;
        }
      }
    }
    walk->closed = true;
    clickButton(dialog, QDialogButtonBox::Close);
  });
}

}  // namespace

TEST(UndoFixTest, AVerificationWithItsAutomaticFixesAndOneByHandIsOneStep) {
  ensureApplication();
  std::string dir = scratchDir("undo-verification");
  useFreshSettings(dir);
  LoadedModule module;
  GetKtSystemServices()->standardsSettings()->setAutomaticFix(true);
  const std::vector<std::string> standards = standardsFiles();
  // Between them violations of all four categories, recommended fixes and others (drawings
  // that can keep an association: R12 cannot).
  const char* const cases[][2] = {
      {"VERIFY-UNDO-layers-dimstyles", "data/samples/office-drawing.dxf"},
      {"VERIFY-UNDO-textstyles", "tests/data/textstyles/textstyle_merge_r2018.dxf"},
      {"VERIFY-UNDO-dimstyles-r2000", "tests/data/db/dimstyle_xdata_r2000.dxf"},
      {"VERIFY-UNDO-linetypes", "tests/data/linestyles/plan-r2018.dxf"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c[0]);
    OdDbDatabasePtr db = OdDbDatabase::readDxfFile(OdString(sourcePath(c[1])));
    associate(db.get(), standards);
    CKtDocument* doc = openDocument(db);
    db->enableUndo(true);
    const std::string before = db->writeDxf();
    const int steps = db->undoSteps();
    auto walk = std::make_shared<Walk>();
    answerModals(walk);
    QStringList log;
    GetKtSystemServices()->setMessageSink([&](const QString& line) { log << line; });
    int status = CKtCommandProcessor::instance()->run(CKtString("VERIFYSTANDARDS"), {});
    GetKtSystemServices()->setMessageSink(nullptr);
    walk->closed = true;
    ASSERT_EQ(status, kKtCmdNormal) << log.join("\n").toStdString();
    EXPECT_EQ(walk->other, "");
    // Both kinds of fix were made: some automatically, one by hand.
    QRegularExpression counts(QStringLiteral("([1-9]\\d*) fixed automatically, 1 fixed manually"));
    EXPECT_TRUE(counts.match(log.join("\n")).hasMatch()) << log.join("\n").toStdString();
    EXPECT_GT(walk->summaries, 0) << log.join("\n").toStdString();
    const std::string after = db->writeDxf();
    ASSERT_NE(before, after) << "the verification fixed something";
    EXPECT_EQ(db->undoSteps(), steps + 1) << "one step for the whole verification";
    ASSERT_TRUE(db->undo());
    EXPECT_EQ(firstDifference(before, db->writeDxf()), "");
    ASSERT_TRUE(db->redo());
    EXPECT_EQ(firstDifference(after, db->writeDxf()), "");
    GetKtSystemServices()->documentManager()->closeDocument(doc);
  }
}
