// The Verify Standards dialog driven offscreen with clicks: walking, fixing, ignoring, options.
#include "KtStandards/CKtStdsManagerImpl.h"
#include "KtStandards/dialogs/CKtStandardViolationMessage.h"
#include "KtStandards/dialogs/CKtVerfiyCompleteMessage.h"
#include "KtStandards/dialogs/CKtVerifyStandards.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "kernel/CKtSystemServices.h"
#include "kernel/CKtUtils.h"
#include "support/DimStyleFixtures.h"
#include "support/ModuleHarness.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"
#include "ui_CKtVerfiyCompleteMessage.h"
#include "ui_CKtVerifyStandards.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QDir>
#include <QHeaderView>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kt::test;

namespace {

// Drives the Verify Standards dialog with synthesized clicks and checks three things: its widgets,
// the drawing behind it and the closing summary. The fixture saves a standards file, builds a
// four-layer drawing that departs from it and collects the violations into entries, which most
// tests hand to a dialog through open(). Reaching the end of a walk opens a modal summary inside
// the click that caused it, so catchSummaries must be armed before that click or the test would
// hang there. The settings and the loaded module are shared by all the dialogs of a test, so
// switches are set before the step that reads them. Other tests put a scripted plug-in, command or
// standards file in place of the real one to reach failures.
CKtStdsManagerImpl* manager() { return dynamic_cast<CKtStdsManagerImpl*>(GetKtStandardManager()); }
// The settings outlive a dialog, so a switch flipped in a test holds for the dialogs it opens
// later. SetUp puts the two switches used here back to false.
CKtStandardsSettings* settings() { return GetKtSystemServices()->standardsSettings(); }

// Holds the label texts of the last summary closed, so tests compare with strings such as "4", not
// numbers. The shown count goes on growing over several summaries, which is how a test tells a
// second walk's summary from the first.
struct Summary {
  int shown = 0;
  QString violations, autoFix, manualFix, ignored;
  QString unread;  // the note on standards files not read, empty when hidden
  // Catchers outlive a test on the event loop; this tells them the test is over.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  // The catchers hold the same shared bool, so it can still be read after the Summary is gone. A
  // copied Summary would share the flag too, and destroying the copy would silence the catchers of
  // the original: pass it by reference.
  ~Summary() { *alive = false; }
};

// Closes every summary that opens and remembers the last counts.
void catchSummaries(Summary& s) {
  // The flag is copied out of the Summary so that the check does not go through target, which may
  // already dangle when the catcher runs.
  std::shared_ptr<bool> alive = s.alive;
  Summary* target = &s;
  // The arguments at the end give the catcher a minute and make it optional, so a test in which no
  // summary opens does not fail for that.
  onNextModal([alive, target](QWidget* w) {
    if (!*alive) return;
    auto* summary = qobject_cast<CKtVerfiyCompleteMessage*>(w);
    // The pause of 10 ms lets the event loop run between looks, since the same foreign dialog is
    // still the active one. The flag is tested again inside the timer because the test can end
    // during the pause.
    if (!summary) {
      // Another modal dialog (the Verify Standards dialog run modally): keep waiting, unless
      // the test, and its summary with it, is over by the next look.
      QTimer::singleShot(10, [alive, target] {
        if (*alive) catchSummaries(*target);
      });
      return;
    }
    ++target->shown;
    target->violations = summary->form()->num_violations->text();
    target->autoFix = summary->form()->num_autoFix->text();
    target->manualFix = summary->form()->num_manualFix->text();
    target->ignored = summary->form()->num_Ignored->text();
    QLabel* note = summary->form()->unreadFilesLabel;
    // isVisibleTo asks whether the label itself is hidden within the summary, whatever the state
    // of the windows above it. A hidden note is stored as an empty string, so old text in the
    // label cannot be mistaken for a message.
    target->unread = note->isVisibleTo(summary) ? note->text() : QString();
    clickButton(w, QDialogButtonBox::Close);
    // A catcher serves one dialog, so it arms itself again for the next summary. Without this a
    // second walk in the same test would block in its modal summary.
    catchSummaries(*target);
  }, 60000, false);
}

// The fixture's violations come in layer order: A and C differ in properties and have a
// recommended fix, while B and D have names the standards lack and have no recommendation. Tests
// count on that order when they index entries or count clicks on Next.
class VerifyDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureApplication();
    // The directory carries the test's name, so tests that save files with equal names do not
    // overwrite one another.
    dir = scratchDir(std::string("dialog-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    useFreshSettings(dir);
    settings()->setAutomaticFix(false);
    settings()->setShowIgnoredProblems(false);
    module.reset(new LoadedModule);
    // The numbers after the names are colour indexes. Against the drawing below, A is 2 where the
    // standard says 1, C has the right colour 3 but lacks the lineweight 50, and B and D are not
    // in the standards at all. E exists in the standards alone, as a target for renaming.
    standards = saveStandards(dir, "office.dxf", {{"A", 1}, {"C", 3, "Continuous", 50}, {"E", 4}});
    OdDbDatabasePtr db = makeDrawing({{"A", 2}, {"B", 5}, {"C", 3}, {"D", 6}});
    lineOnB = addLine(db, "B");
    associate(db, {standards});
    doc = openDocument(db);
    // A fatal failure here makes GoogleTest skip the test body and still run TearDown, so TearDown
    // has to cope with a half-built fixture.
    ASSERT_EQ(CKtPassResult::Ran, manager()->collectViolations(doc->database(), {}, entries));
  }
  void TearDown() override {
    // Entries refer to the module's plug-ins: they go before the module does.
    entries.clear();
    closeAllDocuments();
    module.reset();
  }

  // Shows the dialog (not modally, so the test keeps control) and lets the first step run.
  void open(CKtVerifyStandards& d, OdArray<CKtVerifyStandardsInfo> list) {
    // The list goes in before the dialog is shown, because the first step of the walk works on it
    // as soon as the event loop runs.
    d.setErrorInfoList(list);
    d.show();
    QTest::qWait(20);
  }
  QString shownName(CKtVerifyStandards& d) { return d.form()->ObjectNameLabel->text(); }
  void next(CKtVerifyStandards& d) { QTest::mouseClick(d.form()->NextIssueButton, Qt::LeftButton); }
  void clickRow(CKtVerifyStandards& d, int row) {
    QTableWidget* t = d.form()->ReplaceWithTableWidget;
    // Column 1 holds the layer name. visualItemRect answers in viewport coordinates, and the
    // viewport, not the table, receives the clicks on cells, so both have to be used together.
    QRect r = t->visualItemRect(t->item(row, 1));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
  }
  int selectedRow(CKtVerifyStandards& d) {
    auto sel = d.form()->ReplaceWithTableWidget->selectedItems();
    // -1 stands for no selection. The first selected item is enough to name the row, as the tests
    // expect one row at most.
    return sel.isEmpty() ? -1 : sel.first()->row();
  }
  OdDbLayerTableRecordPtr layer(const char* name) {
    // The layer is looked up by name at each call, so the result follows renames: after B has been
    // renamed to E, layer("B") is null and layer("E") is the former B.
    return layerId(doc->database(), name).openObject();
  }

  std::string dir, standards;
  // An entity on layer B, used to show that a violation left alone also leaves the objects on the
  // layer where they were.
  OdDbObjectId lineOnB;
  std::unique_ptr<LoadedModule> module;
  // A plain pointer that the fixture does not delete; TearDown ends the document through
  // closeAllDocuments.
  CKtDocument* doc = nullptr;
  OdArray<CKtVerifyStandardsInfo> entries;
};

}  // namespace

