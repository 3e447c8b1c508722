// The symbol tables, as an X-macro list in the order a TABLES section lists them:
// KT_TABLE(kind, Name, DXF name, what messages call a record, record subclass marker,
//          handle group of a record, records may be unnamed,
//          current-record header variable, its group, its default)
// `Name` gives the classes OdDb<Name> and OdDb<Name>Record and the getter get<Name>Id(); a
// table without a current record has null for the variable. Included by the files that need
// one line per table; no include guard.
KT_TABLE(kVportTable, ViewportTable, "VPORT", "viewport", "AcDbViewportTableRecord", 5,
         false, nullptr, 0, nullptr)
KT_TABLE(kLtypeTable, LinetypeTable, "LTYPE", "linetype", "AcDbLinetypeTableRecord", 5,
         false, "$CELTYPE", 6, "ByLayer")
KT_TABLE(kLayerTable, LayerTable, "LAYER", "layer", "AcDbLayerTableRecord", 5,
         false, "$CLAYER", 8, "0")
// Text styles of shape files have no name.
KT_TABLE(kStyleTable, TextStyleTable, "STYLE", "text style", "AcDbTextStyleTableRecord", 5,
         true, "$TEXTSTYLE", 7, "Standard")
KT_TABLE(kViewTable, ViewTable, "VIEW", "view", "AcDbViewTableRecord", 5,
         false, nullptr, 0, nullptr)
KT_TABLE(kUcsTable, UCSTable, "UCS", "UCS", "AcDbUCSTableRecord", 5,
         false, nullptr, 0, nullptr)
KT_TABLE(kAppidTable, RegAppTable, "APPID", "application", "AcDbRegAppTableRecord", 5,
         false, nullptr, 0, nullptr)
KT_TABLE(kDimstyleTable, DimStyleTable, "DIMSTYLE", "dimension style",
         "AcDbDimStyleTableRecord", 105, false, "$DIMSTYLE", 2, "Standard")
// Last: R12 files have no such table (their blocks are only in the BLOCKS section).
KT_TABLE(kBlockRecordTable, BlockTable, "BLOCK_RECORD", "block", "AcDbBlockTableRecord", 5,
         false, nullptr, 0, nullptr)
