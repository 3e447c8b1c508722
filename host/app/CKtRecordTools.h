// Helpers of the editing commands: names, colours, lineweights and record look-up.
#pragma once

#include "db/OdCmColor.h"
#include "db/OdDb.h"
#include "db/OdDbObjectId.h"
#include "db/OdDbSymbolTable.h"

#include <QList>
#include <QString>
#include <QStringList>

class OdDbDatabase;

namespace kt::app {

/// True for a name a symbol-table record may take: not empty, at most 255 characters,
/// none of < > / \ " : ; ? * | , = `.
bool isValidRecordName(const QString& name);
/// Index 1 to 255, a colour name ("red" .. "white"), or "R,G,B" (0 to 255 each).
bool parseColor(const QString& text, OdCmColor& color);
/// Millimetres rounded to the nearest standard lineweight (0.00 to 2.11 mm), or "Default".
bool parseLineWeight(const QString& text, OdDb::LineWeight& weight);
/// The lineweight as millimetres ("0.25 mm"), or "Default", "ByLayer", "ByBlock" in the
/// user's language.
QString lineWeightText(OdDb::LineWeight weight);

/// The records of `table` that the names give; a name with * or ? matches every record
/// it fits (ignoring case). Names that match nothing are appended to `missing`.
QList<OdDbObjectId> matchRecords(const OdDbSymbolTable* table, const QStringList& names,
                                 QStringList& missing);
/// A record name as text.
QString recordName(const OdDbObjectId& id);
/// The symbol table of that id; null when it does not open.
OdSmartPtr<OdDbSymbolTable> symbolTable(const OdDbObjectId& id,
                                        OdDb::OpenMode mode = OdDb::kForRead);

}  // namespace kt::app
