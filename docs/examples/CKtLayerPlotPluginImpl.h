// An example check plug-in: whether each layer plots as its standards layer does.
#pragma once

#include "KtStandards/CKtStandardsPluginImpl.h"
#include "db/OdDbLayerTableRecord.h"

/// Reports a layer whose plot switch differs from the same-named standards layer and fixes it
/// in place. Names are the Layers check's business: a layer no standards file has is no
/// violation here, and only the same-named standards layer is offered.
class CKtLayerPlotPluginImpl : public CKtStandardsPluginImpl {
  KT_RX_DECLARE_MEMBERS(CKtLayerPlotPluginImpl)

 public:
  CKtLayerPlotPluginImpl();
  static OdSmartPtr<CKtLayerPlotPluginImpl> createObject();

 protected:
  bool exemptName(const CKtString&) const override { return true; }
  CandidateFilter candidateFilter(const OdSmartPtr<CKtStdsError>& error, ErrorKind) override {
    std::string key = odNameKey(error->objectName().toUtf8());
    return [key](const CKtStdsCacheRecord& r) { return r.key == key; };
  }
  bool applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString& why) override;
};
