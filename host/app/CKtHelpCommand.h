// HELP and ?: the commands, one line each, on the command line.
#pragma once

#include "app/CKtHostCommand.h"

/// Lists every command with the line it describes itself with. A name given on the same
/// line ("HELP LAYER", "? SAVE") lists only the commands that start with it, or else the
/// names nearest to it. Asks nothing, so that a script's next line stays a command.
class CKtCommandHelp : public CKtHostCommand {
 public:
  CKtCommandHelp(const char* globalName, const char* localName);
  int Execute(CKtCommandContext* context) override;
};
