// The standards configuration: the dialog's three pages driven with clicks, the command-line
// form for scripts, and the association dictionary they write.
#include "kernel/CKtDwgStandardsDialog.h"

#include "FakeStandards.h"
#include "KernelTestSupport.h"
#include "db/OdDbDictionary.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtKernelCommands.h"
#include "kernel/CKtStandardsAssociations.h"
#include "kernel/CKtSystemServices.h"
#include "support/TestData.h"
#include "ui_CKtDwgStandardsDialog.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

using kt::test::FakeManager;
using kt::test::FakePlugin;

// Each test gets a new drawing, a scratch folder with three standards files, and a fake manager
// with two plug-ins that count what the dialog does to them. The manager is installed globally, so
// TearDown must take it out again before the fixture's members are destroyed.
class DwgStandardsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    kt::test::ensureApplication();
    ktRegisterKernelCommands();
    dir = QString::fromStdString(kt::test::scratchDir("dwgstandards"));
    kt::test::useFreshSettings(dir);
    for (const char* f : {"a.dws", "b.dws", "c.dxf"}) {
      kt::test::writeFile((dir + "/" + f).toStdString(), "0\nEOF\n");
    }
    doc = GetKtSystemServices()->documentManager()->newDocument();
    db = doc->database();
    {
      // An entry of another application that must survive every rewrite.
      OdDbDictionaryPtr nod =
          OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite));
      // The record is put into the dictionary first and filled afterwards. The block around these
      // lines releases the smart pointers, and so closes the objects, before a test opens them
      // again.
      OdDbXrecordPtr other = OdDbXrecord::createObject();
      nod->setAt("OTHER_APP", other.get());
      other->setFromRbChain(OdResBuf::newRb(OdResBuf::kDxfText, "keep me").get());
    }
    // Creating the entry above has changed the drawing. The flag is cleared so that a later check
    // of isModified sees only what the dialog did.
    doc->setModified(false);
    // The order matters: the tests address the category rows by index, with Layers at 0 and Text
    // Styles at 1.
    manager.addPlugin(&layers);
    manager.addPlugin(&styles);
    SetKtStandardManager(&manager);
  }
  void TearDown() override {
    SetKtStandardManager(nullptr);
    GetKtSystemServices()->documentManager()->closeAllDocuments();
  }

  // Runs _DWGSTANDARDS on `page` (0: no page item) and lets `drive` work the dialog.
  int runDialog(int page, const std::function<void(CKtDwgStandardsDialog*)>& drive) {
    bool driven = false;
    // The timer is set before the command starts, because evaluateCommand returns only when the
    // dialog has been closed. It fires in the dialog's own event loop and calls `drive` there.
    // `drive` has to end with ok or cancel, or the test would hang.
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<CKtDwgStandardsDialog*>(w); d && d->isVisible()) {
          driven = true;
          drive(d);
          return;
        }
      }
    });
    OdResBufPtr request = OdResBuf::newRb(OdResBuf::kRtString, "_DWGSTANDARDS");
    // With page 0 the number is left out of the chain altogether, which tests a request without a
    // page rather than one for page 0.
    if (page) request->last()->setNext(OdResBuf::newRb(OdResBuf::kRtInt16, page));
    request->last()->setNext(OdResBuf::newRb(OdResBuf::kRtNone));
    CKtSystemServices::CKtExpressionParserData data;
    data.setFlag(true);
    OdResBufPtr r = GetKtSystemServices()->evaluateCommand(&data, request.get());
    EXPECT_TRUE(driven) << "the dialog did not open";
    return r->getInt16();
  }
  // On the left edge: a check box takes clicks on its box and label only, not on the
  // whole width the layout gives it.
  static void click(QAbstractButton* b) {
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, QPoint(6, b->height() / 2));
  }
  static void ok(CKtDwgStandardsDialog* d) {
    click(d->form()->buttonBox->button(QDialogButtonBox::Ok));
  }
  static void cancel(CKtDwgStandardsDialog* d) {
    click(d->form()->buttonBox->button(QDialogButtonBox::Cancel));
  }
  QString path(const char* f) const { return dir + "/" + f; }
  // Reads the dictionary directly instead of through CKtStandardsAssociations, so that the key
  // names themselves can be checked. A dictionary that does not exist gives an empty list.
  QStringList keys() const {
    QStringList out;
    OdDbDictionaryPtr nod = OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject());
    OdDbDictionaryPtr dict = OdDbDictionary::cast(nod->getAt("AcStStandard", OdDb::kForRead));
    if (dict.isNull()) return out;
    for (const auto& e : dict->entries()) out << CKtString(e.key).toQString();
    return out;
  }
  bool otherEntryKept() const {
    OdDbDictionaryPtr nod = OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject());
    OdDbXrecordPtr x = OdDbXrecord::cast(nod->getAt("OTHER_APP", OdDb::kForRead));
    return !x.isNull() && x->rbChain()->getString() == "keep me";
  }

  QString dir;
  CKtDocument* doc = nullptr;
  OdDbDatabase* db = nullptr;
  // The plug-ins outlive the manager that holds them.
  OdStaticRxObject<FakePlugin> layers{"Layers", "{LAYERS-ID}"};
  OdStaticRxObject<FakePlugin> styles{"Text Styles", "{STYLES-ID}"};
  FakeManager manager;
  kt::test::LogCatcher log;
};

