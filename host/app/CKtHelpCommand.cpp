// HELP and ?: listing the commands.
#include "app/CKtHelpCommand.h"

#include "kernel/CKtCommandNames.h"

#include <QCoreApplication>

#include <algorithm>

namespace {

struct Tr {
  Q_DECLARE_TR_FUNCTIONS(CKtHelpCommand)
};

}  // namespace

CKtCommandHelp::CKtCommandHelp(const char* globalName, const char* localName)
    : CKtHostCommand(globalName, localName,
                     QT_TRANSLATE_NOOP("CKtHostCommand", "Lists the commands, one line each")) {}

int CKtCommandHelp::Execute(CKtCommandContext* context) {
  std::vector<CKtCommandNames::Entry> all = CKtCommandNames::list();
  QString asked;
  // getString() is called only when the answer is already queued; otherwise it would prompt and
  // take the next line of input.
  if (context && context->hasQueuedAnswer()) {
    CKtString answer;
    context->getString(CKtString(Tr::tr("Command name:")), answer);
    asked = answer.toQString().trimmed();
  }
  std::vector<CKtCommandNames::Entry> shown;
  if (asked.isEmpty()) {
    shown = all;
  } else {
    // Completions win, and the nearest names are tried only when nothing completes. The loop below
    // then filters the full list, so the entries keep its order whichever way the names were
    // found.
    QStringList names = CKtCommandNames::completions(asked);
    if (names.isEmpty()) names = CKtCommandNames::nearest(asked);
    for (const CKtCommandNames::Entry& e : all) {
      if (names.contains(e.name)) shown.push_back(e);
    }
    if (shown.empty()) {
      message(Tr::tr("No command is named like \"%1\". HELP lists them all.").arg(asked));
      // Finding nothing is reported but still counts as a normal end.
      return kKtCmdNormal;
    }
  }
  int width = 0;
  // The longest name sets the column. With PURGE and RENAME the width is 6, so PURGE is padded by
  // one space and both descriptions start after 2 + 6 + 2 = 10 characters.
  for (const CKtCommandNames::Entry& e : shown) width = std::max(width, int(e.name.size()));
  QStringList lines;
  lines << (asked.isEmpty()
                ? Tr::tr("Commands (Tab completes a name, Up and Down recall earlier lines, "
                         "F1 opens the manual):")
                : Tr::tr("Commands like \"%1\":").arg(asked));
  for (const CKtCommandNames::Entry& e : shown) {
    // A command with an empty description would end in padding, so trailing spaces are cut off.
    QString line = QStringLiteral("  ") + e.name.leftJustified(width) + QStringLiteral("  ") +
                   e.description;
    while (line.endsWith(QLatin1Char(' '))) line.chop(1);
    lines << line;
  }
  // One message: the log shows the list as one block, and a script run prints it whole.
  message(lines.join(QLatin1Char('\n')));
  return kKtCmdNormal;
}
