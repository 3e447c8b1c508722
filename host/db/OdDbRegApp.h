// Registration of application names, which every XDATA group must carry.
#pragma once

#include "db/DbExport.h"
#include "db/OdDbPlainTableRecords.h"

class OdDbDatabase;

/// Adds an APPID record of the name unless the drawing has one; returns its id.
KT_DB_EXPORT OdDbObjectId odDbRegisterApp(OdDbDatabase* db, const OdString& appName);
