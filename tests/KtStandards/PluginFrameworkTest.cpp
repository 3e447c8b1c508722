// What every check shares, seen through the layer check: iteration from a violation, Clear
// keeping the current violation, colours detected by index, the lineweight a fix falls back to.
#include "KtStandards/KtLayerPluginImpl/CKtLayerPluginImpl.h"
#include "db/OdDbLayerTableRecord.h"
#include "support/PluginRun.h"
#include "support/StandardsFixtures.h"
#include "support/TestData.h"

#include <gtest/gtest.h>

using namespace kt::test;

namespace {

class PluginFrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = scratchDir(std::string("framework-") +
                     ::testing::UnitTest::GetInstance()->current_test_info()->name());
    plugin = CKtLayerPluginImpl::createObject();
    standards = saveStandards(dir, "s.dxf", {{"A", 1}, {"B", 2}, {"C", 3}});
    // Three layers of other colours: three properties violations, in table order.
    db = makeDrawing({{"A", 4}, {"B", 5}, {"C", 6}});
    found = runPlugin(*plugin, db, {standards});
  }
  void TearDown() override {
    found.clear();  // the violations hold the plug-in
    delete plugin.detach();
  }

  std::string dir, standards;
  OdDbDatabasePtr db;
  std::vector<Found> found;
  OdSmartPtr<CKtLayerPluginImpl> plugin;
};

std::string nameOf(const OdSmartPtr<CKtStdsError>& e) {
  return e.isNull() ? std::string("(none)") : e->objectName().toUtf8();
}

}  // namespace

TEST_F(PluginFrameworkTest, StartFromAViolationStepsBackToIt) {
  ASSERT_EQ(3u, found.size());
  // The walk starts at the given violation's record, not after it.
  plugin->Start(found[1].error);
  EXPECT_EQ("B", nameOf(plugin->GetError()));
  plugin->Next();
  EXPECT_TRUE(plugin->Done());  // the walk ends past the end of the list
  // A record that is not in the list leaves the current violation as it was.
  plugin->Start(found[2].error);
  OdSmartPtr<CKtStdsError> stranger = CKtStdsError::createObject();
  stranger->setBadObjectId(db->getLinetypeContinuousId());
  plugin->Start(stranger);
  EXPECT_EQ("C", nameOf(plugin->GetError()));
}

TEST_F(PluginFrameworkTest, ClearKeepsTheCurrentViolationUntilNext) {
  plugin->Start(OdSmartPtr<CKtStdsError>());
  ASSERT_FALSE(plugin->Done());
  plugin->Clear();
  EXPECT_FALSE(plugin->Done());
  plugin->Next();
  EXPECT_TRUE(plugin->Done());
}

TEST_F(PluginFrameworkTest, ColoursAreDetectedByIndexOnly) {
  // A true colour whose index is the standard's index is standard; a whole-colour test
  // would report it.
  OdDbDatabasePtr tc = makeDrawing({{"A", 1}, {"B", 2}, {"C", 3}});
  OdDbLayerTableRecordPtr a = layerId(tc, "A").openObject(OdDb::kForWrite);
  OdCmColor red;
  red.setRGB(255, 0, 0);
  ASSERT_EQ(1, red.colorIndex());
  a->setColor(red);
  a.release();
  EXPECT_EQ("", describe(runPlugin(*plugin, tc, {standards})));
}

TEST_F(PluginFrameworkTest, AnUnreadableLineweightNameFallsBackToDefault) {
  ASSERT_GE(found[0].recommended, 0);
  // A fix whose lineweight text no name matches (a translation the keywords miss).
  OdSmartPtr<CKtStdsFix> fix = found[0].fixes[static_cast<unsigned>(found[0].recommended)];
  OdSmartPtr<CKtStdsFix> odd = CKtStdsFix::createObject();
  odd->setFixObjectName(fix->fixObjectName());
  odd->setStandardsFile(fix->standardsFile());
  for (const char* label : {"Name", "LineColor", "LineStyle"}) {
    odd->addProperty(CKtString(label), fix->property(CKtString(label)));
  }
  odd->addProperty(CKtString("LineWeight"), OdResBuf::newRb(OdResBuf::kRtString, OdString("Vorgabe")));
  OdDbLayerTableRecordPtr before = layerId(db, "A").openObject(OdDb::kForWrite);
  before->setLineWeight(OdDb::kLnWt050);
  before.release();
  CKtString message;
  plugin->FixError(found[0].error, odd, message);
  OdDbLayerTableRecordPtr a = layerId(db, "A").openObject();
  EXPECT_EQ(OdDb::kLnWtByLwDefault, a->lineWeight());
  EXPECT_EQ(1, a->color().colorIndex());
}