// Pages count from 1 in the request and tabs from 0 in the dialog, so page 3 opens tab 2. A
// missing page and one out of range, such as 7, both open the first tab.
TEST_F(DwgStandardsTest, OpensOnThePageOfTheRequest) {
  struct Case {
    int page;
    int tab;
  } cases[] = {{0, 0}, {1, 0}, {2, 1}, {3, 2}, {7, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.page);
    int tab = -1;
    EXPECT_EQ(runDialog(c.page, [&](CKtDwgStandardsDialog* d) {
                tab = d->form()->pages->currentIndex();
                cancel(d);
              }),
              kKtCmdCancelled);
    EXPECT_EQ(tab, c.tab);
  }
}

// The list starts as gone, a. Adding gives gone, a, b, c; moving c up gives gone, a, c, b;
// removing the first row leaves a, c, b. That order is what OK writes, under the keys 000 to 002.
TEST_F(DwgStandardsTest, FilesAreAddedMovedAndRemovedAndWrittenInListOrder) {
  // gone.dws is never created. It stands first so that the row with the missing file can be
  // compared with a good one.
  CKtStandardsAssociations::write(db, {path("gone.dws"), path("a.dws")});
  QString missingText;
  bool missingIcon = false;
  EXPECT_EQ(runDialog(1, [&](CKtDwgStandardsDialog* d) {
              QTreeWidgetItem* gone = d->form()->filesList->topLevelItem(0);
              missingText = gone->text(1);
              missingIcon = !gone->icon(0).isNull();
              EXPECT_TRUE(d->form()->filesList->topLevelItem(1)->icon(0).isNull());
              // The picker stands in for the file chooser, so the click on Add returns at once
              // with two paths and opens no second dialog.
              d->setFilePicker([&](QWidget*) { return QStringList{path("b.dws"), path("c.dxf")}; });
              click(d->form()->addButton);
              // c.dxf is selected (the last added): up once, above b.dws.
              click(d->form()->moveUpButton);
              // c.dxf is still the current row after the move, and Remove acts on the current row,
              // so the missing file has to be selected first. Afterwards a.dws is at the top, and
              // Up is disabled there.
              d->form()->filesList->setCurrentItem(d->form()->filesList->topLevelItem(0));
              click(d->form()->removeButton);
              EXPECT_FALSE(d->form()->moveUpButton->isEnabled()) << "first row selected";
              ok(d);
            }),
            kKtCmdNormal);
  EXPECT_TRUE(missingText.endsWith("(not found)")) << missingText.toStdString();
  EXPECT_TRUE(missingIcon);
  EXPECT_EQ(CKtStandardsAssociations::read(db),
            (QStringList{path("a.dws"), path("c.dxf"), path("b.dws")}));
  EXPECT_EQ(keys(), (QStringList{"000", "001", "002"}));
  EXPECT_TRUE(otherEntryKept());
  EXPECT_EQ(manager.initCalls, 1) << "the manager reads the new associations";
}

