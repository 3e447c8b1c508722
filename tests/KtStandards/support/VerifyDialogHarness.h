// The Verify Standards dialog under test: a drawing with four violations, and its summaries.
#pragma once

#include "KtStandards/CKtStdsManagerImpl.h"
#include "KtStandards/dialogs/CKtVerifyStandards.h"
#include "db/OdDbLayerTableRecord.h"
#include "kernel/CKtSystemServices.h"
#include "support/ModuleHarness.h"
#include "support/StandardsFixtures.h"
#include "ui_CKtVerifyStandards.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <QString>
#include <QTest>

namespace kt::test {

struct Summary {
  int shown = 0;
  QString violations, autoFix, manualFix, ignored;
  QString unread;  // the note on standards files not read, empty when hidden
  // Catchers outlive a test on the event loop; this tells them the test is over.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
  ~Summary() { *alive = false; }
};

// Closes every summary that opens and remembers the last counts.
void catchSummaries(Summary& s);

// Layers A to D against a standards file of A, C and E: A and C differ in properties (each
// with a recommended fix), B and D are not in the standards (no recommendation).
class VerifyDialogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Shows the dialog (not modally, so the test keeps control) and lets the first step run.
  void open(CKtVerifyStandards& d, OdArray<CKtVerifyStandardsInfo> list) {
    d.setErrorInfoList(list);
    d.show();
    QTest::qWait(20);
  }
  QString shownName(CKtVerifyStandards& d) { return d.form()->ObjectNameLabel->text(); }
  void next(CKtVerifyStandards& d) {
    QTest::mouseClick(d.form()->NextIssueButton, Qt::LeftButton);
  }
  void clickRow(CKtVerifyStandards& d, int row) {
    QTableWidget* t = d.form()->ReplaceWithTableWidget;
    QRect r = t->visualItemRect(t->item(row, 1));
    QTest::mouseClick(t->viewport(), Qt::LeftButton, {}, r.center());
  }
  int selectedRow(CKtVerifyStandards& d) {
    auto sel = d.form()->ReplaceWithTableWidget->selectedItems();
    return sel.isEmpty() ? -1 : sel.first()->row();
  }
  OdDbLayerTableRecordPtr layer(const char* name) {
    return layerId(doc->database(), name).openObject();
  }

  std::string dir, standards;
  OdDbObjectId lineOnB;
  std::unique_ptr<LoadedModule> module;
  CKtDocument* doc = nullptr;
  OdArray<CKtVerifyStandardsInfo> entries;
};

}  // namespace kt::test
