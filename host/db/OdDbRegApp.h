// Registration of application names, which every XDATA group must carry.
#pragma once

#include "db/OdDbPlainTableRecords.h"

class OdDbDatabase;

/// Adds an APPID record of the name unless the drawing has one; returns its id.
OdDbObjectId odDbRegisterApp(OdDbDatabase* db, const OdString& appName);
