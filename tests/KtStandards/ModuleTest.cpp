// The module through its entry points: start, stop, document events, associations, the pass.
#include "KtStandards/CKtStdsManagerImpl.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbLayerTableRecord.h"
#include "kernel/CKtSystemServices.h"
#include "support/ModuleHarness.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>

using namespace kt::test;

extern "C" {
// These prototypes are written out by hand and must match the module's definitions exactly. With C
// linkage the parameter types are not part of the symbol, so a mismatch would still link and fail
// only at run time.
OdRxModule* odrxCreateModuleObject(void* sysData, const OdString& moduleName);
void odrxGetAPIVersion(int& major, int& minor, int& majorBuild, int& minorBuild);
void deleteModuleObject();
}

namespace {

// False also when there is no manager, so a test expecting false should check separately that the
// module is running.
bool attached(CKtDocument* doc) {
  return manager() && doc->database()->hasReactor(manager()->databaseReactorObject());
}

class ModuleTest : public ::testing::Test {
 protected:
  // The scratch folder carries the running test's name, which keeps the files of one test apart
  // from those of another. The folder must exist before the settings and the standards file are
  // placed in it.
  void SetUp() override {
    ensureApplication();
    dir = scratchDir(std::string("module-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    useFreshSettings(dir);
    standards = saveStandards(dir, "office.dxf", {{"A", 1}});
  }
  // Runs even when an ASSERT has ended the test early. The locals of the test body are destroyed
  // before this, so a LoadedModule has already stopped by the time the documents close.
  void TearDown() override { closeAllDocuments(); }

  // Layer A agrees with office.dxf in name and colour, while B has no namesake there. The
  // association is stored before any document is opened on the drawing, so the open event can
  // already read it.
  OdDbDatabasePtr drawingWithAssociation() {
    OdDbDatabasePtr db = makeDrawing({{"A", 1}, {"B", 2}});
    associate(db, {standards});
    return db;
  }

  std::string dir;
  std::string standards;
};

}  // namespace

TEST_F(ModuleTest, ReportsItsInterfaceVersion) {
  int v[4] = {0, 0, 0, 0};
  odrxGetAPIVersion(v[0], v[1], v[2], v[3]);
  // Comparing all four numbers as one vector makes a failure print the whole version.
  EXPECT_EQ((std::vector<int>{4, 1, 1, 0}), std::vector<int>(v, v + 4));
}

// While the object exists, a second create call returns it and ignores its own arguments: the data
// stays 0x1 and the name stays "KtStandards", not "Other".
TEST_F(ModuleTest, ModuleObjectIsASingletonUntilDeleted) {
  OdRxModule* a = odrxCreateModuleObject(reinterpret_cast<void*>(0x1), "KtStandards");
  OdRxModule* b = odrxCreateModuleObject(reinterpret_cast<void*>(0x2), "Other");
  EXPECT_EQ(a, b);
  EXPECT_EQ(reinterpret_cast<void*>(0x1), a->sysData());
  EXPECT_EQ(OdString("KtStandards"), a->moduleName());
  a->deleteModule();
  deleteModuleObject();
  OdRxModule* c = odrxCreateModuleObject(nullptr, "KtStandards");
  // A new object may get the old one's address, so comparing pointers would prove nothing. The
  // null data, where the first object held 0x1, shows that the old one is gone.
  EXPECT_EQ(nullptr, c->sysData());
  // Without this the object would stay behind, and a later create call in the same process would
  // get it with these arguments.
  c->deleteModule();
}

TEST_F(ModuleTest, StartWithoutDrawingThenOpenOne) {
  // The module runs for the lifetime of this object, so it is started here while no document is
  // open.
  LoadedModule m;
  ASSERT_NE(nullptr, manager());
  for (const char* name : {"DRAWINGSTANDARDS", "VERIFYSTANDARDS", "_INTERSTATEVERIFY"}) {
    EXPECT_FALSE(odedRegCmds()->lookupCmd(name).isNull()) << name;
  }
  std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
  manager()->getPluginList(plugins);
  // The checks below dereference the first and second list entries, so a shorter list has to end
  // the test here.
  ASSERT_GE(plugins.size(), 2u);
  // Registry order is the order of every pass.
  EXPECT_EQ("Dimension Styles", plugins.front()->Name().toUtf8());
  EXPECT_EQ("Layers", (*std::next(plugins.begin()))->Name().toUtf8());
  EXPECT_EQ("Text Styles", plugins.back()->Name().toUtf8()) << "registered last";
  CKtDocument* doc = openDocument(drawingWithAssociation());
  // DocumentBecameCurrent read the associations and attached the reactor.
  EXPECT_TRUE(attached(doc));
  // One stored association gives exactly one resolved path, and the test itself has not called
  // init.
  EXPECT_EQ(1u, manager()->getDwsPathArray().size());
}

TEST_F(ModuleTest, StartWithDrawingAlreadyOpenAttachesAtOnce) {
  // The document is opened before the module starts, so no open event reaches the module. Start
  // has to look for the current document itself.
  CKtDocument* doc = openDocument(drawingWithAssociation());
  LoadedModule m;
  EXPECT_TRUE(attached(doc));
}

TEST_F(ModuleTest, StopRemovesCommandsManagerAndReactors) {
  CKtDocument* doc = openDocument(drawingWithAssociation());
  const OdDbDatabaseReactor* reactor = nullptr;
  {
    // The inner scope stops the module while the document stays open, which is the state the
    // checks after the block need.
    LoadedModule m;
    ASSERT_TRUE(attached(doc));
    // Kept only to be compared by address later. Once the block ends the object is gone, so the
    // pointer must not be dereferenced.
    reactor = manager()->databaseReactorObject();
  }
  EXPECT_EQ(nullptr, GetKtStandardManager());
  EXPECT_TRUE(odedRegCmds()->lookupCmd("_VERIFYSTANDARDS").isNull());
  EXPECT_TRUE(odedRegCmds()->lookupCmd("_INTERSTATEVERIFY").isNull());
  // The drawing outlives the module: it must not keep a reactor into freed memory.
  EXPECT_FALSE(doc->database()->hasReactor(reactor));
}

TEST_F(ModuleTest, DocumentWithoutAssociationsHasNoReactor) {
  LoadedModule m;
  CKtDocument* doc = openDocument(makeDrawing({{"A"}}));
  EXPECT_FALSE(attached(doc));
  // A null document is answered with false. The call also needs a live manager, which the check
  // above does not prove because attached() is false without one.
  EXPECT_FALSE(manager()->init(nullptr));
}

namespace {

// One row of the table below. The field result serves twice: it is the expected return value of
// init and also whether the reactor is attached afterwards.
struct InitCase {
  const char* id;
  std::vector<std::string> stored;  // as stored; "{dir}" is the scratch folder
  std::string preferred;
  std::vector<std::string> expected;  // resolved paths, "{dir}" again
  bool result;
};

// Replaces each "{dir}", whose length is the 5 below: with dir "/tmp/x", "{dir}/b.dxf" becomes
// "/tmp/x/b.dxf". The search restarts from the beginning after each replacement, so dir itself
// must not contain "{dir}" or the loop would not end.
std::string expand(std::string s, const std::string& dir) {
  std::size_t at;
  while ((at = s.find("{dir}")) != std::string::npos) s.replace(at, 5, dir);
  return s;
}

}  // namespace

TEST_F(ModuleTest, InitResolvesAssociations) {
  LoadedModule m;
  saveStandards(dir, "b.dxf", {{"B"}});
  saveStandards(dir, "c.dxf", {{"C"}});
  // Differs from b.dxf only in case, so on a case-sensitive file system both spellings in
  // INIT-duplicate-other-case name existing files.
  saveStandards(dir, "B.DXF", {{"B"}});
  QDir().mkpath(QString::fromStdString(dir + "/drawings"));
  // This name exists only in the drawings folder, so a stored path elsewhere can be resolved only
  // by searching.
  saveStandards(dir + "/drawings", "moved.dxf", {{"M"}});
  std::string back = dir;
  // Turns the whole folder path to backslashes. Results are expected with forward slashes, so init
  // must convert them.
  std::replace(back.begin(), back.end(), '/', '\\');
  // Expected lists are in order: the preferred file first, then the others as stored. In
  // INIT-preferred-twice-once the stored list is c, b, ./b and the preference is ./b. The two
  // spellings of b count as one file, which moves to the front, giving b, c.
  const InitCase cases[] = {
      {"INIT-none", {}, "None", {}, false},
      {"INIT-duplicate-same-case", {"{dir}/b.dxf", "{dir}/b.dxf"}, "None", {"{dir}/b.dxf"}, true},
      {"INIT-duplicate-other-case", {"{dir}/b.dxf", "{dir}/B.DXF"}, "None",
       {"{dir}/b.dxf", "{dir}/B.DXF"}, true},
      {"INIT-backslashes", {back + "\\b.dxf"}, "None", {"{dir}/b.dxf"}, true},
      {"INIT-found-by-search", {"/nowhere/moved.dxf"}, "None", {"{dir}/drawings/moved.dxf"}, true},
      {"INIT-missing-dropped", {"/nowhere/gone.dxf", "{dir}/c.dxf"}, "None", {"{dir}/c.dxf"}, true},
      {"INIT-preferred-third-first", {"{dir}/b.dxf", "{dir}/c.dxf", "{dir}/office.dxf"},
       "{dir}/office.dxf", {"{dir}/office.dxf", "{dir}/b.dxf", "{dir}/c.dxf"}, true},
      {"INIT-none-any-case", {"{dir}/b.dxf", "{dir}/c.dxf"}, "nOnE", {"{dir}/b.dxf", "{dir}/c.dxf"}, true},
      // The preferred file is found like any association, and still comes first.
      {"INIT-preferred-moved-found", {"{dir}/b.dxf", "{dir}/x/moved.dxf"}, "{dir}/x/moved.dxf",
       {"{dir}/drawings/moved.dxf", "{dir}/b.dxf"}, true},
      {"INIT-preferred-backslashes", {"{dir}/b.dxf", back + "\\x\\moved.dxf"}, back + "\\x\\moved.dxf",
       {"{dir}/drawings/moved.dxf", "{dir}/b.dxf"}, true},
      {"INIT-preferred-missing-dropped", {"{dir}/b.dxf", "{dir}/x/gone.dxf"}, "{dir}/x/gone.dxf",
       {"{dir}/b.dxf"}, true},
      {"INIT-preferred-twice-once", {"{dir}/c.dxf", "{dir}/b.dxf", "{dir}/./b.dxf"}, "{dir}/./b.dxf",
       {"{dir}/b.dxf", "{dir}/c.dxf"}, true},
  };
  // All rows share one module, so init must replace the list of the row before; a leftover path
  // would show up as an extra entry.
  for (const InitCase& c : cases) {
    SCOPED_TRACE(c.id);
    // Set before the document is opened, because the open event already reads the associations.
    GetKtSystemServices()->standardsSettings()->setPreferredStandardsFile(
        CKtString(expand(c.preferred, dir).c_str()));
    OdDbDatabasePtr db = makeDrawing({{"A"}});
    // Only the name is set and nothing is saved under it. It places the drawing in the folder that
    // holds moved.dxf.
    db->setFilename(OdString(dir + "/drawings/drawing.dxf"));
    std::vector<std::string> stored;
    for (const std::string& s : c.stored) stored.push_back(expand(s, dir));
    // With nothing stored, the drawing gets no association data at all, which is the case
    // INIT-none means to test.
    if (!stored.empty()) associate(db, stored);
    CKtDocument* doc = openDocument(db);
    // The open event has already read this document, so this is a repeated call. It must rebuild
    // the list and not append to it.
    EXPECT_EQ(c.result, manager()->init(doc));
    std::vector<std::string> got;
    for (const CKtString& p : manager()->getDwsPathArray()) got.push_back(p.toUtf8());
    std::vector<std::string> want;
    for (const std::string& e : c.expected) want.push_back(expand(e, dir));
    EXPECT_EQ(want, got);
    EXPECT_EQ(c.result, attached(doc));
    // Closed within the loop so that the next row does not start with this document still open.
    GetKtSystemServices()->documentManager()->closeDocument(doc);
  }
}

namespace {

// A plug-in that records what the pass asks of it and reports one violation per id.
class FakePlugin : public CKtStdsPlugins {
 public:
  // The log is borrowed and must outlive the plug-in. Several plug-ins share one log, so it shows
  // their calls interleaved in true order.
  FakePlugin(std::string name, std::string filter, std::vector<std::string>* log)
      : m_name(std::move(name)), m_filter(std::move(filter)), m_log(log) {}
  // Reference counting does nothing because the test keeps these objects on the stack, and a
  // release that deleted them would be wrong. A smart pointer to one therefore does not keep it
  // alive.
  void addRef() const override {}
  void release() const override {}
  void Initialize(CKtStdsManager*) override {}
  void SetContext(OdArray<OdDbObjectId>, bool) override { m_log->push_back(m_name + ".SetContext"); }
  void SetupForAudit(OdSmartPtr<OdDbDatabase>, CKtString, std::vector<CKtString>,
                     std::vector<CKtString>) override {
    m_log->push_back(m_name + ".SetupForAudit");
  }
  // A single class name, which the pass compares with the ids it is given to decide whether this
  // plug-in has to run.
  std::vector<CKtString> GetObjectFilter() override { return {CKtString(m_filter.c_str())}; }
  CKtString Author() override { return {}; }
  CKtString Description() override { return {}; }
  CKtString HRef() override { return {}; }
  CKtString Name() override { return CKtString(m_name.c_str()); }
  CKtString Version() override { return CKtString(L"1.0"); }
  CKtString classId() override { return CKtString(m_name.c_str()); }
  bool Enabled() override { return enabled; }
  void setEnabled(bool on) override { enabled = on; }
  // Ignores the violation to start from and rewinds to one result. Next then produces it, so
  // GetError is valid right after Start.
  void Start(OdSmartPtr<CKtStdsError>) override {
    m_left = 1;
    Next();
  }
  // After Start the first call turns m_left from 1 to 0 and creates a violation. The second finds
  // 0, leaves the error null, and Done becomes true. Further calls stay done. Each violation is a
  // new object, so collected entries do not share one.
  void Next() override {
    m_error.release();
    if (m_left-- > 0) {
      m_error = CKtStdsError::createObject();
      m_error->setObjectName(CKtString(m_name.c_str()));
    }
  }
  bool Done() override { return m_error.isNull(); }
  void Clear() override { m_log->push_back(m_name + ".Clear"); }
  bool CheckSysvar(CKtString, bool) override { return true; }
  void FixError(OdSmartPtr<CKtStdsError>, OdSmartPtr<CKtStdsFix>, CKtString&) override {}
  void GetAllFixes(OdSmartPtr<CKtStdsError>, OdArray<OdSmartPtr<CKtStdsFix>>&, int&) override {}
  OdSmartPtr<CKtStdsError> GetError() override { return m_error; }
  void GetPropertyDiffs(OdSmartPtr<CKtStdsError>, OdSmartPtr<CKtStdsFix>, std::vector<CKtString>&,
                        OdArray<OdSmartPtr<OdResBuf>>&, OdArray<OdSmartPtr<OdResBuf>>&,
                        std::vector<CKtString>&) override {}
  OdSmartPtr<CKtStdsFix> GetRecommendedFix(OdSmartPtr<CKtStdsError>) override { return {}; }
  void UpdateStatus(OdSmartPtr<CKtStdsError>) override {}
  bool enabled = true;

