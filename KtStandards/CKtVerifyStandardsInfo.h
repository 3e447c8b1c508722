// One entry of a verification list: a violation, its plug-in, candidates and status flags.
#pragma once

#include "db/OdArray.h"
#include "db/OdString.h"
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
    ruleFixIdx = kUnknownIndex;
  }
  /// What the pass learns cheaply: the number of candidates and the recommended one (null
  /// when there is none). The list itself is built when asked (getFixArray).
  void setCandidateSummary(int count, OdSmartPtr<CKtStdsFix> recommended) {
    fixArray.clear();
    fixesBuilt = false;
    ruleFixIdx = kUnknownIndex;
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
  /// The office's translation rule that chooses this violation's candidate: its text
  /// ("WALL* = A-WALL"), where it is written ("office.ini:7") and the standards record it
  /// names. A rule's candidate takes the place of the recommended one (getChosenFixIdx).
  void setRule(const CKtString& text, const CKtString& where, const CKtString& standardName) {
    ruleText = text;
    ruleWhere = where;
    ruleStandardName = standardName;
    ruleFixIdx = kUnknownIndex;
  }
  bool hasRule() const { return !ruleText.isEmpty(); }
  CKtString getRuleText() const { return ruleText; }
  CKtString getRuleWhere() const { return ruleWhere; }
  CKtString getRuleStandardName() const { return ruleStandardName; }
  /// The candidate a fix takes, as an index into getFixArray(): with a rule, the candidate
  /// of the record the rule names (-1 when no candidate is that record: the rule then
  /// chooses nothing, and the recommended one is not taken either); otherwise the
  /// recommended one. Finding the rule's candidate builds the list.
  int getChosenFixIdx() const {
    if (!hasRule()) return getRecommendedFixIdx();
    if (ruleFixIdx == kUnknownIndex) {
      buildFixes();
      ruleFixIdx = -1;
      const std::string key = odNameKey(ruleStandardName.toOdString().utf8());
      for (unsigned i = 0; i < fixArray.size(); ++i) {
        const OdSmartPtr<CKtStdsFix>& f = fixArray[i];
        if (!f.isNull() && odNameKey(f->fixObjectName().toOdString().utf8()) == key) {
          ruleFixIdx = static_cast<int>(i);
          break;
        }
      }
    }
    return ruleFixIdx;
  }
  /// The candidate at getChosenFixIdx(); null when there is none.
  OdSmartPtr<CKtStdsFix> getChosenFix() const {
    if (!hasRule()) return getRecommendedFix();
    const int i = getChosenFixIdx();
    return i >= 0 ? fixArray[static_cast<unsigned>(i)] : OdSmartPtr<CKtStdsFix>();
  }
  /// A naming rule of the office allows the record's name ("allow = X-*", where it is
  /// written): the entry is no violation. The pass keeps it so that callers can count it.
  void setAllowedBy(const CKtString& text, const CKtString& where) {
    allowedByRule = text;
    allowedWhere = where;
  }
  bool getIsAllowed() const { return !allowedByRule.isEmpty(); }
  CKtString getAllowedByRule() const { return allowedByRule; }
  CKtString getAllowedWhere() const { return allowedWhere; }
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
  CKtString ruleText, ruleWhere, ruleStandardName;
  mutable int ruleFixIdx = kUnknownIndex;
  CKtString allowedByRule, allowedWhere;
  CKtString ignoredByUserName;
  bool isFixed = false;
  bool isIgnored = false;
  bool isManualFixed = false;
};
