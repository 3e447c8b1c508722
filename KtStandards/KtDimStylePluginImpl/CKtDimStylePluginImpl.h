// The dimension style check: 79 properties as text against the standards, and its fix.
#pragma once

#include "KtStandards/CKtStandardsPluginImpl.h"
#include "KtStandards/KtDimStylePluginImpl/CKtDimStyleProperties.h"
#include "db/OdDbDimStyleTableRecord.h"

/// One dimension style of a standards file; its values are the 79 text forms.
struct DimStyleCache : CKtStdsCacheRecord {};

class CKtDimStylePluginImpl : public CKtStandardsPluginImpl<DimStyleCache> {
  KT_RX_DECLARE_MEMBERS(CKtDimStylePluginImpl)

 public:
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
  /// in the drawing or cloned from the source's drawing, and the annotative flag. The
  /// drawing's dimension header variables take the values too when `current` is true, and
  /// only then: they describe the current style.
  static void CopyDimStyle(OdDbDatabase* drawing, OdDbDimStyleTableRecord& destination,
                           const OdDbDimStyleTableRecord& source, bool current);
  /// The record of `table` named like the record `sourceId` opens (in whichever drawing),
  /// cloned into the table's drawing when the table has none; null when `sourceId` opens no
  /// record or the clone fails. Never an id of another drawing.
  static OdDbObjectId GetRelativeId(OdDbSymbolTable& table, const OdDbObjectId& sourceId);

 protected:
  const char* contextName() const override { return "CKtDimStylePluginImpl"; }
  const char* nameText() const override;
  const char* descriptionText() const override;
  const char* classIdText() const override { return "4396F213-94B2-44ed-98BC-777707D15528"; }
  const char* kindWord() const override;
  OdDbTableKind tableKind() const override { return kDimstyleTable; }
  const std::vector<CKtStdsProperty>& properties() const override;
  QString valueKey(const CKtStdsProperty& row) const override { return QString(row.key); }
  CKtString previewName(const CKtStdsProperty& row) const override;
  bool previewInTableOrder() const override { return true; }
  bool isCheckable(OdDbObject* record) const override;
  bool acceptStandardsRecord(OdDbObject* record) const override { return isCheckable(record); }
  void selectCandidates(OdSmartPtr<CKtStdsError> error, ErrorKind kind) override;
  bool prepareFix(FixJob& job, CKtString& why) override;
  bool applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString& why) override;

 private:
  // The standards style a fix copies, found by prepareFix, and the drawing that holds it.
  OdDbDatabasePtr m_fixStandards;
  OdDbDimStyleTableRecordPtr m_fixSource;
};
