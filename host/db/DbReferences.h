// Questions about references that can be answered without opening objects.
#pragma once

#include "db/DbExport.h"
#include "db/OdDbObjectId.h"

/// True when the object refers to the target, by handle or by record name (an entity's
/// layer, linetype, text style, dimension style or block). Objects not opened yet are
/// read from their bytes and stay unopened, so a walk over every entity of a big drawing
/// stays cheap. Owner and reactor links do not count; ids of two databases never refer.
KT_DB_EXPORT bool odDbRefersTo(const OdDbObjectId& object, const OdDbObjectId& target);
