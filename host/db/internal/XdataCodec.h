// Conversion between an object's XDATA groups and result-buffer chains (internal).
#pragma once

#include "db/DbExport.h"
#include "db/OdResBuf.h"
#include "db/dxf/DxfTag.h"

class OdDbObject;
class OdDbDatabase;

namespace kt::xdata {

/// The XDATA of one application (all when `app` is empty) as a chain, null when none.
KT_DB_EXPORT OdResBufPtr read(const OdDbObject& obj, const OdString& app);
/// Replaces the groups of every application the chain names (see OdDbObject::setXData).
KT_DB_EXPORT void write(OdDbObject& obj, const OdResBuf* chain);

/// Groups <-> chains for xrecord data and XDATA: points gather their x, y and z groups,
/// handles become object ids of `db`; texts are converted with the database's encoding.
KT_DB_EXPORT
OdResBufPtr tagsToChain(const kt::dxf::TagList& tags, std::size_t begin, std::size_t end,
                        OdDbDatabase* db);
/// The items from `chain` up to `end` (exclusive; null for the whole chain).
KT_DB_EXPORT
kt::dxf::TagList chainToTags(const OdResBuf* chain, OdDbDatabase* db,
                             const OdResBuf* end = nullptr);

}  // namespace kt::xdata
