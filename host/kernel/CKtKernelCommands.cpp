// The kernel's host commands: standards configuration (dialog and command line) and scripts.
#include "kernel/CKtKernelCommands.h"

#include "db/OdError.h"
#include "kernel/CKtCommandNames.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtDwgStandardsDialog.h"
#include "kernel/CKtPrompts.h"
#include "kernel/CKtScript.h"
#include "kernel/CKtStandardsAssociations.h"
#include "kernel/CKtStdsManager.h"
#include "kernel/CKtSystemServices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

namespace {

// Lets the user maintain the list of standards files associated with a drawing, through a dialog
// or through prompts, and runs scripts of commands. The prompt command edits a copy of the list
// and writes it once at the end, then tells the standards manager; the script command pushes its
// parsed script onto the command processor, and the commands it starts read their answers from
// that same script. Failures are reported through the system services and returned as a status,
// which is what the script loop tests to decide whether to go on. The static objects below are
// what registration hands to the command stack.
OdStaticRxObject<CKtCommandDwgStandards> g_dwgStandards;
OdStaticRxObject<CKtCommandDwgStandardsLine> g_dwgStandardsLine;
OdStaticRxObject<CKtCommandLoadScript> g_loadScript;
// Guards both registration functions, so a repeated call neither adds nor removes the commands
// twice.
bool g_registered = false;

// The first integer in the request decides and later ones are not looked at: a string followed by
// 3 gives page 3, while 7 followed by 2 gives page 1, because 7 is out of range.
int pageOf(const OdResBuf* arguments) {
  for (const OdResBuf* p = arguments; p; p = p->next().get()) {
    int page = 0;
    if (p->restype() == OdResBuf::kRtInt16) page = p->getInt16();
    else if (p->restype() == OdResBuf::kRtInt32) page = p->getInt32();
    else continue;
    return page >= 1 && page <= 3 ? page : 1;
  }
  return 1;
}

// The script being run with the processor, taken off again however the command ends.
class ScriptScope {
 public:
  // Declare the scope after the script it pushes: locals are destroyed in reverse order, so the
  // script is popped while it still exists.
  explicit ScriptScope(CKtScript* s) { CKtCommandProcessor::instance()->pushScript(s); }
  ~ScriptScope() { CKtCommandProcessor::instance()->popScript(); }
  // A copy would pop a second time for a single push.
  ScriptScope(const ScriptScope&) = delete;
  ScriptScope& operator=(const ScriptScope&) = delete;
};

}  // namespace

// Call this after the new associations are written, since the manager reads them from the
// document. Without a manager or a document it does nothing.
void ktStandardsConfigurationChanged(CKtDocument* doc) {
  if (CKtStdsManager* manager = GetKtStandardManager()) {
    if (doc) manager->init(doc);
  }
}

// The local name goes through translation, while globalName() stays the same in each language.
const OdString CKtCommandDwgStandards::localName() const {
  return CKtString(QCoreApplication::translate("CKtCommandDwgStandards", "DWGSTANDARDS"))
      .toOdString();
}

CKtString CKtCommandDwgStandards::Description() const {
  return CKtString(QCoreApplication::translate(
      "CKtCommandDwgStandards", "Opens the standards configuration: files, categories, options"));
}

// A missing context counts as no open drawing, so past the first check both context and document
// can be used.
int CKtCommandDwgStandards::Execute(CKtCommandContext* context) {
  CKtSystemServices* services = GetKtSystemServices();
  CKtDocument* doc = context ? context->document() : nullptr;
  if (!doc) {
    services->message(QCoreApplication::translate("CKtCommandDwgStandards", "No drawing is open."));
    return kKtCmdError;
  }
  // The cast fails when the program runs on a plain QCoreApplication, where widgets cannot be
  // created; such a run is refused like a script.
  if (CKtCommandProcessor::instance()->isScriptRunning() ||
      !qobject_cast<QApplication*>(QCoreApplication::instance())) {
    // A dialog would wait for a user that a script does not have.
    services->message(QCoreApplication::translate(
        "CKtCommandDwgStandards",
        "DWGSTANDARDS opens a dialog; scripts use -DWGSTANDARDS instead."));
    return kKtCmdError;
  }
  CKtDwgStandardsDialog dialog(doc, pageOf(context->requestArguments()), services->mainWindow());
  if (dialog.exec() != QDialog::Accepted) return kKtCmdCancelled;
  return kKtCmdNormal;
}

const OdString CKtCommandDwgStandardsLine::localName() const {
  return CKtString(QCoreApplication::translate("CKtCommandDwgStandardsLine", "-DWGSTANDARDS"))
      .toOdString();
}

CKtString CKtCommandDwgStandardsLine::Description() const {
  return CKtString(QCoreApplication::translate(
      "CKtCommandDwgStandardsLine",
      "Lists, adds and removes the drawing's standards files (for scripts)"));
}

