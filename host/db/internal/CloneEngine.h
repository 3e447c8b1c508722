// Copying objects between databases without leaving references behind (internal).
#pragma once

#include "db/DbExport.h"
#include "db/OdDb.h"
#include "db/OdDbObjectId.h"

#include <vector>

class OdDbObject;
class OdDbIdMapping;
struct OdDbDatabaseImpl;
struct OdDbStub;

namespace kt::clone {

/// Texts of an object read from `src` become UTF-8 (objects outside a database).
KT_DB_EXPORT void toUtf8(OdDbObject& obj, const OdDbDatabaseImpl* src);
/// Texts of an object outside a database become the encoding of `dest`.
KT_DB_EXPORT void fromUtf8(OdDbObject& obj, const OdDbDatabaseImpl* dest);
/// Drops what an R12 file cannot hold (subclass markers, owners, application groups,
/// groups introduced later) from an object created for an R12 drawing.
KT_DB_EXPORT void toR12Form(OdDbObject& obj);

/// Clones symbol-table records (blocks with their entities) of `src` into the destination
/// of `map`, under the destination table `owner`.
KT_DB_EXPORT
void cloneRecords(OdDbDatabaseImpl& src, const std::vector<OdDbObjectId>& ids, OdDbStub* owner,
                  OdDbIdMapping& map, OdDb::DuplicateRecordCloning drc);

/// Copies the model space of `src` into a new block `name` of `dest` (its entities with
/// their attributes and vertices, and the records they use); the new block's id. A name in
/// use raises eDuplicateKey.
KT_DB_EXPORT
OdDbObjectId insertModelSpace(OdDbDatabaseImpl& src, OdDbDatabaseImpl& dest,
                              const OdString& name, OdDbIdMapping& map);

/// Rewrites the references of an object outside any database, which came from another
/// database, into `dest`: records are found there by name or cloned, the rest is copied
/// or dropped.
KT_DB_EXPORT void adoptForeign(OdDbDatabaseImpl& dest, OdDbObject& obj);
/// `to` takes the place of `from` and keeps its own data: handle, reactors, owner and the
/// other 102 groups before the data come from `from`; so does the extension dictionary when
/// `keepExtDict` (else `to` keeps its own), and with `keepXData` the XDATA of every
/// application but this program's, whose data are values of the record and stay those of
/// `to`. Without `keepXData`, `to` keeps its XDATA as it is.
KT_DB_EXPORT
void takePlaceOf(OdDbObject& to, const OdDbObject& from, bool keepXData, bool keepExtDict);
/// Leaves of a record read from another drawing only its values: its handle, owner and
/// data, and this program's XDATA. Its extension dictionary, reactors, other 102 groups
/// and other programs' XDATA belong to the drawing it came from.
KT_DB_EXPORT void keepValuesOnly(OdDbObject& obj);

}  // namespace kt::clone
