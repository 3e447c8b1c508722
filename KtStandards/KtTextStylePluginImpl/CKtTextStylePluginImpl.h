// The text style check: fonts, size, flags, width, obliquing, font style and annotative state.
#pragma once

#include "KtStandards/CKtStandardsPluginImpl.h"
#include "db/OdDbTextStyleTableRecord.h"

/// One text style of a standards file: the values of the text style property table, and
/// the TrueType description a fix gives a style whose font file it changes.
struct TextStyleCache : CKtStdsCacheRecord {
  CKtString typeface;  ///< empty for a font-file (SHX) style or one given by its file only
  int charset = 0;
  int pitchAndFamily = 0;
};

class CKtTextStylePluginImpl : public CKtStandardsPluginImpl<TextStyleCache> {
  KT_RX_DECLARE_MEMBERS(CKtTextStylePluginImpl)

 public:
  static OdSmartPtr<CKtTextStylePluginImpl> createObject();

  /// The font style a record shows: "Bold", "Italic", "Bold Italic" or "Normal" from its
  /// TrueType description; empty for an SHX font.
  static CKtString fontStyleOf(const OdDbTextStyleTableRecord& style);

 protected:
  const char* contextName() const override { return "CKtTextStylePluginImpl"; }
  const char* nameText() const override;
  const char* descriptionText() const override;
  const char* classIdText() const override { return "AAC6DB88-85CC-4d38-BA98-511A5845362E"; }
  const char* kindWord() const override;
  OdDbTableKind tableKind() const override { return kStyleTable; }
  const std::vector<CKtStdsProperty>& properties() const override;
  bool isCheckable(OdDbObject* record) const override;
  bool acceptStandardsRecord(OdDbObject* record) const override;
  void readCache(OdDbObject* record, TextStyleCache& cache) override;
  bool offeredForProperties(const TextStyleCache& r, const CKtString& errorName) const override;
  // Each standards drawing is let go once its styles are read: a fix needs nothing more.
  bool keepsStandardsDatabases() const override { return false; }
  bool applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString& why) override;
};
