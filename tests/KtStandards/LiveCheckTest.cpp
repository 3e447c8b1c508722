// Live checking: what commands change is collected, checked when they end, and notified.
#include "KtStandards/CKtStdsManagerImpl.h"
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"
#include "KtStandards/dialogs/CKtStandardViolationMessage.h"
#include "KtStandards/dialogs/CKtVerifyStandards.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbPlainTableRecords.h"
#include "db/OdDbTextStyleTableRecord.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtSystemServices.h"
#include "support/ModuleHarness.h"
#include "support/PluginRun.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

using namespace kt::test;

namespace {

// A command that runs a function on the current drawing, under the name it is given; one
// that takes steps back or forth (UNDO, REDO) is no undo step itself.
class LambdaCommand : public CKtCommand {
 public:
  LambdaCommand(const char* name, std::function<void(OdDbDatabase*)> body, bool step = true)
      : m_name(name), m_body(std::move(body)), m_step(step) {}
  const OdString globalName() const override { return m_name; }
  const OdString groupName() const override { return "KT_TEST"; }
  bool IsUndoStep() const override { return m_step; }
  int Execute(CKtCommandContext* ctx) override {
    if (m_body) m_body(ctx->database());
    return kKtCmdNormal;
  }

 private:
  OdString m_name;
  std::function<void(OdDbDatabase*)> m_body;
  bool m_step;
};

// The record and the table are closed when the pointers go out of scope, so the addition is
// complete by the time the caller goes on.
void addLayer(OdDbDatabase* db, const char* name) {
  OdSmartPtr<OdDbSymbolTable> t = db->getLayerTableId().openObject(OdDb::kForWrite);
  OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::createObject();
  l->setName(name);
  t->add(l);
}

// What the notification looked like, and the choice made in it.
struct Notified {
  int count = 0;
  std::string title, text;
  bool keepChecked = false;
  bool verifyShown = false;
  std::vector<std::string> verifyNames;
};

enum class Choice { KeepOk, RunOk, RunCancel };

// Answers the next notification within `timeoutMs`; none may come.
void answerNotification(Notified& n, Choice choice, int timeoutMs = 3000) {
  onNextModal([&n, choice](QWidget* w) {
    auto* m = qobject_cast<CKtStandardViolationMessage*>(w);
    // Some other modal window is left unanswered and not counted.
    if (!m) return;
    ++n.count;
    n.title = w->windowTitle().toStdString();
    // The children are found by object name, so renaming them in the dialog breaks this helper.
    n.text = w->findChild<QLabel*>("label")->text().toStdString();
    // Read before anything is clicked, so it records the dialog's default choice.
    n.keepChecked = w->findChild<QRadioButton*>("keepObjUnchanged")->isChecked();
    if (choice != Choice::KeepOk) {
      // A radio button reacts to clicks on its indicator or text. The default click point is the
      // centre of the widget, which can lie beyond the text, hence a point near the left edge.
      QTest::mouseClick(w->findChild<QRadioButton*>("runStdVerification"), Qt::LeftButton, {},
                        QPoint(4, 8));
    }
    if (choice == Choice::RunOk) {
      // The answer to the second dialog is armed before OK is clicked below, since that click can
      // lead straight into it and not return until it is closed.
      onNextModal([&n](QWidget* v) {
        if (auto* d = qobject_cast<CKtVerifyStandards*>(v)) {
          n.verifyShown = true;
          // Gives the dialog's event loop a moment to run before its list is read.
          QTest::qWait(20);
          for (const auto& e : d->getErrorInfoList()) n.verifyNames.push_back(e.getError()->objectName().toUtf8());
          clickButton(v, QDialogButtonBox::Close);
        }
      });
    }
    clickButton(w, choice == Choice::RunCancel ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok);
  }, timeoutMs, false);
}

class LiveCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    dir = scratchDir(std::string("live-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    useFreshSettings(dir);
    module.reset(new LoadedModule);
    standards = saveStandards(dir, "office.dxf", {{"A", 1}});
    OdDbDatabasePtr db = makeDrawing({{"A", 1}});
    associate(db, {standards});
    doc = openDocument(db);
    ASSERT_TRUE(manager()->isAttached(doc));
  }
  void TearDown() override {
    for (auto& c : commands) odedRegCmds()->removeCmd(c.get());
    closeAllDocuments();
    module.reset();
  }
  LambdaCommand* command(const char* name, std::function<void(OdDbDatabase*)> body,
                         bool step = true) {
    commands.emplace_back(new LambdaCommand(name, std::move(body), step));
    odedRegCmds()->addCommand(commands.back().get());
    return commands.back().get();
  }
  int run(const char* name) { return CKtCommandProcessor::instance()->run(CKtString(name)); }
  void settle(int ms = 200) { QTest::qWait(ms); }
  bool pending(const char* layer) {
    return manager()->getSet().count(layerId(doc->database(), layer)) != 0;
  }

  std::string dir, standards;
  std::unique_ptr<LoadedModule> module;
  CKtDocument* doc = nullptr;
  std::vector<OdSmartPtr<LambdaCommand>> commands;
};

}  // namespace

