// The line style check: names, dash counts and pattern lengths of linetypes.
#pragma once

#include "KtStandards/CKtStandardsPluginImpl.h"
#include "db/OdDbLinetypeTableRecord.h"

/// One line style of a standards file; its values are those of the line style table.
struct LineStyleCache : CKtStdsCacheRecord {};

class CKtLineStylePluginImpl : public CKtStandardsPluginImpl<LineStyleCache> {
  KT_RX_DECLARE_MEMBERS(CKtLineStylePluginImpl)

 public:
  static OdSmartPtr<CKtLineStylePluginImpl> createObject();

  /// Entities (sub-entities each for itself) and layers of the old line style take the new
  /// one; dimension styles keep theirs, so such a line style stays in the drawing.
  void moveUsers(const OdDbObjectId& from, const OdDbObjectId& to) override;

 protected:
  const char* contextName() const override { return "CKtLineStylePluginImpl"; }
  const char* nameText() const override;
  const char* descriptionText() const override;
  const char* classIdText() const override { return "6AA1E422-764F-4b58-83DE-69F5897B7D78"; }
  const char* kindWord() const override;
  OdDbTableKind tableKind() const override { return kLtypeTable; }
  const std::vector<CKtStdsProperty>& properties() const override;
  bool isCheckable(OdDbObject* record) const override;
  bool acceptStandardsRecord(OdDbObject* record) const override;
  bool isAudited(OdDbObject* record) const override;
  bool prepareFix(FixJob& job, CKtString& why) override;
  bool applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString& why) override;

 private:
  bool isBuiltIn(const OdDbObjectId& id) const;

  // The standards drawing's record of the fix, found by prepareFix.
  OdDbDatabasePtr m_fixSource;
  OdDbObjectId m_fixSourceId;
};
