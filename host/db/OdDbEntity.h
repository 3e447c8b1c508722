// Entities: the common properties (layer, linetype, colour, lineweight) of drawn objects.
#pragma once

#include "db/DbExport.h"
#include "db/OdCmColor.h"
#include "db/OdDbObject.h"

#include <vector>

class OdDbEntity;
using OdDbEntityPtr = OdSmartPtr<OdDbEntity>;

/// An entity of any type. Types the database does not model are kept as they are and
/// still give their common properties. Changing a property with `doSubents` reaches the
/// attributes of a block reference and the vertices of a polyline as well.
class KT_DB_EXPORT OdDbEntity : public OdDbObject {
  KT_RX_DECLARE_MEMBERS(OdDbEntity)

 public:
  static OdDbEntityPtr createObject();

  OdString layer() const;
  /// The layer record of the entity's layer name; null when the drawing has none.
  OdDbObjectId layerId() const;
  void setLayer(const OdDbObjectId& layer, bool doSubents = true);
  void setLayer(const OdString& name, bool doSubents = true);

  /// "ByLayer" when the entity names none.
  OdString linetype() const;
  OdDbObjectId linetypeId() const;
  void setLinetype(const OdDbObjectId& linetype, bool doSubents = true);

  OdCmColor color() const;
  int16_t colorIndex() const { return color().colorIndex(); }
  void setColor(const OdCmColor& color, bool doSubents = true);
  OdDb::LineWeight lineWeight() const;
  void setLineWeight(OdDb::LineWeight weight, bool doSubents = true);

  /// The block record that holds the entity (its complex entity for sub-entities).
  OdDbObjectId blockId() const;
  /// Attributes, vertices and the end-of-sequence marker that follow a complex entity.
  std::vector<OdDbObjectId> subEntityIds() const;

  void initNewTags() override;

 protected:
  /// Where the common groups (8, 6, 62, 420, 370) are: the AcDbEntity section, or the
  /// whole record for files whose writer put them after the entity's own subclass marker.
  const char* commonSection() const;
  /// Applies `apply` to each sub-entity opened for write.
  template <class F>
  void forSubEntities(F apply);
  void setNameRef(int code, const char* subclass, const OdDbObjectId& id,
                  OdDbObjectId (OdDbDatabase::*tableOf)() const, const char* what);
  OdDbObjectId nameRef(int code, const char* subclass, const char* dflt,
                       OdDbObjectId (OdDbDatabase::*tableOf)() const) const;
};

/// BLOCK and ENDBLK: where a block definition starts and ends.
class KT_DB_EXPORT OdDbBlockBegin : public OdDbEntity {
  KT_RX_DECLARE_MEMBERS(OdDbBlockBegin)
 public:
  void initNewTags() override;
};
class KT_DB_EXPORT OdDbBlockEnd : public OdDbEntity {
  KT_RX_DECLARE_MEMBERS(OdDbBlockEnd)
 public:
  void initNewTags() override;
};
/// SEQEND, the end of the sub-entities of a complex entity.
class KT_DB_EXPORT OdDbSequenceEnd : public OdDbEntity {
  KT_RX_DECLARE_MEMBERS(OdDbSequenceEnd)
};