// Edits the list in memory until an empty answer ends the loop. A cancelled prompt or a wrong
// answer from a script returns early, and the drawing then keeps its old list even if earlier
// options had succeeded.
int CKtCommandDwgStandardsLine::Execute(CKtCommandContext* context) {
  CKtSystemServices* services = GetKtSystemServices();
  CKtDocument* doc = context ? context->document() : nullptr;
  if (!doc) {
    services->message(
        QCoreApplication::translate("CKtCommandDwgStandardsLine", "No drawing is open."));
    return kKtCmdError;
  }
  OdDbDatabase* db = doc->database();
  const QStringList before = CKtStandardsAssociations::read(db);
  QStringList files = before;
  // These words are compared literally below and are not translated. A new option needs its own
  // branch, because the final else takes whatever is left as Remove.
  const QStringList options = {QStringLiteral("List"), QStringLiteral("Add"),
                               QStringLiteral("Remove"), QStringLiteral("Clear")};
  for (;;) {
    QString option;
    int status = CKtPrompts::askKeyword(
        context,
        QCoreApplication::translate("CKtCommandDwgStandardsLine",
                                    "Enter an option [List/Add/Remove/Clear]:"),
        options, option, true);
    if (status != kKtCmdNormal) return status;
    // The empty answer is the only way out of the loop that leads to the write.
    if (option.isEmpty()) break;
    if (option == QLatin1String("List")) {
      if (files.isEmpty())
        services->message(QCoreApplication::translate("CKtCommandDwgStandardsLine",
                                                      "No standards file is associated."));
      // Numbers start at 1 and are the ones Remove accepts. A file that cannot be resolved is
      // marked but stays in the list.
      for (int i = 0; i < files.size(); ++i) {
        bool found = !CKtStandardsAssociations::resolve(db, files[i]).isEmpty();
        services->message(
            QStringLiteral("%1. %2%3")
                .arg(i + 1)
                .arg(files[i], found ? QString()
                                     : QCoreApplication::translate("CKtCommandDwgStandardsLine",
                                                                   " (not found)")));
      }
    } else if (option == QLatin1String("Clear")) {
      // Clears the working copy only; files can still be added before the empty answer writes the
      // result.
      files.clear();
    } else if (option == QLatin1String("Add")) {
      for (;;) {
        QString name;
        status = CKtPrompts::askString(
            context,
            QCoreApplication::translate("CKtCommandDwgStandardsLine", "Standards file name:"), name,
            false);
        if (status != kKtCmdNormal) return status;
        // The resolved path is what gets stored and compared, not the text as typed.
        QString path = CKtStandardsAssociations::resolve(db, name.trimmed());
        if (path.isEmpty()) {
          // True means the user typed the name and is asked again. For a script or request it is
          // false, and the whole command ends with an error, dropping the edits made so far.
          if (CKtPrompts::reject(context,
                                 QCoreApplication::translate("CKtCommandDwgStandardsLine",
                                                             "Cannot find the standards file %1.")
                                     .arg(name))) {
            continue;
          }
          return kKtCmdError;
        }
        // A duplicate is reported but is not an error, so a script that adds the same file twice
        // carries on.
        if (files.contains(path)) {
          services->message(
              QCoreApplication::translate("CKtCommandDwgStandardsLine", "%1 is already associated.")
                  .arg(path));
        } else {
          files << path;
        }
        break;
      }
    } else {
      for (;;) {
        QString name;
        status = CKtPrompts::askString(
            context,
            QCoreApplication::translate("CKtCommandDwgStandardsLine",
                                        "Standards file to remove (path, file name or number):"),
            name, false);
        if (status != kKtCmdNormal) return status;
        name = name.trimmed();
        int at = -1;
        bool isNumber = false;
        int number = name.toInt(&isNumber);
        // With three files, "2" gives index 1. "0" or "7" leaves the index at -1 and falls through
        // to the search by name, so a file whose name is a number can still be found.
        if (isNumber && number >= 1 && number <= files.size()) at = number - 1;
        // The test on the index skips the search after a valid number and ends it at the first
        // match. A full path must match exactly, a bare file name in any case: "OFFICE.DWS" finds
        // "/std/office.dws".
        for (int i = 0; at < 0 && i < files.size(); ++i) {
          if (files[i] == name ||
              QFileInfo(files[i]).fileName().compare(name, Qt::CaseInsensitive) == 0) {
            at = i;
          }
        }
        if (at < 0) {
          if (CKtPrompts::reject(context, QCoreApplication::translate("CKtCommandDwgStandardsLine",
                                                                      "%1 is not associated.")
                                              .arg(name)))
            continue;
          return kKtCmdError;
        }
        // Later entries move up, so after removing 1 the former number 2 is number 1 for the next
        // Remove.
        files.removeAt(at);
        break;
      }
    }
  }
  // Compares the content and the order: adding a file and removing it again writes nothing, while
  // moving a file to the end by Remove and Add counts as a change.
  if (files == before) return kKtCmdNormal;
  try {
    // If the write throws, the manager is not told to read the associations again.
    CKtStandardsAssociations::write(db, files);
  } catch (const OdError& e) {
    services->message(CKtString(e.description()));
    return kKtCmdError;
  }
  services->message(QCoreApplication::translate("CKtCommandDwgStandardsLine",
                                                "%n standards file(s) associated with the drawing.",
                                                nullptr, files.size()));
  ktStandardsConfigurationChanged(doc);
  return kKtCmdNormal;
}

