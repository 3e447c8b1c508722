// Asking a command's answers: keywords, yes/no, names, and what a wrong answer does.
#pragma once

#include "kernel/CKtCommand.h"
#include "kernel/KernelExport.h"

#include <QString>
#include <QStringList>

/// Prompt helpers for host commands. Each returns the status the command should end with
/// when it is not kKtCmdNormal: kKtCmdCancelled when no answer came, kKtCmdError when an
/// answer from a script or a request was wrong. A wrong answer typed by the user is
/// reported and asked again instead.
class KT_KERNEL_EXPORT CKtPrompts {
 public:
  /// The capitalised letters of a keyword ("LWeight" gives "LW", "New" gives "N").
  static QString abbreviation(const QString& keyword);
  /// The keyword the answer names, by its capitalised letters or whole, in any case.
  static bool matchKeyword(const QString& answer, const QStringList& keywords, QString& matched);

  /// A keyword; with `emptyAllowed` an empty answer gives an empty keyword.
  static int askKeyword(CKtCommandContext* ctx, const QString& prompt,
                        const QStringList& keywords, QString& keyword, bool emptyAllowed);
  /// Any text; without `emptyAllowed` an empty answer is wrong.
  static int askString(CKtCommandContext* ctx, const QString& prompt, QString& answer,
                       bool emptyAllowed);
  /// Yes or No; an empty answer gives `dflt`.
  static int askYesNo(CKtCommandContext* ctx, const QString& prompt, bool dflt, bool& yes);

  /// A number from `min` to `max`; an empty answer gives `current`.
  static int askNumber(CKtCommandContext* ctx, const QString& prompt, double current,
                       double min, double max, double& value);

  /// Reports a wrong answer; true when the command should ask again (the user typed it).
  static bool reject(CKtCommandContext* ctx, const QString& message);
  /// Comma-separated names, trimmed, empty ones left out.
  static QStringList splitNames(const QString& answer);
};
