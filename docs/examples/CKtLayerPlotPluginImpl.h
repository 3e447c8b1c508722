// An example check plug-in: whether each layer plots as its standards layer does.
#pragma once

#include "KtStandards/CKtStandardsPluginImpl.h"
#include "db/OdDbLayerTableRecord.h"

/// One layer of a standards file; the shared fields hold all this check needs.
struct LayerPlotCache : CKtStdsCacheRecord {};

/// Reports a layer whose plot switch differs from the same-named standards layer and fixes it
/// in place. Names are the Layers check's business: a layer no standards file has is no
/// violation here, and only the same-named standards layer is offered.
class CKtLayerPlotPluginImpl : public CKtStandardsPluginImpl<LayerPlotCache> {
  KT_RX_DECLARE_MEMBERS(CKtLayerPlotPluginImpl)

 public:
  static OdSmartPtr<CKtLayerPlotPluginImpl> createObject();

 protected:
  const char* contextName() const override { return "CKtLayerPlotPluginImpl"; }
  const char* nameText() const override;
  const char* descriptionText() const override;
  const char* classIdText() const override { return "0F6B1C52-3E0A-4B8E-9D51-6A2F7C4E8B13"; }
  const char* kindWord() const override;
  OdDbTableKind tableKind() const override { return kLayerTable; }
  const std::vector<CKtStdsProperty>& properties() const override;
  bool isCheckable(OdDbObject* record) const override;
  bool acceptStandardsRecord(OdDbObject* record) const override { return isCheckable(record); }
  bool exemptName(const CKtString&) const override { return true; }
  bool offeredForProperties(const LayerPlotCache& r, const CKtString& name) const override {
    return r.name.equalNoCase(name);
  }
  bool applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString& why) override;
};
