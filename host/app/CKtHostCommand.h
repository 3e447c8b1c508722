// Base of ktcad's own commands: fixed global and local names and the drawing they need.
#pragma once

#include "kernel/CKtCommand.h"

#include <QString>

class CKtDocument;

/// A host command with a global name ("_-LAYER") and an untranslated local name
/// ("-LAYER"), translated in the context "CKtHostCommand".
class CKtHostCommand : public CKtCommand {
 public:
  CKtHostCommand(const char* globalName, const char* localName)
      : m_global(globalName), m_local(localName) {}
  const OdString globalName() const override { return m_global; }
  const OdString localName() const override;

 protected:
  /// The context's drawing; null (with a message in the log) when none is open.
  static CKtDocument* requireDocument(CKtCommandContext* context);
  static void message(const QString& text);

 private:
  const char* m_global;
  const char* m_local;
};

/// Adds every ktcad command (and the kernel's) to the command stack; once.
void ktRegisterAppCommands();
void ktUnregisterAppCommands();
