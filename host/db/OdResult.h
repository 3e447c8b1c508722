// Result codes carried by OdError; the numbers are part of the module's contract.
#pragma once

#include "db/DbExport.h"

enum OdResult {
  eOk = 0,
  eNotImplemented = 1,
  eInvalidInput = 3,
  eNullObjectId = 4,
  eInvalidIndex = 5,
  eNotThatKindOfClass = 6,
  eKeyNotFound = 7,
  eDuplicateKey = 8,
  eWasErased = 9,
  eNotOpenForWrite = 10,
  eNotInDatabase = 11,
  eAlreadyInDb = 12,
  eWrongDatabase = 13,
  eInvalidSysvarValue = 14,
  eFileNotFound = 20,
  eFileAccessErr = 21,
  eFileWriteError = 22,
  eUnsupportedFileFormat = 23,
  eDxfSyntaxError = 24,
  eDxfStructureError = 25,
  eDxfValueError = 26,
  eLinFileError = 27,
  // A linetype file was read but does not define the requested name.
  eUndefinedLineType = 28,
  eInvalidOwnerObject = 29,
  eCannotBeErased = 30,
  // Another process holds the advisory lock of a file being changed.
  eFileLocked = 31,
  eOutOfMemory = 32,
  eNotRegistered = 255,
  eAlreadyRegistered = 313,
};

/// Short English text for a result code ("Invalid index"); never null.
KT_DB_EXPORT const char* odResultText(OdResult code);
