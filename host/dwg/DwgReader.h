// Reading DWG drawings (and DWG standards files) into the database, through the DWG reader
// process: a node program that hands the drawing over as DXF tags through a pipe.
#pragma once

#include "db/OdDbDatabase.h"
#include "dwg/DwgExport.h"

#include <string>
#include <string_view>

namespace kt::dwg {

/// True when the file at `path` starts as a DWG file does ("AC1015", "AC1032", "AC2.10").
/// False for a file that cannot be opened.
KT_DWG_EXPORT bool isDwgFile(const std::string& path);

/// Reads a DWG drawing. The database holds what checking and drawing need (header, symbol
/// tables, blocks, entities with their references and common geometry, dictionaries,
/// xrecords, extension dictionaries and extended data) and is read-only: writing it raises
/// OdError(eFileWriteError) saying how to fix the drawing instead. Raises OdError:
/// eFileNotFound, eFileAccessErr, or eUnsupportedFileFormat with the reason (not a DWG, a
/// version the reader does not read, the reader not installed or failing).
KT_DWG_EXPORT OdDbDatabasePtr readDwgFile(const OdString& path);

/// Reads a drawing of either kind: DWG by its first bytes, anything else as DXF
/// (OdDbDatabase::readDxfFile).
KT_DWG_EXPORT OdDbDatabasePtr readDrawingFile(const OdString& path);

/// The text a read-only DWG drawing gives for why it is not written.
KT_DWG_EXPORT OdString readOnlyText();

/// Where the reader program is looked for, in order: $KT_DWG_READER (its main.mjs), then
/// "dwgread/src/main.mjs" beside this library and in the installed share folder. Empty when
/// none exists.
KT_DWG_EXPORT std::string readerScript();

/// Starts this process's reader process now, without waiting for it, so that its start-up
/// runs alongside the caller's own (the first read waits for what is left of it). With
/// `shareWithChildren`, the processes forked from this one afterwards read through it too,
/// each over a connection of its own, their drawings read at once by threads of the
/// reader: the start-up is paid once for all of them.
KT_DWG_EXPORT void startReader(bool shareWithChildren = false);

/// Ends this process's reader process (it is started again by the next read). For tests
/// and for programs that want it gone before they exit; exit ends it anyway.
KT_DWG_EXPORT void stopReader();

}  // namespace kt::dwg
