// The line style check: names, dash counts and pattern lengths of linetypes.
#pragma once

#include "KtStandards/CKtStandardsPluginImpl.h"
#include "KtStandards/KtStandardsExport.h"
#include "db/OdDbLinetypeTableRecord.h"

/// One line style of a standards file; its values are those of the line style table.
using LineStyleCache = CKtStdsCacheRecord;

/// A fix copies the standards line style in place (so a complex pattern brings its text
/// styles).
class KT_STANDARDS_EXPORT CKtLineStylePluginImpl : public CKtStandardsPluginImpl {
  KT_RX_DECLARE_MEMBERS(CKtLineStylePluginImpl)

 public:
  CKtLineStylePluginImpl();
  static OdSmartPtr<CKtLineStylePluginImpl> createObject();

 protected:
  /// ByLayer, ByBlock and Continuous are left out of a full check.
  bool isAudited(OdDbObject* record) const override;
  /// ByLayer and ByBlock are offered only for a line style no layer uses.
  CandidateFilter candidateFilter(const OdSmartPtr<CKtStdsError>& error,
                                  ErrorKind kind) override;
  /// The drawing's own built-in records are what every drawing means by their names.
  bool applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString& why) override;
  /// Entities (sub-entities each for itself) and layers of the old line style take the new
  /// one; dimension styles keep theirs, so such a line style stays in the drawing. A layer
  /// cannot take ByLayer or ByBlock: merged into one of those, layers take Continuous, and
  /// the job's note names them.
  void moveUsers(FixJob& job, const OdDbObjectId& from, const OdDbObjectId& to) override;

 private:
  bool isBuiltIn(const OdDbObjectId& id) const;
};
