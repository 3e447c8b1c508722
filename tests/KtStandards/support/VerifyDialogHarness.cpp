// The Verify Standards dialog under test: a drawing with four violations, and its summaries.
#include "support/VerifyDialogHarness.h"

#include "KtStandards/dialogs/CKtVerfiyCompleteMessage.h"
#include "support/TestData.h"
#include "ui_CKtVerfiyCompleteMessage.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QTimer>

namespace kt::test {

void catchSummaries(Summary& s) {
  std::shared_ptr<bool> alive = s.alive;
  Summary* target = &s;
  onNextModal([alive, target](QWidget* w) {
    if (!*alive) return;
    auto* summary = qobject_cast<CKtVerfiyCompleteMessage*>(w);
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
    target->unread = note->isVisibleTo(summary) ? note->text() : QString();
    clickButton(w, QDialogButtonBox::Close);
    catchSummaries(*target);
  }, 60000, false);
}

void VerifyDialogTest::SetUp() {
  ensureApplication();
  dir = scratchDir(std::string("dialog-") +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  useFreshSettings(dir);
  settings()->setAutomaticFix(false);
  settings()->setShowIgnoredProblems(false);
  module.reset(new LoadedModule);
  standards = saveStandards(dir, "office.dxf", {{"A", 1}, {"C", 3, "Continuous", 50}, {"E", 4}});
  OdDbDatabasePtr db = makeDrawing({{"A", 2}, {"B", 5}, {"C", 3}, {"D", 6}});
  lineOnB = addLine(db, "B");
  associate(db, {standards});
  doc = openDocument(db);
  ASSERT_EQ(CKtPassResult::Ran, manager()->collectViolations(doc->database(), {}, entries));
}

void VerifyDialogTest::TearDown() {
  // Entries refer to the module's plug-ins: they go before the module does.
  entries.clear();
  closeAllDocuments();
  module.reset();
}

}  // namespace kt::test
