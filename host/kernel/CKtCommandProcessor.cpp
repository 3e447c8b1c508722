// The host's command processor: editor events, nesting, failures and the submission queue.
#include "kernel/CKtCommandProcessor.h"

#include "db/OdEdEditor.h"
#include "db/OdError.h"
#include "kernel/CKtCommandNames.h"
#include "kernel/CKtScript.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>
#include <exception>
#include <new>

// Copies node by node and returns the head of the new chain; a null chain gives null, which
// submit() ignores.
OdResBufPtr ktCopyResBufChain(const OdResBuf* chain) {
  OdResBufPtr head, tail;
  for (const OdResBuf* p = chain; p; p = p->next().get()) {
    OdResBufPtr copy(new OdResBuf(*p));
    // The copied node must not keep a link into the caller's chain; the next round links it to the
    // next copy.
    copy->setNext(OdResBufPtr());
    if (head.isNull()) head = copy;
    else tail->setNext(copy);
    tail = copy;
  }
  return head;
}

CKtCommandProcessor* CKtCommandProcessor::instance() {
  // Never destroyed: documents and modules may still refer to it while the process ends.
  static CKtCommandProcessor* processor = new CKtCommandProcessor;
  return processor;
}

CKtCommandProcessor::CKtCommandProcessor() : m_ownContext(new CKtCommandContext(nullptr)) {
  // The processor hears of new documents only if the document manager exists when instance() is
  // first called.
  if (CKtDocumentManager* manager = GetKtSystemServices()->documentManager()) {
    manager->addReactor(this);
  }
}

void CKtCommandProcessor::DocumentCreated(CKtDocument* doc) {
  // A drawing opened by a running command needs the present count and flags at once, since its
  // fresh context starts with zero and false.
  if (doc) syncContext(doc->commandContext());
}

bool CKtCommandProcessor::adoptContextInUse(CKtCommandContext* context) {
  // m_inUse holds the contexts that run() is working in. For others the answer is false and the
  // document keeps ownership.
  if (!context || m_inUse.find(context) == m_inUse.end()) return false;
  // After this the context's database() answers null instead of reaching into the document that is
  // going away. The context itself lives on in m_orphans until run() has left it for the last
  // time.
  context->detachDocument();
  m_orphans.emplace_back(context);
  return true;
}

void CKtCommandProcessor::syncContext(CKtCommandContext* c) const {
  if (!c) return;
  c->setActiveCommandCount(m_active);
  c->setScriptRunning(isScriptRunning());
  c->setBlocked(isBlocked());
}

void CKtCommandProcessor::syncContexts() {
  syncContext(m_ownContext.get());
  // Commands still run in adopted contexts, which no document lists any more, so they are updated
  // here.
  for (const auto& orphan : m_orphans) syncContext(orphan.get());
  if (CKtDocumentManager* manager = GetKtSystemServices()->documentManager()) {
    for (CKtDocument* d : manager->documents()) syncContext(d->commandContext());
  }
}

void CKtCommandProcessor::setBlocked(bool on) {
  // The count stops at 0, so an unblock too many does not cancel the next block.
  m_blocked = std::max(0, m_blocked + (on ? 1 : -1));
  syncContexts();
}

CKtCommandContext* CKtCommandProcessor::currentContext() {
  CKtDocument* doc = ACTIVE_DOCUMENT();
  return doc && doc->commandContext() ? doc->commandContext() : m_ownContext.get();
}

void CKtCommandProcessor::pushScript(CKtScript* script) {
  m_scripts.push_back(script);
  syncContexts();
}

void CKtCommandProcessor::popScript() {
  if (!m_scripts.empty()) m_scripts.pop_back();
  syncContexts();
}

bool CKtCommandProcessor::nextScriptAnswer(CKtString& answer) {
  CKtScript* script = currentScript();
  CKtScript::Token token;
  // False leaves `answer` untouched; getString() then returns false and does not ask the user.
  if (!script || !script->next(token)) return false;
  answer = CKtString(token.text);
  return true;
}

OdEdCommandPtr CKtCommandProcessor::lookup(const CKtString& name) {
  OdEdCommandPtr command = odedRegCmds()->lookupCmd(name.toOdString());
  if (command.isNull()) {
    QString typed = name.toQString();
    GetKtSystemServices()->message(
        QCoreApplication::translate("CKtCommandProcessor", "Unknown command \"%1\". %2")
            .arg(typed, CKtCommandNames::hint(typed)));
  }
  return command;
}

int CKtCommandProcessor::run(const CKtString& name, const QStringList& answers) {
  OdEdCommandPtr command = lookup(name);
  if (command.isNull()) return kKtCmdError;
  return run(command.get(), answers);
}

