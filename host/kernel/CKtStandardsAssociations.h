// The standards files associated with a drawing, as kept in its "AcStStandard" dictionary.
#pragma once

#include "db/OdDbDatabase.h"
#include "kernel/KernelExport.h"

#include <QStringList>

/// Reads and writes the association dictionary: one xrecord per standards file under the
/// named-objects dictionary's "AcStStandard" entry, keys that sort in association order,
/// the path as the first item (group 1).
class KT_KERNEL_EXPORT CKtStandardsAssociations {
 public:
  /// The paths in association order (entries that are not xrecords with a group 1 first
  /// item are skipped, as the module skips them); empty without a dictionary.
  static QStringList read(OdDbDatabase* db);
  /// Replaces the whole association dictionary with `paths`; an empty list removes it.
  /// Other entries of the named-objects dictionary stay as they are. Raises OdError when
  /// the drawing cannot hold the dictionary (R12).
  static void write(OdDbDatabase* db, const QStringList& paths);
  /// Where a file of the list is found: the path itself when a file is there, else the file
  /// search for its name (with the drawing as context); empty when found nowhere.
  static QString resolve(OdDbDatabase* db, const QString& path);
  /// The key of the n-th entry ("000", "001", ...), wide enough for `count` entries.
  static QString keyOf(int index, int count);
};
