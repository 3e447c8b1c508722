// The dimension style check: 79 properties as text against the standards, and its fix.
#pragma once

#include "KtStandards/CKtStandardsPluginImpl.h"
#include "KtStandards/KtDimStylePluginImpl/CKtDimStyleProperties.h"
#include "KtStandards/KtStandardsExport.h"
#include "db/OdDbDimStyleTableRecord.h"

/// One dimension style of a standards file; its values are the 79 text forms.
using DimStyleCache = CKtStdsCacheRecord;

class KT_STANDARDS_EXPORT CKtDimStylePluginImpl : public CKtStandardsPluginImpl {
  KT_RX_DECLARE_MEMBERS(CKtDimStylePluginImpl)

 public:
  CKtDimStylePluginImpl();
  static OdSmartPtr<CKtDimStylePluginImpl> createObject();

  /// All 79 rows, or those whose texts differ; empty when either record is null.
  static std::vector<CompareEntry> compareDimStyleRecords(
      const OdSmartPtr<OdDbDimStyleTableRecord>& first,
      const OdSmartPtr<OdDbDimStyleTableRecord>& second, bool all);
  /// The translated label of a property key (ignoring case); empty when it has none.
  static CKtString descriptionFor(const CKtString& key);
  /// True for the names of sub-styles ("Standard$0"): the suffixes $0, $2, $3, $4, $6 and
  /// $7, which the check never compares or offers.
  static bool isSubStyleName(const CKtString& name);

  /// Writes the values of `source` (a style of any drawing) into `destination` (a style of
  /// `drawing`, open for write): 70 values as they are, the eight references found by name
  /// in the drawing or cloned from the source's drawing, and the annotative flag. A record
  /// found by a name that differs only in case takes the source's spelling. The
  /// drawing's dimension header variables take the values too when `current` is true, and
  /// only then: they describe the current style.
  static void CopyDimStyle(OdDbDatabase* drawing, OdDbDimStyleTableRecord& destination,
                           const OdDbDimStyleTableRecord& source, bool current);
  /// The record of `table` named like the record `sourceId` opens (in whichever drawing),
  /// cloned into the table's drawing when the table has none; null when `sourceId` opens no
  /// record or the clone fails. Never an id of another drawing.
  static OdDbObjectId GetRelativeId(OdDbSymbolTable& table, const OdDbObjectId& sourceId);

 protected:
  /// Sub-styles ("Standard$0") are never checked or offered.
  bool isCheckable(OdDbObject* record) const override;
  CandidateFilter candidateFilter(const OdSmartPtr<CKtStdsError>& error,
                                  ErrorKind kind) override;
  /// Finds the standards style to copy from, unless the offending one went away or was
  /// renamed since the check.
  bool prepareFix(FixJob& job, CKtString& why) override;
  bool applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString& why) override;
};
