// Host services: the drawing reader, the file search order, settings, linetypes, the login
// name, annotative flags and the standards records.
#include "kernel/CKtDialog.h"
#include "kernel/CKtHelpWindow.h"
#include "kernel/CKtTranslations.h"
#include "kernel/CKtSystemServices.h"

#include "KernelTestSupport.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbTextStyleTableRecord.h"
#include "db/OdError.h"
#include "kernel/CKtStdsError.h"
#include "kernel/CKtStdsFix.h"
#include "kernel/CKtUtils.h"
#include "support/TestData.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QSettings>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <QCoreApplication>
#include <QTextBrowser>

#include <pwd.h>
#include <unistd.h>

namespace {

using kt::test::scratchDir;
using kt::test::sourcePath;
using kt::test::writeFile;

// Gives the bytes of the sample office drawing. The tests use them whole as a readable DXF and cut
// to 300 bytes as a broken one, so the sample must stay longer than that.
std::string minimalDxf() {
  return kt::test::readFile(sourcePath("data/samples/office-drawing.dxf"));
}

// Shows that content, not the file name, decides: DXF text under .dws opens, while each refused
// case is written under .dwg. A refusal is a null database plus a log line that names the file.
TEST(CKtSystemServicesTest, ReadsDxfWhateverTheExtensionAndRefusesBinaryDrawings) {
  kt::test::LogCatcher log;
  CKtSystemServices* services = GetKtSystemServices();
  std::string dir = scratchDir("services-read");
  writeFile(dir + "/standards.dws", minimalDxf());
  EXPECT_FALSE(services->readFile(CKtString((dir + "/standards.dws").c_str())).isNull());

  struct Case {
    const char* id;
    // The two binary cases pass their length (12 and 22) to std::string, because a plain C string
    // would end at the first zero byte and lose the rest.
    std::string bytes;
    const char* logged;
  } refused[] = {
      {"dwg", std::string("AC1032\0\0\0\0\x1f\x8b", 12), "must be saved as DXF"},
      {"binary-dxf", std::string("Drawing Binary DXF\r\n\x1a\0", 22), "must be saved as DXF"},
      {"not-a-drawing", "hello\n", "Cannot open"},
      // Any file of the machine a path in a drawing names: nothing of it reaches the log.
      {"passwd-file", "root:x:0:0:hunter2:/root:/bin/sh\n", "this is not a drawing"},
      {"cut-dxf", minimalDxf().substr(0, 300), "Cannot open"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.id);
    // Without clearing here, a message left by the case before could satisfy this case's check.
    log.clear();
    std::string file = dir + "/" + c.id + ".dwg";
    writeFile(file, c.bytes);
    EXPECT_TRUE(services->readFile(CKtString(file.c_str())).isNull());
    EXPECT_TRUE(log.contains(c.logged)) << log.all().toStdString();
    EXPECT_TRUE(log.contains(QString::fromStdString(file))) << "the message names the file";
    EXPECT_FALSE(log.contains("hunter2")) << log.all().toStdString();
  }
  log.clear();
  EXPECT_TRUE(services->readFile(CKtString((dir + "/absent.dxf").c_str())).isNull());
  EXPECT_TRUE(log.contains("no such file"));
  // A pipe nobody writes to, a device: refused at once, not waited for or read for ever.
  const std::string fifo = dir + "/standards-pipe.dws";
  ::unlink(fifo.c_str());
  // mkfifo fails when the path already exists, hence the unlink before it. The loop below needs
  // the pipe, so a failure ends the test here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening a pipe for reading blocks until a writer comes, and /dev/zero has no end, so a reader
  // that skipped the file type check would hang this test instead of failing it.
  for (const std::string& path : {fifo, std::string("/dev/zero")}) {
    SCOPED_TRACE(path);
    log.clear();
    EXPECT_TRUE(services->readFile(CKtString(path.c_str())).isNull());
    EXPECT_TRUE(log.contains("it is a folder, a device or a pipe, not a drawing"))
        << log.all().toStdString();
  }
}

// Holds nest like a counter. The inner release returns an empty list and leaves the failures in
// place; the outer one returns them in the order they first occurred. Here four reads of two files
// give two entries: the dwg, then the cut DXF.
TEST(CKtSystemServicesTest, HeldReadFailuresAreKeptOncePerFileUntilTheOutermostRelease) {
  kt::test::LogCatcher log;
  CKtSystemServices* services = GetKtSystemServices();
  std::string dir = scratchDir("services-held");
  std::string dwg = dir + "/office.dwg", cut = dir + "/cut.dxf";
  writeFile(dwg, std::string("AC1032\0\0\0\0\x1f\x8b", 12));
  writeFile(cut, minimalDxf().substr(0, 300));
  auto read = [&](const std::string& f) { services->readFile(CKtString(f.c_str())); };
  services->holdReadFailures();
  read(dwg);
  services->holdReadFailures();  // a nested hold: its release hands nothing over
  read(cut);
  read(dwg);  // the same file again, by another reader
  EXPECT_TRUE(services->releaseReadFailures().empty());
  // Still inside the outer hold, so this third failing read of the test's files must neither reach
  // the log nor add a second entry for the cut file.
  read(cut);
  EXPECT_TRUE(log.lines().isEmpty()) << log.all().toStdString();
  std::vector<CKtSystemServices::ReadFailure> held = services->releaseReadFailures();
  ASSERT_EQ(2u, held.size());
  EXPECT_EQ(QString::fromStdString(dwg), held[0].path);
  EXPECT_TRUE(held[0].text.contains("must be saved as DXF")) << held[0].text.toStdString();
  EXPECT_TRUE(held[0].text.contains(QString::fromStdString(dwg)));
  EXPECT_EQ(QString::fromStdString(cut), held[1].path);
  // Released, failures go to the log again, and nothing is left over for the next hold.
  read(dwg);
  EXPECT_TRUE(log.contains("must be saved as DXF"));
  // This hold sees no read at all, so its empty list shows that the earlier release and the logged
  // failure left nothing behind.
  services->holdReadFailures();
  EXPECT_TRUE(services->releaseReadFailures().empty());
  EXPECT_TRUE(services->releaseReadFailures().empty());  // one release too many does nothing
}

// The same file name in the drawing's folder, a support folder and the data folder.
class FileSearchTest : public ::testing::Test {
 protected:
  // The settings path is switched to the scratch folder before the support folders are stored. The
  // database is read from drawing/plan.dxf rather than created in memory, which gives the search a
  // drawing folder to look in.
  void SetUp() override {
    dir = QString::fromStdString(scratchDir("services-search"));
    kt::test::useFreshSettings(dir);
    QDir(dir).mkpath("drawing");
    QDir(dir).mkpath("support1");
    QDir(dir).mkpath("support2");
    writeFile((dir + "/drawing/plan.dxf").toStdString(), minimalDxf());
    db = OdDbDatabase::readDxfFile(CKtString(dir + "/drawing/plan.dxf").toOdString());
    GetKtSystemServices()->standardsSettings()->setSupportFolders(
        {dir + "/support1", dir + "/support2"});
  }
  // Returns the folder of the hit relative to dir, or "-" for no hit: with dir "/tmp/s", a hit at
  // "/tmp/s/support1/b.lin" gives "support1". The cut relies on dir being absolute and without a
  // trailing slash, and makes sense only for hits below dir, so the data folder is checked without
  // this helper.
  QString find(const char* name) {
    CKtString path;
    if (!GetKtSystemServices()->findFile(CKtString(name), 0, db.get(), 0, path)) return "-";
    return QFileInfo(path.toQString()).absolutePath().mid(dir.size() + 1);
  }
  QString dir;
  OdDbDatabasePtr db;
};

TEST_F(FileSearchTest, LooksInTheDrawingsFolderThenSupportFoldersThenDataFolders) {
  // Each name drops one folder from the front of the order: a.lin is in all three, b.lin in the
  // two support folders, c.lin in the last. Whichever folder answers must therefore be the first
  // that has the file.
  for (const char* f : {"drawing/a.lin", "support1/a.lin", "support2/a.lin", "support1/b.lin",
                        "support2/b.lin", "support2/c.lin", "drawing/mm.lin"}) {
    writeFile((dir + "/" + f).toStdString(), "*X,x\nA,1\n");
  }
  EXPECT_EQ(find("a.lin"), "drawing");
  EXPECT_EQ(find("b.lin"), "support1");
  EXPECT_EQ(find("c.lin"), "support2");
  EXPECT_EQ(find("mm.lin"), "drawing") << "the drawing's own file comes before the host's";
  EXPECT_EQ(find("nowhere.lin"), "-");
  // The folders of such a path don't exist here, so only its last part, c.lin, is searched for,
  // and support2 alone has it.
  EXPECT_EQ(find("C:\\Office\\Std\\c.lin"), "support2") << "a path of another system";
  // A name with folders is taken as it stands when the file is there.
  EXPECT_EQ(find((dir + "/support2/a.lin").toUtf8().constData()), "support2");

  CKtString path;
  // No test folder holds inch.lin, so a hit can come only from a later place in the order. The
  // assertion guards the next check, which uses the path.
  ASSERT_TRUE(GetKtSystemServices()->findFile(CKtString("inch.lin"), 0, db.get(), 0, path));
  EXPECT_TRUE(
      GetKtSystemServices()->dataFolders().contains(QFileInfo(path.toQString()).absolutePath()));
  // The search also accepts no database. The path still holds the inch.lin hit from above, so the
  // next check proves that a failed search overwrites it.
  EXPECT_FALSE(GetKtSystemServices()->findFile(CKtString("nowhere.lin"), 0, nullptr, 0, path));
  EXPECT_EQ(path.toUtf8(), "nowhere.lin") << "not found gives the name itself";
}

TEST(CKtSystemServicesTest, HelpNamesTheInstalledPageOfItsTopicOrSaysThereIsNone) {
  CKtSystemServices* services = GetKtSystemServices();
  QString page = services->helpPage(3072);
  ASSERT_TRUE(page.endsWith("/help/verifying-drawings.md")) << page.toStdString();
  EXPECT_TRUE(QFileInfo(page).isFile());
  EXPECT_TRUE(services->helpPage(0).isEmpty()) << "a topic without a page";
  QStringList log;
  // The sink writes to a local list by reference, so it has to be removed before the list goes out
  // of scope; the services object outlives this test.
  services->setMessageSink([&](const QString& text) { log << text; });
  services->showHelp(3072, "VERIFYSTANDARDS", nullptr);
  services->showHelp(0, "PURGE", nullptr);
  services->setMessageSink(nullptr);
  EXPECT_EQ(log, QStringList({"Help on VERIFYSTANDARDS: " + page,
                              "No help is installed for PURGE (topic 0)."}));
}

TEST(CKtSystemServicesTest, TheHelpWindowShowsThePageAtTheTopicsSection) {
  kt::test::ensureApplication();
  CKtSystemServices* services = GetKtSystemServices();
  struct Row {
    const char* id;
    int topic;
    const char* heading;
  };
  for (const Row& r : {Row{"HELP-verify", 3072, "Verifying: VERIFYSTANDARDS"},
                       Row{"HELP-configure", 3070,
                           "Associating standards files: DRAWINGSTANDARDS"}}) {
    SCOPED_TRACE(r.id);
    CKtHelpWindow help(services->helpPage(r.topic), services->helpSection(r.topic));
    help.show();
    // Lets Qt deliver the pending show and layout events before the window is asked which section
    // it shows.
    QCoreApplication::processEvents();
    EXPECT_EQ(help.shownSection().toStdString(), r.heading);
    QString text = help.browser()->toPlainText();
    EXPECT_TRUE(text.contains("Live checking")) << "the page is rendered whole";
    EXPECT_FALSE(text.contains("## ")) << "as Markdown, not as its source";
  }
  // A page that can't be read still gives a window, and its text names the path.
  CKtHelpWindow missing("/nowhere/help.md", "Verifying");
  EXPECT_TRUE(missing.browser()->toPlainText().contains("/nowhere/help.md"));
}

TEST(CKtSystemServicesTest, InGermanTheHelpIsTheGermanManualAtTheGermanSection) {
  kt::test::ensureApplication();
  CKtSystemServices* services = GetKtSystemServices();
  CKtTranslations german;
  // The language has to be installed before helpPage and helpSection are called, as both answers
  // depend on it. The topics are those of the English test; only page and headings differ.
  ASSERT_GE(german.install(QStringLiteral("de")), 1);
  struct Row {
    const char* id;
    int topic;
    const char* heading;
  };
  for (const Row& r : {Row{"HELP-de-verify", 3072, "Überprüfen: VERIFYSTANDARDS"},
                       Row{"HELP-de-configure", 3070,
                           "Standarddateien zuordnen: DRAWINGSTANDARDS"}}) {
    SCOPED_TRACE(r.id);
    QString page = services->helpPage(r.topic);
    EXPECT_TRUE(page.endsWith("/help/de/verifying-drawings.md")) << page.toStdString();
    CKtHelpWindow help(page, services->helpSection(r.topic));
    help.show();
    QCoreApplication::processEvents();
    EXPECT_EQ(help.shownSection().toStdString(), r.heading);
  }
  EXPECT_EQ(services->manualPage(), services->helpPage(3072)) << "the manual is that page";
}

TEST(CKtDialogTest, ADialogOfAHiddenOwnerOpensCentredOverTheMainWindow) {
  kt::test::ensureApplication();
  QWidget main;
  main.setGeometry(300, 200, 800, 600);
  main.show();
  GetKtSystemServices()->setMainWindow(&main);
  QWidget hiddenOwner;  // a module's object that is never shown
  CKtDialog dialog(&hiddenOwner);
  dialog.resize(300, 200);
  dialog.show();
  QCoreApplication::processEvents();
  // Compares centres, frames included. Leaving frames aside, the main window's centre is near
  // (700, 500), so a 300 by 200 dialog should start near (550, 400). The tolerance of 4, summed
  // over both axes, allows for rounding.
  QPoint offset = dialog.frameGeometry().center() - main.frameGeometry().center();
  EXPECT_LE(offset.manhattanLength(), 4) << "not at the screen's corner";
  dialog.hide();
  // The main window is a local of this test, so the longer-lived services must not keep its
  // pointer.
  GetKtSystemServices()->setMainWindow(nullptr);
}

// Checks the defaults on an empty ini file, then writes through one object and reads through
// another, so the values must have passed through the file and not just through memory.
TEST(CKtStandardsSettingsTest, PersistsInTheIniFileTheEnvironmentNames) {
  QString dir = QString::fromStdString(scratchDir("services-settings"));
  QString ini = kt::test::useFreshSettings(dir);
  CKtStandardsSettings first;
  EXPECT_EQ(first.preferredStandardsFile().toUtf8(), "None");
  EXPECT_FALSE(first.automaticFix());
  EXPECT_FALSE(first.showIgnoredProblems());
  EXPECT_TRUE(first.categoryEnabled(CKtString("{any}")));

  first.setPreferredStandardsFile(CKtString("/std/office.dws"));
  first.setAutomaticFix(true);
  first.setShowIgnoredProblems(true);
  // Slashes of either kind are special in QSettings keys. Replacing them with underscores would
  // turn both ids into {A_B_C}, and the opposite values set here would then overwrite each other.
  first.setCategoryEnabled(CKtString("{A/B\\C}"), false);
  first.setCategoryEnabled(CKtString("{A_B_C}"), true);
  first.setSupportFolders({"/a", "/b"});

  ASSERT_TRUE(QFileInfo::exists(ini));
  CKtStandardsSettings second;
  EXPECT_EQ(second.preferredStandardsFile().toUtf8(), "/std/office.dws");
  EXPECT_TRUE(second.automaticFix());
  EXPECT_TRUE(second.showIgnoredProblems());
  EXPECT_FALSE(second.categoryEnabled(CKtString("{A/B\\C}")));
  EXPECT_TRUE(second.categoryEnabled(CKtString("{A_B_C}"))) << "ids must not collide";
  EXPECT_EQ(second.supportFolders(), (QStringList{"/a", "/b"}));
  // An empty name reads back as "None". The check goes through the older object, which shows that
  // it doesn't hold on to the value it wrote itself.
  second.setPreferredStandardsFile(CKtString());
  EXPECT_EQ(first.preferredStandardsFile().toUtf8(), "None");
}

TEST(CKtUtilsTest, LoadsLinetypesFromTheFileOfTheDrawingsUnits) {
  kt::test::LogCatcher log;
  kt::test::useFreshSettings(QString::fromStdString(scratchDir("utils-lin")));
  struct Case {
    const char* id;
    OdDb::MeasurementValue units;
  } cases[] = {{"inch", OdDb::kEnglish}, {"mm", OdDb::kMetric}};
  // Index 0 is the inch drawing and index 1 the metric one. A pattern 0.75 long in inches should
  // measure 19.05 in millimetres, a ratio of 25.4.
  double lengths[2] = {0, 0};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].id);
    OdDbDatabasePtr db = OdDbDatabase::createObject();
    db->setMEASUREMENT(cases[i].units);
    EXPECT_TRUE(CKtUtils::LoadLineType(db.get(), {CKtString("DASHED"), CKtString("Continuous")}));
    OdSmartPtr<OdDbSymbolTable> table = db->getLinetypeTableId().openObject();
    OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::cast(
        table->getAt("DASHED", OdDb::kForRead));
    // Stops before a null record is used, and before a length left at 0 could reach the division
    // below.
    ASSERT_FALSE(lt.isNull());
    lengths[i] = lt->patternLength();
  }
  EXPECT_NEAR(lengths[1] / lengths[0], 25.4, 0.01) << "mm.lin scales the inch patterns";

  OdDbDatabasePtr db = OdDbDatabase::createObject();
  log.clear();
  // One unknown name makes the whole call return false and is named in the log, yet it doesn't
  // undo or prevent the loading of the others.
  EXPECT_FALSE(CKtUtils::LoadLineType(db.get(), {CKtString("DASHED"), CKtString("NO_SUCH_LT")}));
  EXPECT_TRUE(log.contains("NO_SUCH_LT")) << log.all().toStdString();
  OdSmartPtr<OdDbSymbolTable> table = db->getLinetypeTableId().openObject();
  EXPECT_TRUE(table->has("DASHED")) << "the names the file has are loaded all the same";
}

