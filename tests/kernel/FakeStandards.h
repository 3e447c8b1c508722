// A check plug-in and a standards manager that only record what the host asks of them.
#pragma once

#include "kernel/CKtStdsError.h"
#include "kernel/CKtStdsFix.h"
#include "kernel/CKtStdsManager.h"
#include "kernel/CKtStdsPlugins.h"

#include <list>
#include <string>
#include <vector>

namespace kt::test {

/// A plug-in with a name, a description and a class id; it checks nothing.
class FakePlugin : public CKtStdsPlugins {
 public:
  // Both texts are copied into strings of the object's own, so the arguments may be temporaries.
  // Neither may be null, as std::string cannot be built from a null pointer.
  FakePlugin(const char* name, const char* classId) : m_name(name), m_classId(classId) {}
  void Initialize(CKtStdsManager*) override {}
  void SetContext(OdArray<OdDbObjectId>, bool) override {}
  void SetupForAudit(OdSmartPtr<OdDbDatabase>, CKtString, std::vector<CKtString>,
                     std::vector<CKtString>) override {}
  std::vector<CKtString> GetObjectFilter() override { return {}; }
  CKtString Author() override { return "tests"; }
  // Derived from the name: a plug-in called "Layers" describes itself as "Checks Layers".
  CKtString Description() override { return CKtString(("Checks " + m_name).c_str()); }
  CKtString HRef() override { return CKtString(); }
  CKtString Name() override { return CKtString(m_name.c_str()); }
  CKtString Version() override { return "1"; }
  CKtString classId() override { return CKtString(m_classId.c_str()); }
  bool Enabled() override { return m_enabled; }
  // Counts every call, even one that changes nothing: setEnabled(true) on a new plug-in leaves the
  // flag true and enableCalls at 1.
  void setEnabled(bool on) override {
    m_enabled = on;
    ++enableCalls;
  }
  void Start(OdSmartPtr<CKtStdsError>) override {}
  void Next() override {}
  // True from the start, so a loop that runs until Done ends before its first pass, whether or not
  // Start was called.
  bool Done() override { return true; }
  void Clear() override {}
  bool CheckSysvar(CKtString, bool) override { return false; }
  void FixError(OdSmartPtr<CKtStdsError>, OdSmartPtr<CKtStdsFix>, CKtString&) override {}
  // The array stays as the caller passed it; only r is set, so it never comes back uninitialised.
  void GetAllFixes(OdSmartPtr<CKtStdsError>, OdArray<OdSmartPtr<CKtStdsFix>>&, int& r) override {
    r = -1;
  }
  OdSmartPtr<CKtStdsError> GetError() override { return OdSmartPtr<CKtStdsError>(); }
  void GetPropertyDiffs(OdSmartPtr<CKtStdsError>, OdSmartPtr<CKtStdsFix>, std::vector<CKtString>&,
                        OdArray<OdSmartPtr<OdResBuf>>&, OdArray<OdSmartPtr<OdResBuf>>&,
                        std::vector<CKtString>&) override {}
  OdSmartPtr<CKtStdsFix> GetRecommendedFix(OdSmartPtr<CKtStdsError>) override {
    return OdSmartPtr<CKtStdsFix>();
  }
  void UpdateStatus(OdSmartPtr<CKtStdsError>) override {}

  int enableCalls = 0;

 private:
  std::string m_name;
  std::string m_classId;
  // Starting enabled is not counted in enableCalls.
  bool m_enabled = true;
};

/// A manager holding plug-ins in registration order and counting init calls.
class FakeManager : public CKtStdsManager {
 public:
  std::vector<CKtString> getDwsPathArray() override { return {}; }
  void setDwsPathArray(std::vector<CKtString>) override {}
  void getPluginDescription(OdSmartPtr<CKtStdsPlugins>, CKtString&, CKtString&, CKtString&,
                            CKtString&, CKtString&) override {}
  // Duplicates are not filtered: a plug-in added twice is listed twice.
  void addPlugin(OdSmartPtr<CKtStdsPlugins> p) override { m_plugins.push_back(p); }
  // Drops every entry equal to p, so one call undoes repeated adds; an unknown plug-in changes
  // nothing.
  void removePlugin(OdSmartPtr<CKtStdsPlugins> p) override { m_plugins.remove(p); }
  // Replaces whatever out held with a copy of the list, so later adds and removals do not reach
  // the caller. An empty list also returns true.
  bool getPluginList(std::list<OdSmartPtr<CKtStdsPlugins>>& out) override {
    out = m_plugins;
    return true;
  }
  CKtString getCurrentPlugin() override { return CKtString(); }
  void setCurrentPlugin(CKtString) override {}
  // Does not search m_plugins, so even a registered plug-in is not found here.
  OdSmartPtr<CKtStdsPlugins> getPluginAt(CKtString) override { return {}; }
  // Returns false although the call is counted; the document is not used, so null will do.
  bool init(CKtDocument*) override {
    ++initCalls;
    return false;
  }
  bool checkForErrors(const OdDbDatabase*, OdArray<OdDbObjectId>, bool) override { return false; }
  void createVerficationDialog() override {}
  void showVerficationDialog(bool) override {}
  void restoreVerificationDialog(CKtDocument*) override {}
  void startProcessing() override {}
  void endProcessing() override {}
  // Stays false even between startProcessing and endProcessing.
  bool insideProcessing() override { return false; }

  int initCalls = 0;

 private:
  std::list<OdSmartPtr<CKtStdsPlugins>> m_plugins;
};

}  // namespace kt::test