const OdString CKtCommandLoadScript::localName() const {
  return CKtString(QCoreApplication::translate("CKtCommandLoadScript", "SCRIPT")).toOdString();
}

CKtString CKtCommandLoadScript::Description() const {
  return CKtString(
      QCoreApplication::translate("CKtCommandLoadScript", "Runs a script file of commands"));
}

// Parses the whole script before running anything, so an unclosed quote on the last line stops it
// before the first command.
int CKtCommandLoadScript::Execute(CKtCommandContext* context) {
  CKtSystemServices* services = GetKtSystemServices();
  QString fileName;
  int status = CKtPrompts::askString(
      context, QCoreApplication::translate("CKtCommandLoadScript", "Script file:"), fileName,
      false);
  if (status != kKtCmdNormal) return status;
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    services->message(
        QCoreApplication::translate("CKtCommandLoadScript", "Cannot read the script %1: %2")
            .arg(fileName, file.errorString()));
    return kKtCmdError;
  }
  CKtScript script;
  QString error;
  if (!CKtScript::parse(QString::fromUtf8(file.readAll()), fileName, script, error)) {
    services->message(error);
    return kKtCmdError;
  }
  CKtCommandProcessor* processor = CKtCommandProcessor::instance();
  ScriptScope scope(&script);
  CKtScript::Token token;
  // The loop takes only command names and expressions; the running command takes the tokens after
  // its name. For "-DWGSTANDARDS Add a.dws" an empty line must follow to end the option prompt, or
  // the next command's name would be read as an option.
  while (script.next(token)) {
    if (token.expression) {
      if (processor->evaluateExpression(token.text) != kKtCmdNormal) {
        services->message(QCoreApplication::translate("CKtCommandLoadScript",
                                                      "Script %1, line %2: the expression failed.")
                              .arg(fileName)
                              .arg(token.line));
        return kKtCmdError;
      }
      continue;
    }
    // An empty answer where a command is expected does nothing.
    if (token.text.trimmed().isEmpty()) continue;
    OdEdCommandPtr command = odedRegCmds()->lookupCmd(CKtString(token.text.trimmed()).toOdString());
    if (command.isNull()) {
      const QString text = QCoreApplication::translate(
          "CKtCommandLoadScript", "Script %1, line %2: unknown command \"%3\". %4");
      // Passing the last two texts in one call keeps a "%4" inside the command text from being
      // replaced by the hint.
      services->message(text.arg(fileName).arg(token.line).arg(
          token.text, CKtCommandNames::hint(token.text.trimmed())));
      return kKtCmdError;
    }
    services->message(
        QCoreApplication::translate("CKtCommandLoadScript", "Command: %1").arg(token.text));
    int result = processor->run(command.get());
    // The line reported is that of the last token read, which may be well below the line where the
    // command was named.
    if (result == kKtCmdCancelled) {
      services->message(QCoreApplication::translate(
                            "CKtCommandLoadScript",
                            "Script %1, line %2: %3 was cancelled (an answer is missing).")
                            .arg(fileName)
                            .arg(script.currentLine())
                            .arg(token.text));
      return kKtCmdError;
    }
    // Stops at the first failure; the commands that already ran are not rolled back here.
    if (result != kKtCmdNormal) {
      services->message(
          QCoreApplication::translate("CKtCommandLoadScript", "Script %1, line %2: %3 failed.")
              .arg(fileName)
              .arg(script.currentLine())
              .arg(token.text));
      return kKtCmdError;
    }
  }
  return kKtCmdNormal;
}

// The stack receives the addresses of the static objects above, so nothing is allocated or handed
// over.
void ktRegisterKernelCommands() {
  if (g_registered) return;
  g_registered = true;
  OdEdCommandStack* stack = odedRegCmds();
  stack->addCommand(&g_dwgStandards);
  stack->addCommand(&g_dwgStandardsLine);
  stack->addCommand(&g_loadScript);
}

// Resets the flag, so the commands can be registered again afterwards.
void ktUnregisterKernelCommands() {
  if (!g_registered) return;
  g_registered = false;
  OdEdCommandStack* stack = odedRegCmds();
  stack->removeCmd(&g_dwgStandards);
  stack->removeCmd(&g_dwgStandardsLine);
  stack->removeCmd(&g_loadScript);
}
