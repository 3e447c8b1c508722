// Loading modules: a good one starts and stops; a wrong version, a missing entry point or a
// missing file is reported and leaves the host without a module.
#include "kernel/CKtModuleLoader.h"

#include "AppTestSupport.h"
#include "db/OdEdCommand.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtStdsManager.h"
#include "kernel/CKtSystemServices.h"
#include "support/TestData.h"

#include <QSettings>

#include <list>

namespace {

using kt::test::AppTest;
using CKtModuleLoaderTest = AppTest;

// Loads small test libraries from the build directory and looks for the traces a module leaves in
// the host: its log messages, its KTTESTPING command and the standards manager. The number picks
// the library: 0 fits, 1 has an old interface version and 2 lacks an entry point.
QString module(int variant) {
  return QStringLiteral(KT_BINARY_DIR "/bin/libKtTestModule%1.so").arg(variant);
}

TEST_F(CKtModuleLoaderTest, AGoodModuleStartsWithItsCategoriesAsTheSettingsSayAndStops) {
  // Stored before loading, because the loader applies the saved choices while the module starts.
  GetKtSystemServices()->standardsSettings()->setCategoryEnabled(CKtString("{TEST-B}"), false);
  // The second round shows that unloading leaves nothing behind that would stop another load.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    CKtModuleLoader loader;
    ASSERT_TRUE(loader.load(module(0))) << log.all().toStdString();
    EXPECT_TRUE(log.contains("test module started"));
    EXPECT_EQ(run("KTTESTPING"), kKtCmdNormal);
    EXPECT_TRUE(log.contains("pong"));
    CKtStdsManager* manager = GetKtStandardManager();
    ASSERT_NE(manager, nullptr);
    {
      // The plug-ins belong to the module: no reference may outlive it.
      std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
      manager->getPluginList(plugins);
      ASSERT_EQ(plugins.size(), 2u);
      EXPECT_TRUE(plugins.front()->Enabled());
      EXPECT_FALSE(plugins.back()->Enabled()) << "the stored choice is applied after initApp";
    }
    loader.unload();
    EXPECT_FALSE(loader.isLoaded());
    EXPECT_TRUE(log.contains("test module stopped"));
    // Asked for again, since the pointer fetched above belongs to the module that is now gone.
    EXPECT_EQ(GetKtStandardManager(), nullptr);
    EXPECT_TRUE(odedRegCmds()->lookupCmd("KTTESTPING").isNull());
    // Otherwise the second round would be satisfied by the messages of the first.
    log.clear();
  }
}

TEST_F(CKtModuleLoaderTest, ModulesThatDoNotFitAreReportedAndNotStarted) {
  struct Case {
    const char* id;
    QString path;
    const char* logged;
  } cases[] = {
      {"old-interface", module(1), "built for interface version 4.0.1.0"},
      {"no-delete-entry", module(2), "lacks the entry point deleteModuleObject"},
      {"missing-file", QStringLiteral("/nowhere/libKtStandards.so"), "was not loaded"},
      {"not-a-library", QString::fromStdString(kt::test::sourcePath("data/linetypes/mm.lin")),
       "was not loaded"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    log.clear();
    CKtModuleLoader loader;
    EXPECT_FALSE(loader.load(c.path));
    // A refused library must not count as loaded, even when the file itself could be opened, as
    // with the two test variants.
    EXPECT_FALSE(loader.isLoaded());
    EXPECT_TRUE(log.contains(c.logged)) << log.all().toStdString();
    EXPECT_FALSE(log.contains("test module started"));
    EXPECT_TRUE(odedRegCmds()->lookupCmd("KTTESTPING").isNull());
  }
}

TEST_F(CKtModuleLoaderTest, TheModulePathComesFromTheEnvironmentFirst) {
  qputenv("KTCAD_MODULE", "/somewhere/libX.so");
  EXPECT_EQ(CKtModuleLoader::defaultPath(), "/somewhere/libX.so");
  // Each source is removed before the next is tried: the variable, then the setting, then the
  // built-in library name. Removing them also keeps later tests unaffected.
  qunsetenv("KTCAD_MODULE");
  CKtStandardsSettings::openSettings()->setValue("Module/Path", "/configured/libY.so");
  EXPECT_EQ(CKtModuleLoader::defaultPath(), "/configured/libY.so");
  CKtStandardsSettings::openSettings()->remove("Module/Path");
  EXPECT_TRUE(CKtModuleLoader::defaultPath().endsWith("/libKtStandards.so"));
}

}  // namespace
