// The module loaded through its entry points, a stand-in configuration command, and clicks.
#include "ModuleHarness.h"

#include "KtStandards/CKtStdsManagerImpl.h"
#include "kernel/CKtSystemServices.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QPushButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <memory>

extern "C" {
OdRxModule* odrxCreateModuleObject(void* sysData, const OdString& moduleName);
void odrxGetAPIVersion(int& major, int& minor, int& majorBuild, int& minorBuild);
void deleteModuleObject();
}

namespace kt::test {

// Null when the current standards manager is of another type.
CKtStdsManagerImpl* manager() {
  return dynamic_cast<CKtStdsManagerImpl*>(GetKtStandardManager());
}

CKtStandardsSettings* settings() { return GetKtSystemServices()->standardsSettings(); }

// The platform variable is set first because Qt picks its platform plugin while QApplication is
// constructed. The arguments are static since QApplication keeps referring to them, and it is not
// deleted here.
void ensureApplication() {
  if (QApplication::instance()) return;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  static int argc = 1;
  static char name[] = "KtStandardsTests";
  static char* argv[] = {name, nullptr};
  new QApplication(argc, argv);
}

void useFreshSettings(const std::string& dir) {
  qputenv("KTCAD_SETTINGS", QByteArray::fromStdString(dir + "/settings.ini"));
}

LoadedModule::LoadedModule() : m_module(odrxCreateModuleObject(nullptr, "KtStandards")) {
  m_module->initApp();
}

// Undoes the constructor: uninitApp needs the module object, so it runs before the object is
// deleted.
LoadedModule::~LoadedModule() {
  m_module->uninitApp();
  m_module->deleteModule();
  deleteModuleObject();
}

// Records the page asked for. The last 16-bit integer among the arguments wins; without a context
// or such an argument the page is 1.
int RecordingDwgStandards::Execute(CKtCommandContext* context) {
  int page = 1;
  for (const OdResBuf* rb = context ? context->requestArguments() : nullptr; rb;
       rb = rb->next().get()) {
    if (rb->restype() == OdResBuf::kRtInt16) page = rb->getInt16();
  }
  pages.push_back(page);
  return kKtCmdNormal;
}

// Takes every command of this name off the stack and holds on to it, so that the destructor can
// put it back.
DwgStandardsStandIn::DwgStandardsStandIn() : m_command(new RecordingDwgStandards) {
  OdEdCommandStack* stack = odedRegCmds();
  for (OdEdCommandPtr c = stack->lookupCmd("_DWGSTANDARDS"); !c.isNull();
       c = stack->lookupCmd("_DWGSTANDARDS")) {
    m_removed.push_back(c);
    stack->removeCmd(c.get());
  }
  stack->addCommand(m_command.get());
}

DwgStandardsStandIn::~DwgStandardsStandIn() {
  odedRegCmds()->removeCmd(m_command.get());
  for (const OdEdCommandPtr& c : m_removed) odedRegCmds()->addCommand(c.get());
}

namespace {

// Looks for a modal dialog every few milliseconds; deletes itself when done.
struct ModalPoller {
  std::function<void(QWidget*)> handle;
  QElapsedTimer timer;
  int timeoutMs;
  // When true, running out of time is a test failure; when false, the poller just ends.
  bool required;
  void step() {
    // One that may see no dialog is over at its time, even when the loop comes back late: its
    // test may have ended, and what `handle` refers to with it.
    if (!required && timer.elapsed() > timeoutMs) {
      delete this;
      return;
    }
    QWidget* w = QApplication::activeModalWidget();
    if (w && w->isVisible()) {
      // The handler is moved out first because it lives in the object being deleted. Deleting
      // before the call lets the handler run its own event loop or arm another poller.
      auto h = std::move(handle);
      delete this;
      h(w);
      return;
    }
    // A required poller gets here only after looking, so a dialog that opened late is still
    // handled.
    if (timer.elapsed() > timeoutMs) {
      if (required) ADD_FAILURE() << "no modal dialog opened";
      delete this;
      return;
    }
    QTimer::singleShot(10, [this] { step(); });
  }
};

}  // namespace

// Returns at once; the first look happens when the event loop next runs. Call it before the action
// that opens the dialog, as a blocking dialog would keep later code from running.
void onNextModal(std::function<void(QWidget*)> handle, int timeoutMs, bool required) {
  auto* p = new ModalPoller{std::move(handle), QElapsedTimer(), timeoutMs, required};
  p->timer.start();
  QTimer::singleShot(0, [p] { p->step(); });
}

// Clicks the first match among the button boxes in the dialog and does nothing when none has the
// button.
void clickButton(QWidget* dialog, int standardButton) {
  for (QDialogButtonBox* box : dialog->findChildren<QDialogButtonBox*>()) {
    if (QAbstractButton* b = box->button(static_cast<QDialogButtonBox::StandardButton>(standardButton))) {
      QTest::mouseClick(b, Qt::LeftButton);
      return;
    }
  }
}

CKtDocument* openDocument(OdDbDatabasePtr db) {
  return GetKtSystemServices()->documentManager()->addDocument(db);
}

void closeAllDocuments() {
  CKtDocumentManager* docs = GetKtSystemServices()->documentManager();
  while (!docs->documents().empty()) docs->closeDocument(docs->documents().back());
}

}  // namespace kt::test
