// Renders the verification dialogs to PNG files for the documentation:
//   kt_dialog_screenshots OUTDIR
// (run it under a display, e.g. xvfb-run, so that fonts and styles are the real ones).
#include "KtStandards/CKtStdsManagerImpl.h"
#include "KtStandards/dialogs/CKtVerfiyCompleteMessage.h"
#include "KtStandards/dialogs/CKtStandardViolationMessage.h"
#include "KtStandards/dialogs/CKtStandardsPrompts.h"
#include "KtStandards/dialogs/CKtVerifyStandards.h"
#include "kernel/CKtHelpWindow.h"
#include "kernel/CKtSystemServices.h"
#include "kernel/CKtTranslations.h"
#include "support/ModuleHarness.h"
#include "support/StandardsFixtures.h"
#include "ui_CKtVerifyStandards.h"

#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <cstdio>

using namespace kt::test;

namespace {
// The wait of 100 ms keeps the event loop running, so that a widget just shown, or changed by a
// click, is laid out and painted before it is grabbed. A failed save is printed to stderr and the
// run goes on to the next picture.
void shoot(QWidget* w, const QString& path) {
  QTest::qWait(100);
  if (!w->grab().save(path)) std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
  else std::printf("%s\n", qPrintable(path));
}
}  // namespace

// Each picture comes from real dialog classes: the verification dialog is fed by a check of a
// small drawing built here, while the summary, the notification and the prompts are filled or
// shown directly. The inner blocks destroy one group of windows before the next is shown.
int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // KTCAD_LANG=de renders the German dialogs.
  CKtTranslations translations;
  // Done before the first dialog is built, because texts looked up during construction would
  // otherwise stay in the source language.
  translations.installForUser();
  QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("docs/images");
  QDir().mkpath(out);
  std::string dir = QDir::tempPath().toStdString() + "/kt-dialog-shots";
  // Clears what an earlier run left, so that settings and the standards file start from an empty
  // directory.
  QDir(QString::fromStdString(dir)).removeRecursively();
  QDir().mkpath(QString::fromStdString(dir));
  useFreshSettings(dir);
  int status = 0;
  {
    // The module has to outlive the documents, the dialogs and the collected entries, hence the
    // enclosing block.
    LoadedModule module;
    std::string standards = saveStandards(dir, "office-standards.dxf",
                                          {{"A-WALL", 1, "Continuous", 50},
                                           {"A-DOOR", 3, "Continuous", 25},
                                           {"A-ANNO-TEXT", 7, "Continuous", 18},
                                           {"S-GRID", 8, "CENTER", 13}});
    // A-WALL has a namesake in the standards but other values (5, DASHED, 35 against 1,
    // Continuous, 50), which gives the properties violation. TEXT has no namesake there, which
    // gives the name violation.
    OdDbDatabasePtr db = makeDrawing({{"A-WALL", 5, "DASHED", 35}, {"TEXT", 7}});
    associate(db, {standards});
    CKtDocument* doc = openDocument(db);
    OdArray<CKtVerifyStandardsInfo> entries;
    auto* manager = dynamic_cast<CKtStdsManagerImpl*>(GetKtStandardManager());
    manager->collectViolations(doc->database(), {}, entries);
    {
      CKtVerifyStandards dialog(nullptr);
      dialog.setErrorInfoList(entries);
      dialog.show();
      shoot(&dialog, out + "/verify-properties-violation.png");
      // Moves from the first violation to the second, so the two picture names rely on the
      // properties violation coming first in the list.
      dialog.clickedNext();
      shoot(&dialog, out + "/verify-name-violation.png");
      // A candidate the drawing lacks: the preview shows the rename first.
      QTableWidget* list = dialog.form()->ReplaceWithTableWidget;
      // Rows are searched by the name in column 1, so the picture does not depend on the order of
      // the candidates.
      for (int r = 0; r < list->rowCount(); ++r) {
        if (list->item(r, 1)->text() == QLatin1String("A-ANNO-TEXT")) list->selectRow(r);
      }
      shoot(&dialog, out + "/verify-rename-preview.png");
      // Armed before the walk goes on: a modal summary runs its own event loop, and the click that
      // opens it would not return until something closes it. Index -1 then marks the end of the
      // walk.
      onNextModal([](QWidget* summary) { clickButton(summary, QDialogButtonBox::Close); });
      while (dialog.getCurrentIndex() != -1) dialog.clickedNext();
      shoot(&dialog, out + "/verify-walk-ended.png");
    }
    {
      CKtVerfiyCompleteMessage summary(nullptr);
      // The counts agree with each other: 3 fixed, 1 fixed by hand and 1 ignored make up the 5
      // violations.
      summary.setViolation(5);
      summary.setFixed(3);
      summary.setManualFixed(1);
      summary.setIgnored(1);
      summary.show();
      shoot(&summary, out + "/verification-summary.png");
    }
    {
      CKtStandardViolationMessage notification(nullptr);
      notification.show();
      shoot(&notification, out + "/live-check-notification.png");
    }
    {
      CKtMissingStandardsFileDlg missing(nullptr);
      missing.show();
      shoot(&missing, out + "/prompt-missing-standards-file.png");
      CKtNoStandardsFileDlg none(nullptr);
      none.show();
      shoot(&none, out + "/prompt-no-standards-file.png");
      CKtNoDwgCategoriesSelectedDlg categories(nullptr);
      categories.show();
      shoot(&categories, out + "/prompt-no-categories.png");
    }
    {
      CKtSystemServices* services = GetKtSystemServices();
      CKtHelpWindow help(services->helpPage(3072), services->helpSection(3072));
      // Both parts are looked up under the contexts of the classes named, so the title follows the
      // installed language.
      help.setWindowTitle(QCoreApplication::translate("CKtSystemServices", "Help on %1")
                              .arg(QCoreApplication::translate("CKtVerifyStandards",
                                                               "Verify Standards")));
      help.show();
      shoot(&help, out + "/help-window.png");
    }
    // Drops the references to violations and closes the drawing while the module is still loaded.
    entries.clear();
    closeAllDocuments();
  }
  return status;
}