// Add opens the file chooser on a filter that shows every kind of standards file the host
// reads (binary DWS and DWG as well as DXF), and what is chosen there joins the list.
TEST_F(DwgStandardsTest, AddOffersDwsDwgAndDxfStandardsFiles) {
  kt::test::writeFile(path("d.dwg").toStdString(), "AC1015");
  QStringList patterns;
  bool chooserShown = false;
  EXPECT_EQ(runDialog(1, [&](CKtDwgStandardsDialog* d) {
              // This second timer is set before the click on Add for the same reason as in
              // runDialog: the click does not return until the chooser is closed, so the chooser
              // has to be worked from inside its own event loop.
              QTimer::singleShot(0, [&] {
                auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                if (!chooser) return;
                chooserShown = true;
                // "Name (*.a *.b)": the patterns between the brackets.
                QRegularExpressionMatch m = QRegularExpression(QStringLiteral("\\(([^)]*)\\)"))
                                                .match(chooser->selectedNameFilter());
                patterns = m.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts);
                chooser->selectFile(path("d.dwg"));
                // accept is protected in QFileDialog but public in QDialog, so the call goes
                // through the base class; being virtual, it still runs the chooser's own version.
                static_cast<QDialog*>(chooser)->accept();  // as its Open button does
              });
              click(d->form()->addButton);
              ok(d);
            }),
            kKtCmdNormal);
  ASSERT_TRUE(chooserShown) << "Add opened no file chooser";
  struct Case {
    const char* id;
    const char* file;
    bool shown;
  } cases[] = {{"ADD-dws", "office.dws", true},     {"ADD-dwg", "office.dwg", true},
               {"ADD-dxf", "office.dxf", true},     {"ADD-upper-case", "OFFICE.DWS", true},
               {"ADD-other-kind", "notes.txt", false}, {"ADD-backup", "office.bak", false}};
  for (const Case& c : cases) {
    // QDir::match applies the wildcards without regard to case, so OFFICE.DWS passes with a
    // lower-case pattern.
    EXPECT_EQ(c.shown, QDir::match(patterns, QString::fromLatin1(c.file)))
        << c.id << " with " << patterns.join(' ').toStdString();
  }
  EXPECT_EQ(CKtStandardsAssociations::read(db), (QStringList{path("d.dwg")}));
}

// Something is changed on each of the three pages before Cancel, so a page that wrote its changes
// at once instead of on OK would be noticed in the drawing, the plug-ins or the settings.
TEST_F(DwgStandardsTest, CancelChangesNothing) {
  CKtStandardsAssociations::write(db, {path("a.dws")});
  // Writing the association has marked the drawing as modified; without this the check further
  // down would fail whatever the dialog did.
  doc->setModified(false);
  EXPECT_EQ(runDialog(1, [&](CKtDwgStandardsDialog* d) {
              d->addFiles({path("b.dws")});
              click(d->form()->removeButton);
              d->form()->pages->setCurrentIndex(1);
              d->form()->categoriesList->topLevelItem(0)->setCheckState(0, Qt::Unchecked);
              d->form()->pages->setCurrentIndex(2);
              click(d->form()->automaticFixCheck);
              click(d->form()->notifyCheck);
              cancel(d);
            }),
            kKtCmdCancelled);
  EXPECT_EQ(CKtStandardsAssociations::read(db), QStringList{path("a.dws")});
  EXPECT_FALSE(doc->isModified());
  EXPECT_TRUE(layers.Enabled());
  // A count of 0 says more than Enabled above: the plug-in was not switched off and on again in
  // between.
  EXPECT_EQ(layers.enableCalls, 0);
  EXPECT_FALSE(GetKtSystemServices()->standardsSettings()->automaticFix());
  EXPECT_EQ(manager.initCalls, 0);
}

