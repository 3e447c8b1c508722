// VERIFYSTANDARDS: its start-up prompts, answered by clicks, and the way into the pass.
#include "KtStandards/CKtStdsManagerImpl.h"
#include "KtStandards/dialogs/CKtStandardsPrompts.h"
#include "KtStandards/dialogs/CKtVerifyStandards.h"
#include "kernel/CKtSystemServices.h"
#include "support/ModuleHarness.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QTest>

using namespace kt::test;

namespace {

// What the test saw of a prompt, and how it answered.
struct Seen {
  // The strings stay empty when the modal lacks the widget: no QLabel named "label" leaves label
  // empty, and no check box leaves box and boxText empty. Each case makes its own Seen, so a
  // dialog that did not come up shows as an empty dialog name and not as the one before.
  std::string dialog, label, box, boxText, title;
  int width = 0, height = 0;
  bool boxChecked = false;
  bool verifyDialog = false;
  std::vector<std::string> violations;  // objects the Verify Standards dialog lists
};

// OkChecked leaves the box as the prompt set it, while OkCleared clicks it once, which clears it
// because the prompts come up checked. CloseVerify is for the case where no prompt is due. The
// handler does not look at it: it goes by the type of the dialog that came up, so an unexpected
// one is still closed and the mismatch shows in seen.dialog.
enum class Answer { OkChecked, OkCleared, Cancel, CloseVerify };

// Call this before the command runs, since the handler must be waiting when the modal opens. The
// answer is copied into the handler but seen is held by reference, so it has to outlive the modal.
void answerNext(Seen& seen, Answer answer) {
  onNextModal([&seen, answer](QWidget* w) {
    seen.dialog = w->objectName().toStdString();
    seen.title = w->windowTitle().toStdString();
    seen.width = w->width();
    seen.height = w->height();
    if (QLabel* l = w->findChild<QLabel*>("label")) seen.label = l->text().toStdString();
    if (QCheckBox* c = w->findChild<QCheckBox*>()) {
      seen.box = c->objectName().toStdString();
      seen.boxText = c->text().toStdString();
      seen.boxChecked = c->isChecked();
      // The state was read just above, so boxChecked holds what the user would first see and not
      // the result of this click. The point near the left edge hits the box itself: the default,
      // the widget's middle, may lie beyond the end of the text, where a click does nothing.
      if (answer == Answer::OkCleared) QTest::mouseClick(c, Qt::LeftButton, {}, QPoint(4, c->height() / 2));
    }
    // The Verify Standards dialog is left by Close, not by OK or Cancel, so this branch returns
    // before the click that answers the prompts.
    if (qobject_cast<CKtVerifyStandards*>(w)) {
      seen.verifyDialog = true;
      // The list is read before the wait below, so it holds what the dialog was opened with,
      // before its first step can change anything.
      for (const auto& e : qobject_cast<CKtVerifyStandards*>(w)->getErrorInfoList()) {
        seen.violations.push_back(e.getError()->objectName().toUtf8());
      }
      // Let the first step run before closing.
      QTest::qWait(50);
      clickButton(w, QDialogButtonBox::Close);
      return;
    }
    clickButton(w, answer == Answer::Cancel ? QDialogButtonBox::Cancel : QDialogButtonBox::Ok);
  });
}

// An empty associations list means that the drawing gets no association at all, and an empty pages
// list that no page may be opened.
struct VerifyCase {
  const char* id;
  bool categoriesEnabled;
  std::vector<std::string> associations;  // "{ok}" an existing file, "{gone}" a missing one
  Answer answer;
  const char* dialog;        // the prompt expected (or "CKtVerifyStandards")
  std::vector<int> pages;    // pages of _DWGSTANDARDS opened
};

}  // namespace