TEST_F(VerifyDialogTest, ShowsFirstEntryWithRecommendedRowMarkedAndSelected) {
  ASSERT_EQ(4u, entries.size());  // A props, B name, C props, D name
  CKtVerifyStandards d(nullptr);
  // The list is set without showing the dialog, to prove that this alone does not start the walk:
  // the index stays -1 and the name label empty until open() shows it.
  d.setErrorInfoList(entries);
  EXPECT_EQ(-1, d.getCurrentIndex());
  EXPECT_TRUE(shownName(d).isEmpty());  // nothing before it is on screen
  open(d, entries);
  EXPECT_EQ(0, d.getCurrentIndex());
  EXPECT_EQ("A", shownName(d));
  EXPECT_EQ("  Layer:", d.form()->ObjectTypeLabel->text());
  EXPECT_EQ("  Layer properties are non-standard.", d.form()->ProblemDescLabel->text());
  QTableWidget* t = d.form()->ReplaceWithTableWidget;
  // The index of the recommended fix serves directly as a row number in the table, so the rows
  // have to keep the order of the entry's fixes.
  int rec = entries[0].getRecommendedFixIdx();
  ASSERT_GE(rec, 0);
  EXPECT_EQ(rec, selectedRow(d));
  EXPECT_FALSE(t->item(rec, 0)->icon().isNull());
  // The recommendation is marked by an icon in column 0, and no other row may carry one.
  for (int r = 0; r < t->rowCount(); ++r) {
    if (r != rec) {
      EXPECT_TRUE(t->item(r, 0)->icon().isNull());
    }
  }
  EXPECT_EQ("Layer", t->horizontalHeaderItem(1)->text());
  EXPECT_EQ("office.dxf", t->item(rec, 2)->text());
  EXPECT_TRUE(d.form()->FixIssueButton->isEnabled());
  // The preview shows the colour difference against the recommended layer.
  QTableWidget* p = d.form()->PreviewChangesTableWidget;
  // Layer A differs in colour alone, so there is one row: index 2 reads "yellow" in the drawing's
  // column and index 1 reads "red" in the standard's.
  ASSERT_EQ(1, p->rowCount());
  EXPECT_EQ("LineColor", p->item(0, 0)->text());
  EXPECT_EQ("yellow", p->item(0, 1)->text());
  EXPECT_EQ("red", p->item(0, 2)->text());
  EXPECT_EQ(QAbstractItemView::NoSelection, p->selectionMode());
}

TEST_F(VerifyDialogTest, TheReplacementsReadWellAndEnterWalksOn) {
  CKtVerifyStandards d(nullptr);
  open(d, entries);
  QTableWidget* t = d.form()->ReplaceWithTableWidget;
  int rec = entries[0].getRecommendedFixIdx();
  ASSERT_GE(rec, 0);
  // The cell shows the bare file name, so the tooltip is where two files of the same name in
  // different folders can be told apart. The path is compared with native separators, which differ
  // from the stored form on Windows.
  EXPECT_EQ(t->item(rec, 2)->toolTip(), QDir::toNativeSeparators(
                                            QString::fromStdString(standards)))
      << "the whole path of the standards file";
  EXPECT_EQ(t->item(rec, 1)->toolTip(), t->item(rec, 1)->text());
  QHeaderView* h = t->horizontalHeader();
  EXPECT_LE(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2), t->viewport()->width())
      << "nothing to scroll sideways";
  EXPECT_GE(h->sectionSize(2), t->fontMetrics().horizontalAdvance("office.dxf"))
      << "the file name is readable";
  EXPECT_TRUE(t->viewport()->rect().intersects(t->visualItemRect(t->item(rec, 1))))
      << "the recommended row is in view";
  EXPECT_TRUE(d.form()->NextIssueButton->isDefault());
  for (QPushButton* b : {d.form()->OptionsButton, d.form()->FixIssueButton,
                         d.form()->NextIssueButton}) {
    // The leading ampersand makes the first letter of the button the shortcut key.
    EXPECT_TRUE(b->text().startsWith('&')) << b->text().toStdString();
  }
  // The key goes to the dialog, not to the button. QDialog answers Return by clicking its default
  // button, so this depends on Next being the default, as checked above.
  QTest::keyClick(&d, Qt::Key_Return);
  EXPECT_EQ(1, d.getCurrentIndex()) << "Enter is Next";
}

TEST_F(VerifyDialogTest, NoRecommendationMeansNoSelectionAndFixDisabledUntilARowIsClicked) {
  CKtVerifyStandards d(nullptr);
  open(d, entries);
  next(d);
  EXPECT_EQ("B", shownName(d));
  EXPECT_EQ(-1, selectedRow(d));
  EXPECT_FALSE(d.form()->FixIssueButton->isEnabled());
  QTableWidget* p = d.form()->PreviewChangesTableWidget;
  // The preview table may keep its rows, but their cells have to be empty: with nothing chosen
  // there is nothing to compare.
  for (int r = 0; r < p->rowCount(); ++r) EXPECT_EQ(nullptr, p->item(r, 0));
  // Clicking the standards layer E previews it and allows Fix, which renames B to E.
  QTableWidget* t = d.form()->ReplaceWithTableWidget;
  // The row is found by name so that the test does not depend on the order of candidates. If E is
  // missing the index stays -1 and the assertion stops the test before the click.
  int rowE = -1;
  for (int r = 0; r < t->rowCount(); ++r) {
    if (t->item(r, 1)->text() == "E") rowE = r;
  }
  ASSERT_GE(rowE, 0);
  clickRow(d, rowE);
  EXPECT_TRUE(d.form()->FixIssueButton->isEnabled());
  QTest::mouseClick(d.form()->FixIssueButton, Qt::LeftButton);
  EXPECT_FALSE(layer("E").isNull());
  EXPECT_TRUE(layer("B").isNull());
  // B had colour 5 and the standards give E colour 4, so the fix does more than rename: the layer
  // takes over the standard's properties as well.
  EXPECT_EQ(4, layer("E")->color().colorIndex());
  EXPECT_TRUE(d.getErrorInfoList()[1].getIsManualFixed());
  EXPECT_EQ("C", shownName(d));  // Fix moves on
}

