// The command line: type a command or an answer, with history, completion and prompts.
#pragma once

#include <QStringList>
#include <QWidget>

class CKtString;
class QEventLoop;
class QLabel;
class QLineEdit;

/// A line where the user types commands (local or global names) and, while a command
/// asks, its answers. A typed line is split like a script line: the first word starts the
/// command (or answers the prompt) and the others answer the prompts that follow. Up and
/// Down walk the history, Escape cancels a prompt. Tab completes a command name: to the
/// name when one fits, to what all that fit share, else it lists them in the log and each
/// further Tab shows the next of them. A line that starts with '(' is an expression:
/// (command "NAME" "answer" ...).
///
/// It is the prompt handler of command contexts while it exists: a command that asks for
/// an answer waits (in a nested event loop) until the user enters one or presses Escape.
class CKtCommandLine : public QWidget {
  Q_OBJECT

 public:
  explicit CKtCommandLine(QWidget* parent = nullptr);
  ~CKtCommandLine() override;

  QLineEdit* edit() const { return m_edit; }
  QLabel* promptLabel() const { return m_prompt; }
  const QStringList& history() const { return m_history; }
  bool isPrompting() const { return m_loop != nullptr; }
  /// Ends a prompt without an answer (the command is cancelled).
  void cancelPrompt();
  /// What Tab does (see above).
  void complete();

 signals:
  /// A line the user entered, for the log ("Command: -LAYER").
  void echo(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void entered();

 private:
  static bool promptHandler(const CKtString& prompt, CKtString& answer, void* self);
  bool prompt(const QString& text, QString& answer);
  void showHistory(int step);

  QLabel* m_prompt;
  QLineEdit* m_edit;
  QStringList m_history;
  // The names a Tab listed, and the one shown; forgotten once the user edits the line.
  QStringList m_cycle;
  int m_cycleIndex = 0;
  int m_historyPos = 0;
  QEventLoop* m_loop = nullptr;
  QString m_answer;
  bool m_answered = false;
};
