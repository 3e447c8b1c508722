// Base of ktcad's own commands: fixed global and local names and the drawing they need.
#pragma once

#include "kernel/CKtCommand.h"

#include <QString>

class CKtDocument;

/// A host command with a global name ("_-LAYER"), an untranslated local name ("-LAYER")
/// and the line HELP shows for it, marked for translation in the context "CKtHostCommand"
/// where the command is declared.
class CKtHostCommand : public CKtCommand {
 public:
  CKtHostCommand(const char* globalName, const char* localName, const char* description)
      : m_global(globalName), m_local(localName), m_description(description) {}
  const OdString globalName() const override { return m_global; }
  const OdString localName() const override;
  CKtString Description() const override;

 protected:
  /// The context's drawing; null (with a message in the log) when none is open.
  static CKtDocument* requireDocument(CKtCommandContext* context);
  static void message(const QString& text);

 private:
  const char* m_global;
  const char* m_local;
  const char* m_description;
};

/// Adds every ktcad command (and the kernel's) to the command stack, and keeps undo for
/// every drawing opened from then on (and those open already); once.
void ktRegisterAppCommands();
void ktUnregisterAppCommands();