TEST_F(VerifyDialogTest, NextSkipsFixedAndIgnoredEntries) {
  // B counts as fixed and C as ignored before the dialog sees the list, so the walk has to go from
  // A straight to D.
  entries[1].setIsFixed(true);
  entries[2].setIsIgnored(true);
  CKtVerifyStandards d(nullptr);
  open(d, entries);
  EXPECT_EQ("A", shownName(d));
  next(d);
  EXPECT_EQ("D", shownName(d));
  // With the show-ignored switch on, the ignored one is shown again, its box checked.
  settings()->setShowIgnoredProblems(true);
  Summary s;
  // The catcher is armed before the click that runs off the end, since that click does not return
  // until the summary is closed.
  catchSummaries(s);
  next(d);  // end of the list
  EXPECT_EQ(1, s.shown);
  // After the summary, Next begins a new walk from the top. B stays out because it is fixed,
  // whereas C now appears between A and D.
  next(d);
  EXPECT_EQ("A", shownName(d));
  next(d);
  EXPECT_EQ("C", shownName(d));
  EXPECT_TRUE(d.form()->IgnoreViolationCheckBox->isChecked());
  // The entry was marked ignored above without giving a name, and the label is still expected to
  // show the current login.
  EXPECT_EQ(CKtUtilsBase::getUserName().toQString(), d.form()->IgnoredByLoginNameLabel->text());
  EXPECT_EQ("Ignored by:", d.form()->label_5->text());
}

