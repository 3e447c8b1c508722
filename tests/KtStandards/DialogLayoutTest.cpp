// The verification dialogs laid out in English and in German, as a user sees them: no label,
// button or column title cut, no list scrolling sideways, an access key on every control,
// room for six candidates. Each state is saved as a picture in the scratch folder, to look
// at when a case fails.
#include "KtStandards/CKtStdsManagerImpl.h"
#include "KtStandards/dialogs/CKtStandardViolationMessage.h"
#include "KtStandards/dialogs/CKtVerfiyCompleteMessage.h"
#include "KtStandards/dialogs/CKtVerifyStandards.h"
#include "kernel/CKtSystemServices.h"
#include "kernel/CKtTranslations.h"
#include "support/ModuleHarness.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"
#include "ui_CKtVerifyStandards.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace kt::test;

namespace {

// What a user cannot read whole in `dialog`, one line each.
QStringList cutParts(QWidget* dialog) {
  // Compares the width each part was given with the width its size hint asks for. The numbers mean
  // something only once the dialog is laid out, so callers show it first.
  QStringList cut;
  for (QLabel* l : dialog->findChildren<QLabel*>()) {
    // isVisibleTo leaves out what the dialog itself hides in its present state. A label that wraps
    // puts long text on more lines, so its width alone does not tell whether it is cut.
    if (!l->isVisibleTo(dialog) || l->text().isEmpty() || l->wordWrap()) continue;
    if (l->width() < l->sizeHint().width()) {
      cut << QStringLiteral("label %1 \"%2\": %3 < %4")
                 .arg(l->objectName(), l->text())
                 .arg(l->width())
                 .arg(l->sizeHint().width());
    }
  }
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
    if (!b->isVisibleTo(dialog) || b->text().isEmpty()) continue;
    if (b->width() < b->sizeHint().width()) {
      cut << QStringLiteral("button \"%1\": %2 < %3")
                 .arg(b->text())
                 .arg(b->width())
                 .arg(b->sizeHint().width());
    }
  }
  for (QTableWidget* t : dialog->findChildren<QTableWidget*>()) {
    if (!t->isVisibleTo(dialog)) continue;
    QHeaderView* h = t->horizontalHeader();
    // Sums all columns, those without a title too, since an untitled column also takes room:
    // widths of 120 and 200 in a viewport of 300 are reported as "320 > 300".
    int total = 0;
    for (int c = 0; c < t->columnCount(); ++c) {
      total += h->sectionSize(c);
      QTableWidgetItem* title = t->horizontalHeaderItem(c);
      if (!title || title->text().isEmpty()) continue;
      if (h->sectionSize(c) < h->sectionSizeHint(c)) {
        cut << QStringLiteral("title \"%1\" of %2: %3 < %4")
                   .arg(title->text(), t->objectName())
                   .arg(h->sectionSize(c))
                   .arg(h->sectionSizeHint(c));
      }
    }
    if (total > t->viewport()->width()) {
      cut << QStringLiteral("%1 scrolls sideways: %2 > %3")
                 .arg(t->objectName())
                 .arg(total)
                 .arg(t->viewport()->width());
    }
  }
  return cut;
}

// Controls of `dialog` a user cannot reach by an access key, and keys given twice.
QStringList withoutAccessKeys(QWidget* dialog) {
  QStringList missing;
  QMap<QString, QString> keys;  // key -> text that has it
  auto note = [&](const QString& what, const QString& text) {
    // The mnemonic of "&Next" is Alt+N; a text without a marked letter gives an empty key and is
    // reported as missing. The first text keeps its key, and each later one with the same key is
    // reported against it.
    QString key = QKeySequence::mnemonic(text).toString();
    if (key.isEmpty()) {
      missing << what + QStringLiteral(" \"") + text + QLatin1Char('"');
    } else if (keys.contains(key)) {
      missing << QStringLiteral("%1 twice: \"%2\" and \"%3\"").arg(key, keys[key], text);
    } else {
      keys[key] = text;
    }
  };
  for (QAbstractButton* b : dialog->findChildren<QAbstractButton*>()) {
    if (b->isVisibleTo(dialog) && !b->text().isEmpty()) note(QStringLiteral("button"), b->text());
  }
  for (QTableWidget* t : dialog->findChildren<QTableWidget*>()) {
    QLabel* label = nullptr;
    // A table has no text to carry an access key. Its label does, and as the label's buddy the
    // table gets the focus when the key is pressed.
    for (QLabel* l : dialog->findChildren<QLabel*>()) {
      if (l->buddy() == t) label = l;
    }
    if (label) note(QStringLiteral("list"), label->text());
    else missing << QStringLiteral("list %1 has no label").arg(t->objectName());
  }
  return missing;
}

