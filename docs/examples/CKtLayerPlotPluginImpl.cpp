// The example check plug-in: its property table and its fix.
#include "CKtLayerPlotPluginImpl.h"

using namespace kt::stds;

namespace {

OdDbLayerTableRecord& layerOf(OdDbObject* record) {
  return static_cast<OdDbLayerTableRecord&>(*record);
}

// Each row: stable key, label, value type, reader, and the equality rule for detection,
// for choosing candidates and for the preview.
const std::vector<CKtStdsProperty> kRows = {
    {"name", QT_TRANSLATE_NOOP("CKtLayerPlotPluginImpl", "Name"), OdResBuf::kRtString,
     [](OdDbObject* r) { return textValue(layerOf(r).getName()); }, KtCompare::Never,
     KtCompare::Never, KtCompare::Never},
    {"plot", QT_TRANSLATE_NOOP("CKtLayerPlotPluginImpl", "Plot"), OdResBuf::kDxfBool,
     [](OdDbObject* r) { return boolValue(layerOf(r).isPlottable()); }, KtCompare::Exact,
     KtCompare::Exact, KtCompare::Exact},
};
enum Row { kName, kPlot };

}  // namespace

// The RX class the module registers, and the way the module makes the one plug-in object.
KT_RX_DEFINE_MODULE_CLASS(CKtLayerPlotPluginImpl, CKtStdsPlugins,
                          &ktCreatePlugin<CKtLayerPlotPluginImpl>, "", "")

OdSmartPtr<CKtLayerPlotPluginImpl> CKtLayerPlotPluginImpl::createObject() {
  return ktCreatePluginObject<CKtLayerPlotPluginImpl>();
}

const char* CKtLayerPlotPluginImpl::nameText() const {
  return QT_TRANSLATE_NOOP("CKtLayerPlotPluginImpl", "Layer Plotting");
}
const char* CKtLayerPlotPluginImpl::descriptionText() const {
  return QT_TRANSLATE_NOOP("CKtLayerPlotPluginImpl",
                           "Verifies that layers plot as their standards layers do.");
}
const char* CKtLayerPlotPluginImpl::kindWord() const {
  return QT_TRANSLATE_NOOP("CKtStandardsPluginImpl", "Layer");
}
const std::vector<CKtStdsProperty>& CKtLayerPlotPluginImpl::properties() const { return kRows; }

bool CKtLayerPlotPluginImpl::isCheckable(OdDbObject* record) const {
  OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::cast(record);
  return !layer.isNull() && !layer->isDependent();
}

bool CKtLayerPlotPluginImpl::applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString&) {
  static_cast<OdDbLayerTableRecord&>(record).setIsPlottable(job.standard[kPlot]->getBool());
  return true;
}
