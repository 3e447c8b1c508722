// The Verify Standards dialog driven offscreen with clicks: walking the violations, the
// candidates and their preview, the summaries at the end of a walk, and the Options button.
#include "KtStandards/dialogs/CKtStandardViolationMessage.h"
#include "KtStandards/dialogs/CKtVerfiyCompleteMessage.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "kernel/CKtUtils.h"
#include "support/DimStyleFixtures.h"
#include "support/TestData.h"
#include "support/VerifyDialogHarness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <functional>
#include <list>
#include <memory>
#include <thread>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

using namespace kt::test;

// Covers the state before and after the dialog opens: setErrorInfoList alone leaves the index at
// -1 and the name empty, and only opening moves to entry 0.
TEST_F(VerifyDialogTest, ShowsFirstEntryWithRecommendedRowMarkedAndSelected) {
  ASSERT_EQ(4u, entries.size());  // A props, B name, C props, D name
  CKtVerifyStandards d(nullptr);
  d.setErrorInfoList(entries);
  EXPECT_EQ(-1, d.getCurrentIndex());
  EXPECT_TRUE(shownName(d).isEmpty());  // nothing before it is on screen
  open(d, entries);
  EXPECT_EQ(0, d.getCurrentIndex());
  EXPECT_EQ("A", shownName(d));
  EXPECT_EQ("  Layer:", d.form()->ObjectTypeLabel->text());
  EXPECT_EQ("  Layer properties are non-standard.", d.form()->ProblemDescLabel->text());
  QTableWidget* t = d.form()->ReplaceWithTableWidget;
  // The recommended fix index doubles as the table row, so the same number picks the selected row
  // and the row with the icon. A negative index means no row, and item() would then return null,
  // hence the assertion before it is used.
  int rec = entries[0].getRecommendedFixIdx();
  ASSERT_GE(rec, 0);
  EXPECT_EQ(rec, selectedRow(d));
  EXPECT_FALSE(t->item(rec, 0)->icon().isNull());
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
  // Asserted before the cells are read, because item() returns null for a missing row. Column 0
  // names the property, column 1 holds the drawing's value and column 2 the value of the standard.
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
  EXPECT_EQ(t->item(rec, 2)->toolTip(), QDir::toNativeSeparators(
                                            QString::fromStdString(standards)))
      << "the whole path of the standards file";
  EXPECT_EQ(t->item(rec, 1)->toolTip(), t->item(rec, 1)->text());
  QHeaderView* h = t->horizontalHeader();
  // The three column widths together must fit the viewport; one pixel more would bring up a
  // horizontal scroll bar.
  EXPECT_LE(h->sectionSize(0) + h->sectionSize(1) + h->sectionSize(2), t->viewport()->width())
      << "nothing to scroll sideways";
  EXPECT_GE(h->sectionSize(2), t->fontMetrics().horizontalAdvance("office.dxf"))
      << "the file name is readable";
  EXPECT_TRUE(t->viewport()->rect().intersects(t->visualItemRect(t->item(rec, 1))))
      << "the recommended row is in view";
  EXPECT_TRUE(d.form()->NextIssueButton->isDefault());
  // A leading ampersand makes the first letter of the caption the Alt shortcut of the button.
  for (QPushButton* b : {d.form()->OptionsButton, d.form()->FixIssueButton,
                         d.form()->NextIssueButton}) {
    EXPECT_TRUE(b->text().startsWith('&')) << b->text().toStdString();
  }
  // The key goes to the dialog and not to a button. QDialog passes Return on to its default
  // button, which is why NextIssueButton has to be the default one.
  QTest::keyClick(&d, Qt::Key_Return);
  EXPECT_EQ(1, d.getCurrentIndex()) << "Enter is Next";
}

// Entry 1 (B) is fixed and entry 2 (C) is ignored, so one click on Next goes from index 0 straight
// to index 3 (D).
TEST_F(VerifyDialogTest, NextSkipsFixedAndIgnoredEntries) {
  entries[1].setIsFixed(true);
  entries[2].setIsIgnored(true);
  CKtVerifyStandards d(nullptr);
  open(d, entries);
  EXPECT_EQ("A", shownName(d));
  next(d);
  EXPECT_EQ("D", shownName(d));
  // With the show-ignored switch on, the ignored one is shown again, its box checked.
  settings()->setShowIgnoredProblems(true);
  // The catcher is armed before the click that ends the walk, so it is already looking when the
  // summary opens.
  Summary s;
  catchSummaries(s);
  next(d);  // end of the list
  EXPECT_EQ(1, s.shown);
  // The click before this one brought up the summary instead of an entry; this one starts over at
  // the top of the list.
  next(d);
  EXPECT_EQ("A", shownName(d));
  // B is still passed over, since the switch brings back ignored entries but not fixed ones. The
  // switch was set after the dialog opened, so the walk has to honour a change made while it is
  // running.
  next(d);
  EXPECT_EQ("C", shownName(d));
  EXPECT_TRUE(d.form()->IgnoreViolationCheckBox->isChecked());
  EXPECT_EQ(CKtUtilsBase::getUserName().toQString(), d.form()->IgnoredByLoginNameLabel->text());
  EXPECT_EQ("Ignored by:", d.form()->label_5->text());
}

