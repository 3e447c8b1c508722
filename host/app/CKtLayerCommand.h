// -LAYER: creates layers and changes their current state, colour, linetype, lineweight, name.
#pragma once

#include "app/CKtHostCommand.h"

#include <functional>

class OdDbDatabase;
class OdDbLayerTableRecord;

/// Asks "Enter an option [New/Make/Set/Color/Ltype/LWeight/Rename]:" until an empty
/// answer. New: "New layer name(s):" (comma-separated); Make and Set: "Layer name:";
/// Color: "Color (1-255 or name):" then "Layer name(s):"; Ltype: "Linetype name:" then
/// "Layer name(s):"; LWeight: "Lineweight in mm:" then "Layer name(s):"; Rename:
/// "Old layer name:" then "New layer name:". Layer name lists take * and ? patterns.
class CKtCommandLayer : public CKtHostCommand {
 public:
  CKtCommandLayer()
      : CKtHostCommand(
            "_-LAYER", "-LAYER",
            QT_TRANSLATE_NOOP("CKtHostCommand",
                              "Creates layers and sets their colour, linetype and lineweight")) {}
  int Execute(CKtCommandContext* context) override;

 private:
  int newLayers(CKtCommandContext* context, OdDbDatabase* db);
  int makeOrSet(CKtCommandContext* context, OdDbDatabase* db, bool create);
  int color(CKtCommandContext* context, OdDbDatabase* db);
  int linetype(CKtCommandContext* context, OdDbDatabase* db);
  int lineWeight(CKtCommandContext* context, OdDbDatabase* db);
  int rename(CKtCommandContext* context, OdDbDatabase* db);
  /// "Layer name(s):" until every name is found, then `change` on each layer named.
  int changeLayers(CKtCommandContext* context, OdDbDatabase* db,
                   const std::function<void(OdDbLayerTableRecord*)>& change);
};
