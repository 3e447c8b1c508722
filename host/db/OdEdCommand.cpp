// The command stack and the editor's events.
#include "db/OdEdCommand.h"

#include "db/OdEdEditor.h"
#include "db/OdError.h"

#include <algorithm>

// Keeps the process-wide list of commands and passes command and expression events on to reactors.
// Commands enter the list through addCommand, which refuses duplicates, and are found again by
// lookupCmd in registration order. The stack and the editor share no state and neither calls the
// other, so looking up a command fires nothing; the events go out only when a fire method is
// called. The list holds smart pointers, while the editor holds plain pointers to its reactors.
OdEdCommandContext::~OdEdCommandContext() = default;

const OdString OdEdCommand::groupName() const { return "KT_MAIN"; }
const OdString OdEdCommand::localName() const { return globalName(); }
int OdEdCommand::flags() const { return 0; }

void OdEdCommandStack::addCommand(OdEdCommand* command) {
  if (!command) throw OdError(eInvalidInput, "No command to add");
  for (const OdEdCommandPtr& c : m_commands) {
    // Both names must match, so the same global name may be registered once in each group. The
    // throw comes before the list is touched and leaves it unchanged.
    if (c->groupName().equalsNoCase(command->groupName()) &&
        c->globalName().equalsNoCase(command->globalName())) {
      throw OdError(eDuplicateKey, OdString("The command ") + command->globalName() +
                                       " is already registered");
    }
  }
  m_commands.emplace_back(command);
}

bool OdEdCommandStack::removeCmd(const OdString& group, const OdString& globalName) {
  for (auto it = m_commands.begin(); it != m_commands.end(); ++it) {
    if ((*it)->groupName().equalsNoCase(group) && (*it)->globalName().equalsNoCase(globalName)) {
      m_commands.erase(it);
      return true;
    }
  }
  return false;
}

bool OdEdCommandStack::removeCmd(OdEdCommand* command) {
  // Matches by identity, not by name. A null pointer is never found, because addCommand refuses
  // null.
  auto it = std::find_if(m_commands.begin(), m_commands.end(),
                         [&](const OdEdCommandPtr& c) { return c.get() == command; });
  if (it == m_commands.end()) return false;
  m_commands.erase(it);
  return true;
}

OdEdCommandPtr OdEdCommandStack::lookupCmd(const OdString& name) const {
  // An empty name gives an empty prefix here, so it is not treated as global-only.
  bool globalOnly = name.view().substr(0, 1) == "_";
  // Each command is tried in all ways before the next one, so an earlier command's local name wins
  // over a later command's global name.
  for (const OdEdCommandPtr& c : m_commands) {
    if (c->globalName().equalsNoCase(name)) return c;
    if (globalOnly) continue;
    if (c->localName().equalsNoCase(name)) return c;
    // "_NAME" and "NAME" name the same global command.
    OdString g = c->globalName();
    if (g.view().substr(0, 1) == "_" && g.mid(1).equalsNoCase(name)) return c;
  }
  return OdEdCommandPtr();
}

// Returns a copy of the list, so a caller may add or remove commands while walking it.
std::vector<OdEdCommandPtr> OdEdCommandStack::commands() const { return m_commands; }

OdEdCommandStack* odedRegCmds() {
  static OdEdCommandStack stack;
  return &stack;
}

void OdEdEditorReactor::commandWillStart(OdEdCommand*, OdEdCommandContext*) {}
void OdEdEditorReactor::commandEnded(OdEdCommand*, OdEdCommandContext*) {}
void OdEdEditorReactor::commandCancelled(OdEdCommand*, OdEdCommandContext*) {}
void OdEdEditorReactor::commandFailed(OdEdCommand*, OdEdCommandContext*) {}
void OdEdEditorReactor::lispWillStart(OdEdCommandContext*, const OdString&) {}
void OdEdEditorReactor::lispEnded(OdEdCommandContext*) {}
void OdEdEditorReactor::lispCancelled(OdEdCommandContext*) {}

void OdEdEditor::addReactor(OdEdEditorReactor* r) {
  // A reactor is listed once however often it is added, so one removeReactor call is enough to
  // detach it.
  if (r && !hasReactor(r)) m_reactors.push_back(r);
}
void OdEdEditor::removeReactor(OdEdEditorReactor* r) {
  m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), r), m_reactors.end());
}
bool OdEdEditor::hasReactor(const OdEdEditorReactor* r) const {
  return std::find(m_reactors.begin(), m_reactors.end(), r) != m_reactors.end();
}

// Reactors may detach themselves while handling an event: walk a copy.
#define KT_FIRE(call)                                   \
  auto copy = m_reactors;                               \
  for (OdEdEditorReactor* r : copy) {                   \
    if (hasReactor(r)) r->call;                         \
  }

// Like the other fire methods, this walks a copy but checks each reactor against the live list.
// One detached by an earlier handler is skipped, and one added during the event first hears the
// next event.
void OdEdEditor::fireCommandWillStart(OdEdCommand* c, OdEdCommandContext* x) { KT_FIRE(commandWillStart(c, x)) }
void OdEdEditor::fireCommandEnded(OdEdCommand* c, OdEdCommandContext* x) { KT_FIRE(commandEnded(c, x)) }
void OdEdEditor::fireCommandCancelled(OdEdCommand* c, OdEdCommandContext* x) { KT_FIRE(commandCancelled(c, x)) }
void OdEdEditor::fireCommandFailed(OdEdCommand* c, OdEdCommandContext* x) { KT_FIRE(commandFailed(c, x)) }
void OdEdEditor::fireLispWillStart(OdEdCommandContext* x, const OdString& e) { KT_FIRE(lispWillStart(x, e)) }
void OdEdEditor::fireLispEnded(OdEdCommandContext* x) { KT_FIRE(lispEnded(x)) }
void OdEdEditor::fireLispCancelled(OdEdCommandContext* x) { KT_FIRE(lispCancelled(x)) }
#undef KT_FIRE

OdEdEditor* odedEditor() {
  static OdEdEditor editor;
  return &editor;
}