TEST_F(LiveCheckTest, NewNonStandardLayerIsNotifiedAfterTheCommand) {
  command("_TESTNEWLAYER", [](OdDbDatabase* db) { addLayer(db, "ROGUE"); });
  Notified n;
  answerNotification(n, Choice::KeepOk);
  run("_TESTNEWLAYER");
  settle();
  EXPECT_EQ(1, n.count);
  EXPECT_EQ(ACTIVE_DOCUMENT()->title().toUtf8() + " \u2014 " +
                GetKtSystemServices()->applicationDisplayName().toUtf8(),
            n.title)
      << "the notice names the drawing it is about";
  EXPECT_EQ("Standard violation: the previous operation created an object that is not in "
            "accordance with standards.", n.text);
  EXPECT_TRUE(n.keepChecked);
  EXPECT_TRUE(manager()->getSet().empty());
  EXPECT_FALSE(layerId(doc->database(), "ROGUE").isNull());  // kept unchanged
}

TEST_F(LiveCheckTest, RunVerificationShowsOnlyTheChangedRecords) {
  command("_TESTNEWLAYERS", [](OdDbDatabase* db) {
    addLayer(db, "ROGUE1");
    addLayer(db, "ROGUE2");
  });
  {
    OdDbDatabase* db = doc->database();
    // This addition is collected too, but the start of an ordinary command empties the set. The
    // event loop does not run in between, so no idle check can pick the layer up first.
    addLayer(db, "OLDROGUE");  // before the command: not part of the live check
  }
  Notified n;
  answerNotification(n, Choice::RunOk);
  run("_TESTNEWLAYERS");
  settle(400);
  EXPECT_EQ(1, n.count);
  EXPECT_TRUE(n.verifyShown);
  // Two layers made by one command lead to a single notification, and the dialog lists both.
  EXPECT_EQ((std::vector<std::string>{"ROGUE1", "ROGUE2"}), n.verifyNames);
}

// Every category takes part through the module's table alone: a text style made by a
// command is notified and listed in the Verify Standards dialog like a layer.
TEST_F(LiveCheckTest, NewNonStandardTextStyleIsNotifiedAndListed) {
  command("_TESTNEWSTYLE", [](OdDbDatabase* db) {
    OdSmartPtr<OdDbSymbolTable> t = db->getTextStyleTableId().openObject(OdDb::kForWrite);
    OdDbTextStyleTableRecordPtr s = OdDbTextStyleTableRecord::createObject();
    s->setName("ROGUE_TEXT");
    t->add(s);
  });
  Notified n;
  answerNotification(n, Choice::RunOk);
  run("_TESTNEWSTYLE");
  settle(400);
  EXPECT_EQ(1, n.count);
  EXPECT_TRUE(n.verifyShown);
  EXPECT_EQ((std::vector<std::string>{"ROGUE_TEXT"}), n.verifyNames);
}

