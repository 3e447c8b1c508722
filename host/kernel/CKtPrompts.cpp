// Prompt helpers for host commands.
#include "kernel/CKtPrompts.h"

#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>

// Asks for keywords, text, yes/no answers and numbers on top of the context's getString. Each
// asking loop reads an answer, checks it, and on a wrong one lets reject decide between another
// round and kKtCmdError. askYesNo builds on askKeyword and askNumber on askString, so cancelling
// passes through them unchanged. Digits and '?' count as capitals in an abbreviation, and a
// keyword with none of these, such as "all", stands for itself.
QString CKtPrompts::abbreviation(const QString& keyword) {
  QString out;
  for (QChar c : keyword) {
    if (c.isUpper() || c == QLatin1Char('?') || c.isDigit()) out += c;
  }
  return out.isEmpty() ? keyword : out;
}

bool CKtPrompts::matchKeyword(const QString& answer, const QStringList& keywords,
                              QString& matched) {
  // The first match in list order wins: with "Save" before "Style", the answer "s" gives "Save".
  // matched keeps its old value when nothing fits.
  for (const QString& k : keywords) {
    if (answer.compare(k, Qt::CaseInsensitive) == 0 ||
        answer.compare(abbreviation(k), Qt::CaseInsensitive) == 0) {
      matched = k;
      return true;
    }
  }
  return false;
}

bool CKtPrompts::reject(CKtCommandContext* ctx, const QString& message) {
  GetKtSystemServices()->message(message);
  // A missing context counts as not typed, which ends the asking loops instead of repeating them.
  return ctx && ctx->lastAnswerTyped();
}

int CKtPrompts::askKeyword(CKtCommandContext* ctx, const QString& prompt,
                           const QStringList& keywords, QString& keyword, bool emptyAllowed) {
  for (;;) {
    CKtString answer;
    if (!ctx || !ctx->getString(CKtString(prompt), answer)) return kKtCmdCancelled;
    QString text = answer.toQString().trimmed();
    // Without emptyAllowed an empty answer goes on to matchKeyword and is rejected like an unknown
    // keyword.
    if (text.isEmpty() && emptyAllowed) {
      keyword.clear();
      return kKtCmdNormal;
    }
    if (matchKeyword(text, keywords, keyword)) return kKtCmdNormal;
    if (!reject(ctx, QCoreApplication::translate("CKtPrompts", "Invalid option keyword \"%1\".")
                         .arg(text))) {
      return kKtCmdError;
    }
  }
}

int CKtPrompts::askString(CKtCommandContext* ctx, const QString& prompt, QString& answer,
                          bool emptyAllowed) {
  for (;;) {
    CKtString a;
    if (!ctx || !ctx->getString(CKtString(prompt), a)) return kKtCmdCancelled;
    // Kept untrimmed; trimming below only decides whether the answer is blank.
    answer = a.toQString();
    if (!answer.trimmed().isEmpty() || emptyAllowed) return kKtCmdNormal;
    if (!reject(ctx, QCoreApplication::translate("CKtPrompts", "An answer is required."))) {
      return kKtCmdError;
    }
  }
}

int CKtPrompts::askYesNo(CKtCommandContext* ctx, const QString& prompt, bool dflt, bool& yes) {
  QString keyword;
  int status = askKeyword(ctx, prompt, {QStringLiteral("Yes"), QStringLiteral("No")}, keyword,
                          true);
  if (status != kKtCmdNormal) return status;
  // matchKeyword hands back the list's own spelling, so a typed "y" arrives here as "Yes" and an
  // exact comparison is enough.
  yes = keyword.isEmpty() ? dflt : keyword == QLatin1String("Yes");
  return kKtCmdNormal;
}

int CKtPrompts::askNumber(CKtCommandContext* ctx, const QString& prompt, double current,
                          double min, double max, double& value) {
  for (;;) {
    QString text;
    int status = askString(ctx, prompt, text, true);
    if (status != kKtCmdNormal) return status;
    text = text.trimmed();
    if (text.isEmpty()) {
      // current is taken as it is, even when it lies outside min to max.
      value = current;
      return kKtCmdNormal;
    }
    bool ok = false;
    double v = text.toDouble(&ok);
    if (ok && v >= min && v <= max) {
      value = v;
      return kKtCmdNormal;
    }
    if (!reject(ctx,
                QCoreApplication::translate("CKtPrompts", "\"%1\" is not a number from %2 to %3.")
                    .arg(text)
                    .arg(min)
                    .arg(max))) {
      return kKtCmdError;
    }
  }
}

QStringList CKtPrompts::splitNames(const QString& answer) {
  QStringList out;
  for (const QString& part : answer.split(QLatin1Char(','))) {
    QString name = part.trimmed();
    if (!name.isEmpty()) out << name;
  }
  return out;
}
