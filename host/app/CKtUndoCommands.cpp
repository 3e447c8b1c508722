// UNDO and REDO, and undo kept for every open drawing.
#include "app/CKtUndoCommands.h"

#include "db/OdDbDatabase.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtPrompts.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>

namespace {

struct Tr {
  Q_DECLARE_TR_FUNCTIONS(CKtUndoCommands)
};

// A step with an empty name is described as changes made outside a command.
QString stepName(const OdString& name) {
  return name.isEmpty() ? Tr::tr("changes made outside a command") : CKtString(name).toQString();
}

// After undo or redo the drawing is unchanged exactly when it is back where it was saved.
void followSavedState(CKtDocument* doc) {
  doc->setModified(!doc->database()->isAtUndoSaved());
}

}  // namespace

CKtCommandUndo::CKtCommandUndo()
    : CKtHostCommand("_UNDO", "UNDO",
                     QT_TRANSLATE_NOOP("CKtHostCommand",
                                       "Takes back what the last commands changed (Ctrl+Z)")) {}

int CKtCommandUndo::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  OdDbDatabase* db = doc->database();
  double steps = 1;
  int status = CKtPrompts::askNumber(context, Tr::tr("Number of steps to undo <1>:"), 1, 1,
                                     10000, steps);
  if (status != kKtCmdNormal) return status;
  if (db->undoSteps() == 0) message(Tr::tr("There is nothing to undo."));
  // The count is an upper limit: asking for 10 with 3 steps recorded undoes 3. With none recorded
  // the body never runs.
  for (int i = 0; i < static_cast<int>(steps) && db->undoSteps() > 0; ++i) {
    // Read before undo(), since afterwards undoStepName() would no longer refer to the step just
    // taken back.
    OdString name = db->undoStepName();
    OdString why;
    // A refused step ends the loop, but steps undone before it stay undone, so the modified flag
    // is still brought up to date below.
    if (!db->undo(&why)) {
      message(Tr::tr("Nothing is undone: %1.").arg(CKtString(why).toQString()));
      break;
    }
    message(Tr::tr("Undone: %1").arg(stepName(name)));
  }
  followSavedState(doc);
  return kKtCmdNormal;
}

CKtCommandRedo::CKtCommandRedo()
    : CKtHostCommand("_REDO", "REDO",
                     QT_TRANSLATE_NOOP("CKtHostCommand",
                                       "Does the last undone step again (Ctrl+Y)")) {}

int CKtCommandRedo::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  OdDbDatabase* db = doc->database();
  if (db->redoSteps() == 0) {
    message(Tr::tr("There is nothing to redo."));
    return kKtCmdNormal;
  }
  // Taken before redo() for the same reason as in UNDO: the message must name the step being
  // redone.
  OdString name = db->redoStepName();
  OdString why;
  if (!db->redo(&why)) {
    message(Tr::tr("Nothing is redone: %1.").arg(CKtString(why).toQString()));
    return kKtCmdNormal;
  }
  message(Tr::tr("Redone: %1").arg(stepName(name)));
  followSavedState(doc);
  return kKtCmdNormal;
}

// Switches undo recording on for a document's database when the document is created.
class CKtUndoForDocuments::Reactor : public CKtDocumentManagerReactor {
 public:
  void DocumentCreated(CKtDocument* doc) override {
    if (doc && doc->database()) doc->database()->enableUndo(true);
  }
};

CKtUndoForDocuments::CKtUndoForDocuments() : m_reactor(new Reactor) {
  CKtDocumentManager* manager = GetKtSystemServices()->documentManager();
  manager->addReactor(m_reactor.get());
  // Documents already open had their creation announced before the reactor was added, so the
  // callback is called for them directly.
  for (CKtDocument* d : manager->documents()) m_reactor->DocumentCreated(d);
}

// The reactor must be unregistered while it still exists: m_reactor is destroyed only after this
// body, and the manager holds a plain pointer to it.
CKtUndoForDocuments::~CKtUndoForDocuments() {
  GetKtSystemServices()->documentManager()->removeReactor(m_reactor.get());
}
