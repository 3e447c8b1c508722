// The Verify Standards dialog's fixes: by hand and automatic, fixes that did not take, and
// a read-only drawing that is walked but not fixed.
#include "db/OdDbEntity.h"
#include "support/VerifyDialogHarness.h"

#include <gtest/gtest.h>

#include <QStringList>
#include <QTest>

using namespace kt::test;

// B is the second entry and has candidates but no recommended fix, so the dialog must wait for the
// user to choose one.
TEST_F(VerifyDialogTest, NoRecommendationMeansNoSelectionAndFixDisabledUntilARowIsClicked) {
  CKtVerifyStandards d(nullptr);
  open(d, entries);
  next(d);
  EXPECT_EQ("B", shownName(d));
  EXPECT_EQ(-1, selectedRow(d));
  EXPECT_FALSE(d.form()->FixIssueButton->isEnabled());
  QTableWidget* p = d.form()->PreviewChangesTableWidget;
  // Empty cells in the first column show that nothing is previewed while no candidate is selected.
  for (int r = 0; r < p->rowCount(); ++r) EXPECT_EQ(nullptr, p->item(r, 0));
  // Clicking the standards layer E previews it and allows Fix, which renames B to E.
  QTableWidget* t = d.form()->ReplaceWithTableWidget;
  // The row is found by name, so the test does not depend on the order of the candidates. Without
  // a layer E the value stays -1 and the assertion stops the test before the click.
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
  // B had color 5, as the automatic test below checks, so 4 shows that the fix changes the color
  // along with the name.
  EXPECT_EQ(4, layer("E")->color().colorIndex());
  // An entry fixed by hand stays in the list with its flag set, so B is still at index 1. The
  // automatic pass drops its fixed entries instead.
  EXPECT_TRUE(d.getErrorInfoList()[1].getIsManualFixed());
  EXPECT_EQ("C", shownName(d));  // Fix moves on
}

