// Host commands: the command base, its context and how a context gets its answers.
#include "kernel/CKtCommand.h"

#include "db/OdDbDatabase.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>
#include <QMessageBox>

namespace {
CKtCommandContext::PromptHandler g_promptHandler = nullptr;
void* g_promptUser = nullptr;
}  // namespace

OdDbDatabase* CKtCommandContext::database() const {
  return m_doc ? m_doc->database() : nullptr;
}

bool CKtCommandContext::getString(const CKtString& prompt, CKtString& answer) {
  m_typed = false;
  CKtSystemServices* services = GetKtSystemServices();
  if (!m_answers.empty()) {
    answer = m_answers.front();
    m_answers.pop_front();
    services->message(prompt.toQString() + QLatin1Char(' ') + answer.toQString());
    return true;
  }
  CKtCommandProcessor* processor = CKtCommandProcessor::instance();
  if (processor->isScriptRunning()) {
    // A script that ends in the middle of a command leaves it without an answer; the
    // user is not asked in its place, so a script never waits for input.
    if (!processor->nextScriptAnswer(answer)) return false;
    services->message(prompt.toQString() + QLatin1Char(' ') + answer.toQString());
    return true;
  }
  if (g_promptHandler && g_promptHandler(prompt, answer, g_promptUser)) {
    m_typed = true;
    return true;
  }
  return false;
}

void CKtCommandContext::setPromptHandler(PromptHandler handler, void* user) {
  g_promptHandler = handler;
  g_promptUser = user;
}

CKtCommandContext* GetKtCommandContext(OdEdCommandContext* context) {
  return dynamic_cast<CKtCommandContext*>(context);
}

CKtCommand::CKtCommand() = default;

const OdString CKtCommand::groupName() const { return "KTCAD"; }

void CKtCommand::Help() {
  CKtSystemServices* services = GetKtSystemServices();
  services->showHelp(GetHelpId(), CKtString(localName()).toQString(), services->mainWindow());
}

void CKtCommand::execute(OdEdCommandContext* context) {
  CKtCommandContext* host = GetKtCommandContext(context);
  // A command started by a caller of its own (not through the processor) still gets a
  // host context: that of the current document.
  if (!host) host = CKtCommandProcessor::instance()->currentContext();
  // A command that throws leaves the error status behind.
  m_lastStatus = kKtCmdError;
  m_lastStatus = Execute(host);
}
