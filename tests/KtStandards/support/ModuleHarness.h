// Loading the standards module into the test process, and answering modal dialogs.
#pragma once

#include "db/OdEdCommand.h"
#include "db/OdRxModule.h"
#include "kernel/CKtCommand.h"
#include "kernel/CKtDocument.h"

#include <functional>
#include <string>
#include <vector>

class CKtStandardsSettings;
class CKtStdsManagerImpl;
class QWidget;

namespace kt::test {

/// The module's standards manager once it runs (null before), and the host's standards
/// settings.
CKtStdsManagerImpl* manager();
CKtStandardsSettings* settings();

/// A QApplication for the whole test program (offscreen), created on first use.
void ensureApplication();

/// Points the host settings at a fresh ini file of the scratch folder.
void useFreshSettings(const std::string& dir);

/// The module, started through its entry points; stopped and destroyed by the destructor.
class LoadedModule {
 public:
  LoadedModule();
  ~LoadedModule();
  OdRxModule* module() const { return m_module; }

 private:
  OdRxModule* m_module;
};

/// A stand-in for the host's configuration command: records the pages it is asked for.
class RecordingDwgStandards : public CKtCommand {
 public:
  const OdString globalName() const override { return "_DWGSTANDARDS"; }
  const OdString localName() const override { return "DWGSTANDARDS"; }
  const OdString groupName() const override { return "KT_TEST"; }
  int Execute(CKtCommandContext* context) override;
  std::vector<int> pages;
};

/// Registers the stand-in instead of the host's command while it lives.
class DwgStandardsStandIn {
 public:
  DwgStandardsStandIn();
  ~DwgStandardsStandIn();
  RecordingDwgStandards& command() { return *m_command; }

 private:
  OdSmartPtr<RecordingDwgStandards> m_command;
  std::vector<OdEdCommandPtr> m_removed;
};

/// Schedules `handle` for the next modal dialog that opens (waits up to `timeoutMs`; when
/// `required`, no dialog in that time is a test failure).
void onNextModal(std::function<void(QWidget*)> handle, int timeoutMs = 5000,
                 bool required = true);
/// Clicks a button of a dialog's button box (QDialogButtonBox::Ok, Cancel, Close...).
void clickButton(QWidget* dialog, int standardButton);

/// Opens a drawing as the current document.
CKtDocument* openDocument(OdDbDatabasePtr db);
/// Closes every open document.
void closeAllDocuments();

}  // namespace kt::test
