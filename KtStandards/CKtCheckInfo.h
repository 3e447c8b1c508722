// What a check is, as data: its identity, the table it checks, what it compares, how it fixes.
#pragma once

#include "KtStandards/CKtStdsProperty.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbTableInfo.h"

#include <vector>

/// How a fix gives a drawing record the standard.
enum class KtFixStrategy {
  ApplyValues,          ///< the check writes the standard values with the record's setters
  CopyStandardsRecord,  ///< the standards record is copied over it in place: the record
                        ///< keeps its id, extension dictionary and other programs' XDATA
};

/// One constant per check: everything about it that is not behaviour. Texts are source
/// texts, marked where the constant is written: the name, description and property labels
/// are translated in `context`, the kind word in the context of the violation messages
/// ("CKtStandardsPluginImpl").
struct CKtCheckInfo {
  const char* context;      ///< the check's translation context, its class name
  const char* name;         ///< the category ("Layers"); its key is made from it
  const char* description;  ///< what the drawing categories page says of it
  const char* classId;      ///< a GUID of its own: the settings key under Categories/
  const char* kindWord;     ///< the %1 of the two violation messages ("Layer")
  /// The table checked: its row gives the records' DXF type (the object filter), the table
  /// of each drawing and the current record a merge follows.
  OdDbTableKind table;
  /// The compared properties, in the order records carry their values.
  const std::vector<CKtStdsProperty>& (*properties)();
  KtFixStrategy strategy = KtFixStrategy::ApplyValues;
  /// Which users of a merged record a fix re-points (OdDbUserKinds).
  unsigned userKinds = kEntityUsers;
  /// Values are kept in violation and fix records under the rows' keys, and the preview
  /// lists rows in table order; otherwise under and by their translated labels.
  bool byKey = false;
};
