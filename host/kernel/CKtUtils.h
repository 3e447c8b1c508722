// Utilities the host offers modules: linetype loading, the login name, annotation state.
#pragma once

#include "db/OdDbDatabase.h"
#include "db/OdResBuf.h"
#include "kernel/CKtString.h"
#include "kernel/KernelExport.h"

#include <vector>

class KT_KERNEL_EXPORT CKtUtils {
 public:
  /// Loads the named linetypes from the host's linetype file (inch.lin when the drawing's
  /// MEASUREMENT is 0, mm.lin otherwise, found through the file search). Names the file
  /// lacks, or an unreadable file, are reported in the message log; returns true when every
  /// name is in the drawing afterwards.
  static bool LoadLineType(OdDbDatabase* db, const std::vector<CKtString>& names);
  /// A property value as reports write it: reals with four decimals, whole numbers and
  /// flags as numbers, colours by their display name, text as it is; empty for other
  /// kinds. Always in English, so that reports read the same everywhere.
  static CKtString PropertyText(const OdResBuf* value);
  /// The same value as the property preview shows it to a person: its words (colour names,
  /// "ByLayer", "true", see ValueWordText) in the user's language, everything else as
  /// PropertyText has it.
  static CKtString DisplayText(const OdResBuf* value);
  /// A colour's display name in the user's language ("rot", "VonLayer"); numbers as they are.
  static CKtString ColorText(const OdCmColor& color);
  /// The words the checks write values with ("true", "false", "ByLayer", "ByBlock",
  /// "Foreground", "None", "Null", the seven colour names) in the user's language; any
  /// other text (a record's name, a number) unchanged.
  static CKtString ValueWordText(const CKtString& text);
};

class KT_KERNEL_EXPORT CKtUtilsBase {
 public:
  /// The operating system's login name of the current user.
  static CKtString getUserName();
};

/// Annotative state of text styles and dimension styles, stored as DXF stores it.
class KT_KERNEL_EXPORT CKtObjectAnnotationContext {
 public:
  /// Whether the record is annotative; `matchOrientation` (when given) receives its
  /// match-orientation flag. False for records that do not open.
  static bool IsAnnotative(const OdDbObjectId& id, bool* matchOrientation = nullptr);
  /// Sets both flags; the record is opened for write. False when it does not open.
  static bool SetAnnotative(const OdDbObjectId& id, bool annotative, bool matchOrientation);
};
