// The database's undo: switching the journal on and off, steps, undo and redo.
#include "db/OdDbDatabase.h"

#include "db/internal/OdDbDatabaseImpl.h"
#include "db/internal/UndoJournal.h"

#include <string>

// Forwards undo calls to a journal that exists only while undo is on, so its presence is the
// on/off state. Without one, steps are ignored, counts are 0 and names are empty. Switching on
// twice keeps the existing journal, while switching off destroys it with its steps.
void OdDbDatabase::enableUndo(bool on) {
  if (on && !m_impl->journal) m_impl->journal = std::make_unique<kt::UndoJournal>(*m_impl);
  if (!on) m_impl->journal.reset();
}

bool OdDbDatabase::isUndoEnabled() const { return m_impl->journal != nullptr; }

void OdDbDatabase::beginUndoStep(const OdString& name) {
  if (m_impl->journal) m_impl->journal->begin(name);
}

void OdDbDatabase::endUndoStep() {
  if (m_impl->journal) m_impl->journal->end();
}

namespace {

// Writes the reason on failure alone, and the caller may pass null. The reason comes by reference,
// so text the journal puts into it while the arguments are evaluated is seen in whatever order
// that happens.
bool report(bool done, const std::string& reason, OdString* why) {
  if (!done && why) *why = OdString(reason);
  return done;
}

}  // namespace

bool OdDbDatabase::undo(OdString* why) {
  // Stays in place when there is no journal, because the call to it is then skipped.
  std::string reason = "undo is off";
  return report(m_impl->journal && m_impl->journal->undo(reason), reason, why);
}

bool OdDbDatabase::redo(OdString* why) {
  std::string reason = "undo is off";
  return report(m_impl->journal && m_impl->journal->redo(reason), reason, why);
}

int OdDbDatabase::undoSteps() const {
  return m_impl->journal ? m_impl->journal->undoCount() : 0;
}

int OdDbDatabase::redoSteps() const {
  return m_impl->journal ? m_impl->journal->redoCount() : 0;
}

OdString OdDbDatabase::undoStepName() const {
  return m_impl->journal ? m_impl->journal->undoName() : OdString();
}

OdString OdDbDatabase::redoStepName() const {
  return m_impl->journal ? m_impl->journal->redoName() : OdString();
}

void OdDbDatabase::markUndoSaved() {
  if (m_impl->journal) m_impl->journal->markSaved();
}

bool OdDbDatabase::isAtUndoSaved() const {
  // Without a journal nothing is tracked, and the answer is true.
  return !m_impl->journal || m_impl->journal->atSaved();
}

std::size_t OdDbDatabase::undoMemory() const {
  return m_impl->journal ? m_impl->journal->memory() : 0;
}
