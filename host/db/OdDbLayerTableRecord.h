// Layers and the layer table.
#pragma once

#include "db/DbExport.h"
#include "db/OdCmColor.h"
#include "db/OdDbSymbolTable.h"

class OdDbLayerTableRecord;
using OdDbLayerTableRecordPtr = OdSmartPtr<OdDbLayerTableRecord>;

// The groups of a layer, in the order a new layer has them (OdDbRecordField.h).
#define KT_LAYER_FIELDS(F, OWN)                                                     \
  OWN(kColor, 62, 7, "", "7", kDHL_AC1009) /* negative: the layer is off */         \
  OWN(kLinetype, 6, 0, "Continuous", "Continuous", kDHL_AC1009) /* by name */       \
  F(lineWeight, LineWeight, OdDb::LineWeight, 370, -3, "", "-3", kDHL_AC1015)       \
  OWN(kPlot, 290, 1, "", nullptr, kDHL_AC1015)                                      \
  OWN(kTrueColor, 420, 0, "", nullptr, kDHL_AC1018) /* 0xRRGGBB */                  \
  OWN(kColorBook, 430, 0, "", nullptr, kDHL_AC1018) /* "BOOK$COLOR" */

/// A layer: colour, linetype, lineweight and the on/off, frozen, locked, plot and hidden
/// states.
class KT_DB_EXPORT OdDbLayerTableRecord : public OdDbSymbolTableRecord {
  KT_RX_DECLARE_MEMBERS(OdDbLayerTableRecord)

 public:
  static OdDbLayerTableRecordPtr createObject();

  /// The layer's colour, whole (an off layer keeps its colour).
  OdCmColor color() const;
  /// Sets an indexed or true colour; by-layer and by-block are not layer colours and
  /// raise eInvalidInput.
  void setColor(const OdCmColor& color);
  /// The linetype record named by the layer; null when the drawing has no such linetype.
  OdDbObjectId linetypeObjectId() const;
  OdString linetypeName() const;
  void setLinetypeObjectId(const OdDbObjectId& id);
  KT_FIELD_DECLARATIONS(KT_LAYER_FIELDS)

  bool isOff() const;
  void setIsOff(bool off);
  bool isFrozen() const;
  void setIsFrozen(bool frozen);
  bool isLocked() const;
  void setIsLocked(bool locked);
  bool isPlottable() const;
  void setIsPlottable(bool plot);
  /// Hidden layers are kept out of layer lists; DXF has no group for it, so the state is
  /// kept as XDATA of this program's own application name.
  bool isHidden() const;
  void setIsHidden(bool hidden);

  void initNewTags() override;
  OdDbTableKind tableKind() const override;
};

class KT_DB_EXPORT OdDbLayerTable : public OdDbSymbolTable {
  KT_RX_DECLARE_MEMBERS(OdDbLayerTable)
};
using OdDbLayerTablePtr = OdSmartPtr<OdDbLayerTable>;
