// The undo journal of a drawing: what each step of changes overwrote (internal).
#pragma once

#include "db/DbExport.h"
#include "db/OdString.h"
#include "db/dxf/DxfTag.h"
#include "db/internal/OdDbDatabaseImpl.h"

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace kt {

/// Keeps, for each step of changes (a command), the state every object had before the step
/// first changed it, and the objects the step made. An object's state is where its bytes
/// are and its flags, plus its groups when those, not the bytes, are what a save writes: a
/// step costs in proportion to what it changed, never a copy of the drawing. Undoing a step
/// swaps those states with the present ones (so that the same step redoes); the objects it
/// made become erased stubs, which nothing writes or finds by name. The database calls the
/// hooks before it changes anything; changes made while no step is open form a step of their
/// own, closed by the next step, undo, redo or save.
class KT_DB_EXPORT UndoJournal {
 public:
  explicit UndoJournal(OdDbDatabaseImpl& db);
  ~UndoJournal();
  UndoJournal(const UndoJournal&) = delete;
  UndoJournal& operator=(const UndoJournal&) = delete;

  // Hooks, called before the change they announce.
  /// An existing object's data, bytes, flags or owner are about to change.
  void willChange(OdDbStub* s);
  /// A stub was just made for a new object.
  void created(OdDbStub* s);
  /// A header variable is about to change or be added.
  void headerWillChange();
  /// A section was inserted at `index` (the sections after it moved up by one).
  void sectionInserted(int index);
  /// While paused nothing is recorded: a save brings $HANDSEED up to date as a consequence
  /// of what the steps did, not as a change of its own.
  void pause(bool on) { m_paused += on ? 1 : -1; }

  /// Opens a step named `name` (a command's name); nested calls join the outer step.
  void begin(const OdString& name);
  void end();
  /// Undoes the last step (redoes the last undone one); false, with why, when there is none
  /// or an object of the step is open now.
  bool undo(std::string& why);
  bool redo(std::string& why);
  int undoCount() const;
  int redoCount() const;
  /// The name of the step undo (redo) would take back; empty when there is none.
  OdString undoName() const;
  OdString redoName() const;
  /// The drawing was saved: undoing and redoing back to here gives the saved drawing.
  void markSaved();
  bool atSaved() const;
  /// Bytes the journal holds, for the benchmarks and the memory figures.
  std::size_t memory() const;

 private:
  // 40 bytes for an object whose bytes are what a save writes (nearly every entity a fix
  // re-points), its groups besides when those are.
  struct StubState {
    OdDbStub* stub = nullptr;
    uint64_t rawOffset = 0;
    OdDbStub* owner = nullptr;
    std::unique_ptr<kt::dxf::TagList> tags;  // its groups, not its bytes, are what is written
    uint32_t rawLength = 0;
    uint16_t flags = 0;
    bool tombstone = false;  // made by the step: undoing erases it
  };
  struct DbState {
    uint64_t nextHandle = 0, handseedRead = 0;
    bool appendedSinceLoad = false;
    OdDbStub* nod = nullptr;
    OdDbStub* tables[kTableKindCount] = {};
    int entitiesSection = -1, objectsSection = -1, blocksSection = -1;
    // $HANDSEED follows what was appended when a save writes it; it goes back with them.
    bool headerDirty = false;
    bool hasSeed = false;
    OdDbHeaderVar seed;
  };
  struct Step {
    OdString name;
    std::vector<StubState> states;
    bool hasHeader = false;
    std::vector<OdDbHeaderVar> header;
    DbState db;
    std::vector<int> sectionIndexes;         // where the step inserted sections, in order
    std::vector<OdDxfSection> heldSections;  // those sections while the step is undone
  };

  Step& openStep();
  void closeImplicit();
  /// Ends recording into the open step: kept when it changed something.
  void finish();
  StubState capture(OdDbStub* s) const;
  void apply(const StubState& state);
  DbState captureDb() const;
  void applyDb(const DbState& state);
  /// Puts the step's states in place and keeps the present ones in it instead.
  bool swap(Step& step, bool undoing, std::string& why);
  void tell(const std::vector<StubState>& before, const std::vector<uint16_t>& flagsBefore);

  OdDbDatabaseImpl& m_db;
  std::deque<std::unique_ptr<Step>> m_done;
  std::vector<std::unique_ptr<Step>> m_undone;
  std::unique_ptr<Step> m_open;
  OdString m_pendingName;
  int m_depth = 0;
  int m_paused = 0;
  bool m_implicit = false;
  bool m_applying = false;
  long m_savedAt = 0;  // m_done.size() when saved; -1 when that state is gone
};

/// Records nothing while it lives.
class KT_DB_EXPORT UndoPause {
 public:
  explicit UndoPause(OdDbDatabaseImpl& db) : m_journal(db.journal.get()) {
    if (m_journal) m_journal->pause(true);
  }
  ~UndoPause() {
    if (m_journal) m_journal->pause(false);
  }
  UndoPause(const UndoPause&) = delete;
  UndoPause& operator=(const UndoPause&) = delete;

 private:
  UndoJournal* m_journal;
};

}  // namespace kt
