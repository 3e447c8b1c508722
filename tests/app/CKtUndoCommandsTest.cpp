// UNDO and REDO: each command that changes the sample drawing undone to the bytes saved
// before it and redone to those after it; UNDO n; the modification state; Ctrl+Z and
// Ctrl+Y in the main window, with the drawing's page and its drawing following.
#include "AppTestSupport.h"

#include "app/CKtCommandLine.h"
#include "app/CKtDrawingScene.h"
#include "app/CKtDrawingView.h"
#include "app/CKtMainWindow.h"
#include "kernel/CKtCommand.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtSystemServices.h"
#include "support/TestData.h"

#include <QAction>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

namespace {

using kt::test::AppTest;
using UndoCommandsTest = AppTest;

// The path is built from the source tree, so the samples are found whatever directory the test
// runs in.
QString sample(const char* name) {
  return QString::fromStdString(kt::test::sourcePath(std::string("data/samples/") + name));
}

// One case of the table below. The id only labels failures; the name is both run and looked for in
// the log after "Undone: ", so it must be spelled as the log prints it.
struct Command {
  const char* id;
  const char* name;
  QStringList answers;
};

TEST_F(UndoCommandsTest, EveryCommandThatChangesTheDrawingUndoesToTheBytesBefore) {
  const Command commands[] = {
      {"UNDO-layer-new-coloured", "-LAYER", {"N", "SITE", "C", "1", "SITE", ""}},
      {"UNDO-layer-current", "-LAYER", {"S", "A-WALL", ""}},
      {"UNDO-rename-layer", "RENAME", {"LAyer", "A-WALL", "WALLS"}},
      {"UNDO-purge-all", "PURGE", {"All", ""}},
      {"UNDO-insert-drawing", "INSERT", {sample("office-standards.dxf"), "STANDARDS"}},
      {"UNDO-text-style", "-STYLE", {"TITLE", "romans.shx", "2.5", "", "", "", "", "", ""}},
      {"UNDO-dimension-style", "-DIMSTYLE", {"Save", "UNDO-DIM"}},
      {"UNDO-setvar", "SETVAR", {"LTSCALE", "4"}},
      {"UNDO-linetype-load", "-LINETYPE", {"Load", "DASHDOT", "", ""}},
      {"UNDO-standards-file", "-DWGSTANDARDS", {"Add", sample("office-standards.dxf"), ""}},
  };
  // Each case opens the sample afresh and closes it at the end, so no case sees the changes or
  // undo steps of another.
  for (const Command& c : commands) {
    SCOPED_TRACE(c.id);
    ASSERT_EQ(run("OPEN", {sample("office-drawing.dxf")}), kKtCmdNormal);
    // The snapshot is what the open drawing writes, not the file on disk, so differences between
    // the sample's formatting and the writer's cannot fail the comparison.
    std::string before = db->writeDxf();
    ASSERT_EQ(run(c.name, c.answers), kKtCmdNormal) << log.all().toStdString();
    std::string after = db->writeDxf();
    // Without this check, a command that did nothing would pass the comparison after UNDO even if
    // UNDO did nothing too.
    ASSERT_NE(before, after) << "the command changes the drawing";
    EXPECT_TRUE(doc->isModified());
    ASSERT_EQ(run("UNDO", {""}), kKtCmdNormal);
    // Comparing inside EXPECT_TRUE keeps a failure from printing two whole DXF texts.
    EXPECT_TRUE(db->writeDxf() == before) << "undone to the bytes before";
    // The flag has to depend on where the drawing stands in its history: an UNDO that counted as
    // one more change would leave it set.
    EXPECT_FALSE(doc->isModified()) << "back as it was read";
    EXPECT_TRUE(log.contains(QString("Undone: ") + c.name)) << log.all().toStdString();
    ASSERT_EQ(run("REDO"), kKtCmdNormal);
    EXPECT_TRUE(db->writeDxf() == after) << "redone to the bytes after";
    EXPECT_TRUE(doc->isModified());
    // REDO has left the drawing modified, so CLOSE is given the answer that drops the changes.
    run("CLOSE", {"No"});
  }
}

TEST_F(UndoCommandsTest, UndoNTakesBackThatManyStepsAndSavingMovesTheUnchangedState) {
  ASSERT_EQ(run("OPEN", {sample("office-drawing.dxf")}), kKtCmdNormal);
  // states[i] holds the drawing after i new layers: states[0] as opened, states[1] with ONE,
  // states[3] with all three.
  std::vector<std::string> states{db->writeDxf()};
  for (const char* name : {"ONE", "TWO", "THREE"}) {
    ASSERT_EQ(run("-LAYER", {"N", name, ""}), kKtCmdNormal);
    states.push_back(db->writeDxf());
  }
  // Three steps less two leaves one, so the drawing must equal states[1], with ONE present and TWO
  // gone.
  ASSERT_EQ(run("UNDO", {"2"}), kKtCmdNormal);
  EXPECT_TRUE(db->writeDxf() == states[1]);
  EXPECT_FALSE(layer("ONE").isNull());
  EXPECT_TRUE(layer("TWO").isNull());
  QString saved = dir + "/saved.dxf";
  ASSERT_EQ(run("SAVEAS", {saved}), kKtCmdNormal);
  EXPECT_FALSE(doc->isModified());
  // This succeeds only if SAVEAS kept the undone steps. It brings back TWO, one step past the
  // saved state, so the drawing counts as modified.
  ASSERT_EQ(run("REDO"), kKtCmdNormal);
  EXPECT_TRUE(doc->isModified());
  ASSERT_EQ(run("UNDO", {""}), kKtCmdNormal);
  EXPECT_FALSE(doc->isModified()) << "back where it was saved";
  // Only the step that made ONE remains, so a count of 5 takes back one step and ends at
  // states[0].
  ASSERT_EQ(run("UNDO", {"5"}), kKtCmdNormal) << "more than there are: as many as there are";
  EXPECT_TRUE(db->writeDxf() == states[0]);
  EXPECT_TRUE(doc->isModified()) << "the saved drawing has layer ONE";
  // Emptied so that the message looked for next can only come from the UNDO that follows.
  log.clear();
  ASSERT_EQ(run("UNDO", {""}), kKtCmdNormal);
  EXPECT_TRUE(log.contains("There is nothing to undo."))
      << log.all().toStdString();
  // A count that is too large or an empty history still ends normally; only an answer that is not
  // a number is an error.
  EXPECT_EQ(run("UNDO", {"many"}), kKtCmdError) << "a count must be a number";
  // Commands that change nothing leave nothing to undo.
  ASSERT_EQ(run("REDO"), kKtCmdNormal);
  // The REDO above put a step back, so the count is not zero and a lost step would show as well as
  // an added one.
  int steps = db->undoSteps();
  run("HELP");
  run("ZOOM", {""});
  EXPECT_EQ(db->undoSteps(), steps);
}

TEST_F(UndoCommandsTest, EachCommandOfAScriptIsAStepOfItsOwn) {
  QString script = dir + "/layers.scr";
  // The blank line after each layer name ends that -LAYER command, as the last empty answer does
  // in the other tests.
  kt::test::writeFile(script.toStdString(), "-LAYER N FIRST\n\n-LAYER N SECOND\n\n");
  ASSERT_EQ(run("SCRIPT", {script}), kKtCmdNormal) << log.all().toStdString();
  // Two layers give exactly two steps, which leaves no room for a step of SCRIPT itself.
  EXPECT_EQ(db->undoSteps(), 2);
  ASSERT_EQ(run("UNDO", {""}), kKtCmdNormal);
  EXPECT_FALSE(layer("FIRST").isNull());
  EXPECT_TRUE(layer("SECOND").isNull());
}

TEST_F(UndoCommandsTest, CtrlZAndCtrlYInTheWindowUndoAndRedoAndThePageFollows) {
  CKtMainWindow window;
  // The test ends with the drawing modified, and a question on closing would have nobody to answer
  // it.
  window.setAskBeforeClosing(false);
  window.show();
  ASSERT_EQ(run("OPEN", {sample("office-drawing.dxf")}), kKtCmdNormal);
  QCoreApplication::processEvents();
  ASSERT_EQ(run("-LAYER", {"N", "UNDONE", ""}), kKtCmdNormal);
  QCoreApplication::processEvents();
  // Looks the page up and counts its layer rows anew on each call, so the numbers compared below
  // are current ones.
  auto rows = [&] { return window.viewOf(doc)->layers()->rowCount(); };
  int withLayer = rows();
  auto* undo = window.findChild<QAction*>("undoAction");
  ASSERT_NE(undo, nullptr);
  EXPECT_TRUE(undo->isEnabled());
  // The text names the command that would be undone; the ampersand marks the menu's shortcut
  // letter.
  EXPECT_EQ(undo->text(), "&Undo -LAYER");
  QLineEdit* edit = window.commandLine()->edit();
  edit->setFocus();
  // The command line has the focus: the keys still undo the drawing, not the typing.
  QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
  // Runs the event loop for a moment, so the layer table can catch up with the drawing before its
  // rows are counted.
  QTest::qWait(20);
  EXPECT_TRUE(layer("UNDONE").isNull());
  EXPECT_EQ(rows(), withLayer - 1) << "the browser follows";
  // Opening the drawing is not a step, so undoing the single -LAYER empties the history.
  EXPECT_FALSE(undo->isEnabled()) << "nothing left to undo";
  QTest::keyClick(edit, Qt::Key_Y, Qt::ControlModifier);
  QTest::qWait(20);
  EXPECT_FALSE(layer("UNDONE").isNull());
  EXPECT_EQ(rows(), withLayer);
}

// What the drawing view draws: the entities per type, and for each named layer its colour,
// visibility and the count of the layout's own entities it draws.
std::string drawnState(const CKtDrawingScene& scene, const QStringList& layers) {
  std::string out;
  for (const auto& type : scene.drawn) {
    out += type.first.toStdString() + "=" + std::to_string(type.second) + " ";
  }
  for (const QString& name : layers) {
    out += "| " + name.toStdString() + ":";
    // A name that matches no layer adds only its label. After A-WALL is renamed to WALLS, the
    // first part is therefore empty and the second filled, which makes the rename visible in the
    // text.
    for (std::size_t i = 0; i < scene.layers.size(); ++i) {
      const CKtDrawingScene::Layer& l = scene.layers[i];
      if (l.name != name) continue;
      int prims = 0;
      for (const CKtDrawingScene::Prim& p : scene.top.prims) {
        // A primitive refers to its layer by index into scene.layers, so it is compared with i;
        // each match adds one.
        prims += p.layer == static_cast<int>(i);
      }
      // The colour is written in hexadecimal, padded with zeros to six digits: 255 becomes 0000ff.
      out += " #" + QStringLiteral("%1").arg(l.color, 6, 16, QLatin1Char('0')).toStdString() +
             (l.visible() ? " shown " : " hidden ") + std::to_string(prims);
    }
  }
  return out;
}

TEST_F(UndoCommandsTest, TheDrawingViewFollowsUndoAndRedo) {
  struct Case {
    const char* id;
    const char* name;
    QStringList answers;
    QStringList layers;  // whose look and entities are compared
  };
  // The insert case lists no layers, so its before and after can differ only in the counts per
  // entity type.
  const Case cases[] = {
      // A layer's colour changes what its entities look like, not which are drawn.
      {"VIEW-layer-colour", "-LAYER", {"C", "1", "A-WALL", ""}, {"A-WALL"}},
      // The layer's entities are re-pointed in their bytes, not opened.
      {"VIEW-rename-layer", "RENAME", {"LAyer", "A-WALL", "WALLS"}, {"A-WALL", "WALLS"}},
      // A block reference and its block come and go.
      {"VIEW-insert-drawing", "INSERT", {sample("office-standards.dxf"), "STANDARDS"}, {}},
  };
  CKtMainWindow window;
  window.setAskBeforeClosing(false);
  window.show();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    ASSERT_EQ(run("OPEN", {sample("office-drawing.dxf")}), kKtCmdNormal);
    QCoreApplication::processEvents();
    // Fetched again for each case, because the CLOSE at the end of the loop ends the drawing this
    // view belongs to.
    CKtDrawingView* view = window.viewOf(doc);
    ASSERT_NE(view, nullptr);
    auto shown = [&] {
      QCoreApplication::processEvents();  // the view reads changes once the loop runs
      // The scene is asked for on each call, after the events have run, so no pointer from before
      // a change is kept.
      const CKtDrawingScene* scene = view->scene();
      // If there were never a scene, before and after would be the same text and the ASSERT_NE
      // below would stop the test.
      return scene ? drawnState(*scene, c.layers) : std::string("no scene");
    };
    const std::string before = shown();
    ASSERT_EQ(run(c.name, c.answers), kKtCmdNormal) << log.all().toStdString();
    const std::string after = shown();
    ASSERT_NE(before, after) << "the command changes what is drawn";
    ASSERT_EQ(run("UNDO", {""}), kKtCmdNormal);
    EXPECT_EQ(shown(), before);
    ASSERT_EQ(run("REDO"), kKtCmdNormal);
    EXPECT_EQ(shown(), after);
    run("CLOSE", {"No"});
  }
}

}  // namespace