// Each case builds its own drawing and runs the command once with one answer ready. It then checks
// which dialog came up, what it said, and which pages of _DWGSTANDARDS were opened as a result.
TEST(VerifyStandardsCommand, PromptsAndTheirAnswers) {
  ensureApplication();
  std::string dir = scratchDir("verify-command");
  useFreshSettings(dir);
  std::string ok = saveStandards(dir, "office.dxf", {{"A", 1}});
  // Nothing here creates the folder "gone", so this path cannot be found as it is stored.
  std::string gone = dir + "/gone/missing.dxf";
  LoadedModule module;
  // The categories prompt leads to page 2 and the two file prompts to page 1, but only with OK and
  // the box left checked. VER-no-categories-cancel has neither a category nor an association and
  // still expects the categories prompt, so that condition is tested before the associations.
  const VerifyCase cases[] = {
      {"VER-no-categories-ok", false, {"{ok}"}, Answer::OkChecked, "CKtNoDwgCategoriesSelectedDlg", {2}},
      {"VER-no-categories-cleared", false, {"{ok}"}, Answer::OkCleared, "CKtNoDwgCategoriesSelectedDlg", {}},
      {"VER-no-categories-cancel", false, {}, Answer::Cancel, "CKtNoDwgCategoriesSelectedDlg", {}},
      {"VER-no-association-ok", true, {}, Answer::OkChecked, "CKtNoStandardsFileDlg", {1}},
      {"VER-no-association-cleared", true, {}, Answer::OkCleared, "CKtNoStandardsFileDlg", {}},
      {"VER-one-missing-ok", true, {"{ok}", "{gone}"}, Answer::OkChecked, "CKtMissingStandardsFileDlg", {1}},
      {"VER-one-missing-cancel", true, {"{ok}", "{gone}"}, Answer::Cancel, "CKtMissingStandardsFileDlg", {}},
      {"VER-all-found", true, {"{ok}"}, Answer::CloseVerify, "CKtVerifyStandards", {}},
  };
  struct Expected {
    const char* dialog;
    const char* label;
    const char* box;
    const char* boxText;
  };
  // Looked up by dialog name in the loop below. CKtVerifyStandards has no row here, so the case
  // that goes straight to the pass skips the checks of label, box and title.
  const Expected prompts[] = {
      {"CKtMissingStandardsFileDlg",
       "One or more standards files associated with the current drawing could not be located.",
       "RunStdFileAssocChkBox", "Open the standards files page now"},
      {"CKtNoStandardsFileDlg", "The current drawing has no associated standards file.",
       "RunStdFileAssocChkBox", "Open the standards files page now"},
      {"CKtNoDwgCategoriesSelectedDlg", "Currently no drawing category is checked.",
       "RunDwgCategoryChkBox", "Open the drawing categories page now"},
  };
  for (const VerifyCase& c : cases) {
    SCOPED_TRACE(c.id);
    // Made anew for each case, so a page opened in one is not counted in the next.
    DwgStandardsStandIn standIn;
    std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
    manager()->getPluginList(plugins);
    // The plugins belong to the manager and keep their state from case to case, so it is set both
    // ways here and switched back on after the loop.
    for (const auto& p : plugins) p->setEnabled(c.categoriesEnabled);
    OdDbDatabasePtr db = makeDrawing({{"WALLS", 3}});
    std::vector<std::string> paths;
    // Whatever is not "{ok}" becomes the missing path: {"{ok}", "{gone}"} gives the path of
    // office.dxf, then that of missing.dxf.
    for (const std::string& a : c.associations) paths.push_back(a == "{ok}" ? ok : gone);
    if (!paths.empty()) associate(db, paths);
    CKtDocument* doc = openDocument(db);
    Seen seen;
    answerNext(seen, c.answer);
    OdEdCommandPtr cmd = odedRegCmds()->lookupCmd("VERIFYSTANDARDS");
    ASSERT_FALSE(cmd.isNull());
    auto* verify = static_cast<CKtCommand*>(cmd.get());
    QStringList log;
    // The sink writes to the local log by reference, so it is taken off again right after the
    // command, before log goes out of scope.
    GetKtSystemServices()->setMessageSink([&](const QString& text) { log << text; });
    // A cancelled prompt ends the command normally too; the error status is for a run without a
    // drawing, as NoDrawingIsAnError shows.
    EXPECT_EQ(kKtCmdNormal, verify->Execute(doc->commandContext()));
    GetKtSystemServices()->setMessageSink(nullptr);
    // Beside the prompt, the command line names the missing file and where it was sought.
    bool lost = std::find(paths.begin(), paths.end(), gone) != paths.end();
    // The comparison works both ways: the message must be there when the missing file is
    // associated, and must be absent when it is not. The text stops after "in " because the
    // folders that were searched follow.
    EXPECT_EQ(lost, log.join("\n").contains(QString::fromStdString(
                        "The standards file " + gone + " associated with this drawing was not "
                        "found there, nor as missing.dxf in ")))
        << log.join("\n").toStdString();
    EXPECT_EQ(c.dialog, seen.dialog);
    EXPECT_EQ(c.pages, standIn.command().pages);
    for (const Expected& e : prompts) {
      if (seen.dialog != e.dialog) continue;
      EXPECT_EQ(e.label, seen.label);
      EXPECT_EQ(e.box, seen.box);
      EXPECT_EQ(e.boxText, seen.boxText);
      EXPECT_TRUE(seen.boxChecked);
      EXPECT_EQ(GetKtSystemServices()->applicationDisplayName().toUtf8(), seen.title);
    }
    GetKtSystemServices()->documentManager()->closeDocument(doc);
  }
  std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
  manager()->getPluginList(plugins);
  // Leaves the categories switched on, since the last case need not be the one that enables them.
  for (const auto& p : plugins) p->setEnabled(true);
}