TEST_F(VerifyDialogTest, AutomaticModeAppliesOnlyRecommendedFixes) {
  // The setting and the summary handler come before the dialog is opened, because the pass starts
  // by itself and ends in a summary without a click.
  settings()->setAutomaticFix(true);
  Summary s;
  catchSummaries(s);
  CKtVerifyStandards d(nullptr);
  open(d, entries);
  // Runs the event loop, so that the automatic steps and the summary can take place before the
  // checks.
  QTest::qWait(50);
  EXPECT_EQ(1, s.shown);
  // A and C (properties) have a recommended fix; B and D (names) have none and wait.
  EXPECT_EQ("4", s.violations);
  EXPECT_EQ("2", s.autoFix);
  EXPECT_EQ("0", s.manualFix);
  EXPECT_EQ("0", s.ignored);
  EXPECT_EQ(1, layer("A")->color().colorIndex());
  EXPECT_EQ(OdDb::kLnWt050, layer("C")->lineWeight());
  // Asserted, not just expected, because the lines below use the layer through the pointer.
  ASSERT_FALSE(layer("B").isNull());
  ASSERT_FALSE(layer("D").isNull());
  EXPECT_EQ(5, layer("B")->color().colorIndex());
  OdDbEntityPtr line = OdDbEntity::cast(lineOnB.openObject());
  // The line still lies on B: without a recommended fix the layer is neither renamed nor are its
  // objects moved to another one.
  EXPECT_EQ(layerId(doc->database(), "B"), line->layerId());
  ASSERT_EQ(2u, d.getErrorInfoList().size());  // the fixed entries are dropped
  EXPECT_EQ("B", d.getErrorInfoList()[0].getError()->objectName().toUtf8());
  EXPECT_EQ("D", d.getErrorInfoList()[1].getError()->objectName().toUtf8());
  // After the summary no entry is current, so the next step starts again at the front of the
  // shortened list, which is B.
  EXPECT_EQ(-1, d.getCurrentIndex());
  next(d);  // the user's turn: a new walk shows what is left
  EXPECT_EQ("B", shownName(d));
  // Closing says what the whole verification found and did, fixed entries dropped or not.
  QStringList log;
  // Set only around the click on Close, so the log holds what closing reports. The counts come
  // from the whole pass: 4 found less 2 fixed leaves 2, although the list itself is down to two
  // entries.
  GetKtSystemServices()->setMessageSink([&](const QString& line) { log << line; });
  QTest::mouseClick(d.form()->buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
  GetKtSystemServices()->setMessageSink(nullptr);
  EXPECT_TRUE(log.contains(QString("Standards verification of %1: 4 found, 2 fixed automatically, "
                                   "0 fixed manually, 0 ignored, 2 left.")
                               .arg(doc->title().toQString())))
      << log.join('\n').toStdString();
}

namespace {

// A check whose fixes do what the test says: nothing at all, with or without a reason.
class UnreliablePlugin : public CKtStdsPlugins {
 public:
  // The test sets these before it opens the dialog. StillViolates returns stillViolates and hands
  // out reason, FixError hands out message, and fixes counts the calls of FixError.
  bool stillViolates = true;
  CKtString reason, message;
  int fixes = 0;

  // Reference counting does nothing because the plugin lives on the test's stack: a smart pointer
  // must not delete it. In return, the plugin has to outlive the dialog and the entries that refer
  // to it.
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
  // There is nothing to walk through here, as the test hands its entry to the dialog ready-made.
  bool Done() override { return true; }
  void Clear() override {}
  bool CheckSysvar(CKtString, bool) override { return true; }
  // Changes nothing in the drawing, so whether the fix took is decided by StillViolates alone.
  void FixError(OdSmartPtr<CKtStdsError>, OdSmartPtr<CKtStdsFix>, CKtString& out) override {
    ++fixes;
    out = message;
  }
  void GetAllFixes(OdSmartPtr<CKtStdsError>, OdArray<OdSmartPtr<CKtStdsFix>>&, int&) override {}
  OdSmartPtr<CKtStdsError> GetError() override { return {}; }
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

// Builds the list that a pass would have collected, with one violation and one fix for it. The
// plugin is not owned by the entry.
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
  // With the one fix recommended, automatic mode applies it, and by hand the Fix button can be
  // used without choosing a row first.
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
  // A reason or a message follows the sentence after a colon; with both empty it ends in a full
  // stop. No row sets both.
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
    // Declared before the dialog, so it is destroyed after it; the dialog's entry points to this
    // object.
    UnreliablePlugin plugin;
    plugin.stillViolates = c.stillViolates;
    plugin.reason = CKtString(c.reason);
    plugin.message = CKtString(c.message);
    Summary s;
    catchSummaries(s);
    CKtVerifyStandards d(nullptr);
    open(d, oneEntryOf(&plugin));
    QTest::qWait(20);
    // In automatic mode the dialog has applied the fix during the wait, so a click here would be
    // one too many.
    if (!c.automatic) QTest::mouseClick(d.form()->FixIssueButton, Qt::LeftButton);
    // Exactly one call also means that a fix which failed is not tried again.
    EXPECT_EQ(1, plugin.fixes);
    if (c.stillViolates) {
      ASSERT_EQ(1u, d.getErrorInfoList().size());
      EXPECT_FALSE(d.getErrorInfoList()[0].getIsManualFixed());
      EXPECT_FALSE(d.getErrorInfoList()[0].getIsFixed());
    }
    if (c.note) {
      // The entry stays on screen with why.
      EXPECT_EQ(0, d.getCurrentIndex());
      EXPECT_EQ(0, s.shown);
      EXPECT_EQ(QString("  Layer properties are non-standard.\n  ") + c.note,
                d.form()->ProblemDescLabel->text());
    } else {
      // FAIL-automatic comes here too, although its fix failed. An automatic pass does not stop at
      // the entry but goes on to its summary, where the failed fix adds nothing to the count: "0",
      // against "1" for FAIL-automatic-took.
      EXPECT_EQ(1, s.shown);
      EXPECT_EQ(c.stillViolates ? "0" : "1", c.automatic ? s.autoFix : s.manualFix);
    }
    d.done(0);
  }
}

// A read-only drawing (read from DWG) is walked and previewed: Fix, the automatic fixes and
// the ignore box are off, their tooltips and the log say why, and nothing in it changes.
TEST_F(VerifyDialogTest, AReadOnlyDrawingIsWalkedNotFixed) {
  // Set once for both rounds. Automatic mode has to fall back to the same walk as by hand, so the
  // expectations do not differ.
  doc->database()->setReadOnlyReason("it was read from a DWG file");
  for (bool automatic : {false, true}) {
    SCOPED_TRACE(automatic ? "RO-automatic" : "RO-by-hand");
    settings()->setAutomaticFix(automatic);
    QStringList log;
    // In place before the dialog opens, so that a message written while opening is caught; it must
    // come exactly once in the whole round.
    GetKtSystemServices()->setMessageSink([&](const QString& line) { log << line; });
    CKtVerifyStandards d(nullptr);
    open(d, entries);
    QTest::qWait(30);
    EXPECT_EQ("A", shownName(d)) << "the walk starts as for any drawing";
    // The preview is still filled in for the recommended candidate, because looking at a fix does
    // not change the drawing.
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
    // A disabled widget passes on no clicks, so the two handlers are called directly to show that
    // they refuse by themselves.
    d.clickedFix();
    d.ViolationIgnoredClicked(true);
    GetKtSystemServices()->setMessageSink(nullptr);
    EXPECT_EQ(1, log.filter("is read-only: its violations are shown, none is fixed").size())
        << log.join('\n').toStdString();
    // The recommended fix would have made this color 1, as in the automatic test, so 2 means that
    // A was left alone.
    EXPECT_EQ(2, layer("A")->color().colorIndex());
    EXPECT_FALSE(layer("B").isNull());
    EXPECT_TRUE(layer("B")->extensionDictionary().isNull()) << "no ignore mark";
    for (const CKtVerifyStandardsInfo& e : d.getErrorInfoList()) {
      EXPECT_FALSE(e.getIsFixed() || e.getIsManualFixed() || e.getIsIgnored());
    }
    d.done(0);
  }
}