void picture(QWidget* w, const std::string& dir, const QString& name) {
  // Lets the event loop run so that pending layout and paint events are done before the picture is
  // taken.
  QTest::qWait(20);
  w->grab().save(QString::fromStdString(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Runs each test once per language. SetUp builds a drawing with two known violations and collects
// them into `entries`, which the dialog tests show; the language must be installed before a dialog
// is built, because its texts are translated then.
class DialogLayoutTest : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    // Must come before the translations: install loads nothing and returns 0 without an
    // application object.
    ensureApplication();
    language = GetParam();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The name of a parameterized test holds a slash before its parameter (".../de"); replacing it
    // keeps the scratch folder's name one path part.
    dir = scratchDir(QString("layout-%1").arg(test->name()).replace('/', '-').toStdString());
    useFreshSettings(dir);
    GetKtSystemServices()->standardsSettings()->setAutomaticFix(false);
    // The count leaves out English's plural forms, so at least two files of the language itself
    // must load. English is skipped, as install would return 0 for it.
    if (*language) ASSERT_GE(translations.install(QString::fromLatin1(language)), 2);
    module.reset(new LoadedModule);
    std::string standards =
        saveStandards(dir, "office-standards.dxf",
                      {{"A-WALL", 1, "Continuous", 50}, {"A-ANNO-TEXT", 7, "Continuous", 18}});
    // A-WALL has its namesake in the standards but other values (5 and 35 against 1 and 50); WALLS
    // has no namesake there. That makes one violation of each kind.
    OdDbDatabasePtr db = makeDrawing({{"A-WALL", 5, "Continuous", 35}, {"WALLS", 3}});
    associate(db, {standards});
    doc = openDocument(db);
    auto* manager = dynamic_cast<CKtStdsManagerImpl*>(GetKtStandardManager());
    ASSERT_EQ(CKtPassResult::Ran, manager->collectViolations(doc->database(), {}, entries));
    // The order matters as well as the count: the tests take entry 0 as the properties violation
    // and entry 1 as the name violation.
    ASSERT_EQ(2u, entries.size());  // A-WALL's properties, WALLS's name
  }
  void TearDown() override {
    // Undoes SetUp backwards: the entries go before the documents they were collected from, and
    // the module goes last.
    entries.clear();
    closeAllDocuments();
    module.reset();
  }
  void expectReadable(QWidget* w, const QString& state) {
    SCOPED_TRACE(state.toStdString());
    // Taken before the check, so the picture exists when the check fails, and its wait lets the
    // layout settle before cutParts measures.
    picture(w, dir, state);
    // Comparing the joined lines with an empty string makes a failure print every cut part, not
    // just that there was one.
    EXPECT_EQ(cutParts(w).join('\n').toStdString(), "");
  }

  const char* language = "";
  std::string dir;
  // Lives as long as the fixture, whose end removes the translators, so German does not carry over
  // into the next test.
  CKtTranslations translations;
  std::unique_ptr<LoadedModule> module;
  CKtDocument* doc = nullptr;
  OdArray<CKtVerifyStandardsInfo> entries;
};

TEST_P(DialogLayoutTest, TheVerifyStandardsDialogShowsEverythingWhole) {
  CKtVerifyStandards d(nullptr);
  d.setErrorInfoList(entries);
  d.show();
  QTest::qWait(20);
  Ui::CKtVerifyStandards* ui = d.form();
  expectReadable(&d, "properties-violation");
  EXPECT_EQ(withoutAccessKeys(&d).join('\n').toStdString(), "");
  EXPECT_FALSE(ui->ProgressLabel->text().isEmpty());
  QTableWidget* list = ui->ReplaceWithTableWidget;
  // Measured in the table's default row height: with rows of 30 pixels the viewport needs at least
  // 180.
  EXPECT_GE(list->viewport()->height(), 6 * list->verticalHeader()->defaultSectionSize())
      << "six candidates in view";
  // Enough of the 200 added pixels must reach the list to show more than eight rows, over 240
  // pixels with rows of 30.
  d.resize(d.width(), d.height() + 200);
  QTest::qWait(20);
  EXPECT_GT(list->viewport()->height(), 8 * list->verticalHeader()->defaultSectionSize())
      << "the list grows with the dialog";

  // Moves from entry 0 to entry 1, the name violation; the index counts from zero.
  QTest::mouseClick(ui->NextIssueButton, Qt::LeftButton);
  ASSERT_EQ(d.getCurrentIndex(), 1);
  expectReadable(&d, "name-violation-nothing-chosen");

  // A candidate the drawing lacks: the fix renames, and the preview says so first.
  int row = -1;
  // Looks the candidate up by its text, so the test does not depend on the order of the list.
  for (int r = 0; r < list->rowCount(); ++r) {
    if (list->item(r, 1)->text() == "A-ANNO-TEXT") row = r;
  }
  ASSERT_GE(row, 0);
  // An item view takes mouse events on its viewport, and visualItemRect gives viewport
  // coordinates, so the click must go there and not to the table.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                    list->visualItemRect(list->item(row, 1)).center());
  QTableWidget* preview = ui->PreviewChangesTableWidget;
  ASSERT_GE(preview->rowCount(), 2) << "the name, then the values it takes";
  EXPECT_EQ(preview->item(0, 1)->text(), "WALLS");
  EXPECT_EQ(preview->item(0, 2)->text(), "A-ANNO-TEXT");
  expectReadable(&d, "name-violation-rename");

  // The end of the walk: after the summary the dialog says what comes next.
  bool summaryReadable = false;
  // Set up before the click below, because the summary is modal: the click does not return until
  // this handler has closed it.
  onNextModal([&](QWidget* w) {
    SCOPED_TRACE("summary");
    picture(w, dir, "summary");
    summaryReadable = cutParts(w).isEmpty();
    EXPECT_EQ(cutParts(w).join('\n').toStdString(), "");
    clickButton(w, QDialogButtonBox::Close);
  });
  QTest::mouseClick(ui->NextIssueButton, Qt::LeftButton);
  // The flag starts false, so this also fails when no summary came up at all.
  EXPECT_TRUE(summaryReadable);
  // Stepping past the last of the two entries leaves no current one, which the dialog gives as -1.
  EXPECT_EQ(d.getCurrentIndex(), -1);
  EXPECT_TRUE(ui->ProgressLabel->text().isEmpty());
  EXPECT_FALSE(ui->ProblemDescLabel->text().trimmed().isEmpty()) << "not a blank dialog";
  expectReadable(&d, "walk-ended");

  // Opened on a name violation, with no candidate chosen yet: the empty preview's titles.
  OdArray<CKtVerifyStandardsInfo> names;
  // With the name violation as the only entry, the dialog opens on it directly, without the layout
  // a properties violation shown before it would leave behind.
  names.append(entries[1]);
  CKtVerifyStandards first(nullptr);
  first.setErrorInfoList(names);
  first.show();
  QTest::qWait(20);
  expectReadable(&first, "opened-on-a-name-violation");
}

TEST_P(DialogLayoutTest, TheNotificationNamesTheDrawingAndShowsEverythingWhole) {
  CKtStandardViolationMessage n(nullptr);
  n.show();
  EXPECT_TRUE(n.windowTitle().startsWith(doc->title().toQString()))
      << n.windowTitle().toStdString();
  expectReadable(&n, "notification");
  CKtVerfiyCompleteMessage summary(nullptr);
  // The counts agree with each other: 3 fixed, 4 fixed by hand and 5 ignored make the 12
  // violations.
  summary.setViolation(12);
  summary.setFixed(3);
  summary.setManualFixed(4);
  summary.setIgnored(5);
  summary.show();
  expectReadable(&summary, "summary-counts");
}

INSTANTIATE_TEST_SUITE_P(Languages, DialogLayoutTest, ::testing::Values("", "de"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                           // The empty parameter stands for English and is named "en" here, as
                           // GoogleTest does not accept an empty test name.
                           return std::string(*info.param ? info.param : "en");
                         });

}  // namespace
