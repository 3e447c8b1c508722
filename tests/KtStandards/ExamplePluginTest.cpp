// The example check plug-in of docs/writing-a-check.md builds, finds and fixes what it says.
#include "CKtLayerPlotPluginImpl.h"
#include "support/ModuleHarness.h"
#include "support/PluginRun.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

#include <memory>

using namespace kt::test;

TEST(ExamplePluginTest, ReportsALayerThatPlotsUnlikeItsStandardAndFixesItInPlace) {
  ensureApplication();
  std::string dir = scratchDir("example-plugin");
  OdDbDatabasePtr office = makeDrawing({{"A-WALL"}, {"A-NOTE"}});
  OdDbLayerTableRecordPtr note = layerId(office, "A-NOTE").openObject(OdDb::kForWrite);
  note->setIsPlottable(false);
  note.release();
  std::string standards = save(office, dir, "office.dws");

  // TEMP is in no standards file: a name violation of the Layers check, none of this one.
  OdDbDatabasePtr db = makeDrawing({{"a-wall"}, {"A-NOTE"}, {"TEMP"}});
  // A check is a static object (its reference counting does nothing): made here rather
  // than by the module, it is the test's to delete, with every drawing it still holds.
  std::unique_ptr<CKtLayerPlotPluginImpl> owned(CKtLayerPlotPluginImpl::createObject().detach());
  CKtLayerPlotPluginImpl* plugin = owned.get();
  std::vector<Found> found = runPlugin(*plugin, db, {standards});
  ASSERT_EQ(1u, found.size());
  EXPECT_EQ("A-NOTE:props[A-NOTE@office.dws*] ", describe(found));
  EXPECT_EQ(std::vector<std::string>{"Plot"}, previewRows(*plugin, found[0], 0));

  CKtString message;
  plugin->FixError(found[0].error, found[0].fixes[0], message);
  EXPECT_TRUE(message.isEmpty()) << message.toUtf8();
  OdDbObjectId id = layerId(db, "A-NOTE");
  EXPECT_FALSE(OdDbLayerTableRecordPtr(id.openObject())->isPlottable());
  EXPECT_TRUE(runPlugin(*plugin, db, {standards}).empty()) << "fixed in place, same record";
  EXPECT_EQ(id, layerId(db, "A-NOTE"));
}
