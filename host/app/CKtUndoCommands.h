// UNDO and REDO: taking back what commands changed in the drawing, and doing it again.
#pragma once

#include "app/CKtHostCommand.h"

#include <memory>

/// "Number of steps to undo <1>:": takes back that many steps of the current drawing (each
/// the changes of one command; a verification with its fixes is one), newest first, and
/// names each. The drawing counts as unchanged again when it is back where it was saved.
class CKtCommandUndo : public CKtHostCommand {
 public:
  CKtCommandUndo();
  int Execute(CKtCommandContext* context) override;
  bool IsUndoStep() const override { return false; }
};

/// Does the last undone step again; a new change forgets what was undone.
class CKtCommandRedo : public CKtHostCommand {
 public:
  CKtCommandRedo();
  int Execute(CKtCommandContext* context) override;
  bool IsUndoStep() const override { return false; }
};

/// Keeps what undo needs for every drawing ktcad opens (and for those open already) while
/// it lives; the batch checker, which has no undo, pays nothing for it.
class CKtUndoForDocuments {
 public:
  CKtUndoForDocuments();
  ~CKtUndoForDocuments();
  CKtUndoForDocuments(const CKtUndoForDocuments&) = delete;
  CKtUndoForDocuments& operator=(const CKtUndoForDocuments&) = delete;

 private:
  class Reactor;
  std::unique_ptr<Reactor> m_reactor;
};
