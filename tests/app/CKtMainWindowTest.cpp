// The main window: drawing tabs, the browser refreshed after commands, and the command line
// with its prompts, history and cancelling.
#include "app/CKtMainWindow.h"

#include "AppTestSupport.h"
#include "app/CKtBatchDialogGuard.h"
#include "app/CKtCommandLine.h"
#include "app/CKtDrawingCanvas.h"
#include "app/CKtDrawingView.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbSymbolTable.h"
#include "kernel/CKtCommand.h"
#include "kernel/CKtSystemServices.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTabBar>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

namespace {

using kt::test::AppTest;

// Drives the main window as a user would, with keys sent to the command line, and reads the
// outcome from tabs, log, tables and scene. The window is built on the drawing AppTest sets up,
// and edit points into the window, so it is valid only while the window lives. A command that asks
// a question holds up the key press that started it until the answer arrives; the tests therefore
// queue their answers on zero timers beforehand, which fire once the waiting command runs the
// event loop.
class CKtMainWindowTest : public AppTest {
 protected:
  void SetUp() override {
    AppTest::SetUp();
    window = std::make_unique<CKtMainWindow>();
    // With asking on, closing a changed drawing would open a modal box that most tests have nobody
    // to answer.
    window->setAskBeforeClosing(false);
    window->show();
    edit = window->commandLine()->edit();
  }
  void TearDown() override {
    // The reverse of SetUp: the window goes while the fixture it was built on is still there.
    window.reset();
    AppTest::TearDown();
  }
  // Types a line and presses Enter; `then` runs once the command asks its first question.
  void type(const QString& line, std::function<void()> then = nullptr) {
    // Armed before Return is pressed, because that call does not come back while the command
    // waits. The key events are delivered directly, so the timer does not fire during the typing.
    if (then) QTimer::singleShot(0, then);
    QTest::keyClicks(edit, line);
    QTest::keyClick(edit, Qt::Key_Return);
  }
  // Reads the names from the browser's table and not from the database, so a table that was not
  // refreshed shows up.
  QStringList layerNames() const {
    QTableWidget* t = window->viewOf(doc)->layers();
    QStringList out;
    for (int r = 0; r < t->rowCount(); ++r) out << t->item(r, 0)->text();
    return out;
  }
  std::unique_ptr<CKtMainWindow> window;
  QLineEdit* edit = nullptr;
};

TEST_F(CKtMainWindowTest, OneTabPerDrawingFollowingTheCurrentDrawing) {
  // Kept in a local, so the checks do not depend on what newDrawing() does with doc.
  CKtDocument* first = doc;
  CKtDocument* second = newDrawing();
  ASSERT_EQ(window->tabs()->count(), 2);
  EXPECT_EQ(window->tabs()->currentWidget(), window->viewOf(second));
  // The other direction: choosing a tab has to change the manager's current document.
  window->tabs()->setCurrentIndex(0);
  EXPECT_EQ(GetKtSystemServices()->documentManager()->current(), first);
  // [*] is Qt's placeholder for the modified mark, and windowTitle() returns it unresolved.
  EXPECT_EQ(window->windowTitle(), first->title().toQString() + "[*]")
      << "the drawing once; Qt adds the application's name";
  // Closed through the manager and not through the tab, so the window has to notice and drop the
  // tab by itself.
  GetKtSystemServices()->documentManager()->closeDocument(first);
  ASSERT_EQ(window->tabs()->count(), 1);
  EXPECT_EQ(window->tabs()->tabText(0), second->title().toQString());
}

TEST_F(CKtMainWindowTest, TypedCommandsAskTheirQuestionsOnTheCommandLine) {
  QString asked;
  // The rest of the line answers the first prompts; the option prompt after them is asked.
  type("-LAYER N \"Typed Layer\"", [&] {
    // Read while the question is open, since the label is back to its idle text once the command
    // has ended.
    asked = window->commandLine()->promptLabel()->text();
    QTest::keyClick(edit, Qt::Key_Return);  // empty answer: the command ends
  });
  EXPECT_EQ(asked, "Enter an option [New/Make/Set/Color/Ltype/LWeight/Rename]:");
  EXPECT_EQ(window->commandLine()->promptLabel()->text(), "Command:");
  EXPECT_TRUE(layerNames().contains("Typed Layer")) << "the browser shows the new layer";
  // The asterisk marks a drawing with unsaved changes.
  EXPECT_TRUE(window->tabs()->tabText(0).endsWith('*'));
  EXPECT_TRUE(window->log()->toPlainText().contains("Command: -LAYER N \"Typed Layer\""));

  // A wrong typed answer is reported and asked again instead of failing the command.
  type("-LAYER", [&] {
    QTest::keyClicks(edit, "Frob");
    QTest::keyClick(edit, Qt::Key_Return);
    // Each further answer waits for another turn of the event loop, by which time the command has
    // taken the last one and asks again.
    QTimer::singleShot(0, [&] {
      // Two answers in one line, the option and the layer name; the empty Return after them ends
      // the command.
      QTest::keyClicks(edit, "M NEXT");
      QTest::keyClick(edit, Qt::Key_Return);
      QTimer::singleShot(0, [&] { QTest::keyClick(edit, Qt::Key_Return); });
    });
  });
  EXPECT_TRUE(window->log()->toPlainText().contains("Invalid option keyword \"Frob\""));
  // The option M also makes its layer current, which shows that the command went on normally after
  // the wrong answer.
  EXPECT_EQ(db->getCLAYER(), layer("NEXT"));
}

TEST_F(CKtMainWindowTest, EscapeCancelsAndHistoryRecallsLines) {
  bool prompted = false;
  type("-LAYER", [&] {
    // Noted inside the callback, because by the time type() returns the prompt is gone.
    prompted = window->commandLine()->isPrompting();
    QTest::keyClick(edit, Qt::Key_Escape);
  });
  EXPECT_TRUE(prompted);
  EXPECT_FALSE(window->commandLine()->isPrompting());
  type("unknowncmd");
  EXPECT_TRUE(window->log()->toPlainText().contains("Unknown command \"unknowncmd\""));
  QTest::keyClick(edit, Qt::Key_Up);
  // The newest line comes first. Unknown and cancelled commands are both kept in the history.
  EXPECT_EQ(edit->text(), "unknowncmd");
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_EQ(edit->text(), "-LAYER");
  QTest::keyClick(edit, Qt::Key_Down);
  // The first Down returns to the newer line, the second goes past it to an empty one.
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_EQ(edit->text(), "");
}

TEST_F(CKtMainWindowTest, TabCompletesCommandNamesAndCyclesThroughSeveral) {
  struct Step {
    const char* id;
    const char* typed;  // typed before the Tab; nullptr: another Tab on what is there
    const char* shown;
  } steps[] = {
      {"TAB-one-name", "-LA", "-LAYER"},
      {"TAB-case", "-la", "-LAYER"},
      {"TAB-shared-start", "SAV", "SAVE"},
      {"TAB-lists-then-first", nullptr, "SAVE"},
      {"TAB-next", nullptr, "SAVEAS"},
      {"TAB-round", nullptr, "SAVE"},
      {"TAB-no-name", "ZQX", "ZQX"},
      {"TAB-answer-words-left", "-LAYER N", "-LAYER N"},
  };
  // The steps build on each other: one without typed text presses Tab on what the step before
  // left, so their order matters. SAV grows to the shared start SAVE, and further Tabs go to SAVE,
  // SAVEAS and round to SAVE.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.id);
    if (s.typed) {
      edit->clear();
      QTest::keyClicks(edit, s.typed);
    }
    QTest::keyClick(edit, Qt::Key_Tab);
    EXPECT_EQ(edit->text(), s.shown);
  }
  EXPECT_TRUE(window->log()->toPlainText().contains("Commands starting with SAVE: SAVE  SAVEAS"));
  // Typing forgets the cycle: the next Tab completes what is typed.
  edit->clear();
  QTest::keyClicks(edit, "SAVEA");
  QTest::keyClick(edit, Qt::Key_Tab);
  EXPECT_EQ(edit->text(), "SAVEAS");
}

