// The example check plug-in: what it is, its property table and its fix.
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

const std::vector<CKtStdsProperty>& rows() { return kRows; }

// What the check is: its identity, its table and current record, what it compares.
const CKtCheckInfo kLayerPlotCheck = {
    "CKtLayerPlotPluginImpl",
    QT_TRANSLATE_NOOP("CKtLayerPlotPluginImpl", "Layer Plotting"),
    QT_TRANSLATE_NOOP("CKtLayerPlotPluginImpl",
                      "Verifies that layers plot as their standards layers do."),
    "0F6B1C52-3E0A-4B8E-9D51-6A2F7C4E8B13",
    QT_TRANSLATE_NOOP("CKtStandardsPluginImpl", "Layer"),
    kLayerTable,
    &rows,
};

}  // namespace

// The RX class the module registers, and the way the module makes the one plug-in object.
KT_RX_DEFINE_MODULE_CLASS(CKtLayerPlotPluginImpl, CKtStdsPlugins,
                          &ktCreatePlugin<CKtLayerPlotPluginImpl>, "", "")

CKtLayerPlotPluginImpl::CKtLayerPlotPluginImpl() : CKtStandardsPluginImpl(kLayerPlotCheck) {}

OdSmartPtr<CKtLayerPlotPluginImpl> CKtLayerPlotPluginImpl::createObject() {
  return ktCreatePluginObject<CKtLayerPlotPluginImpl>();
}

bool CKtLayerPlotPluginImpl::applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString&) {
  static_cast<OdDbLayerTableRecord&>(record).setIsPlottable(job.standard[kPlot]->getBool());
  return true;
}