TEST_F(LiveCheckTest, CancelOrSwitchedOffShowsNothingMore) {
  command("_TESTNEWLAYER", [](OdDbDatabase* db) { addLayer(db, "ROGUE"); });
  Notified n;
  answerNotification(n, Choice::RunCancel);
  run("_TESTNEWLAYER");
  settle();
  EXPECT_EQ(1, n.count);
  EXPECT_FALSE(n.verifyShown);
  // From here on a zero switches the notification off, while changes are still collected.
  doc->database()->setSysVar("STANDARDSVIOLATION", OdResBuf::newRb(OdResBuf::kRtInt16, 0));
  command("_TESTNEWLAYER2", [](OdDbDatabase* db) { addLayer(db, "ROGUE2"); });
  Notified off;
  // The 150 ms timeout is shorter than the 200 ms that settle() waits, so the handler cannot touch
  // `off` after the test has returned.
  answerNotification(off, Choice::KeepOk, 150);  // gone before `off` is
  run("_TESTNEWLAYER2");
  settle();
  EXPECT_EQ(0, off.count);
  EXPECT_TRUE(manager()->getSet().empty());  // emptied whatever the check did
}

TEST_F(LiveCheckTest, WhatIsCollectedAndWhatIsNot) {
  OdDbDatabase* db = doc->database();
  // Collected: a modified layer.
  {
    // The braces matter in this test: a change is judged when the object is closed, which happens
    // as the pointer leaves the scope and so before the expectation that follows.
    OdDbLayerTableRecordPtr a = layerId(db, "A").openObject(OdDb::kForWrite);
    a->setColor(OdCmColor::fromIndex(4));
  }
  EXPECT_TRUE(pending("A"));
  manager()->clearSet();
  // Not collected: a viewport record, a dictionary, an xrecord.
  {
    OdSmartPtr<OdDbSymbolTable> vports = db->getViewportTableId().openObject();
    OdDbObjectPtr vp = vports->newIterator()->getRecord(OdDb::kForWrite);
    // Marks the viewport record as modified without changing a value.
    vp->assertWriteEnabled();
    OdDbDictionaryPtr nod = db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite);
    OdDbXrecordPtr x = OdDbXrecord::createObject();
    nod->setAt("KT_TEST", x);
    // Filled after it was added to the dictionary, so the xrecord itself is modified inside the
    // drawing as well.
    x->setFromRbChain(OdResBuf::newRb(1, OdString("x")));
  }
  EXPECT_TRUE(manager()->getSet().empty());
  // A dimension style opened for modify and closed unchanged is dropped; a change counts.
  OdSmartPtr<OdDbSymbolTable> dims = db->getDimStyleTableId().openObject();
  // The id is kept rather than the name, so the lookups still work after the rename at the end.
  OdDbObjectId standard = dims->getAt("Standard");
  {
    OdDbDimStyleTableRecordPtr s = standard.openObject(OdDb::kForWrite);
    s->setDimasz(s->dimasz());
  }
  EXPECT_EQ(0u, manager()->getSet().count(standard));
  // Beyond the fourth decimal the check could never report it: dropped as well.
  {
    OdDbDimStyleTableRecordPtr s = standard.openObject(OdDb::kForWrite);
    // A size of 0.18, for example, would become 0.180001, which is still 0.1800 at four decimals.
    s->setDimasz(s->dimasz() + 1e-6);
  }
  EXPECT_EQ(0u, manager()->getSet().count(standard));
  {
    OdDbDimStyleTableRecordPtr s = standard.openObject(OdDb::kForWrite);
    // Doubling changes the value well within four decimals, given a size that is not tiny or zero.
    s->setDimasz(s->dimasz() * 2);
  }
  EXPECT_EQ(1u, manager()->getSet().count(standard));
  // Without this the id would still be there from the doubling, and the rename below would prove
  // nothing.
  manager()->clearSet();
  // A rename is a change, though no compared property differs.
  {
    OdDbDimStyleTableRecordPtr s = standard.openObject(OdDb::kForWrite);
    s->setName("Renamed");
  }
  EXPECT_EQ(1u, manager()->getSet().count(standard));
}