 private:
  std::string m_name, m_filter;
  std::vector<std::string>* m_log;
  OdSmartPtr<CKtStdsError> m_error;
  int m_left = 0;
};

}  // namespace

TEST_F(ModuleTest, PassVisitsPluginsInRegistryOrderAndSkipsDisabledOnes) {
  LoadedModule m;
  std::list<OdSmartPtr<CKtStdsPlugins>> real;
  manager()->getPluginList(real);
  // Removes the real plug-ins so that only the fakes answer. The loop walks the test's own list,
  // which removal from the manager does not disturb.
  for (const auto& p : real) manager()->removePlugin(p);
  std::vector<std::string> log;
  FakePlugin dims("Dims", "DIMSTYLE", &log), layers("Layers", "LAYER", &log),
      lines("Lines", "LTYPE", &log), texts("Texts", "STYLE", &log);
  for (FakePlugin* p : {&dims, &layers, &lines, &texts}) manager()->addPlugin(p);
  // A disabled plug-in must leave no trace in the log, not even a Clear.
  lines.enabled = false;
  CKtDocument* doc = openDocument(drawingWithAssociation());
  ASSERT_TRUE(manager()->init(doc));
  OdArray<CKtVerifyStandardsInfo> entries;
  // An empty id array means the whole drawing, so every enabled plug-in runs whatever its filter.
  EXPECT_EQ(CKtPassResult::Ran, manager()->collectViolations(doc->database(), {}, entries));
  EXPECT_EQ((std::vector<std::string>{"Dims.Clear", "Dims.SetContext", "Dims.SetupForAudit",
                                      "Layers.Clear", "Layers.SetContext", "Layers.SetupForAudit",
                                      "Texts.Clear", "Texts.SetContext", "Texts.SetupForAudit"}),
            log);
  // The log proves the order of calls; this proves that the collected violations come out in the
  // same order.
  std::vector<std::string> order;
  for (const auto& e : entries) order.push_back(e.getError()->objectName().toUtf8());
  EXPECT_EQ((std::vector<std::string>{"Dims", "Layers", "Texts"}), order);
  // With ids of layers only, the other plug-ins are not run at all.
  log.clear();
  entries.clear();
  OdArray<OdDbObjectId> ids;
  ids.append(layerId(doc->database(), "A"));
  EXPECT_EQ(CKtPassResult::Ran, manager()->collectViolations(doc->database(), ids, entries));
  EXPECT_EQ((std::vector<std::string>{"Layers.Clear", "Layers.SetContext", "Layers.SetupForAudit"}), log);
  // A live check with STANDARDSVIOLATION 0 stops before collecting anything.
  doc->database()->setSysVar("STANDARDSVIOLATION", OdResBuf::newRb(OdResBuf::kRtInt16, 0));
  // The ids are those that gave Ran a moment ago, so the variable alone changes the outcome.
  // Emptying the array first lets isEmpty show that nothing was added.
  entries.clear();
  EXPECT_EQ(CKtPassResult::Stopped, manager()->collectViolations(doc->database(), ids, entries));
  EXPECT_TRUE(entries.isEmpty());
  // The manager still points at these stack objects, and they are destroyed before the module is,
  // so they must be taken out first.
  for (FakePlugin* p : {&dims, &layers, &lines, &texts}) manager()->removePlugin(p);
}

// X is missing from the standards file and so gives one violation. The mark is found through the
// layer's extension dictionary, then "AcStStandard", then "AcStFlags"; a change to either key
// would leave the violation unmarked.
TEST_F(ModuleTest, PassReadsIgnoreMarks) {
  LoadedModule m;
  OdDbDatabasePtr db = makeDrawing({{"X"}});
  associate(db, {standards});
  {
    OdDbObjectPtr layer = layerId(db, "X").openObject(OdDb::kForWrite);
    // Must come before extensionDictionary() is asked for an id to open.
    layer->createExtensionDictionary();
    OdDbDictionaryPtr xd = layer->extensionDictionary().openObject(OdDb::kForWrite);
    OdDbDictionaryPtr marks = OdDbDictionary::createObject();
    xd->setAt("AcStStandard", marks);
    OdResBufPtr chain = OdResBuf::createObject();
    chain->insert(OdResBuf::newRb(90, 1));
    // The text under code 300 is what the pass returns as the name of the user who ignored the
    // violation.
    chain->insert(OdResBuf::newRb(300, OdString("anna")));
    OdDbXrecordPtr x = OdDbXrecord::createObject();
    x->setFromRbChain(chain);
    marks->setAt("AcStFlags", x);
  }
  CKtDocument* doc = openDocument(db);
  OdArray<CKtVerifyStandardsInfo> entries;
  ASSERT_EQ(CKtPassResult::Ran, manager()->collectViolations(doc->database(), {}, entries));
  // An ignored violation is still collected, only flagged. The count is asserted because the next
  // lines index the first entry.
  ASSERT_EQ(1u, entries.size());
  EXPECT_TRUE(entries[0].getIsIgnored());
  EXPECT_EQ("anna", entries[0].getIgnoredByUserName().toUtf8());
}
