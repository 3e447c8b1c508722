// Values DXF has no group for, kept as XDATA of this program's application (internal).
#pragma once

#include "db/DbExport.h"
#include "db/OdString.h"

class OdDbObject;

namespace kt::appdata {

/// The registered application name of our XDATA: pairs of a 1000 key and one value.
extern const char* const kAppName;

KT_DB_EXPORT long long getInt(const OdDbObject& obj, const char* key, long long dflt);
KT_DB_EXPORT double getDouble(const OdDbObject& obj, const char* key, double dflt);
KT_DB_EXPORT OdString getString(const OdDbObject& obj, const char* key, const OdString& dflt);
/// Writing the default removes the pair (and the whole group when it was the last), so
/// drawings only carry our XDATA where a value differs from its default. The object
/// must be open for write.
KT_DB_EXPORT void setInt(OdDbObject& obj, const char* key, long long v, long long dflt);
KT_DB_EXPORT void setDouble(OdDbObject& obj, const char* key, double v, double dflt);
KT_DB_EXPORT
void setString(OdDbObject& obj, const char* key, const OdString& v, const OdString& dflt);

}  // namespace kt::appdata
