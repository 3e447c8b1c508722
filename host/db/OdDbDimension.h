// Entities that refer to a dimension style: dimensions of every kind and leaders.
#pragma once

#include "db/DbExport.h"
#include "db/OdDbEntity.h"

class KT_DB_EXPORT OdDbDimension : public OdDbEntity {
  KT_RX_DECLARE_MEMBERS(OdDbDimension)
 public:
  /// The dimension style record named by the entity ("Standard" when it names none).
  OdDbObjectId dimensionStyle() const;
  void setDimensionStyle(const OdDbObjectId& style);
 protected:
  virtual const char* styleSubclass() const { return "AcDbDimension"; }
};
using OdDbDimensionPtr = OdSmartPtr<OdDbDimension>;

class KT_DB_EXPORT OdDbArcDimension : public OdDbDimension {
  KT_RX_DECLARE_MEMBERS(OdDbArcDimension)
};
class KT_DB_EXPORT OdDbRadialDimensionLarge : public OdDbDimension {
  KT_RX_DECLARE_MEMBERS(OdDbRadialDimensionLarge)
};

class KT_DB_EXPORT OdDbLeader : public OdDbEntity {
  KT_RX_DECLARE_MEMBERS(OdDbLeader)
 public:
  OdDbObjectId dimensionStyle() const;
  void setDimensionStyle(const OdDbObjectId& style);
};
using OdDbLeaderPtr = OdSmartPtr<OdDbLeader>;

/// INSERT: a reference to a block, with its attributes as sub-entities.
class KT_DB_EXPORT OdDbBlockReference : public OdDbEntity {
  KT_RX_DECLARE_MEMBERS(OdDbBlockReference)
 public:
  static OdSmartPtr<OdDbBlockReference> createObject();
  OdDbObjectId blockTableRecord() const;
  void setBlockTableRecord(const OdDbObjectId& block);
  void initNewTags() override;
};
using OdDbBlockReferencePtr = OdSmartPtr<OdDbBlockReference>;
