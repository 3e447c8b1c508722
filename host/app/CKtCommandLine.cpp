// The command line: running typed commands and answering prompts.
#include "app/CKtCommandLine.h"

#include "kernel/CKtCommand.h"
#include "kernel/CKtCommandNames.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtScript.h"
#include "kernel/CKtString.h"

#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

// Runs what the user types, either as a new command or as the answer to one that is waiting. A
// command's question reaches prompt() through the static handler and blocks there in a nested
// event loop; m_loop is set for just that time and decides how entered() treats a line. entered()
// stores the answer and quits the loop, while cancelPrompt() quits it with m_answered false, which
// the command sees as a refusal. The handler holds a raw pointer to this widget, so the destructor
// takes it back first.
CKtCommandLine::CKtCommandLine(QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(4, 2, 4, 2);
  m_prompt = new QLabel(tr("Command:"));
  m_edit = new QLineEdit;
  m_edit->setObjectName(QStringLiteral("commandEdit"));
  layout->addWidget(m_prompt);
  layout->addWidget(m_edit, 1);
  m_edit->installEventFilter(this);
  connect(m_edit, &QLineEdit::returnPressed, this, &CKtCommandLine::entered);
  // textEdited fires for the user's own edits, not for setText(), so the names complete() puts
  // into the line keep the cycle alive.
  connect(m_edit, &QLineEdit::textEdited, this, [this] { m_cycle.clear(); });
  CKtCommandContext::setPromptHandler(&CKtCommandLine::promptHandler, this);
}

CKtCommandLine::~CKtCommandLine() {
  CKtCommandContext::setPromptHandler(nullptr, nullptr);
  cancelPrompt();
}

void CKtCommandLine::complete() {
  if (m_loop) return;  // answers are not command names
  // The text is compared too, because showHistory() replaces the line without clearing the cycle.
  // After the last name the index wraps to 0.
  if (!m_cycle.isEmpty() && m_edit->text() == m_cycle[m_cycleIndex]) {
    m_cycleIndex = (m_cycleIndex + 1) % m_cycle.size();
    m_edit->setText(m_cycle[m_cycleIndex]);
    return;
  }
  m_cycle.clear();
  QString typed = m_edit->text().trimmed();
  if (typed.isEmpty() || typed.contains(QLatin1Char(' '))) return;
  // Names of commands registered now: a module loaded later brings its own.
  QStringList matches = CKtCommandNames::completions(typed);
  if (matches.isEmpty()) return;
  QString shared = CKtCommandNames::commonPrefix(matches);
  // With LAYER and LAYOUT matching, a typed L grows to LAY; the next Tab can add nothing, so it
  // lists both and starts the cycle.
  if (matches.size() == 1 || shared.size() > typed.size()) {
    m_edit->setText(matches.size() == 1 ? matches.first() : shared);
    return;
  }
  emit echo(tr("Commands starting with %1: %2").arg(typed, matches.join(QStringLiteral("  "))));
  m_cycle = matches;
  m_cycleIndex = 0;
  m_edit->setText(m_cycle.first());
}

bool CKtCommandLine::promptHandler(const CKtString& prompt, CKtString& answer, void* self) {
  QString text;
  if (!static_cast<CKtCommandLine*>(self)->prompt(prompt.toQString(), text)) return false;
  answer = CKtString(text);
  return true;
}

bool CKtCommandLine::prompt(const QString& text, QString& answer) {
  if (m_loop) return false;  // one prompt at a time
  m_prompt->setText(text);
  m_cycle.clear();
  m_edit->setFocus();
  QEventLoop loop;
  m_loop = &loop;
  // Cleared before the loop runs, so a loop that ends without entered() counts as cancelled.
  m_answered = false;
  loop.exec();
  m_loop = nullptr;
  m_prompt->setText(tr("Command:"));
  if (!m_answered) return false;
  answer = m_answer;
  emit echo(text + QLatin1Char(' ') + answer);
  return true;
}

void CKtCommandLine::cancelPrompt() {
  if (!m_loop) return;
  m_answered = false;
  m_loop->quit();
}

void CKtCommandLine::entered() {
  QString line = m_edit->text();
  m_edit->clear();
  m_cycle.clear();
  if (!line.trimmed().isEmpty() && (m_history.isEmpty() || m_history.last() != line)) {
    m_history << line;
  }
  // One past the newest entry, so the first Up shows the line just entered.
  m_historyPos = m_history.size();
  CKtCommandProcessor* processor = CKtCommandProcessor::instance();
  // During a prompt a line starting with a parenthesis is an ordinary answer.
  if (!m_loop && line.trimmed().startsWith(QLatin1Char('('))) {
    emit echo(tr("Command: %1").arg(line.trimmed()));
    processor->evaluateExpression(line.trimmed());
    return;
  }
  QStringList words = CKtScript::splitLine(line);
  if (m_loop) {
    // Enter on an empty line is a valid, empty answer, not a cancel.
    m_answer = words.isEmpty() ? QString() : words.takeFirst();
    // The rest of the line answers the prompts that follow.
    CKtCommandContext* context = processor->currentContext();
    for (const QString& w : words) context->queueAnswer(CKtString(w));
    m_answered = true;
    // quit() only marks the loop to end; prompt() goes on after this slot has returned, when the
    // answer and the queued words are in place.
    m_loop->quit();
    return;
  }
  if (words.isEmpty() || words.first().trimmed().isEmpty()) return;
  QString name = words.takeFirst().trimmed();
  emit echo(tr("Command: %1").arg(line.trimmed()));
  processor->run(CKtString(name), words);
}

void CKtCommandLine::showHistory(int step) {
  if (m_history.isEmpty()) return;
  // With three entries the position runs from 0 to 3, where 3 is the empty line below the newest.
  m_historyPos = qBound(0, m_historyPos + step, m_history.size());
  m_edit->setText(m_historyPos < m_history.size() ? m_history[m_historyPos] : QString());
}

bool CKtCommandLine::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_edit && event->type() == QEvent::ShortcutOverride) {
    // Ctrl+Z and Ctrl+Y undo and redo the drawing, as everywhere in the window, not the
    // typing of the line.
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->matches(QKeySequence::Undo) || key->matches(QKeySequence::Redo) ||
        (key->key() == Qt::Key_Y && key->modifiers() == Qt::ControlModifier)) {
      // An accepted override would give the key to the line edit; ignoring it and stopping it here
      // leaves it to the window's shortcuts.
      event->ignore();
      return true;
    }
  }
  if (watched == m_edit && event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    switch (key->key()) {
      case Qt::Key_Up: showHistory(-1); return true;
      case Qt::Key_Down: showHistory(1); return true;
      case Qt::Key_Escape:
        m_edit->clear();
        cancelPrompt();
        return true;
      case Qt::Key_Tab:
        complete();
        // Consumed, so that Tab does not move the keyboard focus.
        return true;
      default: break;
    }
  }
  return QWidget::eventFilter(watched, event);
}