TEST_F(DwgStandardsTest, CategoriesDriveThePluginsAndAreRemembered) {
  CKtStandardsSettings* settings = GetKtSystemServices()->standardsSettings();
  QStringList shown;
  runDialog(2, [&](CKtDwgStandardsDialog* d) {
    QTreeWidget* list = d->form()->categoriesList;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
      shown << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
    }
    EXPECT_FALSE(d->form()->noCategoriesLabel->isVisible());
    // Only the second row is changed. On OK its plug-in is switched off and the choice is stored
    // under its class id, while the first plug-in gets no call at all.
    list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
    ok(d);
  });
  EXPECT_EQ(shown, (QStringList{"Layers|Checks Layers", "Text Styles|Checks Text Styles"}));
  EXPECT_FALSE(styles.Enabled());
  EXPECT_EQ(layers.enableCalls, 0) << "an unchanged category is left alone";
  EXPECT_FALSE(settings->categoryEnabled(CKtString("{STYLES-ID}")));
  EXPECT_TRUE(settings->categoryEnabled(CKtString("{LAYERS-ID}")));
  EXPECT_EQ(doc->isModified(), false) << "categories are no part of the drawing";
}

// The options have two homes. The preferred file, the automatic fix and the display of ignored
// problems go to the settings; the notification check box goes to the system variable
// STANDARDSVIOLATION of this drawing, 0 for off and 1 for on.
TEST_F(DwgStandardsTest, OptionsGoToTheSettingsAndTheNotificationSwitchToTheDrawing) {
  CKtStandardsAssociations::write(db, {path("a.dws"), path("b.dws")});
  QStringList choices;
  runDialog(3, [&](CKtDwgStandardsDialog* d) {
    QComboBox* combo = d->form()->preferredCombo;
    for (int i = 0; i < combo->count(); ++i) choices << combo->itemData(i).toString();
    EXPECT_EQ(combo->currentIndex(), 0) << "None until a file is preferred";
    EXPECT_TRUE(d->form()->notifyCheck->isChecked());
    // Row 0 is None and the associated files follow in order, so row 2 is b.dws.
    combo->setCurrentIndex(2);
    click(d->form()->automaticFixCheck);
    click(d->form()->showIgnoredCheck);
    click(d->form()->notifyCheck);
    ok(d);
  });
  EXPECT_EQ(choices, (QStringList{"None", path("a.dws"), path("b.dws")}));
  CKtStandardsSettings* settings = GetKtSystemServices()->standardsSettings();
  EXPECT_EQ(settings->preferredStandardsFile().toQString(), path("b.dws"));
  EXPECT_TRUE(settings->automaticFix());
  EXPECT_TRUE(settings->showIgnoredProblems());
  EXPECT_EQ(db->getSysVar("STANDARDSVIOLATION")->getInt16(), 0);
  EXPECT_EQ(manager.initCalls, 1) << "a new preferred file changes the manager's order";

  // Back on, and a preference of other drawings stays selectable.
  settings->setPreferredStandardsFile(CKtString(path("c.dxf")));
  runDialog(3, [&](CKtDwgStandardsDialog* d) {
    EXPECT_EQ(d->form()->preferredCombo->currentData().toString(), path("c.dxf"));
    click(d->form()->notifyCheck);
    ok(d);
  });
  EXPECT_EQ(db->getSysVar("STANDARDSVIOLATION")->getInt16(), 1);
  EXPECT_EQ(settings->preferredStandardsFile().toQString(), path("c.dxf"));
}