TEST_F(CKtMainWindowTest, HelpListsTheCommandsAndTheMenuRunsThem) {
  type("HELP");
  QString listed = window->log()->toPlainText();
  for (const char* line : {"-LAYER", "Creates layers and sets their colour", "SAVEAS",
                           "Saves the drawing under another name", "HELP"}) {
    EXPECT_TRUE(listed.contains(line)) << line;
  }
  type("?");
  // One from HELP and one from the question mark, which gives the same list.
  EXPECT_EQ(window->log()->toPlainText().count("Saves the drawing under another name"), 2);
  // Emptied so that the missing -LAYER below speaks for this answer only; the full lists above
  // contain it.
  window->log()->clear();
  type("HELP SAV");
  listed = window->log()->toPlainText();
  EXPECT_TRUE(listed.contains("Commands like \"SAV\"")) << listed.toStdString();
  EXPECT_TRUE(listed.contains("SAVEAS"));
  EXPECT_FALSE(listed.contains("-LAYER")) << "only those like the name given";
  type("LAYR");
  EXPECT_TRUE(window->log()->toPlainText().contains("Did you mean -LAYER?"));

  auto* menu = window->findChild<QMenu*>("commandsMenu");
  ASSERT_NE(menu, nullptr);
  // Sends the signal that opening the menu would send, without popping it up. The entries are
  // looked up only afterwards.
  emit menu->aboutToShow();
  QAction* layerEntry = nullptr;
  for (QAction* a : menu->actions()) {
    // The trailing blank keeps out commands whose names merely begin with -LAYER.
    if (a->text().startsWith("-LAYER ")) layerEntry = a;
  }
  ASSERT_NE(layerEntry, nullptr);
  EXPECT_TRUE(layerEntry->text().contains("Creates layers")) << "each entry says what it does";
  QString asked;
  QTimer::singleShot(0, [&] {
    // The outer timer is armed before the command is submitted and may fire first. The inner one
    // leaves the command a turn to open its prompt, so the label is read and Escape sent at the
    // right time.
    QTimer::singleShot(0, [&] {
      asked = window->commandLine()->promptLabel()->text();
      QTest::keyClick(edit, Qt::Key_Escape);
    });
  });
  layerEntry->trigger();
  QCoreApplication::processEvents();  // the submitted command runs from the event loop
  EXPECT_EQ(asked, "Enter an option [New/Make/Set/Color/Ltype/LWeight/Rename]:")
      << "a command chosen from the menu asks on the command line";
}