int CKtCommandProcessor::run(OdEdCommand* command, const QStringList& answers,
                             const OdResBufPtr& arguments) {
  if (!command) return kKtCmdError;
  CKtCommandContext* context = currentContext();
  // Counted before any event or command code runs, so that adoptContextInUse() finds the context
  // if the drawing is closed meanwhile. The same pointer is used until the end, even if another
  // document becomes current.
  ++m_inUse[context];
  // A nested command gets its own answers and arguments; those of the command around it
  // are put back afterwards.
  std::deque<CKtString> queued;
  for (const QString& a : answers) queued.push_back(CKtString(a));
  // From here the context holds this run's answers and `queued` those of the command around it.
  // The second swap below puts them back, and answers this command did not take are dropped with
  // `queued`.
  context->swapAnswers(queued);
  OdResBufPtr outerArguments(context->requestArguments());
  context->setRequestArguments(arguments);

  ++m_active;
  syncContexts();
  QString global = CKtString(command->globalName()).toQString();
  emit commandStarted(global);
  // What the command changes in its drawing is one undo step (nested commands join it);
  // the drawing is held, so that a command that closes it still ends its step.
  auto* host = dynamic_cast<CKtCommand*>(command);
  // A command not derived from CKtCommand counts as an undo step. Without a drawing the pointer
  // stays null and no step is begun or ended.
  OdDbDatabasePtr stepDb((host && !host->IsUndoStep()) ? nullptr : context->database());
  if (!stepDb.isNull()) stepDb->beginUndoStep(command->localName());
  odedEditor()->fireCommandWillStart(command, context);
  int status = execute(command, context);
  // execute() returns one of three statuses and lets no exception out, so exactly one end event
  // follows each start event.
  if (status == kKtCmdNormal) odedEditor()->fireCommandEnded(command, context);
  else if (status == kKtCmdCancelled) odedEditor()->fireCommandCancelled(command, context);
  else odedEditor()->fireCommandFailed(command, context);
  if (!stepDb.isNull()) stepDb->endUndoStep();
  --m_active;
  syncContexts();

  context->swapAnswers(queued);
  context->setRequestArguments(outerArguments);
  // Nested runs in one context add up: an inner run takes the count from 2 to 1 and the context
  // stays; the outer one reaches 0 and deletes it if it was adopted. Nothing may use `context`
  // after this block.
  if (--m_inUse[context] == 0) {
    m_inUse.erase(context);
    m_orphans.erase(std::remove_if(m_orphans.begin(), m_orphans.end(),
                                   [&](const std::unique_ptr<CKtCommandContext>& c) {
                                     return c.get() == context;
                                   }),
                    m_orphans.end());
  }
  emit commandFinished(global, status);
  if (m_active == 0) {
    emit becameIdle();
    // runPending() returns without running anything while a command is active, so requests left in
    // the queue need a new event once the outermost command is done.
    if (!m_pending.empty()) schedulePending();
  }
  return status;
}

int CKtCommandProcessor::execute(OdEdCommand* command, CKtCommandContext* context) {
  CKtSystemServices* services = GetKtSystemServices();
  QString name = CKtString(command->localName()).toQString();
  QString failure;
  // Nothing may be thrown past this function: run() still has to lower the count, end the undo
  // step and put the outer answers back.
  try {
    command->execute(context);
    auto* host = dynamic_cast<CKtCommand*>(command);
    // The command's own execute() returns nothing, so the result is read from lastStatus(). A
    // command of another base counts as normal unless it throws.
    int status = host ? host->lastStatus() : kKtCmdNormal;
    // Other values a command may return are folded into kKtCmdError, so callers need to know only
    // three.
    if (status != kKtCmdNormal && status != kKtCmdCancelled) status = kKtCmdError;
    if (status == kKtCmdError) {
      services->message(
          QCoreApplication::translate("CKtCommandProcessor", "%1 failed.").arg(name));
    }
    return status;
  } catch (const OdError& e) {
    failure = CKtString(e.description()).toQString();
  } catch (const std::bad_alloc&) {
    // The drawing stays as the command left it; the application goes on.
    failure = QCoreApplication::translate("CKtCommandProcessor", "not enough memory");
  } catch (const std::exception& e) {
    // std::bad_alloc derives from std::exception, so its handler has to stand before this one.
    failure = QString::fromLocal8Bit(e.what());
  } catch (...) {
    failure = QCoreApplication::translate("CKtCommandProcessor", "an unknown error");
  }
  services->message(
      QCoreApplication::translate("CKtCommandProcessor", "%1 failed: %2").arg(name, failure));
  return kKtCmdError;
}

int CKtCommandProcessor::runRequest(const OdResBuf* request) {
  if (!request || request->restype() != OdResBuf::kRtString) {
    GetKtSystemServices()->message(QCoreApplication::translate(
        "CKtCommandProcessor", "A command request must start with the command name."));
    return kKtCmdError;
  }
  CKtString name(request->getString());
  OdResBufPtr arguments;
  QStringList answers;
  OdResBufPtr tail;
  // The list ends at a kRtNone item or at the end of the chain. For "PAGE", "A", 3 the arguments
  // are "A" and 3, while the answers hold only "A".
  for (OdResBufPtr p = request->next(); !p.isNull() && p->restype() != OdResBuf::kRtNone;
       p = p->next()) {
    OdResBufPtr copy(new OdResBuf(*p));
    copy->setNext(OdResBufPtr());
    if (arguments.isNull()) arguments = copy;
    else tail->setNext(copy);
    tail = copy;
    if (p->restype() == OdResBuf::kRtString) answers << CKtString(p->getString()).toQString();
  }
  OdEdCommandPtr command = lookup(name);
  if (command.isNull()) return kKtCmdError;
  return run(command.get(), answers, arguments);
}

