// Host commands: the base of every command, its context, and the status values.
#pragma once

#include "db/OdEdCommand.h"
#include "db/OdResBuf.h"
#include "kernel/CKtString.h"
#include "kernel/KernelExport.h"

#include <deque>

class CKtDocument;

/// Command results. kKtCmdCancelled: the command ended without doing its work because an
/// answer it needed was not given (the host reports it as cancelled, not failed).
enum CKtCommandStatus { kKtCmdNormal = 5100, kKtCmdError = -5001, kKtCmdCancelled = -5002 };

/// The context a host command runs in: its document and, for commands that take answers
/// (typed, scripted or passed in a request list), where the answers come from.
class KT_KERNEL_EXPORT CKtCommandContext : public OdEdCommandContext {
 public:
  explicit CKtCommandContext(CKtDocument* doc = nullptr) : m_doc(doc) {}
  OdDbDatabase* database() const override;
  CKtDocument* document() const { return m_doc; }
  /// Called when the document goes away while a command still runs in this context (a
  /// command that closes its own drawing): the context then has no document.
  void detachDocument() { m_doc = nullptr; }

  /// Commands running now; more than one while a command runs inside another.
  int activeCommandCount() const { return m_active; }
  bool isScriptRunning() const { return m_script; }
  /// Set while the host blocks live reactions for work of its own (replaying input).
  bool isBlocked() const { return m_blocked; }

  // Set by the host's command processor.
  void setActiveCommandCount(int n) { m_active = n; }
  void setScriptRunning(bool on) { m_script = on; }
  void setBlocked(bool on) { m_blocked = on; }

  /// Items after the command name of the request that started the command (a page
  /// number, for example); null when started by name.
  const OdResBuf* requestArguments() const { return m_args.get(); }
  void setRequestArguments(const OdResBufPtr& args) { m_args = args; }

  /// Asks for an answer: the next queued one (script, command line), or interactively
  /// through the host's prompt handler. False when there is none (the command should
  /// then end as cancelled).
  bool getString(const CKtString& prompt, CKtString& answer);
  void queueAnswer(const CKtString& answer) { m_answers.push_back(answer); }
  /// True when an answer was given with the command (the rest of a typed line, a request's
  /// strings): a command may take an optional argument without asking for it.
  bool hasQueuedAnswer() const { return !m_answers.empty(); }
  /// True when the last answer getString gave was typed by the user (through the prompt
  /// handler), so that a command may ask again after a wrong answer instead of failing.
  bool lastAnswerTyped() const { return m_typed; }
  /// Swaps the queued answers with `answers` (the processor keeps a nested command from
  /// taking the answers queued for the command around it).
  void swapAnswers(std::deque<CKtString>& answers) { m_answers.swap(answers); }

  /// Interactive prompting, installed by the application; null means "no answer".
  using PromptHandler = bool (*)(const CKtString& prompt, CKtString& answer, void* user);
  static void setPromptHandler(PromptHandler handler, void* user);

 private:
  CKtDocument* m_doc;
  int m_active = 0;
  bool m_script = false;
  bool m_blocked = false;
  OdResBufPtr m_args;
  std::deque<CKtString> m_answers;
  bool m_typed = false;
};

/// The host context behind an editor context (they are the same object); null for null.
KT_KERNEL_EXPORT CKtCommandContext* GetKtCommandContext(OdEdCommandContext* context);

/// Base of the host's and the modules' commands.
class KT_KERNEL_EXPORT CKtCommand : public OdEdCommand {
 public:
  CKtCommand();
  /// Adds flag bits; their meaning is the host's.
  void AddFlags(int flags) { m_flags |= flags; }
  int flags() const override { return m_flags; }
  /// All commands belong to one group unless they say otherwise.
  const OdString groupName() const override;

  /// Runs the command; returns kKtCmdNormal or kKtCmdError.
  virtual int Execute(CKtCommandContext* context) = 0;
  virtual int GetHelpId() const { return 0; }
  /// Shows the command's help (its help id) to the user.
  virtual void Help();
  /// What the command does, in one translated line, for the list HELP prints; empty when
  /// the command is not meant to be typed.
  virtual CKtString Description() const { return CKtString(); }
  /// True when what the command changes is one undo step. UNDO and REDO are none, and a
  /// script is none of its own: each command it runs is a step.
  virtual bool IsUndoStep() const { return true; }

  /// The editor entry: runs Execute with the host context.
  void execute(OdEdCommandContext* context) override;
  int lastStatus() const { return m_lastStatus; }

 private:
  int m_flags = 0;
  int m_lastStatus = kKtCmdNormal;
};
