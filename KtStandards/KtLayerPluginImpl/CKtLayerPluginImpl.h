// The layer check: names, colour, linetype and lineweight of layers against the standards.
#pragma once

#include "KtStandards/CKtStandardsPluginImpl.h"
#include "db/OdDbLayerTableRecord.h"

/// One layer of a standards file; its values are those of the layer property table.
struct LayerCache : CKtStdsCacheRecord {};

class CKtLayerPluginImpl : public CKtStandardsPluginImpl<LayerCache> {
  KT_RX_DECLARE_MEMBERS(CKtLayerPluginImpl)

 public:
  static OdSmartPtr<CKtLayerPluginImpl> createObject();

 protected:
  const char* contextName() const override { return "CKtLayerPluginImpl"; }
  const char* nameText() const override;
  const char* descriptionText() const override;
  const char* classIdText() const override { return "E81A7EB1-A22C-4bd4-96F8-725D0798DE29"; }
  const char* kindWord() const override;
  OdDbTableKind tableKind() const override { return kLayerTable; }
  const std::vector<CKtStdsProperty>& properties() const override;
  bool isCheckable(OdDbObject* record) const override;
  bool acceptStandardsRecord(OdDbObject* record) const override;
  bool exemptName(const CKtString& name) const override;
  bool offeredForName(const LayerCache& r, const CKtString& errorName) const override;
  bool offeredForProperties(const LayerCache& r, const CKtString& errorName) const override;
  bool prepareFix(FixJob& job, CKtString& why) override;
  bool applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString& why) override;
  void addPurgeCandidates(const FixJob& job, OdDbObjectIdArray& ids) override;

 private:
  // The linetype the standard layer gets, found or brought in by prepareFix.
  OdDbObjectId m_fixLinetype;
};