// A fix moves the walk on by itself. After A is fixed B is on screen, so three clicks on Next show
// C, D and then the summary: 4 violations, 1 of them fixed by hand. The second walk starts at B
// and again needs three clicks; it counts the 3 that are left and no fix, because the counters
// start afresh.
TEST_F(VerifyDialogTest, SecondWalkCountsOnlyWhatIsLeft) {
  Summary s;
  catchSummaries(s);
  CKtVerifyStandards d(nullptr);
  open(d, entries);
  QTest::mouseClick(d.form()->FixIssueButton, Qt::LeftButton);  // A, recommended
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
  EXPECT_EQ("3", s.violations);
  EXPECT_EQ("0", s.manualFix);
}

// An empty list and a list of ignored entries both leave nothing to show, so the summary comes up
// on opening, without a click on Next.
TEST_F(VerifyDialogTest, EndOfListCases) {
  {
    Summary s;
    catchSummaries(s);
    CKtVerifyStandards d(nullptr);
    open(d, OdArray<CKtVerifyStandardsInfo>());
    EXPECT_EQ(1, s.shown);
    EXPECT_EQ("0", s.violations);
    EXPECT_EQ("0", s.autoFix);
    EXPECT_EQ("0", s.manualFix);
    EXPECT_EQ("0", s.ignored);
  }
  // Runs the event loop for a moment so that timers still pending from the first block get their
  // turn before the next catcher is armed.
  QTest::qWait(20);
  {
    OdArray<CKtVerifyStandardsInfo> ignored = entries;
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

// Each case pairs a value with its expected text: reals get four decimals (1.5 gives 1.5000),
// booleans read 0 or 1, and a colour index reads as its name. Points, angles and a null pointer
// give an empty text.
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
  b1->setBool(true);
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

// A configuration command whose page 3 changes what the test asks for.
class ChangingOptions : public RecordingDwgStandards {
 public:
  // Runs inside Execute, after the page has been recorded, so the settings change while the dialog
  // is still waiting for the command. An empty function is skipped.
  std::function<void()> change;
  int Execute(CKtCommandContext* context) override {
    RecordingDwgStandards::Execute(context);
    if (change) change();
    return kKtCmdNormal;
  }
};

}  // namespace

// Each case changes one thing while the Options command runs, then checks whether the dialog warns
// and closes or stays on entry A. The same path in capitals counts as the same file, so
// OPT-letter-case must not stop the walk.
TEST_F(VerifyDialogTest, OptionsStopTheWalkOnlyWhenFilesOrCategoriesChange) {
  std::string other = saveStandards(dir, "other.dxf", {{"Z"}});
  struct Case {
    const char* id;
    std::function<void()> change;
    bool stops;
  };
  OdDbDatabase* db = doc->database();
  std::string upper = standards;
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char can hold for non-ASCII letters in a path.
  for (char& ch : upper) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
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
    // The cases change the drawing's associations and the enabled plugins, so both are put back to
    // the starting state before each one.
    associate(db, {standards});
    std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
    manager()->getPluginList(plugins);
    for (const auto& p : plugins) p->setEnabled(true);
    OdEdCommandStack* stack = odedRegCmds();
    std::vector<OdEdCommandPtr> removed;
    // Looks the name up again after each removal until nothing is found, since more than one
    // command may be registered under it. The pointers in `removed` keep the commands alive until
    // they are added back.
    for (OdEdCommandPtr x = stack->lookupCmd("_DWGSTANDARDS"); !x.isNull(); x = stack->lookupCmd("_DWGSTANDARDS")) {
      removed.push_back(x);
      stack->removeCmd(x.get());
    }
    OdSmartPtr<ChangingOptions> options(new ChangingOptions);
    options->change = c.change;
    stack->addCommand(options.get());
    bool warned = false;
    // Armed before the click on Options. Where a warning is due it must come within 5000 ms or the
    // test fails; otherwise the catcher looks for 300 ms and finding nothing is the expected
    // result.
    onNextModal([&](QWidget* w) {
      warned = w->inherits("QMessageBox");
      if (auto* box = qobject_cast<QMessageBox*>(w)) {
        QTest::mouseClick(box->button(QMessageBox::Close), Qt::LeftButton);
      }
    }, c.stops ? 5000 : 300, c.stops);
    CKtVerifyStandards d(nullptr);
    open(d, entries);
    QTest::mouseClick(d.form()->OptionsButton, Qt::LeftButton);
    EXPECT_EQ((std::vector<int>{3}), options->pages);
    EXPECT_EQ(c.stops, warned);
    EXPECT_EQ(c.stops, !d.isVisible());
    if (!c.stops) {
      EXPECT_EQ("A", shownName(d));
    }
    stack->removeCmd(options.get());
    for (const auto& x : removed) stack->addCommand(x.get());
    settings()->setShowIgnoredProblems(false);
    // The optional catcher writes to `warned`, a local of this iteration. Waiting 350 ms outlasts
    // its 300 ms, so it is gone before the variable is.
    QTest::qWait(c.stops ? 0 : 350);
  }
}