TEST_F(LiveCheckTest, CommandsThatNeverStartACheck) {
  OdDbDatabase* db = doc->database();
  for (const char* name : {"_QSAVE", "_SAVE", "_SAVEAS", "_VERIFYSTANDARDS", "_DRAWINGSTANDARDS"}) {
    SCOPED_TRACE(name);
    std::vector<OdEdCommandPtr> removed;
    // The name may be registered more than once, so the lookup is repeated until it finds nothing.
    // The list holds references that keep the removed commands alive until they are put back.
    for (OdEdCommandPtr c = odedRegCmds()->lookupCmd(name); !c.isNull(); c = odedRegCmds()->lookupCmd(name)) {
      removed.push_back(c);
      odedRegCmds()->removeCmd(c.get());
    }
    LambdaCommand* c = command(name, [](OdDbDatabase* d) { addLayer(d, "SAVED"); });
    Notified n;
    answerNotification(n, Choice::KeepOk, 150);  // gone before `n` is
    run(name);
    settle();
    EXPECT_EQ(0, n.count);
    // No check may be waiting for later either.
    EXPECT_FALSE(manager()->liveTimer()->isActive());
    odedRegCmds()->removeCmd(c);
    for (auto& r : removed) odedRegCmds()->addCommand(r.get());
    OdDbObjectPtr saved = layerId(db, "SAVED").openObject(OdDb::kForWrite);
    saved->erase(true);
    // Closes the layer, so that whatever its erasing collects is already in the set when the next
    // line clears it. With the layer erased, the next name can add SAVED again.
    saved.release();
    manager()->clearSet();
  }
}

TEST_F(LiveCheckTest, NestedCommandWaitsForTheOuterOne) {
  std::vector<bool> pendingInside;
  command("_TESTINNER", [](OdDbDatabase* db) { addLayer(db, "INNER"); });
  command("_TESTOUTER", [&](OdDbDatabase*) {
    CKtCommandProcessor::instance()->run(CKtString("_TESTINNER"));
    // Runs the event loop inside the outer command, which is when a check wrongly started by the
    // inner end would fire and empty the set.
    QTest::qWait(100);  // the inner end must not have started a check
    pendingInside.push_back(!manager()->getSet().empty());
  });
  Notified n;
  answerNotification(n, Choice::KeepOk);
  run("_TESTOUTER");
  settle();
  EXPECT_EQ((std::vector<bool>{true}), pendingInside);
  // One notification for the whole nest, given after the outer command has ended.
  EXPECT_EQ(1, n.count);
}

TEST_F(LiveCheckTest, BlockInsertionKeepsWhatWasCollected) {
  command("_INSERTBLOCK", [](OdDbDatabase*) {});
  {
    OdDbLayerTableRecordPtr a = layerId(doc->database(), "A").openObject(OdDb::kForWrite);
    a->setColor(OdCmColor::fromIndex(4));
  }
  ASSERT_TRUE(pending("A"));
  // The reactor is called directly, so the start of a command is tested on its own, without an end
  // that would begin a check.
  CKtStandardEditorReactor* r = manager()->editorReactorObject();
  command("_INSERT", [](OdDbDatabase*) {});  // the host's INSERT of another drawing
  // Both names run against the one change made above. The ordinary command has to come after them,
  // because its start empties the set.
  for (const char* name : {"_INSERTBLOCK", "_INSERT"}) {
    SCOPED_TRACE(name);
    OdEdCommandPtr insert = odedRegCmds()->lookupCmd(name);
    r->commandWillStart(insert.get(), doc->commandContext());
    EXPECT_TRUE(pending("A"));
  }
  command("_TESTOTHER", [](OdDbDatabase*) {});
  r->commandWillStart(odedRegCmds()->lookupCmd("_TESTOTHER").get(), doc->commandContext());
  EXPECT_FALSE(pending("A"));
}

TEST_F(LiveCheckTest, ChangeOutsideACommandIsCheckedOnceIdle) {
  Notified n;
  answerNotification(n, Choice::KeepOk);
  {
    OdDbLayerTableRecordPtr a = layerId(doc->database(), "A").openObject(OdDb::kForWrite);
    a->setColor(OdCmColor::fromIndex(4));  // now non-standard
  }
  // With no command end to wait for, closing the changed layer starts the timer, and the check
  // follows when it fires.
  EXPECT_TRUE(manager()->liveTimer()->isActive());
  settle(400);
  EXPECT_EQ(1, n.count);
  manager()->liveTimer()->stop();
}

