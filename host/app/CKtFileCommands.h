// Commands on drawing files: NEW, OPEN, SAVE, QSAVE, SAVEAS and CLOSE.
#pragma once

#include "app/CKtHostCommand.h"

class CKtDocument;

/// NEW: a new, empty drawing becomes current.
class CKtCommandNew : public CKtHostCommand {
 public:
  CKtCommandNew()
      : CKtHostCommand("_NEW", "NEW",
                       QT_TRANSLATE_NOOP("CKtHostCommand", "Starts a new, empty drawing")) {}
  int Execute(CKtCommandContext* context) override;
};

/// OPEN: "File name:"; the drawing becomes current (a drawing already open is made current).
class CKtCommandOpen : public CKtHostCommand {
 public:
  CKtCommandOpen()
      : CKtHostCommand("_OPEN", "OPEN",
                       QT_TRANSLATE_NOOP("CKtHostCommand", "Opens a DXF drawing")) {}
  int Execute(CKtCommandContext* context) override;
};

/// SAVE and QSAVE: to the drawing's file; a new drawing asks "File name:".
class CKtCommandSave : public CKtHostCommand {
 public:
  CKtCommandSave(const char* global, const char* local)
      : CKtHostCommand(global, local,
                       QT_TRANSLATE_NOOP("CKtHostCommand", "Saves the drawing to its file")) {}
  int Execute(CKtCommandContext* context) override;
};

/// SAVEAS: "File name:"; the drawing is written there as DXF and takes that name.
class CKtCommandSaveAs : public CKtHostCommand {
 public:
  CKtCommandSaveAs()
      : CKtHostCommand(
            "_SAVEAS", "SAVEAS",
            QT_TRANSLATE_NOOP("CKtHostCommand", "Saves the drawing under another name")) {}
  int Execute(CKtCommandContext* context) override;
};

/// CLOSE: closes the current drawing; a changed one asks
/// "Save changes to NAME? [Yes/No] <Yes>:" first.
class CKtCommandClose : public CKtHostCommand {
 public:
  CKtCommandClose()
      : CKtHostCommand("_CLOSE", "CLOSE",
                       QT_TRANSLATE_NOOP("CKtHostCommand", "Closes the current drawing")) {}
  int Execute(CKtCommandContext* context) override;
};

/// Writes the document as DXF to `path` (".dxf" added when the name has no extension),
/// never leaving a half-written file; the document takes the name. kKtCmdNormal or
/// kKtCmdError with the reason in the log.
int ktSaveDocument(CKtDocument* doc, const QString& path);
