// Style commands: -LINETYPE, -STYLE, -DIMSTYLE and SETVAR.
#pragma once

#include "app/CKtHostCommand.h"

/// "Enter an option [Load/Set]:" until an empty answer. Load: "Linetype name(s) to load:"
/// (comma-separated, * for all) then "Linetype file <mm.lin>:" (empty for the host's file
/// of the drawing's units); Set: "Linetype name:" makes it current.
class CKtCommandLinetype : public CKtHostCommand {
 public:
  CKtCommandLinetype()
      : CKtHostCommand(
            "_-LINETYPE", "-LINETYPE",
            QT_TRANSLATE_NOOP("CKtHostCommand",
                              "Loads linetypes from a linetype file and sets the current one")) {}
  int Execute(CKtCommandContext* context) override;
};

/// "Text style name <current>:" (a new name creates the style), then font file, height,
/// width factor, obliquing angle, backwards, upside-down, vertical and annotative, each
/// with its current value kept by an empty answer. The style becomes current.
class CKtCommandStyle : public CKtHostCommand {
 public:
  CKtCommandStyle()
      : CKtHostCommand("_-STYLE", "-STYLE",
                       QT_TRANSLATE_NOOP("CKtHostCommand", "Creates or changes a text style")) {}
  int Execute(CKtCommandContext* context) override;
};

/// "Enter a dimension style option [Save/Restore]:". Save: "New dimension style name:"
/// stores the drawing's dimension variables in the style (asking before it redefines one);
/// Restore: "Dimension style name to restore:" makes the style current and its values the
/// drawing's dimension variables.
class CKtCommandDimStyle : public CKtHostCommand {
 public:
  CKtCommandDimStyle()
      : CKtHostCommand("_-DIMSTYLE", "-DIMSTYLE",
                       QT_TRANSLATE_NOOP("CKtHostCommand", "Saves or restores dimension styles")) {}
  int Execute(CKtCommandContext* context) override;
};

/// "Variable name:" then "New value for NAME <current>:": sets a header variable
/// (DIMASZ, MEASUREMENT, STANDARDSVIOLATION, ...).
class CKtCommandSetVar : public CKtHostCommand {
 public:
  CKtCommandSetVar()
      : CKtHostCommand("_SETVAR", "SETVAR",
                       QT_TRANSLATE_NOOP("CKtHostCommand", "Shows or sets a drawing variable")) {}
  int Execute(CKtCommandContext* context) override;
};