TEST_F(CKtMainWindowTest, TheBrowserListsEveryKindOfRecord) {
  run("OPEN", {QString::fromStdString(kt::test::sourcePath("data/samples/office-drawing.dxf"))});
  CKtDrawingView* view = window->viewOf(doc);
  ASSERT_NE(view, nullptr);
  auto count = [](const OdDbObjectId& table) {
    return OdDbSymbolTable::cast(table.openObject())->count();
  };
  EXPECT_EQ(view->layers()->rowCount(), count(db->getLayerTableId()));
  EXPECT_EQ(view->linetypes()->rowCount(), count(db->getLinetypeTableId()));
  EXPECT_EQ(view->textStyles()->rowCount(), count(db->getTextStyleTableId()));
  EXPECT_EQ(view->dimStyles()->rowCount(), count(db->getDimStyleTableId()));
  // Rules out that the row counts agreed only because the browser still showed an empty drawing.
  EXPECT_GT(view->layers()->rowCount(), 1);
  EXPECT_TRUE(view->layers()->item(0, 0)->font().bold()) << "layer 0 is current";
  // Every column as wide as its title and its widest text, as Qt itself measures them.
  for (QTableWidget* t : {view->layers(), view->linetypes(), view->textStyles(),
                          view->dimStyles()}) {
    for (int c = 0; c < t->columnCount(); ++c) {
      SCOPED_TRACE(t->horizontalHeaderItem(c)->text().toStdString());
      // Taken before the next call, which overwrites the width with the one Qt measures. A wider
      // column passes as well.
      int width = t->columnWidth(c);
      t->resizeColumnToContents(c);
      EXPECT_GE(width, t->columnWidth(c));
    }
  }
}

