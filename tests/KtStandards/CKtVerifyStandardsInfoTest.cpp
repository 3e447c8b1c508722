// A verification entry builds its candidate list only when asked, once, from its plug-in.
#include <gtest/gtest.h>

#include "../kernel/FakeStandards.h"
#include "KtStandards/CKtVerifyStandardsInfo.h"

namespace kt::test {
namespace {

// Offers `count` candidates, the one at `recommended` recommended; counts the lists built.
class CountingPlugin : public FakePlugin {
 public:
  // The candidates are made once, here, so a test can compare what an entry returns with at(i) by
  // pointer. A count of 0 leaves the list empty.
  CountingPlugin(int count, int recommended)
      : FakePlugin("Layers", "counting"), m_recommended(recommended) {
    for (int i = 0; i < count; ++i) m_fixes.append(CKtStdsFix::createObject());
  }
  // Hands out the same stored objects on each call and raises the counter that the tests read.
  void GetAllFixes(OdSmartPtr<CKtStdsError>, OdArray<OdSmartPtr<CKtStdsFix>>& fixes,
                   int& recommended) override {
    ++lists;
    fixes = m_fixes;
    recommended = m_recommended;
  }
  OdSmartPtr<CKtStdsFix> at(int i) const { return m_fixes[static_cast<unsigned>(i)]; }
  int lists = 0;

 private:
  OdArray<OdSmartPtr<CKtStdsFix>> m_fixes;
  int m_recommended;
};

struct Case {
  const char* id;
  int count;
  int recommended;
};

// The recommended index covers the first place, the last place (2 of 3), and -1 with and without
// candidates.
const Case kCases[] = {
    {"recommended-first", 3, 0},
    {"recommended-last", 3, 2},
    {"none-recommended", 4, -1},
    {"no-candidate", 0, -1},
};

TEST(CKtVerifyStandardsInfoTest, ListIsBuiltOnceWhenAskedAndAgreesWithTheSummary) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.id);
    OdStaticRxObject<CountingPlugin> plugin(c.count, c.recommended);
    OdSmartPtr<CKtStdsError> error = CKtStdsError::createObject();
    // Starts at a value no case expects, so a summary that wrote nothing would fail.
    int count = -1;
    OdSmartPtr<CKtStdsFix> recommended;
    plugin.GetCandidateSummary(error, count, recommended);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(recommended.get(), c.recommended >= 0 ? plugin.at(c.recommended).get() : nullptr);
    // Reset here, so lists built while making the summary do not count against the entry.
    plugin.lists = 0;

    CKtVerifyStandardsInfo entry;
    entry.setCurrentPlugin(OdSmartPtr<CKtStdsPlugins>(&plugin));
    entry.setError(error);
    entry.setCandidateSummary(count, recommended);
    // The checks go through a copy, so the summary, plug-in and error must all survive copying.
    CKtVerifyStandardsInfo copy = entry;
    EXPECT_EQ(copy.getFixCount(), c.count);
    EXPECT_EQ(copy.getRecommendedFix().get(), recommended.get());
    EXPECT_EQ(plugin.lists, 0) << "the summary needs no list";

    // The index and then the array are asked for, yet the counter must end at 1: whichever call
    // builds the list, the other reuses it.
    EXPECT_EQ(copy.getRecommendedFixIdx(), c.recommended);
    OdArray<OdSmartPtr<CKtStdsFix>> fixes = copy.getFixArray();
    EXPECT_EQ(static_cast<int>(fixes.size()), c.count);
    EXPECT_EQ(copy.getRecommendedFix().get(), recommended.get());
    EXPECT_EQ(copy.getFixCount(), c.count);
    EXPECT_EQ(plugin.lists, 1) << "built once, then shared by later calls";
  }
}

TEST(CKtVerifyStandardsInfoTest, AnEntryWithoutPluginOrSummaryHasNoCandidates) {
  // With nothing set, the answers are an empty list, 0, -1 and null.
  CKtVerifyStandardsInfo empty;
  EXPECT_TRUE(empty.getFixArray().isEmpty());
  EXPECT_EQ(empty.getFixCount(), 0);
  EXPECT_EQ(empty.getRecommendedFixIdx(), -1);
  EXPECT_TRUE(empty.getRecommendedFix().isNull());

  // A list given whole is kept as given: nothing is asked of a plug-in.
  OdStaticRxObject<CountingPlugin> plugin(2, 1);
  CKtVerifyStandardsInfo given;
  given.setCurrentPlugin(OdSmartPtr<CKtStdsPlugins>(&plugin));
  given.setError(CKtStdsError::createObject());
  // One candidate at index 0, while the plug-in would offer two and recommend index 1, so an
  // answer taken from the plug-in would show.
  OdArray<OdSmartPtr<CKtStdsFix>> one;
  one.append(plugin.at(0));
  given.setFixArray(one);
  given.setRecommendedFixIdx(0);
  EXPECT_EQ(given.getFixCount(), 1);
  EXPECT_EQ(given.getRecommendedFix().get(), plugin.at(0).get());
  EXPECT_EQ(plugin.lists, 0);
}

}  // namespace
}  // namespace kt::test