TEST_F(LiveCheckTest, DrawingWithoutStandardsCollectsNothing) {
  // No standards file is associated with this drawing, so the manager does not attach to it and
  // its changes are not followed.
  CKtDocument* plain = openDocument(makeDrawing({{"X"}}));
  EXPECT_FALSE(manager()->isAttached(plain));
  addLayer(plain->database(), "ROGUE");
  EXPECT_TRUE(manager()->getSet().empty());
}

TEST_F(LiveCheckTest, ClosingADrawingForgetsItsPendingIds) {
  {
    OdDbLayerTableRecordPtr a = layerId(doc->database(), "A").openObject(OdDb::kForWrite);
    a->setColor(OdCmColor::fromIndex(4));
  }
  // A check started by the timer would empty the set itself, and the test could not tell that from
  // the closing doing it.
  manager()->liveTimer()->stop();
  ASSERT_FALSE(manager()->getSet().empty());
  GetKtSystemServices()->documentManager()->closeDocument(doc);
  EXPECT_TRUE(manager()->getSet().empty());
  // A second drawing's changes are collected without touching the closed one's ids.
  std::string s = saveStandards(dir, "office2.dxf", {{"A", 1}});
  OdDbDatabasePtr db = makeDrawing({{"A", 1}});
  associate(db, {s});
  // The member still pointed at the closed document up to here and must not be used before this
  // assignment.
  doc = openDocument(db);
  {
    OdDbLayerTableRecordPtr a = layerId(doc->database(), "A").openObject(OdDb::kForWrite);
    a->setColor(OdCmColor::fromIndex(5));
  }
  manager()->liveTimer()->stop();
  // Exactly one id: layer A of the second drawing, with nothing left over from the first.
  EXPECT_EQ(1u, manager()->getSet().size());
  manager()->clearSet();
}