TEST_F(VerifyDialogTest, AStandardsFileThatDoesNotReadIsToldOncePerPass) {
  std::string dwg = dir + "/office.dwg", cut = dir + "/cut.dxf";
  // The length is given because the text contains zero bytes: 6 characters, 4 zeros and 2 more
  // bytes make 12. Without it the string would end after the sixth character.
  writeFile(dwg, std::string("AC1032\0\0\0\0\x1f\x8b", 12));
  writeFile(cut, readFile(standards).substr(0, 400));
  struct Case {
    const char* id;
    std::vector<std::string> files;
    std::string bad;
    bool live;
    // Null for the live case, which leaves the loop before the summary is compared.
    const char* violations;  // in the summary
  };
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
    // The sink refers to `log`, a local of this iteration, so it is taken off again before the
    // iteration ends.
    GetKtSystemServices()->setMessageSink([&](const QString& line) { log << line; });
    Summary s;
    // One handler serves both kinds of pass: the live check opens the violation message, which is
    // cancelled, and the full check opens the verify dialog, which is walked to its end.
    onNextModal([&s](QWidget* w) {
      if (qobject_cast<CKtStandardViolationMessage*>(w)) {
        clickButton(w, QDialogButtonBox::Cancel);
        return;
      }
      auto* d = qobject_cast<CKtVerifyStandards*>(w);
      if (!d) return;
      catchSummaries(s);
      // With no violations the summary appears without a click, so it gets time to show up before
      // the loop tests s.shown. The limit of 10 clicks keeps a walk that never ends from hanging
      // the test.
      QTest::qWait(30);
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
    EXPECT_EQ(1, log.filter(bad).size()) << log.join('\n').toStdString();
    EXPECT_EQ(1, log.filter("The check goes on without it.").size());
    // Must come before the comparisons below, as building a std::string from the null `violations`
    // is undefined.
    if (c.live) continue;
    EXPECT_EQ(1, s.shown);
    EXPECT_EQ(c.violations, s.violations);
    EXPECT_TRUE(s.unread.contains(bad)) << s.unread.toStdString();
    EXPECT_EQ(std::string(c.violations) == "0", log.filter("nothing was checked").size() == 1);
  }
}

TEST_F(VerifyDialogTest, DimensionStyleViolationPreviewsItsPropertiesByLabel) {
  OdDbDatabasePtr s = OdDbDatabase::createObject();
  addDimStyle(s, {"A-DIMS", {{"DIMASZ", 2.5}, {"DIMTXT", 2.5}}});
  std::string path = save(s, dir, "dims-office.dxf");
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // Only the id is kept. The style comes back open for read, and the temporary pointer lets go of
  // it at the end of the statement, before the fix has to change it.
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
  catchSummaries(summary);
  QTest::mouseClick(d.form()->FixIssueButton, Qt::LeftButton);
  QTest::qWait(20);
  // Opened again through its id, to show that the fix reached the drawing. One click replaces both
  // differing values: 3 and 3.5 each become 2.5.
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
  // On the heap so that it can be destroyed while the catcher is still waiting.
  auto summary = std::make_unique<Summary>();
  QDialog other;
  other.setModal(true);
  other.show();
  ASSERT_EQ(&other, QApplication::activeModalWidget());
  catchSummaries(*summary);
  // The catcher's first look finds the other dialog; its next look is due a little later.
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  other.hide();
  summary.reset();
  // Long enough for the catcher's next look to come after the summary is gone.
  QTest::qWait(50);
  CKtVerfiyCompleteMessage later(nullptr);
  later.setModal(true);
  later.show();
  QTest::qWait(50);
  EXPECT_TRUE(later.isVisible()) << "a catcher of an ended test closed a summary";
}

// A catcher that may see no dialog is over at its time, even when the event loop comes back
// to it late on a busy machine: what it writes to may be gone with its test.
TEST_F(VerifyDialogTest, AnOptionalCatcherPastItsTimeActsOnNoLaterDialog) {
  // Shared and captured by value, so the counter stays valid even if the catcher outlives this
  // test.
  auto seen = std::make_shared<int>(0);
  onNextModal([seen](QWidget*) { ++*seen; }, 50, false);
  QCoreApplication::processEvents();  // its first look: nothing is open yet
  // Sleeping blocks the event loop, so the look due after 10 ms comes only after 100 ms, past the
  // limit of 50. By then a modal dialog is open, and the catcher has to give up before it looks.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // the loop is late
  QDialog other;
  other.setModal(true);
  other.show();
  QTest::qWait(50);
  EXPECT_EQ(0, *seen);
}