TEST(CKtUtilsTest, UserNameIsTheLoginName) {
  const passwd* pw = getpwuid(getuid());
  // getpwuid gives null when the user id has no entry in the user database, as can happen in a
  // container; the test then fails here instead of crashing on the next line.
  ASSERT_NE(pw, nullptr);
  EXPECT_EQ(CKtUtilsBase::getUserName().toUtf8(), pw->pw_name);
}

TEST(CKtUtilsTest, AnnotativeFlagsOfTextAndDimensionStylesRoundTrip) {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  OdDbObjectId ids[] = {db->getTEXTSTYLE(), db->getDIMSTYLE()};
  for (const OdDbObjectId& id : ids) {
    // Starts as true so that the false expected below proves the call wrote to it.
    bool orientation = true;
    EXPECT_FALSE(CKtObjectAnnotationContext::IsAnnotative(id, &orientation));
    EXPECT_FALSE(orientation);
    EXPECT_TRUE(CKtObjectAnnotationContext::SetAnnotative(id, true, true));
    EXPECT_TRUE(CKtObjectAnnotationContext::IsAnnotative(id, &orientation));
    EXPECT_TRUE(orientation);
    EXPECT_TRUE(CKtObjectAnnotationContext::SetAnnotative(id, false, false));
    EXPECT_FALSE(CKtObjectAnnotationContext::IsAnnotative(id, &orientation));
  }
  // A null id is answered with false by both calls, and the orientation argument may be left out.
  EXPECT_FALSE(CKtObjectAnnotationContext::IsAnnotative(OdDbObjectId()));
  EXPECT_FALSE(CKtObjectAnnotationContext::SetAnnotative(OdDbObjectId(), true, false));
}

