// The undo journal: recording the states a step overwrote, and swapping them back.
#include "db/internal/UndoJournal.h"

#include "db/OdDbDatabaseReactor.h"
#include "db/OdDbObject.h"
#include "db/OdDbSymbolTable.h"
#include "db/internal/OdDbReferenceIndex.h"

#include <algorithm>
#include <utility>

namespace kt {

namespace {

// Beyond this many objects in one step, the users index is built again on its next use
// rather than kept true object by object (one pass over the drawing on all cores, cheaper
// than taking out and putting back most of it).
constexpr std::size_t kIncrementalIndexLimit = 20000;
// Steps kept; the oldest goes first.
constexpr std::size_t kMaxSteps = 200;
// Flags that are the database's bookkeeping, not part of an object's state.
constexpr uint16_t kBookkeeping = kStubIndexed | kStubJournaled;

// Counts capacity rather than size, since reserved but unused space is held as well.
std::size_t tagsMemory(const kt::dxf::TagList& tags) {
  std::size_t n = tags.capacity() * sizeof(kt::dxf::Tag);
  for (const kt::dxf::Tag& t : tags) n += t.value.capacity() + t.codeText.capacity();
  return n;
}

// The raw text of a record's name (its first group 2), empty when it has none.
std::string rawName(const kt::dxf::TagList& tags) {
  for (const kt::dxf::Tag& t : tags) {
    if (t.code == 2) return t.value;
  }
  return std::string();
}

}  // namespace

UndoJournal::UndoJournal(OdDbDatabaseImpl& db) : m_db(db) {}

// Stubs of a step still open carry kStubJournaled, which would make willChange skip them later.
// Clearing it here touches the stubs, so they must still exist when the journal goes.
UndoJournal::~UndoJournal() {
  if (m_open) {
    for (const StubState& s : m_open->states) s.stub->set(kStubJournaled, false);
  }
}

UndoJournal::DbState UndoJournal::captureDb() const {
  DbState d;
  d.nextHandle = m_db.nextHandle;
  d.handseedRead = m_db.handseedRead;
  d.appendedSinceLoad = m_db.appendedSinceLoad;
  d.nod = m_db.nod;
  std::copy(std::begin(m_db.tables), std::end(m_db.tables), std::begin(d.tables));
  d.entitiesSection = m_db.entitiesSection;
  d.objectsSection = m_db.objectsSection;
  d.blocksSection = m_db.blocksSection;
  d.headerDirty = m_db.headerDirty;
  // Without the variable hasSeed stays false, which applyDb takes as an instruction to remove it.
  if (const OdDbHeaderVar* v = m_db.findVar("$HANDSEED")) {
    d.hasSeed = true;
    d.seed = *v;
  }
  return d;
}

void UndoJournal::applyDb(const DbState& d) {
  m_db.nextHandle = d.nextHandle;
  m_db.handseedRead = d.handseedRead;
  m_db.appendedSinceLoad = d.appendedSinceLoad;
  m_db.nod = d.nod;
  std::copy(std::begin(d.tables), std::end(d.tables), std::begin(m_db.tables));
  m_db.entitiesSection = d.entitiesSection;
  m_db.objectsSection = d.objectsSection;
  m_db.blocksSection = d.blocksSection;
  m_db.headerDirty = d.headerDirty;
  auto& header = m_db.header;
  auto seed = std::find_if(header.begin(), header.end(),
                           [](const OdDbHeaderVar& v) { return v.name == "$HANDSEED"; });
  // Three cases: present now but not then, erase it; present in both, overwrite it in place;
  // present only then, append it.
  if (seed != header.end() && !d.hasSeed) header.erase(seed);
  else if (seed != header.end()) *seed = d.seed;
  else if (d.hasSeed) header.push_back(d.seed);
}

// The step is made by the first hook that fires, not by begin, so a command that changes nothing
// leaves no step and keeps the redo list. A step opened at depth 0 is implicit and has no name.
UndoJournal::Step& UndoJournal::openStep() {
  if (!m_open) {
    m_open = std::make_unique<Step>();
    m_implicit = m_depth == 0;
    m_open->name = m_implicit ? OdString() : m_pendingName;
    m_open->db = captureDb();
    // A new change: what was undone can no longer be redone.
    m_undone.clear();
    // With a save at 3 steps and two of them undone, m_done holds 1. A new change discards the
    // undone steps that led back to the saved state, so the mark becomes -1. A mark at 1 would
    // stay reachable and is kept.
    if (m_savedAt > static_cast<long>(m_done.size())) m_savedAt = -1;
  }
  return *m_open;
}

UndoJournal::StubState UndoJournal::capture(OdDbStub* s) const {
  StubState st;
  st.stub = s;
  st.rawOffset = s->rawOffset;
  st.rawLength = s->rawLength;
  st.flags = s->flags;
  st.owner = s->owner;
  // Bytes in place are the object as a save writes it; otherwise its groups are.
  if (s->object && (s->has(kStubDirty) || !s->rawLength)) {
    // A full copy of the groups, needed because the object in memory goes on changing. An object
    // that was never loaded, or is loaded but not dirty and has bytes, costs only its offset and
    // length.
    st.tags = std::make_unique<kt::dxf::TagList>(s->object->tags());
  }
  return st;
}

// The flag makes later calls in the same step return at once, so the state kept is the one from
// before the step's first change, and a stub appears only once in a step.
void UndoJournal::willChange(OdDbStub* s) {
  if (m_paused || m_applying || !s || s->has(kStubJournaled)) return;
  Step& step = openStep();
  step.states.push_back(capture(s));
  s->set(kStubJournaled);
}

void UndoJournal::created(OdDbStub* s) {
  if (m_paused || m_applying || !s) return;
  Step& step = openStep();
  StubState st;
  st.stub = s;
  // There is no earlier state to restore, so undoing just marks the stub erased. Setting the flag
  // keeps willChange from adding a second entry for it in this step.
  st.tombstone = true;
  step.states.push_back(std::move(st));
  s->set(kStubJournaled);
}

void UndoJournal::headerWillChange() {
  if (m_paused || m_applying) return;
  Step& step = openStep();
  // The whole header is copied once per step; a later copy would already hold the step's own
  // changes.
  if (step.hasHeader) return;
  step.hasHeader = true;
  step.header = m_db.header;
}

void UndoJournal::sectionInserted(int index) {
  if (m_paused || m_applying) return;
  openStep().sectionIndexes.push_back(index);
}

// Loose changes made before the command are closed first, so they don't end up under its name.
// Only the outermost call sets the name: with begin A, begin B, end, end, there is one step, A.
void UndoJournal::begin(const OdString& name) {
  closeImplicit();
  if (m_depth++ == 0) m_pendingName = name;
}

void UndoJournal::end() {
  if (m_depth == 0) return;
  // Depth 2 to 1 keeps the step open; only 1 to 0 finishes it. If no hook fired in between, finish
  // finds no open step and returns.
  if (--m_depth == 0 && !m_implicit) finish();
}

void UndoJournal::closeImplicit() {
  if (m_open && m_implicit) finish();
}

void UndoJournal::finish() {
  if (!m_open) return;
  std::unique_ptr<Step> step = std::move(m_open);
  m_implicit = false;
  // Must come before the early return below and for every state, or the next step would not record
  // these stubs.
  for (const StubState& s : step->states) s.stub->set(kStubJournaled, false);
  if (step->states.empty() && !step->hasHeader && step->sectionIndexes.empty()) return;
  step->states.shrink_to_fit();
  m_done.push_back(std::move(step));
  if (m_done.size() > kMaxSteps) {
    m_done.pop_front();
    // Dropping the oldest step shifts every count down by one: a mark at 5 becomes 4. A mark at 0
    // becomes -1, because the state before the dropped step can't be reached again.
    m_savedAt = m_savedAt > 0 ? m_savedAt - 1 : -1;
  }
}

void UndoJournal::apply(const StubState& st) {
  OdDbStub* s = st.stub;
  if (st.tombstone) {
    s->set(kStubErased);
    return;
  }
  s->rawOffset = st.rawOffset;
  s->rawLength = st.rawLength;
  s->owner = st.owner;
  // The bookkeeping bits keep their present values; the rest come from the saved state. Restoring
  // old ones could contradict what the index and the open step now hold.
  s->flags = static_cast<uint16_t>((st.flags & ~kBookkeeping) | (s->flags & kBookkeeping));
  if (st.tags) {
    OdDbObject* obj = s->object ? s->object : m_db.materialize(s);
    obj->tags() = *st.tags;
    obj->onTagsLoaded();
  } else if (s->object) {
    // What is in memory follows the bytes now in place.
    s->object->tags() = m_db.parseSpan(s->rawOffset, s->rawLength);
    s->object->onTagsLoaded();
  }
}

// Works in a fixed order: check, collect names, take the objects out of the index, capture the
// present, apply the old states, then names, header, sections and database values, and last the
// index and reactors. The step ends up holding what it replaced, so the same function serves undo
// and redo.
bool UndoJournal::swap(Step& step, bool undoing, std::string& why) {
  for (const StubState& st : step.states) {
    // Checked for all objects before anything is touched, so a refusal leaves both the drawing and
    // the step as they were.
    if (st.stub->object && st.stub->object->isReadEnabled()) {
      why = "an object it changed is open";
      return false;
    }
  }
  m_applying = true;
  // Records whose name comes or goes: the tables' name look-up follows, and the users index
  // is built again (the users of a name change with what the name names).
  struct Renamed {
    OdDbStub* stub;
    std::string from, to;
  };
  std::vector<Renamed> renamed;
  bool namesMove = false;
  std::vector<uint16_t> flagsBefore;
  flagsBefore.reserve(step.states.size());
  for (const StubState& st : step.states) {
    OdDbStub* s = st.stub;
    flagsBefore.push_back(s->flags);
    // A stub counts as a table record when its present owner is of type TABLE.
    bool record = s->owner && m_db.typeNames[s->owner->type] == "TABLE";
    if (!record) continue;
    // After a first undo and redo, an object the step made is held as an ordinary state with
    // kStubErased in its flags, so both forms have to be tested.
    bool erasedAfter = st.tombstone || (st.flags & kStubErased);
    if (erasedAfter != s->has(kStubErased)) namesMove = true;
    if (st.tombstone) continue;
    // Both names are read now, while the stub still has its present groups or bytes and the step
    // still has the old ones.
    std::string from = rawName(s->object ? s->object->tags()
                                         : m_db.parseSpan(s->rawOffset, s->rawLength));
    std::string to = rawName(st.tags ? *st.tags : m_db.parseSpan(st.rawOffset, st.rawLength));
    if (from != to) {
      renamed.push_back({s, from, to});
      namesMove = true;
    }
  }
  OdDbReferenceIndex* index = m_db.refIndex.get();
  bool incremental =
      index && !namesMove && step.states.size() <= kIncrementalIndexLimit;
  if (index && !incremental) {
    m_db.refIndex.reset();
    index = nullptr;
  }
  if (index) {
    // The index sees each object before its state is replaced and again at the end, through
    // objectChanged, when everything is in place.
    for (const StubState& st : step.states) index->objectWillChange(st.stub);
  }

  // The database's own values as they are now, before the header or sections move.
  DbState now = captureDb();
  std::vector<StubState> present;
  present.reserve(step.states.size());
  // All present states are captured before the first one is applied, and they keep the order of
  // step.states, so present[i] and flagsBefore[i] describe the same stub.
  for (const StubState& st : step.states) present.push_back(capture(st.stub));
  for (const StubState& st : step.states) apply(st);
  for (std::size_t i = 0; i < present.size(); ++i) {
    present[i].tombstone = false;
    step.states[i] = std::move(present[i]);
  }
  for (const Renamed& r : renamed) {
    // Runs after the states are applied, so the table's look-up moves to names the records already
    // have.
    auto* table = static_cast<OdDbSymbolTable*>(m_db.materialize(r.stub->owner));
    table->renameRecord(r.stub, m_db.decode(r.from), m_db.decode(r.to));
  }
  if (step.hasHeader) {
    // Must come before applyDb, which then sets $HANDSEED in whichever header is now in place.
    std::swap(m_db.header, step.header);
  }
  // Sections the step made go with it, and come back with it.
  if (undoing) {
    step.heldSections.clear();
    // Removed last to first, because each index was recorded with the earlier insertions already
    // made. For insertions at 2 and then 5, undo erases 5, then 2; redo inserts at 2, then 5.
    // Inserting at the front of heldSections keeps the original order for redo.
    for (auto it = step.sectionIndexes.rbegin(); it != step.sectionIndexes.rend(); ++it) {
      auto at = m_db.sections.begin() + *it;
      step.heldSections.insert(step.heldSections.begin(), std::move(*at));
      m_db.sections.erase(at);
    }
  } else {
    for (std::size_t i = 0; i < step.sectionIndexes.size(); ++i) {
      m_db.sections.insert(m_db.sections.begin() + step.sectionIndexes[i],
                           std::move(step.heldSections[i]));
    }
    step.heldSections.clear();
  }
  applyDb(step.db);
  step.db = now;

  if (index) {
    for (const StubState& st : step.states) index->objectChanged(st.stub);
  }
  m_applying = false;
  tell(step.states, flagsBefore);
  return true;
}

void UndoJournal::tell(const std::vector<StubState>& states,
                       const std::vector<uint16_t>& flagsBefore) {
  // The reactors hear of it as of any change: the drawing's views and checks follow.
  bool byId = !m_db.reactors.empty();
  // True only when there are reactors and each accepts changes by id; one that doesn't makes every
  // changed object be loaded for fireModified.
  for (OdDbDatabaseReactor* r : m_db.reactors) byId = byId && r->takesChangesById();
  for (std::size_t i = 0; i < states.size(); ++i) {
    OdDbStub* s = states[i].stub;
    bool erasedBefore = (flagsBefore[i] & kStubErased) != 0;
    // A change of the erased flag is reported as erased or unerased only, without a modified
    // notice as well.
    if (erasedBefore != s->has(kStubErased)) {
      m_db.fireErased(m_db.materialize(s), s->has(kStubErased));
      continue;
    }
    if (!s->object && s->has(kStubEntity) && byId) {
      // The loop runs over a copy, so a reactor that adds or removes reactors while being told
      // doesn't upset it.
      auto reactors = m_db.reactors;
      for (OdDbDatabaseReactor* r : reactors) r->entityModifiedById(m_db.self, OdDbObjectId(s));
      continue;
    }
    if (s->has(kStubErased)) continue;
    m_db.fireModified(m_db.materialize(s));
  }
}

// Loose changes are closed into a step first and so are the first to be undone. An open command
// that has already recorded something refuses the call.
bool UndoJournal::undo(std::string& why) {
  closeImplicit();
  if (m_open) {
    why = "a change is in progress";
    return false;
  }
  if (m_done.empty()) {
    why = "there is nothing to undo";
    return false;
  }
  // The step changes lists only after the swap succeeded, so a refused undo can be tried again.
  if (!swap(*m_done.back(), true, why)) return false;
  m_undone.push_back(std::move(m_done.back()));
  m_done.pop_back();
  return true;
}

bool UndoJournal::redo(std::string& why) {
  closeImplicit();
  if (m_open) {
    why = "a change is in progress";
    return false;
  }
  if (m_undone.empty()) {
    why = "there is nothing to redo";
    return false;
  }
  if (!swap(*m_undone.back(), false, why)) return false;
  m_done.push_back(std::move(m_undone.back()));
  m_undone.pop_back();
  return true;
}

int UndoJournal::undoCount() const {
  // An open implicit step counts, since undo would close it and take it back first. A named step
  // in progress doesn't, as undo refuses it.
  return static_cast<int>(m_done.size()) + (m_open && m_implicit ? 1 : 0);
}

int UndoJournal::redoCount() const { return static_cast<int>(m_undone.size()); }

OdString UndoJournal::undoName() const {
  if (m_open && m_implicit) return OdString();
  return m_done.empty() ? OdString() : m_done.back()->name;
}

OdString UndoJournal::redoName() const {
  return m_undone.empty() ? OdString() : m_undone.back()->name;
}

void UndoJournal::markSaved() {
  // Closing first puts the loose changes into the count, so the mark stands after them.
  closeImplicit();
  m_savedAt = static_cast<long>(m_done.size());
}

bool UndoJournal::atSaved() const {
  // An open implicit step means something was recorded after the mark, even though m_done has not
  // grown yet. A mark of -1 never equals a size.
  return !(m_open && m_implicit) && m_savedAt == static_cast<long>(m_done.size());
}

std::size_t UndoJournal::memory() const {
  std::size_t n = sizeof(*this);
  auto stepMemory = [](const Step& s) {
    std::size_t m = sizeof(Step) + s.states.capacity() * sizeof(StubState);
    for (const StubState& st : s.states) {
      if (st.tags) m += sizeof(kt::dxf::TagList) + tagsMemory(*st.tags);
    }
    for (const OdDbHeaderVar& v : s.header) m += sizeof(v) + tagsMemory(v.tags);
    for (const OdDxfSection& sec : s.heldSections) {
      m += sizeof(sec) + sec.items.capacity() * sizeof(OdDbStub*);
    }
    return m;
  };
  for (const auto& s : m_done) n += stepMemory(*s);
  for (const auto& s : m_undone) n += stepMemory(*s);
  if (m_open) n += stepMemory(*m_open);
  return n;
}

}  // namespace kt