TEST_F(VerifyDialogTest, AutomaticModeAppliesOnlyRecommendedFixes) {
  settings()->setAutomaticFix(true);
  Summary s;
  // In automatic mode the walk reaches its summary with no click at all, so the catcher has to be
  // ready before open() runs the event loop.
  catchSummaries(s);
  CKtVerifyStandards d(nullptr);
  open(d, entries);
  QTest::qWait(50);
  EXPECT_EQ(1, s.shown);
  // A and C (properties) have a recommended fix; B and D (names) have none and wait.
  EXPECT_EQ("4", s.violations);
  // Two of the four are fixed: A gets colour 1 and C lineweight 50. Entries without a
  // recommendation are passed over, not fixed with some other candidate.
  EXPECT_EQ("2", s.autoFix);
  EXPECT_EQ("0", s.manualFix);
  EXPECT_EQ("0", s.ignored);
  EXPECT_EQ(1, layer("A")->color().colorIndex());
  EXPECT_EQ(OdDb::kLnWt050, layer("C")->lineWeight());
  ASSERT_FALSE(layer("B").isNull());
  ASSERT_FALSE(layer("D").isNull());
  // B keeps its own colour 5 and its line, so nothing was renamed or moved for an entry that
  // merely has candidates.
  EXPECT_EQ(5, layer("B")->color().colorIndex());
  OdDbEntityPtr line = OdDbEntity::cast(lineOnB.openObject());
  EXPECT_EQ(layerId(doc->database(), "B"), line->layerId());
  ASSERT_EQ(2u, d.getErrorInfoList().size());  // the fixed entries are dropped
  EXPECT_EQ("B", d.getErrorInfoList()[0].getError()->objectName().toUtf8());
  EXPECT_EQ("D", d.getErrorInfoList()[1].getError()->objectName().toUtf8());
  // The walk is over and no entry is on screen, so the next click on Next starts at the top of the
  // shortened list.
  EXPECT_EQ(-1, d.getCurrentIndex());
  next(d);  // the user's turn: a new walk shows what is left
  EXPECT_EQ("B", shownName(d));
  // Closing says what the whole verification found and did, fixed entries dropped or not.
  QStringList log;
  // The sink refers to the local log, so it is taken away again below, before the log goes out of
  // scope.
  GetKtSystemServices()->setMessageSink([&](const QString& line) { log << line; });
  QTest::mouseClick(d.form()->buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
  GetKtSystemServices()->setMessageSink(nullptr);
  // The figures add up over the whole verification: 4 found less 2 fixed leaves 2. Counting the
  // list at this point would give 2 found, because the fixed entries have already been dropped.
  EXPECT_TRUE(log.contains(QString("Standards verification of %1: 4 found, 2 fixed automatically, "
                                   "0 fixed manually, 0 ignored, 2 left.")
                               .arg(doc->title().toQString())))
      << log.join('\n').toStdString();
}

namespace {

// A check whose fixes do what the test says: nothing at all, with or without a reason.
class UnreliablePlugin : public CKtStdsPlugins {
 public:
  // What StillViolates answers after a fix. It is independent of whether FixError was called, so a
  // test can let a fix fail although it ran.
  bool stillViolates = true;
  // Two ways of explaining a failure: reason leaves through StillViolates and message through
  // FixError.
  CKtString reason, message;
  int fixes = 0;

  // Counting does nothing because the test keeps the plug-in on the stack, and a smart pointer
  // reaching zero must not delete it. In return the plug-in has to outlive the entries and dialogs
  // that refer to it.
  void addRef() const override {}
  void release() const override {}
  void Initialize(CKtStdsManager*) override {}
  void SetContext(OdArray<OdDbObjectId>, bool) override {}
  void SetupForAudit(OdSmartPtr<OdDbDatabase>, CKtString, std::vector<CKtString>,
                     std::vector<CKtString>) override {}
  std::vector<CKtString> GetObjectFilter() override { return {CKtString("LAYER")}; }
  CKtString Author() override { return {}; }
  CKtString Description() override { return {}; }
  CKtString HRef() override { return {}; }
  CKtString Name() override { return CKtString("Unreliable"); }
  CKtString Version() override { return CKtString("1"); }
  CKtString classId() override { return CKtString("Unreliable"); }
  bool Enabled() override { return true; }
  void setEnabled(bool) override {}
  void Start(OdSmartPtr<CKtStdsError>) override {}
  void Next() override {}
  bool Done() override { return true; }
  void Clear() override {}
  bool CheckSysvar(CKtString, bool) override { return true; }
  // Counts the call and hands out the message without touching any object, so the result of a fix
  // depends on what StillViolates says.
  void FixError(OdSmartPtr<CKtStdsError>, OdSmartPtr<CKtStdsFix>, CKtString& out) override {
    ++fixes;
    out = message;
  }
  void GetAllFixes(OdSmartPtr<CKtStdsError>, OdArray<OdSmartPtr<CKtStdsFix>>&, int&) override {}
  OdSmartPtr<CKtStdsError> GetError() override { return {}; }
  // No differences are handed out, so the preview has nothing to show for this plug-in.
  void GetPropertyDiffs(OdSmartPtr<CKtStdsError>, OdSmartPtr<CKtStdsFix>, std::vector<CKtString>&,
                        OdArray<OdSmartPtr<OdResBuf>>&, OdArray<OdSmartPtr<OdResBuf>>&,
                        std::vector<CKtString>&) override {}
  OdSmartPtr<CKtStdsFix> GetRecommendedFix(OdSmartPtr<CKtStdsError>) override { return {}; }
  void UpdateStatus(OdSmartPtr<CKtStdsError>) override {}
  bool StillViolates(OdSmartPtr<CKtStdsError>, CKtString& why) override {
    why = reason;
    return stillViolates;
  }
};

OdArray<CKtVerifyStandardsInfo> oneEntryOf(UnreliablePlugin* plugin) {
  OdSmartPtr<CKtStdsError> error = CKtStdsError::createObject();
  error->setObjectType(CKtString("Layer"));
  error->setObjectName(CKtString("WALLS"));
  error->setErrorMessage(CKtString("Layer properties are non-standard."));
  OdSmartPtr<CKtStdsFix> fix = CKtStdsFix::createObject();
  fix->setFixObjectName(CKtString("WALLS"));
  OdArray<OdSmartPtr<CKtStdsFix>> fixes;
  fixes.append(fix);
  CKtVerifyStandardsInfo entry;
  entry.setError(error);
  entry.setCurrentPlugin(plugin);
  entry.setFixArray(fixes);
  // Index 0 recommends the single fix. Automatic mode therefore tries it, and by hand the Fix
  // button works without a row being clicked first.
  entry.setRecommendedFixIdx(0);
  OdArray<CKtVerifyStandardsInfo> list;
  list.append(entry);
  return list;
}

}  // namespace

TEST_F(VerifyDialogTest, AFixThatDidNotTakeIsNotCountedAsFixed) {
  struct Case {
    const char* id;
    bool automatic;
    bool stillViolates;
    const char* reason;   // StillViolates's
    const char* message;  // FixError's
    const char* note;     // added to the description; null: the entry is fixed
  };
  // The expected note takes StillViolates's reason if there is one, otherwise FixError's message,
  // otherwise the bare sentence. The automatic case that fails has a null note as well: there the
  // walk goes on to the summary instead of staying on the entry.
  const Case cases[] = {
      {"FAIL-manual-reason", false, true, "3 objects still use the old record.", "",
       "The fix did not take: 3 objects still use the old record."},
      {"FAIL-manual-message", false, true, "", "The standards drawing cannot be read.",
       "The fix did not take: The standards drawing cannot be read."},
      {"FAIL-manual-silent", false, true, "", "", "The fix did not take."},
      {"FAIL-manual-took", false, false, "", "", nullptr},
      {"FAIL-automatic", true, true, "", "The linetype cannot be had.", nullptr},
      {"FAIL-automatic-took", true, false, "", "", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    settings()->setAutomaticFix(c.automatic);
    // Declared before the dialog, so it is destroyed after it; the entry in the dialog points at
    // this object.
    UnreliablePlugin plugin;
    plugin.stillViolates = c.stillViolates;
    plugin.reason = CKtString(c.reason);
    plugin.message = CKtString(c.message);
    Summary s;
    catchSummaries(s);
    CKtVerifyStandards d(nullptr);
    open(d, oneEntryOf(&plugin));
    QTest::qWait(20);
    if (!c.automatic) QTest::mouseClick(d.form()->FixIssueButton, Qt::LeftButton);
    // One attempt is made whatever the outcome, so a fix that did not take is not tried again by
    // itself.
    EXPECT_EQ(1, plugin.fixes);
    if (c.stillViolates) {
      ASSERT_EQ(1u, d.getErrorInfoList().size());
      EXPECT_FALSE(d.getErrorInfoList()[0].getIsManualFixed());
      EXPECT_FALSE(d.getErrorInfoList()[0].getIsFixed());
    }
    if (c.note) {
      // The entry stays on screen with why.
      EXPECT_EQ(0, d.getCurrentIndex());
      // A failed fix by hand does not advance. With a single entry, advancing would have ended the
      // walk and opened the summary.
      EXPECT_EQ(0, s.shown);
      // The note goes on a second line below the original description, with the same indent of two
      // spaces.
      EXPECT_EQ(QString("  Layer properties are non-standard.\n  ") + c.note,
                d.form()->ProblemDescLabel->text());
    } else {
      EXPECT_EQ(1, s.shown);
      // The outcome has to appear in the column of the mode that ran: "1" where the violation went
      // away and "0" where it is still there.
      EXPECT_EQ(c.stillViolates ? "0" : "1", c.automatic ? s.autoFix : s.manualFix);
    }
    d.done(0);
  }
}

// A read-only drawing (read from DWG) is walked and previewed: Fix, the automatic fixes and
// the ignore box are off, their tooltips and the log say why, and nothing in it changes.
TEST_F(VerifyDialogTest, AReadOnlyDrawingIsWalkedNotFixed) {
  // The reason stays on the database for both passes of the loop below, which differ in the
  // automatic switch alone.
  doc->database()->setReadOnlyReason("it was read from a DWG file");
  for (bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "RO-automatic" : "RO-by-hand");
    settings()->setAutomaticFix(automatic);
    QStringList log;
    GetKtSystemServices()->setMessageSink([&](const QString& line) { log << line; });
    CKtVerifyStandards d(nullptr);
    open(d, entries);
    QTest::qWait(30);
    // In automatic mode an ordinary drawing would run through to the summary. Here the walk has to
    // stop at A in both modes, because there is nothing it may fix.
    EXPECT_EQ("A", shownName(d)) << "the walk starts as for any drawing";
    EXPECT_EQ(1, d.form()->PreviewChangesTableWidget->rowCount());
    for (QWidget* w : {static_cast<QWidget*>(d.form()->FixIssueButton),
                       static_cast<QWidget*>(d.form()->IgnoreViolationCheckBox)}) {
      EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
      EXPECT_TRUE(w->toolTip().contains("save it as DXF in a CAD program"))
          << w->toolTip().toStdString();
    }
    clickRow(d, 0);
    EXPECT_FALSE(d.form()->FixIssueButton->isEnabled()) << "choosing a candidate keeps it off";
    next(d);
    EXPECT_EQ("B", shownName(d));
    EXPECT_FALSE(d.form()->FixIssueButton->isEnabled());
    // The handlers are called directly because a disabled widget swallows clicks. They have to
    // refuse by themselves, not rely on the buttons being off.
    d.clickedFix();
    d.ViolationIgnoredClicked(true);
    GetKtSystemServices()->setMessageSink(nullptr);
    // The log line is expected once per dialog, although a fix and an ignore were both refused on
    // the way.
    EXPECT_EQ(1, log.filter("is read-only: its violations are shown, none is fixed").size())
        << log.join('\n').toStdString();
    EXPECT_EQ(2, layer("A")->color().colorIndex());
    EXPECT_FALSE(layer("B").isNull());
    // B is the entry on screen when the ignore handler is called, so this is the layer a mark
    // would have been written to.
    EXPECT_TRUE(layer("B")->extensionDictionary().isNull()) << "no ignore mark";
    for (const CKtVerifyStandardsInfo& e : d.getErrorInfoList()) {
      EXPECT_FALSE(e.getIsFixed() || e.getIsManualFixed() || e.getIsIgnored());
    }
    d.done(0);
  }
}

TEST_F(VerifyDialogTest, SecondWalkCountsOnlyWhatIsLeft) {
  Summary s;
  catchSummaries(s);
  CKtVerifyStandards d(nullptr);
  open(d, entries);
  QTest::mouseClick(d.form()->FixIssueButton, Qt::LeftButton);  // A, recommended
  // Fix has already moved on to B, so three clicks pass C and D and run off the end.
  next(d);
  next(d);
  next(d);  // end
  EXPECT_EQ(1, s.shown);
  EXPECT_EQ("4", s.violations);
  EXPECT_EQ("1", s.manualFix);
  next(d);  // a new walk
  EXPECT_EQ("B", shownName(d));
  next(d);
  next(d);
  next(d);
  EXPECT_EQ(2, s.shown);
  // The second walk starts its counts afresh: A has been dropped, which leaves B, C and D, and the
  // fix made in the first walk is not counted again.
  EXPECT_EQ("3", s.violations);
  EXPECT_EQ("0", s.manualFix);
}

TEST_F(VerifyDialogTest, EndOfListCases) {
  {
    Summary s;
    catchSummaries(s);
    CKtVerifyStandards d(nullptr);
    open(d, OdArray<CKtVerifyStandardsInfo>());
    // An empty list has no entry to show, so the summary opens as soon as the dialog does, with
    // zeros throughout.
    EXPECT_EQ(1, s.shown);
    EXPECT_EQ("0", s.violations);
    EXPECT_EQ("0", s.autoFix);
    EXPECT_EQ("0", s.manualFix);
    EXPECT_EQ("0", s.ignored);
  }
  QTest::qWait(20);
  {
    OdArray<CKtVerifyStandardsInfo> ignored = entries;
    // With the show-ignored switch off, as SetUp leaves it, a list of ignored entries has nothing
    // to stop at. It still differs from an empty one: the entries are counted and kept.
    for (unsigned i = 0; i < ignored.size(); ++i) ignored[i].setIsIgnored(true);
    Summary s;
    catchSummaries(s);
    CKtVerifyStandards d(nullptr);
    open(d, ignored);
    EXPECT_EQ(1, s.shown);
    EXPECT_EQ("4", s.ignored);
    EXPECT_EQ(4u, d.getErrorInfoList().size());  // ignored entries stay
    next(d);
    EXPECT_EQ(2, s.shown);  // the walk ends again at once
  }
}

TEST_F(VerifyDialogTest, GetStringFormats) {
  CKtVerifyStandards d(nullptr);
  struct Case {
    const char* id;
    OdResBufPtr value;
    const char* text;
  };
  OdResBufPtr colour = OdResBuf::newRb(OdResBuf::kRtColor);
  colour->setColor(OdCmColor::fromIndex(1));
  OdResBufPtr b1 = OdResBuf::newRb(290);
  // The value true is put in through setBool, while the false case below builds the same group
  // code from the integer 0. Both have to come out as digits.
  b1->setBool(true);
  // A real is written with four decimals, so 1.5 gives "1.5000", and a colour by its name, so
  // index 1 gives "red". Points, angles and a null pointer give an empty string, not an error.
  const Case cases[] = {
      {"STR-real", OdResBuf::newRb(OdResBuf::kRtDouble, 1.5), "1.5000"},
      {"STR-int16", OdResBuf::newRb(OdResBuf::kRtInt16, 12), "12"},
      {"STR-int32", OdResBuf::newRb(OdResBuf::kRtInt32, -7), "-7"},
      {"STR-text", OdResBuf::newRb(OdResBuf::kRtString, OdString("ByLayer")), "ByLayer"},
      {"STR-bool-false", OdResBuf::newRb(290, 0), "0"},
      {"STR-bool-true", b1, "1"},
      {"STR-int8", OdResBuf::newRb(280, 3), "3"},
      {"STR-colour", colour, "red"},
      {"STR-point", OdResBuf::newRb(OdResBuf::kRtPoint3d), ""},
      {"STR-angle", OdResBuf::newRb(OdResBuf::kRtAngle, 1.0), ""},
      {"STR-null", OdResBufPtr(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(std::string(c.text), d.GetString(c.value).toUtf8());
  }
}

namespace {

// The xrecords of a layer's ignore mark, as (key, chain of "code=value").
std::vector<std::pair<std::string, std::string>> marks(OdDbDatabase* db, const char* name) {
  std::vector<std::pair<std::string, std::string>> out;
  OdDbObjectPtr layer = layerId(db, name).openObject();
  // An empty result covers three states: no extension dictionary, no AcStStandard entry in it, or
  // an entry there that is not a dictionary.
  if (layer->extensionDictionary().isNull()) return out;
  OdDbDictionaryPtr xd = layer->extensionDictionary().openObject();
  OdDbDictionaryPtr st = OdDbDictionary::cast(xd->getAt("AcStStandard", OdDb::kForRead));
  if (st.isNull()) return out;
  for (OdDbDictionaryIteratorPtr it = st->newIterator(); !it->done(); it->next()) {
    OdDbXrecordPtr x = OdDbXrecord::cast(it->getObject());
    // An entry of another kind is listed with this text instead of being left out, so a comparison
    // before and after still notices if it is replaced.
    std::string chain = x.isNull() ? "(not an xrecord)" : "";
    OdResBufPtr first = x.isNull() ? OdResBufPtr() : x->rbChain();
    for (OdResBufPtr rb = first; !rb.isNull(); rb = rb->next()) {
      // Group 90 is read as an integer and other groups as text. A set mark for anna comes out as
      // "1=;300=anna;90=1;".
      chain += std::to_string(rb->restype()) + "=" +
               (rb->restype() == 90 ? std::to_string(rb->getInt32()) : rb->getString().utf8()) + ";";
    }
    out.emplace_back(it->name().utf8(), chain);
  }
  return out;
}

}  // namespace

TEST_F(VerifyDialogTest, IgnoreBoxWritesTheMarkOtherProgramsRead) {
  CKtVerifyStandards d(nullptr);
  open(d, entries);
  std::string user = CKtUtilsBase::getUserName().toUtf8();
  QCheckBox* box = d.form()->IgnoreViolationCheckBox;
  // The click goes near the left edge, on the box itself. A check box reacts on its indicator and
  // label only, so the centre of a wide widget could miss both.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(d.getErrorInfoList()[0].getIsIgnored());
  using Marks = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ((Marks{{"AcStFlags", "1=;300=" + user + ";90=1;"}}), marks(doc->database(), "A"));
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  // Unchecking does not remove the record: it stays with an empty name and 90 set to 0.
  EXPECT_EQ((Marks{{"AcStFlags", "1=;300=;90=0;"}}), marks(doc->database(), "A"));
  // Three more clicks set, clear and set the mark again. The drawing must end with one record in
  // the set state, not one for each click.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  EXPECT_EQ((Marks{{"AcStFlags", "1=;300=" + user + ";90=1;"}}), marks(doc->database(), "A"));
  // The next pass reads it; other programs read it after a save.
  OdArray<CKtVerifyStandardsInfo> again;
  // A fresh pass builds new entries, so an ignored flag found in them comes from the mark in the
  // drawing and not from the dialog's list.
  manager()->collectViolations(doc->database(), {}, again);
  EXPECT_TRUE(again[0].getIsIgnored());
  EXPECT_EQ(user, again[0].getIgnoredByUserName().toUtf8());
  std::string path = save(doc->database(), dir, "marked.dxf");
  // Reads the saved file with ezdxf, an independent reader. The first number in the second line is
  // the size of the dictionary, so a stray extra entry would show as well.
  std::string out = runPython(
      "import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "print('errors', len(doc.audit().errors))\n"
      "layer = doc.layers.get('A')\n"
      "xd = layer.get_extension_dict()\n"
      "st = xd['AcStStandard']\n"
      "x = st['AcStFlags']\n"
      "print(len(st), [(t.code, t.value) for t in x.tags])\n",
      path);
  EXPECT_EQ("errors 0\n1 [(1, ''), (300, '" + user + "'), (90, 1)]\n", out);
}

namespace {

// The text of one object in a saved file, from its "  0" line to the next one.
std::string objectText(const std::string& file, const OdDbObjectId& id) {
  std::string dxf = readFile(file);
  // The line breaks on both sides make the handle match as a whole: looking for 2A does not find
  // 12A or 2AB.
  std::string start = "\n  5\n" + id.getHandle().ascii().utf8() + "\n";
  std::size_t at = dxf.find(start);
  if (at == std::string::npos) return std::string();
  // The type line comes before the handle in a DXF object, so the search goes back for the start
  // and forward for the end. An object that is not in the file gives an empty string.
  std::size_t begin = dxf.rfind("  0\n", at);
  std::size_t end = dxf.find("\n  0\n", at + 1);
  return dxf.substr(begin, end - begin);
}

}  // namespace

TEST_F(VerifyDialogTest, IgnoreBoxKeepsOtherProgramsEntries) {
  OdDbObjectId foreign;
  {
    OdDbObjectPtr layer = layerId(doc->database(), "A").openObject(OdDb::kForWrite);
    layer->createExtensionDictionary();
    OdDbDictionaryPtr xd = layer->extensionDictionary().openObject(OdDb::kForWrite);
    OdDbDictionaryPtr st = OdDbDictionary::createObject();
    xd->setAt("AcStStandard", st);
    OdDbXrecordPtr x = OdDbXrecord::createObject();
    // The foreign record uses the group codes 300 and 90, as the ignore mark does, and 90 is not
    // zero. The two can therefore be told apart by their key alone.
    OdResBufPtr chain = OdResBuf::newRb(300, OdString("reviewed"));
    chain->setNext(OdResBuf::newRb(90, 7));
    x->setFromRbChain(chain);
    // The id is kept because the same object has to be found again, by its handle, in both saved
    // files.
    foreign = st->setAt("OtherApp", x);
  }
  std::string before = objectText(save(doc->database(), dir, "before.dxf"), foreign);
  ASSERT_FALSE(before.empty());
  // Alone, the other program's entry does not make the violation ignored.
  OdSmartPtr<CKtStdsError> error = entries[0].getError();
  manager()->UpdateErrorIgnoredFlag(error);
  // Starts as true so that the expected false has to come from getIgnored.
  bool ignored = true;
  CKtString user;
  error->getIgnored(ignored, user);
  EXPECT_FALSE(ignored);

  CKtVerifyStandards d(nullptr);
  open(d, entries);
  QCheckBox* box = d.form()->IgnoreViolationCheckBox;
  std::string name = CKtUtilsBase::getUserName().toUtf8();
  using Marks = std::vector<std::pair<std::string, std::string>>;
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  EXPECT_EQ((Marks{{"AcStFlags", "1=;300=" + name + ";90=1;"}, {"OtherApp", "300=reviewed;90=7;"}}),
            marks(doc->database(), "A"));
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  EXPECT_EQ((Marks{{"AcStFlags", "1=;300=;90=0;"}, {"OtherApp", "300=reviewed;90=7;"}}),
            marks(doc->database(), "A"));
  std::string path = save(doc->database(), dir, "after.dxf");
  // The foreign object has to be identical character for character after the mark beside it was
  // set and cleared, not just equal in its values.
  EXPECT_EQ(before, objectText(path, foreign));
  std::string out = runPython(
      "import sys, ezdxf\n"
      "doc = ezdxf.readfile(sys.argv[1])\n"
      "print('errors', len(doc.audit().errors))\n"
      "st = doc.layers.get('A').get_extension_dict()['AcStStandard']\n"
      "for key in sorted(st.keys()):\n"
      "  print(key, [(t.code, t.value) for t in st[key].tags])\n",
      path);
  EXPECT_EQ("errors 0\nAcStFlags [(1, ''), (300, ''), (90, 0)]\n"
            "OtherApp [(300, 'reviewed'), (90, 7)]\n", out);
}

TEST_F(VerifyDialogTest, IgnoreMarkReaderCases) {
  using Items = std::vector<std::pair<int, std::string>>;
  struct Case {
    const char* id;
    std::vector<std::pair<const char*, Items>> xrecords;  // key, items
    bool ignored;
    const char* user;
  };
  // Group 90 under AcStFlags decides whether the violation is ignored, and group 300 gives the
  // name. In these cases a 300 followed by another item yields its name even when 90 is 0 or
  // missing, whereas a 300 that ends the chain yields an empty one.
  const Case cases[] = {
      {"IGN-written-form", {{"AcStFlags", {{1, ""}, {300, "anna"}, {90, "1"}}}}, true, "anna"},
      {"IGN-300-then-90", {{"AcStFlags", {{300, "anna"}, {90, "1"}}}}, true, "anna"},
      {"IGN-cleared", {{"AcStFlags", {{1, ""}, {300, ""}, {90, "0"}}}}, false, ""},
      {"IGN-last-item-300", {{"AcStFlags", {{1, ""}, {90, "1"}, {300, "anna"}}}}, true, ""},
      // Other programs' xrecords beside ours say nothing about the violation.
      {"IGN-foreign-alone", {{"OtherApp", {{300, "cara"}, {1, ""}}}}, false, ""},
      {"IGN-foreign-beside",
       {{"AcStFlags", {{300, "anna"}, {90, "0"}}}, {"ZZOtherApp", {{300, "bert"}, {90, "1"}}}},
       false, "anna"},
      {"IGN-flags-without-90", {{"AcStFlags", {{300, "cara"}, {1, ""}}}}, false, "cara"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    OdDbObjectPtr layer = layerId(doc->database(), "A").openObject(OdDb::kForWrite);
    layer->createExtensionDictionary();
    OdDbDictionaryPtr xd = layer->extensionDictionary().openObject(OdDb::kForWrite);
    OdDbDictionaryPtr st = OdDbDictionary::createObject();
    // A new dictionary takes the place of the one from the previous case, so records do not pile
    // up on layer A from case to case.
    xd->setAt("AcStStandard", st);
    for (const auto& record : c.xrecords) {
      OdResBufPtr head, tail;
      for (const auto& it : record.second) {
        OdResBufPtr rb = it.first == 90 ? OdResBuf::newRb(90, std::stoi(it.second))
                                        : OdResBuf::newRb(it.first, OdString(it.second));
        // The first item becomes the head given to the xrecord, and later ones are hung on the
        // tail, which keeps the order of the table. Order matters here, since some cases differ in
        // nothing else.
        if (head.isNull()) head = rb;
        else tail->setNext(rb);
        tail = rb;
      }
      OdDbXrecordPtr x = OdDbXrecord::createObject();
      x->setFromRbChain(head);
      st->setAt(record.first, x);
    }
    // Lets go of the layer opened for writing before the manager looks at it.
    layer.release();
    // The same error object serves all the cases, so each update has to overwrite both flag and
    // name. The cleared case, for example, must lose the "anna" left by the one before it.
    OdSmartPtr<CKtStdsError> e = entries[0].getError();
    manager()->UpdateErrorIgnoredFlag(e);
    bool ignored = false;
    CKtString user;
    e->getIgnored(ignored, user);
    EXPECT_EQ(c.ignored, ignored);
    EXPECT_EQ(std::string(c.user), user.toUtf8());
  }
}

namespace {

// A configuration command whose page 3 changes what the test asks for.
class ChangingOptions : public RecordingDwgStandards {
 public:
  std::function<void()> change;
  int Execute(CKtCommandContext* context) override {
    // The base class records the page first and the change follows, still within the command. By
    // the time Execute returns, the dialog can compare the new state with the one it knew.
    RecordingDwgStandards::Execute(context);
    if (change) change();
    return kKtCmdNormal;
  }
};

}  // namespace

TEST_F(VerifyDialogTest, OptionsStopTheWalkOnlyWhenFilesOrCategoriesChange) {
  std::string other = saveStandards(dir, "other.dxf", {{"Z"}});
  struct Case {
    const char* id;
    std::function<void()> change;
    bool stops;
  };
  OdDbDatabase* db = doc->database();
  std::string upper = standards;
  // The cast matters for path characters beyond ASCII: std::toupper is undefined for negative
  // values, which a plain char may have.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
  // Adding or removing a standards file or switching off a category makes the collected violations
  // out of date, so the walk stops. The same path in capitals counts as the same file, and the
  // show-ignored switch merely changes what is displayed.
  const Case cases[] = {
      {"OPT-unchanged", [] {}, false},
      {"OPT-added-file", [&] { associate(db, {standards, other}); }, true},
      {"OPT-removed-file", [&] { associate(db, {}); }, true},
      {"OPT-letter-case", [&] { associate(db, {upper}); }, false},
      {"OPT-show-ignored", [&] { settings()->setShowIgnoredProblems(true); }, false},
      {"OPT-category", [&] {
         std::list<OdSmartPtr<CKtStdsPlugins>> p;
         manager()->getPluginList(p);
         p.front()->setEnabled(false);
       }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // Earlier cases alter the associated files and the enabled plug-ins, so both are put back
    // before each case.
    associate(db, {standards});
    std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
    manager()->getPluginList(plugins);
    for (const auto& p : plugins) p->setEnabled(true);
    OdEdCommandStack* stack = odedRegCmds();
    std::vector<OdEdCommandPtr> removed;
    // Removes commands of this name until none is found, as more than one may be registered. They
    // are kept in a list so that they can be put back afterwards.
    for (OdEdCommandPtr x = stack->lookupCmd("_DWGSTANDARDS"); !x.isNull(); x = stack->lookupCmd("_DWGSTANDARDS")) {
      removed.push_back(x);
      stack->removeCmd(x.get());
    }
    OdSmartPtr<ChangingOptions> options(new ChangingOptions);
    options->change = c.change;
    stack->addCommand(options.get());
    bool warned = false;
    // A stopping case requires a dialog within 5000 ms. In the others none should come, so the
    // catcher is optional and gives up after 300 ms.
    onNextModal([&](QWidget* w) {
      warned = w->inherits("QMessageBox");
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        QTest::mouseClick(box->button(QMessageBox::Close), Qt::LeftButton);
      }
    }, c.stops ? 5000 : 300, c.stops);
    CKtVerifyStandards d(nullptr);
    open(d, entries);
    QTest::mouseClick(d.form()->OptionsButton, Qt::LeftButton);
    // The Options button has to run the command once, asking for page 3.
    EXPECT_EQ((std::vector<int>{3}), options->pages);
    EXPECT_EQ(c.stops, warned);
    EXPECT_EQ(c.stops, !d.isVisible());
    if (!c.stops) {
      EXPECT_EQ("A", shownName(d));
    }
    // The checks above do not abort the test when they fail, so the original commands are put back
    // in either case.
    stack->removeCmd(options.get());
    for (const auto& x : removed) stack->addCommand(x.get());
    settings()->setShowIgnoredProblems(false);
    // The optional catcher writes to the local variable warned through a reference. Waiting 350 ms
    // outlasts its 300 ms, so it has expired before the variable goes out of scope.
    QTest::qWait(c.stops ? 0 : 350);
  }
}

TEST_F(VerifyDialogTest, IgnoreBoxWritesNothingWhereItCannotWriteItsOwnEntry) {
  // An object of another kind under one of our names belongs to another program: it stays.
  auto foreignUnder = [this](const char* key, bool inStandard) {
    OdDbObjectPtr a = layerId(doc->database(), "A").openObject(OdDb::kForWrite);
    a->createExtensionDictionary();
    OdDbDictionaryPtr xd = a->extensionDictionary().openObject(OdDb::kForWrite);
    OdDbDictionaryPtr owner = xd;
    // With inStandard the foreign object sits inside an AcStStandard dictionary, otherwise
    // directly in the layer's extension dictionary under the given key.
    if (inStandard) {
      owner = OdDbDictionary::createObject();
      xd->setAt("AcStStandard", owner);
    }
    // The kind is the opposite of what the mark needs in that place: a dictionary where an xrecord
    // belongs, and an xrecord where a dictionary belongs.
    OdDbObjectPtr foreign = inStandard ? OdDbObjectPtr(OdDbDictionary::createObject())
                                       : OdDbObjectPtr(OdDbXrecord::createObject());
    owner->setAt(key, foreign);
  };
  struct Case {
    const char* id;
    std::function<void()> prepare;
  };
  // The order counts. The second case puts a new AcStStandard dictionary over the first one's
  // xrecord, and the erased layer comes last because the others have to open it for writing.
  const Case cases[] = {
      {"MARK-standard-is-an-xrecord", [&] { foreignUnder("AcStStandard", false); }},
      {"MARK-flags-is-a-dictionary", [&] { foreignUnder("AcStFlags", true); }},
      {"MARK-erased", [this] {
         OdDbObjectPtr a = layerId(doc->database(), "A").openObject(OdDb::kForWrite);
         a->erase(true);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    c.prepare();
    std::vector<std::pair<std::string, std::string>> before;
    // The marks of an erased layer are not read, so that case checks the box, the entry and the
    // log alone.
    if (std::string(c.id) != "MARK-erased") before = marks(doc->database(), "A");
    QStringList log;
    GetKtSystemServices()->setMessageSink([&](const QString& line) { log << line; });
    CKtVerifyStandards d(nullptr);
    open(d, entries);
    QCheckBox* box = d.form()->IgnoreViolationCheckBox;
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
    GetKtSystemServices()->setMessageSink(nullptr);
    // The click toggles the box first, so it has to be set back when the mark cannot be written.
    // Otherwise it would show a state the drawing does not hold.
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(d.getErrorInfoList()[0].getIsIgnored());
    ASSERT_FALSE(log.isEmpty());
    EXPECT_TRUE(log.last().contains("ignore mark")) << log.last().toStdString();
    if (std::string(c.id) != "MARK-erased") {
      EXPECT_EQ(before, marks(doc->database(), "A"));
    }
  }
}

TEST_F(VerifyDialogTest, AStandardsFileThatDoesNotReadIsToldOncePerPass) {
  std::string dwg = dir + "/office.dwg", cut = dir + "/cut.dxf";
  // The explicit length of 12 keeps the zero bytes: six characters, four zeros and two more.
  // Without it the string would end at the first zero.
  writeFile(dwg, std::string("AC1032\0\0\0\0\x1f\x8b", 12));
  // Cutting the good file after 400 characters gives one that begins as DXF but ends too early,
  // unlike the other bad file, which is no DXF at all.
  writeFile(cut, readFile(standards).substr(0, 400));
  struct Case {
    const char* id;
    std::vector<std::string> files;
    std::string bad;
    bool live;
    const char* violations;  // in the summary
  };
  // The bad file comes after the good one in one case and before it in another, so its place must
  // not matter. The live case has no summary, hence the null count.
  const Case cases[] = {
      {"UNREAD-dwg-beside-good", {standards, dwg}, dwg, false, "4"},
      {"UNREAD-damaged-first", {cut, standards}, cut, false, "4"},
      {"UNREAD-live-check", {standards, dwg}, dwg, true, nullptr},
      // With nothing to compare with, nothing is reported as non-standard.
      {"UNREAD-the-only-file", {dwg}, dwg, false, "0"},
  };
  OdDbDatabase* db = doc->database();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    associate(db, c.files);
    ASSERT_TRUE(manager()->init(doc));
    QStringList log;
    GetKtSystemServices()->setMessageSink([&](const QString& line) { log << line; });
    Summary s;
    // One handler serves both kinds of check: the live check opens the violation message, which is
    // cancelled, while the full check opens the Verify Standards dialog, which is walked to its
    // end.
    onNextModal([&s](QWidget* w) {
      if (qobject_cast<CKtStandardViolationMessage*>(w)) {
        clickButton(w, QDialogButtonBox::Cancel);
        return;
      }
      auto* d = qobject_cast<CKtVerifyStandards*>(w);
      if (!d) return;
      catchSummaries(s);
      QTest::qWait(30);
      // Clicks until the summary has been seen: four clicks for four violations, and none if it
      // came up at once. The limit of 10 keeps a walk that does not end from looping for ever.
      for (int i = 0; i < 10 && s.shown == 0; ++i) {
        QTest::mouseClick(d->form()->NextIssueButton, Qt::LeftButton);
      }
      clickButton(w, QDialogButtonBox::Close);
    });
    OdArray<OdDbObjectId> ids;
    if (c.live) ids.append(layerId(db, "B"));
    EXPECT_TRUE(manager()->checkForErrors(db, ids, !c.live));
    QTest::qWait(20);
    GetKtSystemServices()->setMessageSink(nullptr);
    QString bad = QString::fromStdString(c.bad);
    // The file is named in one log line per pass, however many objects were compared.
    EXPECT_EQ(1, log.filter(bad).size()) << log.join('\n').toStdString();
    EXPECT_EQ(1, log.filter("The check goes on without it.").size());
    if (c.live) continue;
    EXPECT_EQ(1, s.shown);
    EXPECT_EQ(c.violations, s.violations);
    EXPECT_TRUE(s.unread.contains(bad)) << s.unread.toStdString();
    // The message has to appear in the case with zero violations and in no other: the comparison
    // fails both when it is missing there and when it turns up elsewhere.
    EXPECT_EQ(std::string(c.violations) == "0", log.filter("nothing was checked").size() == 1);
  }
}

TEST_F(VerifyDialogTest, DimensionStyleViolationPreviewsItsPropertiesByLabel) {
  OdDbDatabasePtr s = OdDbDatabase::createObject();
  addDimStyle(s, {"A-DIMS", {{"DIMASZ", 2.5}, {"DIMTXT", 2.5}}});
  std::string path = save(s, dir, "dims-office.dxf");
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // Both values differ from the standard's 2.5, with 3 for the arrow and 3.5 for the text, so the
  // preview has to list two rows. It uses readable labels instead of the variable names.
  OdDbObjectId style = addDimStyle(db, {"A-DIMS", {{"DIMASZ", 3}, {"DIMTXT", 3.5}}})->objectId();
  associate(db, {path});
  CKtDocument* dims = openDocument(db);
  OdArray<CKtVerifyStandardsInfo> list;
  ASSERT_EQ(CKtPassResult::Ran, manager()->collectViolations(dims->database(), {}, list));
  ASSERT_EQ(1u, list.size());
  CKtVerifyStandards d(nullptr);
  open(d, list);
  EXPECT_EQ("A-DIMS", shownName(d));
  EXPECT_EQ("  DimensionStyle:", d.form()->ObjectTypeLabel->text());
  QTableWidget* p = d.form()->PreviewChangesTableWidget;
  std::vector<std::string> rows;
  for (int r = 0; r < p->rowCount(); ++r) {
    rows.push_back((p->item(r, 0)->text() + " " + p->item(r, 1)->text() + " " +
                    p->item(r, 2)->text()).toStdString());
  }
  EXPECT_EQ((std::vector<std::string>{"Arrow size 3.0 2.5", "Text height 3.5 2.5"}), rows);
  ASSERT_TRUE(d.form()->FixIssueButton->isEnabled());
  Summary summary;
  // This list has one entry, so a successful Fix ends the walk and opens the summary within the
  // click.
  catchSummaries(summary);
  QTest::mouseClick(d.form()->FixIssueButton, Qt::LeftButton);
  QTest::qWait(20);
  OdDbDimStyleTableRecordPtr fixed = OdDbDimStyleTableRecord::cast(style.openObject());
  EXPECT_DOUBLE_EQ(2.5, fixed->dimasz());
  EXPECT_DOUBLE_EQ(2.5, fixed->dimtxt());
  d.close();
  list.clear();
}

// A catcher that saw another modal dialog waits on after its test: when that test's summary
// is gone by then, the catcher must leave it alone (it read the freed summary, and crashed the
// test that ran next when the machine was busy).
TEST_F(VerifyDialogTest, ASummaryCatcherOutlivingItsTestTouchesNothing) {
  // Kept on the heap so that it can be destroyed in the middle of the test, as happens when a real
  // test ends.
  auto summary = std::make_unique<Summary>();
  QDialog other;
  other.setModal(true);
  other.show();
  ASSERT_EQ(&other, QApplication::activeModalWidget());
  catchSummaries(*summary);
  // The catcher's first look finds the other dialog; its next look is due a little later.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // The foreign dialog goes first and the summary after it, while the catcher is still waiting out
  // its 10 ms. The 50 ms below then let its next look happen with the summary gone.
  other.hide();
  summary.reset();
  QTest::qWait(50);
  // A dialog of the very kind the catcher looks for: had it gone on waiting, it would close this
  // one and write to the freed summary.
  CKtVerfiyCompleteMessage later(nullptr);
  later.setModal(true);
  later.show();
  QTest::qWait(50);
  EXPECT_TRUE(later.isVisible()) << "a catcher of an ended test closed a summary";
}

// A catcher that may see no dialog is over at its time, even when the event loop comes back
// to it late on a busy machine: what it writes to may be gone with its test.
TEST_F(VerifyDialogTest, AnOptionalCatcherPastItsTimeActsOnNoLaterDialog) {
  // A shared counter, held by the catcher as well, so that a late call would be counted and not
  // write to a dead variable.
  auto seen = std::make_shared<int>(0);
  onNextModal([seen](QWidget*) { ++*seen; }, 50, false);
  QCoreApplication::processEvents();  // its first look: nothing is open yet
  // Sleeping blocks the event loop for 100 ms, past the catcher's limit of 50, without giving it a
  // chance to notice. When the loop runs again a modal dialog is already open, and the expired
  // limit has to win over it.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the loop is late
  QDialog other;
  other.setModal(true);
  other.show();
  QTest::qWait(50);
  EXPECT_EQ(0, *seen);
}