TEST(CKtKernelResourcesTest, TheRecommendedMarkIsAnIconOfTheKernel) {
  kt::test::ensureApplication();
  QImage mark(":/images/style/checkmark.png");
  ASSERT_FALSE(mark.isNull());
  EXPECT_EQ(mark.size(), QSize(16, 16));
  EXPECT_TRUE(mark.hasAlphaChannel());
}

TEST(CKtStdsRecordsTest, ErrorsAndFixesKeepTheirPropertiesByName) {
  CKtStdsError::rxInit();
  CKtStdsFix::rxInit();
  {
    // Creation through the class descriptor needs the class to be registered, so rxInit has to
    // come first.
    CKtStdsErrorPtr error = CKtStdsError::cast(CKtStdsError::desc()->create());
    ASSERT_FALSE(error.isNull());
    error->setObjectName(CKtString("WALLS"));
    error->setErrorMessage(CKtString("Layer name is non-standard."));
    error->addProperty(CKtString("Name"), OdResBuf::newRb(OdResBuf::kRtString, "WALLS"));
    error->addProperty(CKtString("Color"), OdResBuf::newRb(OdResBuf::kRtInt16, 1));
    error->addProperty(CKtString("Color"), OdResBuf::newRb(OdResBuf::kRtInt16, 3));
    error->setIgnored(true, CKtString("alice"));
    EXPECT_EQ(error->propertyCount(), 2);
    EXPECT_EQ(error->property(CKtString("Color"))->getInt16(), 3) << "the later value wins";
    EXPECT_TRUE(error->property(CKtString("Linetype")).isNull());
    // Name was added first but Color is listed first: the properties come out sorted by name, not
    // in order of insertion.
    std::string keys;
    for (const auto& p : error->properties()) keys += p.first.toUtf8() + ";";
    EXPECT_EQ(keys, "Color;Name;");
    error->reset();
    // Both variables start with values that reset must not give back, so getIgnored has to
    // overwrite them for the checks to pass.
    bool ignored = true;
    CKtString user("x");
    error->getIgnored(ignored, user);
    EXPECT_FALSE(ignored);
    EXPECT_TRUE(user.isEmpty());
    EXPECT_EQ(error->propertyCount(), 0);
    EXPECT_EQ(error->objectName().toUtf8(), "WALLS") << "reset keeps the identity";

    CKtStdsFixPtr fix = CKtStdsFix::createObject();
    fix->setStandardsFile(CKtString("/std/a.dws"));
    fix->addProperty(CKtString("Name"), OdResBuf::newRb(OdResBuf::kRtString, "A-WALL"));
    EXPECT_EQ(fix->property(CKtString("Name"))->getString(), "A-WALL");
    EXPECT_TRUE(CKtStdsError::cast(fix.get()).isNull()) << "a fix is no error";
  }
  // The classes are unregistered only after the block above has released its smart pointers, so no
  // object outlives its class description.
  CKtStdsFix::rxUninit();
  CKtStdsError::rxUninit();
}

}  // namespace
