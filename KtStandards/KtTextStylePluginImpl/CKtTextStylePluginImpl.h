// The text style check: fonts, size, flags, width, obliquing, font style and annotative state.
#pragma once

#include "KtStandards/CKtStandardsPluginImpl.h"
#include "KtStandards/KtStandardsExport.h"
#include "db/OdDbTextStyleTableRecord.h"

/// One text style of a standards file: the values of the text style property table, and
/// the TrueType description a fix gives a style whose font file it changes.
struct KT_STANDARDS_EXPORT TextStyleCache : CKtStdsCacheRecord {
  CKtString typeface;  ///< empty for a font-file (SHX) style or one given by its file only
  int charset = 0;
  int pitchAndFamily = 0;
};

class KT_STANDARDS_EXPORT CKtTextStylePluginImpl : public CKtStandardsPluginImpl {
  KT_RX_DECLARE_MEMBERS(CKtTextStylePluginImpl)

 public:
  CKtTextStylePluginImpl();
  static OdSmartPtr<CKtTextStylePluginImpl> createObject();

  /// The font style a record shows: "Bold", "Italic", "Bold Italic" or "Normal" from its
  /// TrueType description; empty for an SHX font.
  static CKtString fontStyleOf(const OdDbTextStyleTableRecord& style);

 protected:
  /// Shape files are no text styles; a drawing's style without a name is not checked.
  bool isCheckable(OdDbObject* record) const override;
  bool acceptStandardsRecord(OdDbObject* record) const override;
  CKtStdsCacheRecord* newCacheRecord() const override { return new TextStyleCache; }
  void readCache(OdDbObject* record, CKtStdsCacheRecord& cache) override;
  CandidateFilter candidateFilter(const OdSmartPtr<CKtStdsError>& error,
                                  ErrorKind kind) override;
  bool applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString& why) override;
};
