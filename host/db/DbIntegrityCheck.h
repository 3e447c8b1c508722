// The integrity check of a drawing: references, handles and owners.
#pragma once

#include "db/OdString.h"

#include <vector>

class OdDbDatabase;

/// Every fault found: references to handles no object has or to erased objects, records
/// named by entities that the tables lack, duplicate handles, owners that do not hold
/// their objects, a $HANDSEED not above every handle. Empty for a sound drawing.
std::vector<OdString> odDbCheckIntegrity(OdDbDatabase* db);