TEST_F(CKtMainWindowTest, TheWindowTakesTheScreenThenItsLastSizeAndTheBrowserItsColumns) {
  QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  EXPECT_GE(window->width(), area.width() * 8 / 10) << "most of the screen at first";
  EXPECT_LE(window->width(), area.width());
  EXPECT_LE(window->height(), area.height());

  window->resize(1500, 950);
  run("OPEN", {QString::fromStdString(kt::test::sourcePath("data/samples/office-drawing.dxf"))});
  // Gives the event loop time to lay out the resized window before widths are measured.
  QTest::qWait(20);
  CKtDrawingView* view = window->viewOf(doc);
  QTabBar* tabs = view->tables()->tabBar();
  EXPECT_GE(tabs->width(), tabs->sizeHint().width()) << "every table's tab shows its title";
  QTableWidget* layers = view->layers();
  int columns = 0;
  for (int c = 0; c < layers->columnCount(); ++c) columns += layers->columnWidth(c);
  // Within the viewport's width the table needs no sideways scrolling.
  EXPECT_LE(columns, layers->viewport()->width()) << "every column of the layers in view";

  // The size is expected to be stored by now, so closing comes before the second window is
  // constructed; that one takes its size without being shown.
  window->close();
  CKtMainWindow next;
  EXPECT_EQ(next.size(), QSize(1500, 950)) << "the size of the last session";
}

TEST_F(CKtMainWindowTest, TheDrawingFollowsCommandsAndShowsTheSelectedLayer) {
  run("OPEN", {QString::fromStdString(kt::test::sourcePath("data/samples/office-drawing.dxf"))});
  CKtDrawingView* view = window->viewOf(doc);
  ASSERT_NE(view, nullptr);
  // Kept to tell by its address whether a command restyled this scene or replaced it.
  const CKtDrawingScene* scene = view->scene();
  ASSERT_NE(scene, nullptr);
  // Asks the view for its scene at each call, as a command may have put a new one in place.
  auto layerIndex = [&](const char* name) {
    for (std::size_t i = 0; i < view->scene()->layers.size(); ++i) {
      if (view->scene()->layers[i].name == name) return static_cast<int>(i);
    }
    return -1;
  };
  int walls = layerIndex("A-WALL");
  ASSERT_GE(walls, 0);
  // The wall must not be red beforehand, or the check after the command would pass without any
  // change.
  EXPECT_NE(view->scene()->layers[walls].color, 0xFF0000u);
  EXPECT_TRUE(window->findChild<QLabel*>("drawingStatus")->text().contains("entities shown"));

  // A layer's colour is a change of style: the same scene, its layer read again.
  run("-LAYER", {"C", "1", "A-WALL", ""});
  EXPECT_EQ(view->scene(), scene);
  EXPECT_EQ(view->scene()->layers[walls].color, 0xFF0000u);
  // Read now because the INSERT below replaces the scene, after which this pointer must not be
  // used.
  int inserts = scene->drawn.at("INSERT");
  // A new entity makes a new scene.
  run("INSERT", {QString::fromStdString(kt::test::sourcePath("data/samples/office-drawing.dxf")),
                 "plan-again"});
  // One more and no further: the count takes in the new reference itself, not the inserts inside
  // the block it brings along.
  EXPECT_EQ(view->scene()->drawn.at("INSERT"), inserts + 1);

  QTableWidget* layers = view->layers();
  int wallRow = -1;
  for (int r = 0; r < layers->rowCount(); ++r) {
    if (layers->item(r, 0)->text() == "A-WALL") wallRow = r;
  }
  ASSERT_GE(wallRow, 0);
  // A change made outside any command (a fix inside the Verify Standards dialog) shows as
  // soon as the event loop runs.
  {
    // The inner block lets go of the table and the record before the event loop runs and the
    // browser reads them.
    OdSmartPtr<OdDbSymbolTable> table = OdDbSymbolTable::cast(db->getLayerTableId().openObject());
    OdDbLayerTableRecordPtr wall =
        OdDbLayerTableRecord::cast(table->getAt("A-WALL", OdDb::kForWrite));
    wall->setColor(OdCmColor::fromIndex(3));
  }
  QCoreApplication::processEvents();
  EXPECT_EQ(layers->item(wallRow, 5)->text(), "green");
  EXPECT_EQ(view->scene()->layers[walls].color, 0x00FF00u);
  layers->selectRow(wallRow);
  EXPECT_EQ(view->canvas()->highlightLayer(), layerIndex("A-WALL"));
  layers->clearSelection();
  // -1 stands for no highlighted layer.
  EXPECT_EQ(view->canvas()->highlightLayer(), -1);
}

