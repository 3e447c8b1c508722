// ktcad's command base and the registration of all of ktcad's commands.
#include "app/CKtHostCommand.h"

#include "app/CKtEditCommands.h"
#include "app/CKtFileCommands.h"
#include "app/CKtLayerCommand.h"
#include "app/CKtStyleCommands.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtKernelCommands.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>

#include <vector>

const OdString CKtHostCommand::localName() const {
  return CKtString(QCoreApplication::translate("CKtHostCommand", m_local)).toOdString();
}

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

std::vector<OdEdCommand*>& appCommands() {
  static OdStaticRxObject<CKtCommandNew> cmdNew;
  static OdStaticRxObject<CKtCommandOpen> cmdOpen;
  static OdStaticRxObject<CKtCommandSave> cmdSave("_SAVE", "SAVE");
  static OdStaticRxObject<CKtCommandSave> cmdQSave("_QSAVE", "QSAVE");
  static OdStaticRxObject<CKtCommandSaveAs> cmdSaveAs;
  static OdStaticRxObject<CKtCommandClose> cmdClose;
  static OdStaticRxObject<CKtCommandLayer> cmdLayer;
  static OdStaticRxObject<CKtCommandLinetype> cmdLinetype;
  static OdStaticRxObject<CKtCommandStyle> cmdStyle;
  static OdStaticRxObject<CKtCommandDimStyle> cmdDimStyle;
  static OdStaticRxObject<CKtCommandSetVar> cmdSetVar;
  static OdStaticRxObject<CKtCommandRename> cmdRename;
  static OdStaticRxObject<CKtCommandPurge> cmdPurge;
  static OdStaticRxObject<CKtCommandInsert> cmdInsert;
  static std::vector<OdEdCommand*> all = {&cmdNew,      &cmdOpen,  &cmdSave,   &cmdQSave,
                                          &cmdSaveAs,   &cmdClose, &cmdLayer,  &cmdLinetype,
                                          &cmdStyle,    &cmdDimStyle, &cmdSetVar, &cmdRename,
                                          &cmdPurge,    &cmdInsert};
  return all;
}

bool g_registered = false;

}  // namespace

void ktRegisterAppCommands() {
  ktRegisterKernelCommands();
  if (g_registered) return;
  g_registered = true;
  for (OdEdCommand* c : appCommands()) odedRegCmds()->addCommand(c);
}

void ktUnregisterAppCommands() {
  if (g_registered) {
    for (OdEdCommand* c : appCommands()) odedRegCmds()->removeCmd(c);
    g_registered = false;
  }
  ktUnregisterKernelCommands();
}
