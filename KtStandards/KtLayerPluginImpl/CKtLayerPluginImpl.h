// The layer check: names, colour, linetype and lineweight of layers against the standards.
#pragma once

#include "KtStandards/CKtStandardsPluginImpl.h"
#include "KtStandards/KtStandardsExport.h"
#include "db/OdDbLayerTableRecord.h"

/// One layer of a standards file; its values are those of the layer property table.
using LayerCache = CKtStdsCacheRecord;

class KT_STANDARDS_EXPORT CKtLayerPluginImpl : public CKtStandardsPluginImpl {
  KT_RX_DECLARE_MEMBERS(CKtLayerPluginImpl)

 public:
  CKtLayerPluginImpl();
  static OdSmartPtr<CKtLayerPluginImpl> createObject();

 protected:
  /// Hidden layers of a drawing are not checked; those of a standards file count.
  bool isCheckable(OdDbObject* record) const override;
  bool acceptStandardsRecord(OdDbObject* record) const override;
  bool exemptName(const CKtString& name) const override;
  CandidateFilter candidateFilter(const OdSmartPtr<CKtStdsError>& error,
                                  ErrorKind kind) override;
  /// Finds or brings in the standard linetype (job.prepared).
  bool prepareFix(FixJob& job, CKtString& why) override;
  bool applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString& why) override;
  void addPurgeCandidates(const FixJob& job, OdDbObjectIdArray& ids) override;
};