TEST_F(CKtMainWindowTest, TheSelectedLayerLightsUpByTheDatabasesNameRule) {
  // Armenian capitals and small letters are two names to the database, one to Qt's case
  // folding: each row lights up its own layer.
  const QString upper = QString::fromUtf8("\u0531-WALL"), lower = QString::fromUtf8("\u0561-WALL");
  // The comma makes both layers with one answer; the empty answer ends the command.
  run("-LAYER", {"N", upper + "," + lower, ""});
  CKtDrawingView* view = window->viewOf(doc);
  QTableWidget* layers = view->layers();
  for (const QString& name : {upper, lower}) {
    SCOPED_TRACE(name.toStdString());
    int row = -1;
    for (int r = 0; r < layers->rowCount(); ++r) {
      // An exact comparison, so each of the two names finds its own row.
      if (layers->item(r, 0)->text() == name) row = r;
    }
    ASSERT_GE(row, 0);
    layers->selectRow(row);
    int lit = view->canvas()->highlightLayer();
    // Has to stop the test here: -1 cast to an unsigned index would reach far outside the layers.
    ASSERT_GE(lit, 0);
    EXPECT_EQ(view->scene()->layers[static_cast<std::size_t>(lit)].name, name);
  }
}

TEST_F(CKtMainWindowTest, KeysTypedAnywhereGoToTheCommandLine) {
  // The focus is settled only once the window's pending events have run.
  QCoreApplication::processEvents();
  EXPECT_TRUE(edit->hasFocus()) << "the command line has the focus at start";
  QTableWidget* layers = window->viewOf(doc)->layers();
  layers->setFocus();
  // Sent to the table on purpose; the text must arrive in the command line and take the focus
  // along.
  QTest::keyClicks(layers, "zq");
  EXPECT_EQ(edit->text(), "zq");
  EXPECT_TRUE(edit->hasFocus());
  // Set again because the typing moved the focus away.
  layers->setFocus();
  QTest::keyClick(layers, Qt::Key_Down);
  EXPECT_EQ(edit->text(), "zq") << "arrow keys stay with the table";
  QTest::keyClick(layers, Qt::Key_Escape);
  EXPECT_EQ(edit->text(), "");
}

TEST_F(CKtMainWindowTest, ClosingWithUnsavedDrawingsOffersSaveDiscardOrCancel) {
  window->setAskBeforeClosing(true);
  CKtDocument* changed = doc;
  changed->setModified(true);
  // A second, unchanged drawing, so that the box has something to leave out: it must speak of 1
  // drawing and name only the changed one.
  newDrawing();
  struct Row {
    const char* id;
    QMessageBox::StandardButton answer;
    bool closes;
  };
  // Cancel comes first, since it leaves the window and the changed drawing as they were for the
  // second row.
  for (const Row& r : {Row{"CLOSE-cancel", QMessageBox::Cancel, false},
                       Row{"CLOSE-discard", QMessageBox::Discard, true}}) {
    SCOPED_TRACE(r.id);
    window->show();
    QString asked, names;
    // Queued before close(), which does not return while the modal box is open.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      asked = box->text();
      names = box->informativeText();
      box->button(r.answer)->click();
    });
    EXPECT_EQ(window->close(), r.closes);
    EXPECT_TRUE(asked.contains("1 drawing")) << asked.toStdString();
    EXPECT_EQ(names, changed->title().toQString()) << "names the changed drawing only";
  }
}

