// The annotative state of styles and blocks, kept in XDATA as DXF files keep it.
#pragma once

#include "db/DbExport.h"

class OdDbObject;

/// True when the object carries "AcadAnnotative" data with the flag set; the orientation
/// flag ("AcadAnnoPO") goes to `matchOrientation` when given.
KT_DB_EXPORT bool odDbIsAnnotative(const OdDbObject& obj, bool* matchOrientation = nullptr);
/// Writes both flags (the object must be open for write). Clearing the annotative flag
/// keeps the data group with flag 0, as other programs write it; the orientation group is
/// removed when cleared.
KT_DB_EXPORT void odDbSetAnnotative(OdDbObject& obj, bool annotative, bool matchOrientation);
