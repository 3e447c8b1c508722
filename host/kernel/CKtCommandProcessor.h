// The host's command processor: runs commands by name or request, nested, and queued ones.
#pragma once

#include "db/OdEdCommand.h"
#include "db/OdResBuf.h"
#include "kernel/CKtCommand.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtString.h"
#include "kernel/KernelExport.h"

#include <QObject>
#include <QStringList>

#include <deque>
#include <map>
#include <memory>
#include <vector>

class CKtScript;

/// Runs commands of the command stack. Every run, nested ones included, goes like this:
/// the active command count goes up, commandWillStart is fired, the command executes, then
/// exactly one of commandEnded, commandCancelled or commandFailed is fired while the count
/// still includes the command, and the count goes down. Whatever a command throws is
/// caught here: it is reported in the message log and the command counts as failed.
///
/// The count, the script flag and the blocking flag are kept for the whole process and
/// mirrored into the command context of every document (and of the processor's own context,
/// used when no drawing is open), so that each context answers the same.
class KT_KERNEL_EXPORT CKtCommandProcessor : public QObject, public CKtDocumentManagerReactor {
  Q_OBJECT

 public:
  /// The processor of the process; created on first use.
  static CKtCommandProcessor* instance();

  /// Runs the command with that global or local name now, with `answers` queued for its
  /// prompts. Returns kKtCmdNormal, kKtCmdError (failed, thrown, unknown name) or
  /// kKtCmdCancelled.
  int run(const CKtString& name, const QStringList& answers = QStringList());
  /// Runs a command object (registered or not) the same way; `arguments` are what the
  /// command sees as its request arguments.
  int run(OdEdCommand* command, const QStringList& answers = QStringList(),
          const OdResBufPtr& arguments = OdResBufPtr());
  /// Runs a request list: 5005 command name, then arguments, then 5000. The arguments are
  /// the command's request arguments; string arguments are also queued as its answers.
  int runRequest(const OdResBuf* request);

  /// Evaluates an expression of the form (command "NAME" "answer" ...): lispWillStart,
  /// the command with those answers, then lispEnded, or lispCancelled when the command did
  /// not end normally or the expression has another form (reported in the log).
  int evaluateExpression(const QString& expression);

  /// Queues a request (copied); it runs from the event loop once no command is active,
  /// after the requests queued before it.
  void submit(const OdResBuf* request);
  void submit(const CKtString& name, const QStringList& answers = QStringList());
  int pendingCount() const { return static_cast<int>(m_pending.size()); }
  /// Whether a queued request names that command (by the name it was queued with, compared
  /// without regard to case).
  bool isQueued(const CKtString& name) const;
  void clearPending() { m_pending.clear(); }

  int activeCommandCount() const { return m_active; }
  bool isScriptRunning() const { return !m_scripts.empty(); }
  bool isBlocked() const { return m_blocked > 0; }
  /// Blocks (nested calls add up) or unblocks live reactions for work of the host's own.
  void setBlocked(bool on);

  /// The context commands run in: the current document's, or the processor's own.
  CKtCommandContext* currentContext();

  /// Scripts being run (innermost last); the script command pushes and pops them.
  void pushScript(CKtScript* script);
  void popScript();
  CKtScript* currentScript() const { return m_scripts.empty() ? nullptr : m_scripts.back(); }
  /// The next answer of the innermost running script; false when none runs or it is done.
  bool nextScriptAnswer(CKtString& answer);

  /// Local names of the registered commands, sorted, for completion.
  static QStringList commandNames();

  /// Takes over the context of a document being destroyed while commands still run in it;
  /// true when it did (the document must then release it without deleting it).
  bool adoptContextInUse(CKtCommandContext* context);

  // Document events keep the contexts of new documents in step with the processor.
  void DocumentCreated(CKtDocument* doc) override;

 public slots:
  /// Runs the queued requests, in order, unless a command is active.
  void runPending();

 signals:
  void commandStarted(const QString& globalName);
  /// After each command's end event; `status` as run() returns it.
  void commandFinished(const QString& globalName, int status);
  /// When the outermost command has finished.
  void becameIdle();

 private:
  CKtCommandProcessor();
  /// Gives one context the processor's count and flags.
  void syncContext(CKtCommandContext* context) const;
  void syncContexts();
  void schedulePending();
  int execute(OdEdCommand* command, CKtCommandContext* context);
  /// The registered command of that name; null, with a message in the log, when there is none.
  OdEdCommandPtr lookup(const CKtString& name);

  int m_active = 0;
  int m_blocked = 0;
  std::vector<CKtScript*> m_scripts;
  std::deque<OdResBufPtr> m_pending;
  bool m_draining = false;
  bool m_scheduled = false;
  std::unique_ptr<CKtCommandContext> m_ownContext;
  std::map<CKtCommandContext*, int> m_inUse;
  std::vector<std::unique_ptr<CKtCommandContext>> m_orphans;
};

/// Blocks live reactions while it lives.
class KT_KERNEL_EXPORT CKtBlockedScope {
 public:
  CKtBlockedScope() { CKtCommandProcessor::instance()->setBlocked(true); }
  ~CKtBlockedScope() { CKtCommandProcessor::instance()->setBlocked(false); }
  CKtBlockedScope(const CKtBlockedScope&) = delete;
  CKtBlockedScope& operator=(const CKtBlockedScope&) = delete;
};

/// Copies a result-buffer chain (the caller may release the original).
KT_KERNEL_EXPORT OdResBufPtr ktCopyResBufChain(const OdResBuf* chain);