namespace {

// The items of "(command "NAME" "a" 1.5 ...)": false when the text is not of that form.
bool parseCommandExpression(const QString& text, QStringList& items) {
  QString t = text.trimmed();
  if (!t.startsWith(QLatin1Char('(')) || !t.endsWith(QLatin1Char(')'))) return false;
  t = t.mid(1, t.size() - 2);
  int i = 0;
  auto skipBlanks = [&] {
    while (i < t.size() && t[i].isSpace()) ++i;
  };
  // The comma runs skipBlanks() before each test, so blanks before the closing bracket do not
  // produce an empty item.
  while (skipBlanks(), i < t.size()) {
    QString item;
    if (t[i] == QLatin1Char('"')) {
      for (++i; i < t.size() && t[i] != QLatin1Char('"'); ++i) {
        // A backslash takes the next character as it is, so \" does not end the string and a
        // backslash itself is written twice.
        if (t[i] == QLatin1Char('\\') && i + 1 < t.size()) ++i;
        item += t[i];
      }
      if (i >= t.size()) return false;  // the string is not closed
      ++i;
    } else {
      while (i < t.size() && !t[i].isSpace() && t[i] != QLatin1Char('"')) item += t[i++];
    }
    // A quoted "" is kept as an empty item, so an empty answer can be passed.
    items << item;
  }
  return items.size() >= 2 && items[0].compare(QLatin1String("command"), Qt::CaseInsensitive) == 0;
}

}  // namespace

int CKtCommandProcessor::evaluateExpression(const QString& expression) {
  CKtCommandContext* context = currentContext();
  odedEditor()->fireLispWillStart(context, CKtString(expression).toOdString());
  QStringList items;
  // Stays an error when the expression cannot be parsed, so that lispCancelled still follows
  // lispWillStart.
  int status = kKtCmdError;
  if (parseCommandExpression(expression, items)) {
    // From (command "LAYER" "Walls") the word `command` is dropped and "LAYER" taken as the name,
    // which leaves "Walls" as the answer.
    items.removeFirst();
    QString name = items.takeFirst();
    status = run(CKtString(name), items);
  } else {
    GetKtSystemServices()->message(QCoreApplication::translate(
        "CKtCommandProcessor", "Cannot evaluate %1: only (command \"NAME\" \"answer\" ...) is "
        "understood.").arg(expression));
  }
  // The command may have closed the drawing whose context the expression started in.
  CKtCommandContext* now = currentContext();
  if (status == kKtCmdNormal) odedEditor()->fireLispEnded(now);
  else odedEditor()->fireLispCancelled(now);
  return status;
}

void CKtCommandProcessor::submit(const OdResBuf* request) {
  OdResBufPtr copy = ktCopyResBufChain(request);
  if (copy.isNull()) return;
  m_pending.push_back(copy);
  schedulePending();
}

void CKtCommandProcessor::submit(const CKtString& name, const QStringList& answers) {
  OdResBufPtr head = OdResBuf::newRb(OdResBuf::kRtString, name.toOdString());
  OdResBufPtr tail = head;
  for (const QString& a : answers) {
    tail = tail->setNext(OdResBuf::newRb(OdResBuf::kRtString, CKtString(a).toOdString()));
  }
  // The closing kRtNone gives the chain the form runRequest() reads; submit() below then queues a
  // copy of it.
  tail->setNext(OdResBuf::newRb(OdResBuf::kRtNone));
  submit(head.get());
}

bool CKtCommandProcessor::isQueued(const CKtString& name) const {
  for (const OdResBufPtr& request : m_pending) {
    // A request that is already running has left the queue and is not found here.
    if (request->restype() == OdResBuf::kRtString &&
        CKtString(request->getString()).compareNoCase(name) == 0) {
      return true;
    }
  }
  return false;
}

void CKtCommandProcessor::schedulePending() {
  // One posted event is enough for several submissions, as runPending() empties the whole queue.
  if (m_scheduled) return;
  m_scheduled = true;
  QMetaObject::invokeMethod(this, "runPending", Qt::QueuedConnection);
}

void CKtCommandProcessor::runPending() {
  // Cleared first, so that a request submitted from now on can post an event again.
  m_scheduled = false;
  // An event loop inside a running command, such as a dialog's, can deliver this call; the queue
  // then waits, so that requests do not run inside one another.
  if (m_draining || m_active > 0) return;
  m_draining = true;
  while (!m_pending.empty() && m_active == 0) {
    OdResBufPtr request = m_pending.front();
    // Taken off before it runs, so the command may submit or clear requests freely; `request`
    // keeps this one alive. Requests it adds are run by this same loop, after those already
    // waiting.
    m_pending.pop_front();
    runRequest(request.get());
  }
  m_draining = false;
}

QStringList CKtCommandProcessor::commandNames() {
  QStringList names;
  for (const CKtCommandNames::Entry& e : CKtCommandNames::list()) names << e.name;
  return names;
}
