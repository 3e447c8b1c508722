// A fixture for ktcad's commands.
#include "AppTestSupport.h"

#include "app/CKtHostCommand.h"
#include "db/OdDbSymbolTable.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtSystemServices.h"
#include "support/TestData.h"

namespace kt::test {

// Gives each command test its own directory, settings and empty drawing, and runs commands by name
// with prepared answers. SetUp readies the application and the commands before it opens the
// drawing, run renews doc and db after every command, and TearDown clears pending input before it
// closes the documents.
void AppTest::SetUp() {
  ensureApplication();
  ktRegisterAppCommands();
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  dir = QString::fromStdString(scratchDir(std::string("app-") + info->test_suite_name() + "-" +
                                          info->name()));
  useFreshSettings(dir);
  newDrawing();
}

void AppTest::TearDown() {
  CKtCommandProcessor::instance()->clearPending();
  GetKtSystemServices()->documentManager()->closeAllDocuments();
}

CKtDocument* AppTest::newDrawing() {
  doc = GetKtSystemServices()->documentManager()->newDocument();
  db = doc->database();
  return doc;
}

int AppTest::run(const char* command, const QStringList& answers) {
  int status = CKtCommandProcessor::instance()->run(CKtString(command), answers);
  // Commands may change the current drawing (OPEN, NEW, CLOSE).
  doc = GetKtSystemServices()->documentManager()->current();
  // Both pointers are null once no document is current, so a test must not use db or call layer()
  // then.
  db = doc ? doc->database() : nullptr;
  return status;
}

OdDbObjectId AppTest::layer(const char* name) const {
  OdSmartPtr<OdDbSymbolTable> t = OdDbSymbolTable::cast(db->getLayerTableId().openObject());
  return t->getAt(name);
}

}  // namespace kt::test
