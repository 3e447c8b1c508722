// ktcad's command base and the registration of all of ktcad's commands.
#include "app/CKtHostCommand.h"

#include "app/CKtEditCommands.h"
#include "app/CKtFileCommands.h"
#include "app/CKtHelpCommand.h"
#include "app/CKtLayerCommand.h"
#include "app/CKtStyleCommands.h"
#include "app/CKtUndoCommands.h"
#include "app/CKtViewCommands.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtKernelCommands.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>

#include <memory>
#include <vector>

const OdString CKtHostCommand::localName() const {
  // Looked up at each call, so it follows the translators installed at that moment. translate()
  // returns the source text when it finds no translation, which keeps the name as declared.
  return CKtString(QCoreApplication::translate("CKtHostCommand", m_local)).toOdString();
}

CKtString CKtHostCommand::Description() const {
  return CKtString(QCoreApplication::translate("CKtHostCommand", m_description));
}

// Covers a null context, a context without a document and a document without a database. The
// message is given here, so callers only have to return kKtCmdError on null.
CKtDocument* CKtHostCommand::requireDocument(CKtCommandContext* context) {
  CKtDocument* doc = context ? context->document() : nullptr;
  if (!doc || !doc->database()) {
    message(QCoreApplication::translate("CKtHostCommand", "No drawing is open."));
    return nullptr;
  }
  return doc;
}

void CKtHostCommand::message(const QString& text) { GetKtSystemServices()->message(text); }

namespace {

// Objects of namespace scope: they outlive the command stack, which is made on first use and
// so destroyed before them, whatever is still registered when the process ends.
OdStaticRxObject<CKtCommandNew> g_new;
OdStaticRxObject<CKtCommandOpen> g_open;
// One class serves two commands: SAVE and QSAVE differ only in the names passed here, as do HELP
// and ? below.
OdStaticRxObject<CKtCommandSave> g_save("_SAVE", "SAVE");
OdStaticRxObject<CKtCommandSave> g_qsave("_QSAVE", "QSAVE");
OdStaticRxObject<CKtCommandSaveAs> g_saveAs;
OdStaticRxObject<CKtCommandClose> g_close;
OdStaticRxObject<CKtCommandLayer> g_layer;
OdStaticRxObject<CKtCommandLinetype> g_linetype;
OdStaticRxObject<CKtCommandStyle> g_style;
OdStaticRxObject<CKtCommandDimStyle> g_dimStyle;
OdStaticRxObject<CKtCommandSetVar> g_setVar;
OdStaticRxObject<CKtCommandRename> g_rename;
OdStaticRxObject<CKtCommandPurge> g_purge;
OdStaticRxObject<CKtCommandInsert> g_insert;
OdStaticRxObject<CKtCommandExportImage> g_exportImage;
OdStaticRxObject<CKtCommandZoom> g_zoom;
OdStaticRxObject<CKtCommandHelp> g_help("_HELP", "HELP");
OdStaticRxObject<CKtCommandHelp> g_question("_?", "?");
OdStaticRxObject<CKtCommandUndo> g_undo;
OdStaticRxObject<CKtCommandRedo> g_redo;

// The one list both registering and unregistering walk. A new command needs an object above and
// its address here; without the latter it is never added to the stack.
std::vector<OdEdCommand*> appCommands() {
  return {&g_new,   &g_open,     &g_save,  &g_qsave,    &g_saveAs, &g_close,  &g_layer,
          &g_linetype, &g_style, &g_dimStyle, &g_setVar, &g_rename, &g_purge, &g_insert,
          &g_exportImage, &g_zoom, &g_help, &g_question, &g_undo, &g_redo};
}

bool g_registered = false;
// Exists only while the commands are registered: made after they are added and reset on
// unregistering, not left to static destruction.
std::unique_ptr<CKtUndoForDocuments> g_undoForDocuments;

}  // namespace

void ktRegisterAppCommands() {
  ktRegisterKernelCommands();
  if (g_registered) return;
  // Guards against adding the same command objects twice. Unregistering clears it, so the commands
  // can be registered again afterwards.
  g_registered = true;
  for (OdEdCommand* c : appCommands()) odedRegCmds()->addCommand(c);
  g_undoForDocuments = std::make_unique<CKtUndoForDocuments>();
}

// Undoes the registration with the kernel's commands last, as they were added first. Without a
// registration before it, the application part is skipped.
void ktUnregisterAppCommands() {
  if (g_registered) {
    for (OdEdCommand* c : appCommands()) odedRegCmds()->removeCmd(c);
    g_undoForDocuments.reset();
    g_registered = false;
  }
  ktUnregisterKernelCommands();
}