// The check file: the setting names it, "None" turns the rules off, and unset the one beside
// the standards files applies; the page says which file that is for this drawing.
TEST_F(DwgStandardsTest, TheCheckFileIsChosenOnTheOptionsPageAndSaysWhichApplies) {
  kt::test::writeFile(path("b.ini").toStdString(), "[Layers]\n");
  CKtStandardsAssociations::write(db, {path("a.dws"), path("b.dws")});
  CKtStandardsSettings* settings = GetKtSystemServices()->standardsSettings();
  const QString chosen = path("office.ini");
  // office.ini lies in the same folder as the standards files but shares its base name with
  // neither a.dws nor b.dws. It applies only when the setting names it; b.ini is the one found for
  // b.dws.
  kt::test::writeFile(chosen.toStdString(), "[Layers]\n");
  struct Case {
    const char* id;
    QString before;  // the setting when the dialog opens
    std::function<void(CKtDwgStandardsDialog*)> act;
    QString inUse;   // what the page says then
    QString after;   // the setting after OK
    int inits;       // the manager told of a change
  } cases[] = {
      {"CHECKFILE-beside-the-standards", QString(), [](CKtDwgStandardsDialog*) {},
       "Applies to this drawing: " + path("b.ini"), QString(), 0},
      {"CHECKFILE-browsed",
       QString(),
       [&](CKtDwgStandardsDialog* d) {
         d->setCheckFilePicker([&](QWidget*) { return chosen; });
         click(d->form()->checkFileBrowse);
       },
       "Applies to this drawing: " + chosen, chosen, 1},
      {"CHECKFILE-none",
       chosen,
       [](CKtDwgStandardsDialog* d) { click(d->form()->noRulesCheck); },
       "No office rules are applied.", "None", 1},
      {"CHECKFILE-missing",
       "None",
       [&](CKtDwgStandardsDialog* d) {
         click(d->form()->noRulesCheck);
         d->form()->checkFileEdit->setText(path("gone.ini"));
       },
       "The check file " + path("gone.ini") + " does not exist.", path("gone.ini"), 1},
      {"CHECKFILE-back-to-beside",
       chosen,
       [](CKtDwgStandardsDialog* d) { d->form()->checkFileEdit->clear(); },
       "Applies to this drawing: " + path("b.ini"), QString(), 1},
  };
  // Each case sets the stored value, opens the dialog, acts and presses OK. The manager is told
  // only if the value has changed, so the first case, which does nothing, expects 0 calls.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    settings->setCheckFile(CKtString(c.before));
    manager.initCalls = 0;
    QString inUse;
    bool editable = false;
    runDialog(3, [&](CKtDwgStandardsDialog* d) {
      c.act(d);
      // The text is read before OK, so it has to follow the edit at once and not only after the
      // setting is stored.
      inUse = d->form()->checkFileInUse->text();
      editable = d->form()->checkFileEdit->isEnabled();
      ok(d);
    });
    EXPECT_EQ(inUse, c.inUse);
    // The path can be typed unless the rules are turned off. That is why the missing-file case,
    // which starts from "None", clicks the check box before it sets the text.
    EXPECT_EQ(editable, c.after != "None");
    EXPECT_EQ(settings->checkFile().toQString(), c.after);
    EXPECT_EQ(manager.initCalls, c.inits);
  }
  // Cancel keeps the setting.
  settings->setCheckFile(CKtString(chosen));
  runDialog(3, [](CKtDwgStandardsDialog* d) {
    click(d->form()->noRulesCheck);
    cancel(d);
  });
  EXPECT_EQ(settings->checkFile().toQString(), chosen);
}

// Options may be shortened and written in any case, and an empty answer ends the command. Three
// files are added, "R", "2" removes the second by its number, and the list then shows c.dxf as
// number 2. A file can also be removed by its bare name without regard to case, as A.DWS shows.
TEST_F(DwgStandardsTest, TheCommandLineFormEditsAssociationsForScripts) {
  CKtCommandProcessor* p = CKtCommandProcessor::instance();
  EXPECT_EQ(p->run(CKtString("-DWGSTANDARDS"),
                   {"Add", path("a.dws"), "a", path("b.dws"), "ADD", path("c.dxf"), "R", "2",
                    "L", ""}),
            kKtCmdNormal);
  EXPECT_EQ(CKtStandardsAssociations::read(db), (QStringList{path("a.dws"), path("c.dxf")}));
  EXPECT_TRUE(log.contains("2. " + path("c.dxf")));
  EXPECT_EQ(p->run(CKtString("-DWGSTANDARDS"), {"Remove", "A.DWS", ""}), kKtCmdNormal);
  EXPECT_EQ(CKtStandardsAssociations::read(db), QStringList{path("c.dxf")});

  struct Case {
    const char* id;
    QStringList answers;
    int status;
    const char* logged;
  } failures[] = {
      {"missing-file",
       {"Add", "/nowhere/x.dws", ""},
       kKtCmdError,
       "Cannot find the standards file"},
      {"not-associated", {"Remove", "zz.dws", ""}, kKtCmdError, "is not associated"},
      {"bad-option", {"Frobnicate", ""}, kKtCmdError, "Invalid option keyword"},
      {"no-answer", {"Clear"}, kKtCmdCancelled, ""},
  };
  // No failure may leave a partial change. In the last case Clear is given but the closing empty
  // answer is missing, so the command is cancelled and the association stays: edits reach the
  // drawing only when the command is ended properly.
  for (const Case& c : failures) {
    SCOPED_TRACE(c.id);
    log.clear();
    EXPECT_EQ(p->run(CKtString("-DWGSTANDARDS"), c.answers), c.status);
    EXPECT_TRUE(log.contains(c.logged)) << log.all().toStdString();
    EXPECT_EQ(CKtStandardsAssociations::read(db), QStringList{path("c.dxf")}) << "unchanged";
  }
  EXPECT_EQ(p->run(CKtString("-DWGSTANDARDS"), {"C", ""}), kKtCmdNormal);
  EXPECT_TRUE(keys().isEmpty());
  EXPECT_TRUE(otherEntryKept());
}