// A DWG is shown and verified, never saved: the title, the log and the Save actions say so,
// and saving it by a command writes nothing.
TEST_F(CKtMainWindowTest, ADwgOpensReadOnlyAndIsNotSaved) {
  const QString dwg = dir + "/plan.dwg";
  // Works on a copy in the scratch folder, so any file a save might write appears in that folder's
  // listing.
  kt::test::writeFile(dwg.toStdString(), kt::test::readFile(kt::test::sourcePath(
                                             "tests/data/dwg/office-drawing.dwg")));
  CKtDocument* plan = GetKtSystemServices()->documentManager()->openDocument(CKtString(dwg));
  ASSERT_NE(plan, nullptr) << window->log()->toPlainText().toStdString();
  EXPECT_TRUE(plan->isReadOnly());
  auto shown = [this] { return window->log()->toPlainText(); };
  EXPECT_TRUE(shown().contains("plan.dwg is open read-only")) << shown().toStdString();
  EXPECT_TRUE(window->windowTitle().startsWith("plan.dwg (read-only)"))
      << window->windowTitle().toStdString();
  EXPECT_EQ(window->tabs()->tabText(window->tabs()->currentIndex()), "plan.dwg (read-only)");
  int saveActions = 0;
  for (QAction* a : window->findChildren<QAction*>()) {
    if (a->text() != "&Save" && a->text() != "Save &As...") continue;
    ++saveActions;
    EXPECT_FALSE(a->isEnabled()) << a->text().toStdString();
    EXPECT_TRUE(a->toolTip().contains("save it as DXF in a CAD program"))
        << a->text().toStdString();
  }
  // Makes sure the loop met both actions; with other menu texts it would check nothing and still
  // pass.
  EXPECT_EQ(2, saveActions);
  const QStringList before = QDir(dir).entryList(QDir::Files);
  // SAVEAS is given a DXF name and must be refused too: the restriction is on where the drawing
  // came from, not on the target.
  for (const auto& [command, answers] : {std::make_pair("QSAVE", QStringList()),
                                        std::make_pair("SAVEAS", QStringList{dir + "/p.dxf"})}) {
    SCOPED_TRACE(command);
    window->log()->clear();
    EXPECT_EQ(run(command, answers), kKtCmdError);
    EXPECT_TRUE(shown().contains("Cannot save plan.dwg: it was read from a DWG file"))
        << shown().toStdString();
  }
  EXPECT_EQ(before, QDir(dir).entryList(QDir::Files));
  // A drawing read from DXF is saved as before.
  window->tabs()->setCurrentIndex(0);
  for (QAction* a : window->findChildren<QAction*>()) {
    if (a->text() == "&Save") {
      EXPECT_TRUE(a->isEnabled());
    }
  }
}

TEST(CKtBatchDialogGuardTest, ModalDialogsOfAScriptRunCloseAtOnce) {
  kt::test::ensureApplication();
  // Declared outside the inner block, so it still catches what is logged when the guard ends.
  kt::test::LogCatcher log;
  {
    CKtBatchDialogGuard guard;
    // Yes is the default here, so NoButton shows that the box was closed and not answered.
    EXPECT_EQ(QMessageBox::warning(nullptr, "Check", "Go on?", QMessageBox::Yes | QMessageBox::No,
                                   QMessageBox::Yes),
              QMessageBox::NoButton)
        << "closed without an answer, not with its default";
    QDialog plain;
    plain.setWindowTitle("Plain");
    EXPECT_EQ(plain.exec(), QDialog::Rejected);
    EXPECT_EQ(guard.closedCount(), 2);
    QDialog modeless;
    modeless.show();
    // Gives the guard an opportunity to act before the check that the window is still open.
    QCoreApplication::processEvents();
    EXPECT_TRUE(modeless.isVisible()) << "only modal dialogs wait for answers";
  }
  // The log names the dialog by its window title, so a script's output tells which question went
  // unanswered.
  EXPECT_TRUE(log.contains("\"Plain\" was closed"));
}

}  // namespace
