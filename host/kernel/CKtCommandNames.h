// Command names for people: the list HELP prints, completion, and the names nearest a typo.
#pragma once

#include "kernel/KernelExport.h"

#include <QString>
#include <QStringList>

#include <vector>

/// Reads the registered commands by their local names (what users type; they stay English
/// in every language, so that scripts run anywhere).
namespace CKtCommandNames {

struct KT_KERNEL_EXPORT Entry {
  QString name;         // the local name ("-LAYER")
  QString description;  // one translated line; empty when the command gives none
};

/// Every registered command, sorted by name without regard to case, each name once.
KT_KERNEL_EXPORT std::vector<Entry> list();

/// The names that start with `prefix` (case ignored), sorted; all names for "".
KT_KERNEL_EXPORT QStringList completions(const QString& prefix);

/// The longest text every name of `names` starts with (case ignored; in the case of the
/// first name); "" for an empty list.
KT_KERNEL_EXPORT QString commonPrefix(const QStringList& names);

/// Up to `most` names close to a mistyped `typed`, closest first: the same name with or
/// without its leading '-', names within a few typing errors, names that contain the
/// typed word or share a long part with it ("CHECKSTANDARDS" finds "VERIFYSTANDARDS").
/// Empty when nothing is close.
KT_KERNEL_EXPORT QStringList nearest(const QString& typed, int most = 4);

/// What to tell someone who typed an unknown `typed`: the nearest names, if any, and that
/// HELP lists them all ("Did you mean -LAYER? HELP lists the commands.").
KT_KERNEL_EXPORT QString hint(const QString& typed);

}  // namespace CKtCommandNames