// The entries are added as B, A, C, D, but only B and D hold text. A holds a number and C is a
// dictionary instead of a record; both are skipped without spoiling the rest. The Windows path
// comes back just as it was stored.
TEST_F(DwgStandardsTest, ReadingSkipsWhatIsNoPathAndKeysSortInAssociationOrder) {
  OdDbDictionaryPtr nod =
      OdDbDictionary::cast(db->getNamedObjectsDictionaryId().openObject(OdDb::kForWrite));
  OdDbDictionaryPtr dict = OdDbDictionary::createObject();
  nod->setAt("AcStStandard", dict.get());
  OdDbXrecordPtr good = OdDbXrecord::createObject();
  dict->setAt("B", good.get());
  good->setFromRbChain(OdResBuf::newRb(OdResBuf::kDxfText, "C:\\std\\b.dws").get());
  OdDbXrecordPtr number = OdDbXrecord::createObject();
  dict->setAt("A", number.get());
  number->setFromRbChain(OdResBuf::newRb(OdResBuf::kDxfInt32, 5).get());
  OdDbDictionaryPtr notXrecord = OdDbDictionary::createObject();
  dict->setAt("C", notXrecord.get());
  OdDbXrecordPtr later = OdDbXrecord::createObject();
  dict->setAt("D", later.get());
  later->setFromRbChain(OdResBuf::newRb(OdResBuf::kDxfText, "/std/d.dws").get());
  // All objects are released, and so closed, before the read below opens them; they are still open
  // for writing up to here.
  good.release();
  number.release();
  notXrecord.release();
  later.release();
  dict.release();
  nod.release();
  EXPECT_EQ(CKtStandardsAssociations::read(db), (QStringList{"C:\\std\\b.dws", "/std/d.dws"}));

  // The width of a key depends on the number of files, with three digits at least. For 1000 files
  // the last index is 999 and three digits suffice; for 1001 all keys get four, since as text
  // "1000" would sort before "101".
  EXPECT_EQ(CKtStandardsAssociations::keyOf(0, 1), "000");
  EXPECT_EQ(CKtStandardsAssociations::keyOf(999, 1000), "999");
  EXPECT_EQ(CKtStandardsAssociations::keyOf(5, 1001), "0005");
  QStringList many;
  for (int i = 0; i < 1001; ++i) many << QStringLiteral("/std/%1.dws").arg(i);
  CKtStandardsAssociations::write(db, many);
  EXPECT_EQ(CKtStandardsAssociations::read(db), many) << "order survives four-digit keys";
}

// No driver is waiting in this test, so a dialog that did open would block it. Both runs have to
// be refused with an error before that point, the first because a script is running, the second
// because no drawing is open.
TEST_F(DwgStandardsTest, TheDialogRefusesToRunInAScriptOrWithoutADrawing) {
  std::string script = dir.toStdString() + "/dialog.scr";
  kt::test::writeFile(script, "_DWGSTANDARDS\n");
  EXPECT_EQ(CKtCommandProcessor::instance()->run(CKtString("SCRIPT"), {script.c_str()}),
            kKtCmdError);
  EXPECT_TRUE(log.contains("scripts use -DWGSTANDARDS"));
  GetKtSystemServices()->documentManager()->closeAllDocuments();
  EXPECT_EQ(CKtCommandProcessor::instance()->run(CKtString("DWGSTANDARDS")), kKtCmdError);
  EXPECT_TRUE(log.contains("No drawing is open"));
}

}  // namespace