TEST_F(LiveCheckTest, EachOperationIsCheckedOnceForWhatItMade) {
  OdDbDatabase* db = doc->database();
  // Stays in the drawing through all the cases. If a check looked at the whole drawing instead of
  // the collected ids, this name would turn up in the lists below.
  addLayer(db, "OLDROGUE");  // a violation of the drawing that no operation made
  manager()->clearSet();
  command("_TESTNEWLAYER", [](OdDbDatabase* d) { addLayer(d, "ROGUE"); });
  command("_TESTTOUCHA", [](OdDbDatabase* d) {
    OdDbLayerTableRecordPtr a = layerId(d, "A").openObject(OdDb::kForWrite);
    a->setColor(OdCmColor::fromIndex(1));  // as the standard has it
  });
  // OUTER is added before the inner command starts, and the inner one touches a layer that agrees
  // with the standard. The list must therefore hold OUTER, which shows that a nested start does
  // not empty the set.
  command("_TESTOUTER", [](OdDbDatabase* d) {
    addLayer(d, "OUTER");
    CKtCommandProcessor::instance()->run(CKtString("_TESTTOUCHA"));
  });
  command("_REDO", [](OdDbDatabase* d) { addLayer(d, "REDONE"); });
  auto evaluate = [](const char* e) { CKtCommandProcessor::instance()->evaluateExpression(e); };
  struct Case {
    const char* id;
    std::function<void()> operation;
    // The value given to STANDARDSVIOLATION for the case; with 0 the same operation must bring no
    // notification.
    short standardsViolation;
    int notifications;
    std::vector<std::string> names;  // what the Verify Standards dialog then lists
  };
  const Case cases[] = {
      {"ONCE-expression", [&] { evaluate("(command \"_TESTNEWLAYER\")"); }, 1, 1, {"ROGUE"}},
      {"ONCE-expression-switched-off", [&] { evaluate("(command \"_TESTNEWLAYER\")"); }, 0, 0, {}},
      {"ONCE-outer-before-inner", [&] { run("_TESTOUTER"); }, 1, 1, {"OUTER"}},
      // Redoing starts no check at its end; what it changed is checked once the drawing is idle.
      {"ONCE-redo-checked-when-idle", [&] { run("_REDO"); }, 1, 1, {"REDONE"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    db->setSysVar("STANDARDSVIOLATION", OdResBuf::newRb(OdResBuf::kRtInt16, c.standardsViolation));
    // The answer waits no longer than the case does, so that it cannot outlive it.
    Notified n;
    // The timeout of 300 ms ends within the 450 ms wait below, before `n` goes out of scope.
    answerNotification(n, Choice::RunOk, 300);
    c.operation();
    settle(450);
    EXPECT_EQ(c.notifications, n.count);
    EXPECT_EQ(c.names, n.verifyNames);
    EXPECT_TRUE(manager()->isAttached(doc));
    // A case makes at most one of these layers, so the others give a null pointer and are skipped.
    // Erasing them lets the next case start from the same drawing.
    for (const char* made : {"ROGUE", "OUTER", "REDONE"}) {
      OdDbObjectPtr layer = layerId(db, made).openObject(OdDb::kForWrite);
      if (!layer.isNull()) layer->erase(true);
    }
    // The erasures are changes as well, so the set is emptied and the timer stopped, or they would
    // lead to a check during the next case.
    manager()->clearSet();
    manager()->liveTimer()->stop();
  }
}

// UNDO and REDO are changes like any other: what they bring back is checked once they end
// (REDO once the drawing is idle), what they take away is not named, and a fix undone
// makes its record non-standard again.
TEST_F(LiveCheckTest, UndoAndRedoAreCheckedAsTheChangesTheyMake) {
  OdDbDatabase* db = doc->database();
  db->enableUndo(true);
  addLayer(db, "WALLS");  // a violation of the drawing, for the fix below
  manager()->clearSet();
  manager()->liveTimer()->stop();
  command("_UNDO", [](OdDbDatabase* d) { d->undo(); }, false);
  command("_REDO", [](OdDbDatabase* d) { d->redo(); }, false);
  command("_TESTNEWLAYER", [](OdDbDatabase* d) { addLayer(d, "ROGUE"); });
  command("_TESTCOLOURA", [](OdDbDatabase* d) {
    OdDbLayerTableRecordPtr a = layerId(d, "A").openObject(OdDb::kForWrite);
    a->setColor(OdCmColor::fromIndex(4));
  });
  const std::string office = standards;
  command("_TESTFIXWALLS", [office](OdDbDatabase* d) {
    OdSmartPtr<CKtLayerPluginImpl> plugin = CKtLayerPluginImpl::createObject();
    for (const Found& f : runPlugin(*plugin, OdDbDatabasePtr(d), {office})) {
      if (f.name != "WALLS" || f.fixes.empty()) continue;
      CKtString message;
      plugin->FixError(f.error, f.fixes.front(), message);  // merged into A
    }
  });
  struct Case {
    const char* id;
    const char* command;
    // What the Verify Standards dialog lists after the command, its UNDO, its REDO (nothing
    // listed: no notification).
    std::vector<std::string> made, undone, redone;
  };
  const Case cases[] = {
      {"UNDO-LIVE-new-layer", "_TESTNEWLAYER", {"ROGUE"}, {}, {"ROGUE"}},
      {"UNDO-LIVE-colour", "_TESTCOLOURA", {"A"}, {}, {"A"}},
      {"UNDO-LIVE-fix", "_TESTFIXWALLS", {}, {"WALLS"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const int steps = db->undoSteps();
    const std::pair<const char*, const std::vector<std::string>*> stages[] = {
        {c.command, &c.made}, {"_UNDO", &c.undone}, {"_REDO", &c.redone}};
    for (const auto& stage : stages) {
      SCOPED_TRACE(stage.first);
      Notified n;
      answerNotification(n, Choice::RunOk, 300);
      run(stage.first);
      settle(450);
      EXPECT_EQ(stage.second->empty() ? 0 : 1, n.count);
      EXPECT_EQ(*stage.second, n.verifyNames);
    }
    ASSERT_EQ(db->undoSteps(), steps + 1) << "the command was a step";
    // Back to where the case began, unchecked.
    ASSERT_TRUE(db->undo());
    manager()->clearSet();
    manager()->liveTimer()->stop();
  }
  EXPECT_TRUE(layerId(db, "ROGUE").isNull());
  EXPECT_FALSE(layerId(db, "WALLS").isNull());
}
