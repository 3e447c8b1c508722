// One entry of a verification list: a violation, its plug-in, candidates and status flags.
#pragma once

#include "db/OdArray.h"
#include "kernel/CKtStdsError.h"
#include "kernel/CKtStdsFix.h"
#include "kernel/CKtStdsPlugins.h"
#include "kernel/CKtString.h"

/// A value: copies share the violation, plug-in and fix objects but have their own flags.
/// The pass stores only how many candidates there are and the recommended one; the whole
/// candidate list is asked of the plug-in when somebody wants it (the dialog does, a batch
/// report mostly does not), so a violation with thousands of candidates costs nothing
/// until then.
class CKtVerifyStandardsInfo {
 public:
  OdSmartPtr<CKtStdsError> getError() const { return error; }
  /// Holding the same pointer again does nothing.
  void setError(OdSmartPtr<CKtStdsError> e) {
    if (e.get() != error.get()) error = e;
  }
  OdSmartPtr<CKtStdsPlugins> getCurrentPlugin() const { return currentPlugin; }
  void setCurrentPlugin(OdSmartPtr<CKtStdsPlugins> p) {
    if (p.get() != currentPlugin.get()) currentPlugin = p;
  }
  /// The candidates in the plug-in's order (a copy sharing the buffer). After
  /// setCandidateSummary the list is built by the plug-in's GetAllFixes on the first call,
  /// so the plug-in must still be set up for the pass's drawing (as while its dialog runs);
  /// empty without a plug-in or a violation.
  OdArray<OdSmartPtr<CKtStdsFix>> getFixArray() const {
    buildFixes();
    return fixArray;
  }
  /// Appends the fixes, in order (the entry's array is not emptied first); the entry then
  /// holds its list and asks the plug-in for nothing.
  void setFixArray(OdArray<OdSmartPtr<CKtStdsFix>> fixes) {
    buildFixes();
    fixArray.append(fixes);
  }
  /// What the pass learns cheaply: the number of candidates and the recommended one (null
  /// when there is none). The list itself is built when asked (getFixArray).
  void setCandidateSummary(int count, OdSmartPtr<CKtStdsFix> recommended) {
    fixArray.clear();
    fixesBuilt = false;
    candidateCount = count < 0 ? 0 : count;
    recommendedFix = recommended;
    recommendedFixIdx = recommended.isNull() ? -1 : kUnknownIndex;
  }
  /// How many candidates there are, without building the list.
  int getFixCount() const {
    return fixesBuilt ? static_cast<int>(fixArray.size()) : candidateCount;
  }
  /// The recommended candidate, null when there is none; needs no list.
  OdSmartPtr<CKtStdsFix> getRecommendedFix() const {
    if (!fixesBuilt) return recommendedFix;
    int i = getRecommendedFixIdx();
    return i >= 0 && i < static_cast<int>(fixArray.size()) ? fixArray[static_cast<unsigned>(i)]
                                                           : OdSmartPtr<CKtStdsFix>();
  }
  /// The index of the recommended candidate in getFixArray(), -1 when there is none (builds
  /// the list when the summary has a recommended candidate and the index is not known yet).
  int getRecommendedFixIdx() const {
    if (recommendedFixIdx == kUnknownIndex) buildFixes();
    return recommendedFixIdx == kUnknownIndex ? -1 : recommendedFixIdx;
  }
  void setRecommendedFixIdx(int i) { recommendedFixIdx = i; }
  CKtString getIgnoredByUserName() const { return ignoredByUserName; }
  void setIgnoredByUserName(CKtString n) { ignoredByUserName = n; }
  bool getIsFixed() const { return isFixed; }
  void setIsFixed(bool b) { isFixed = b; }
  bool getIsIgnored() const { return isIgnored; }
  void setIsIgnored(bool b) { isIgnored = b; }
  bool getIsManualFixed() const { return isManualFixed; }
  void setIsManualFixed(bool b) { isManualFixed = b; }

 private:
  static constexpr int kUnknownIndex = -2;

  void buildFixes() const {
    if (fixesBuilt) return;
    fixesBuilt = true;
    if (currentPlugin.isNull() || error.isNull()) return;
    OdArray<OdSmartPtr<CKtStdsFix>> fixes;
    int recommended = -1;
    currentPlugin->GetAllFixes(error, fixes, recommended);
    fixArray = fixes;
    if (recommendedFixIdx == kUnknownIndex) recommendedFixIdx = recommended;
    recommendedFix = OdSmartPtr<CKtStdsFix>();
  }

  OdSmartPtr<CKtStdsError> error;
  OdSmartPtr<CKtStdsPlugins> currentPlugin;
  // Filled on demand by buildFixes (also from const getters: the entry's value is the
  // same before and after).
  mutable OdArray<OdSmartPtr<CKtStdsFix>> fixArray;
  mutable bool fixesBuilt = true;
  mutable int recommendedFixIdx = -1;
  mutable OdSmartPtr<CKtStdsFix> recommendedFix;
  int candidateCount = 0;
  CKtString ignoredByUserName;
  bool isFixed = false;
  bool isIgnored = false;
  bool isManualFixed = false;
};