TEST(VerifyStandardsCommand, APreferredFileThatMovedIsCheckedLikeAnyAssociation) {
  ensureApplication();
  std::string dir = scratchDir("verify-preferred-moved");
  useFreshSettings(dir);
  // Stored for a folder that is gone; the file search finds it beside the drawing.
  QDir().mkpath(QString::fromStdString(dir + "/drawings"));
  // The standards file and the drawings below share the entry A, so WALLS is the one violation to
  // expect.
  saveStandards(dir + "/drawings", "office.dxf", {{"A", 1}});
  std::string back = dir;
  // Changes a copy, as dir is still needed with its slashes: "/a/b" becomes "\a\b", and the second
  // case adds its own tail with backslashes.
  std::replace(back.begin(), back.end(), '/', '\\');
  LoadedModule module;
  const struct {
    const char* id;
    std::string stored;
  } cases[] = {{"PREF-moved", dir + "/old/office.dxf"},
               {"PREF-moved-backslashes", back + "\\old\\office.dxf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // The same stored path is both the preferred file and the association, so the test covers a
    // file that is reached either way.
    GetKtSystemServices()->standardsSettings()->setPreferredStandardsFile(
        CKtString(c.stored.c_str()));
    OdDbDatabasePtr db = makeDrawing({{"A", 1}, {"WALLS", 3}});
    // The file search takes the drawing's folder from this name, so it is set before the command
    // runs. The drawing itself is not saved there.
    db->setFilename(OdString(dir + "/drawings/plan.dxf"));
    associate(db, {c.stored});
    CKtDocument* doc = openDocument(db);
    Seen seen;
    answerNext(seen, Answer::CloseVerify);
    OdEdCommandPtr cmd = odedRegCmds()->lookupCmd("VERIFYSTANDARDS");
    EXPECT_EQ(kKtCmdNormal, static_cast<CKtCommand*>(cmd.get())->Execute(doc->commandContext()));
    EXPECT_EQ("CKtVerifyStandards", seen.dialog);
    EXPECT_EQ((std::vector<std::string>{"WALLS"}), seen.violations);
    // The manager reports the place where the file was found, not the stored path, and with
    // forward slashes in both cases.
    EXPECT_EQ(dir + "/drawings/office.dxf", manager()->getDwsPathArray().at(0).toUtf8());
    GetKtSystemServices()->documentManager()->closeDocument(doc);
  }
}

TEST(VerifyStandardsCommand, NoDrawingIsAnError) {
  ensureApplication();
  useFreshSettings(scratchDir("verify-no-drawing"));
  LoadedModule module;
  closeAllDocuments();
  OdEdCommandPtr cmd = odedRegCmds()->lookupCmd("VERIFYSTANDARDS");
  // A context with no document behind it, as the open ones were closed above. No answer is
  // prepared, because the command should fail before it shows a dialog.
  CKtCommandContext empty;
  EXPECT_EQ(kKtCmdError, static_cast<CKtCommand*>(cmd.get())->Execute(&empty));
}

TEST(VerifyStandardsCommand, PromptFormsAsDesigned) {
  ensureApplication();
  struct Form {
    const char* name;
    int width;
    const char* box;
  };
  const Form forms[] = {{"CKtMissingStandardsFileDlg", 473, "RunStdFileAssocChkBox"},
                        {"CKtNoStandardsFileDlg", 362, "RunStdFileAssocChkBox"},
                        {"CKtNoDwgCategoriesSelectedDlg", 362, "RunDwgCategoryChkBox"}};
  CKtMissingStandardsFileDlg missing(nullptr);
  CKtNoStandardsFileDlg none(nullptr);
  CKtNoDwgCategoriesSelectedDlg categories(nullptr);
  // In the same order as forms, since the loop pairs the two by index; a new dialog needs a row in
  // both and a higher bound.
  QWidget* dialogs[] = {&missing, &none, &categories};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(forms[i].name);
    QWidget* d = dialogs[i];
    EXPECT_EQ(forms[i].name, d->objectName().toStdString());
    // The size of the form; the layout may widen the dialog once it is shown.
    EXPECT_EQ(QSize(forms[i].width, 97), d->size());
    QLabel* icon = d->findChild<QLabel*>("label_4");
    ASSERT_NE(nullptr, icon);
    // The style's icon at up to 50 x 50 (styles without that size give their largest).
    QPixmap pm = icon->pixmap(Qt::ReturnByValue);
    EXPECT_FALSE(pm.isNull());
    EXPECT_LE(pm.width(), 50);
    EXPECT_EQ(QSizePolicy::Fixed, icon->sizePolicy().horizontalPolicy());
    EXPECT_TRUE(icon->autoFillBackground());
    QCheckBox* box = d->findChild<QCheckBox*>(forms[i].box);
    // The search is by object name, so this also fails when the box exists under another name.
    ASSERT_NE(nullptr, box);
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(GetKtSystemServices()->applicationDisplayName().toQString(), d->windowTitle());
    EXPECT_TRUE(d->windowFlags() & Qt::WindowCloseButtonHint);
  }
}
