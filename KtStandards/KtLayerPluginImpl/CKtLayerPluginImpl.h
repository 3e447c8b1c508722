// The layer check: names, colour, linetype and lineweight of layers against the standards.
#pragma once

#include "KtStandards/CKtStandardsPluginImpl.h"
#include "db/OdCmColor.h"
#include "db/OdDb.h"

/// One layer of a standards file.
struct LayerCache : CKtStdsCacheRecord {
  OdCmColor color;
  CKtString linetypeName;
  OdDb::LineWeight lineWeight = OdDb::kLnWtByLwDefault;
};

class CKtLayerPluginImpl : public CKtStandardsPluginImpl<LayerCache> {
  KT_RX_DECLARE_MEMBERS(CKtLayerPluginImpl)

 public:
  static OdSmartPtr<CKtLayerPluginImpl> createObject();

  void FixError(OdSmartPtr<CKtStdsError> error, OdSmartPtr<CKtStdsFix> fix,
                CKtString& message) override;

  /// Moves every entity on the error's layer (in every block but external references,
  /// sub-entities included) to `target`.
  void moveObjects(OdSmartPtr<CKtStdsError> error, OdDbObjectId target);

 protected:
  const char* contextName() const override { return "CKtLayerPluginImpl"; }
  const char* nameText() const override;
  const char* descriptionText() const override;
  const char* classIdText() const override { return "E81A7EB1-A22C-4bd4-96F8-725D0798DE29"; }
  const char* dxfFilter() const override { return "LAYER"; }
  const char* kindWord() const override;
  OdDbObjectId tableId(OdDbDatabase* db) const override { return db->getLayerTableId(); }
  bool isCheckable(OdDbObject* record) const override;
  bool acceptStandardsRecord(OdDbObject* record) const override;
  LayerCache* readCache(OdDbObject* record, const CKtString& path) override;
  void addProperties(const LayerCache& cache, CKtStdsFix& fix) override;
  void addProperties(OdDbObject* record, CKtStdsError& error) override;
  Verdict check(OdDbObject* record) override;
  bool valuesDiffer(const CKtString& name, const OdResBuf* current,
                    const OdResBuf* standard) const override;
  void selectCandidates(OdSmartPtr<CKtStdsError> error, ErrorKind kind) override;

 private:
  OdDbObjectId linetypeFor(const CKtString& name, const CKtString& standardsFile, bool& abort);
};
