// One entry of a verification list: a violation, its plug-in, candidates and status flags.
#pragma once

#include "db/OdArray.h"
#include "kernel/CKtStdsError.h"
#include "kernel/CKtStdsFix.h"
#include "kernel/CKtStdsPlugins.h"
#include "kernel/CKtString.h"

/// A value: copies share the violation, plug-in and fix objects but have their own flags.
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
  /// A copy sharing the buffer.
  OdArray<OdSmartPtr<CKtStdsFix>> getFixArray() const { return fixArray; }
  /// Appends the fixes, in order (the entry's array is not emptied first).
  void setFixArray(OdArray<OdSmartPtr<CKtStdsFix>> fixes) { fixArray.append(fixes); }
  int getRecommendedFixIdx() const { return recommendedFixIdx; }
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
  OdSmartPtr<CKtStdsError> error;
  OdSmartPtr<CKtStdsPlugins> currentPlugin;
  OdArray<OdSmartPtr<CKtStdsFix>> fixArray;
  int recommendedFixIdx = -1;
  CKtString ignoredByUserName;
  bool isFixed = false;
  bool isIgnored = false;
  bool isManualFixed = false;
};
