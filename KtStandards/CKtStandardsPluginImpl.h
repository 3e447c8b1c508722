// What every check plug-in shares: context, iteration, standards cache, records, candidates, fix.
#pragma once

#include "KtStandards/CKtCheckInfo.h"
#include "KtStandards/CKtStdsContextList.h"
#include "KtStandards/CKtStdsProperty.h"
#include "KtStandards/KtStandardsExport.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "kernel/CKtStdsError.h"
#include "kernel/CKtStdsFix.h"
#include "kernel/CKtStdsManager.h"
#include "kernel/CKtStdsPlugins.h"

#include <QCoreApplication>
#include <QString>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

/// One record of a standards file: its name, file, values in the order of the check's
/// property table, and its fix. A check whose fix needs more derives its own.
struct KT_STANDARDS_EXPORT CKtStdsCacheRecord {
  CKtString name;
  std::string key;             ///< odNameKey of the name, made once
  std::uint64_t offerKey = 0;  ///< kt::stds::offerKey of the values
  CKtString standardsFile;
  OdDbObjectId recordId;  ///< the record in its standards drawing
  KtValues values;
  OdSmartPtr<CKtStdsFix> fix;
  virtual ~CKtStdsCacheRecord() = default;
};

/// The RX pseudo-constructor of a check: plug-ins are static objects (their reference
/// counting does nothing), deleted by the module that made them.
template <class P>
OdRxObjectPtr ktCreatePlugin() {
  return OdRxObjectPtr(new OdStaticRxObject<P>);
}
/// A new check through its RX class, or directly while the class is not registered.
template <class P>
OdSmartPtr<P> ktCreatePluginObject() {
  OdRxClass* cls = P::desc();
  OdRxObjectPtr obj = cls ? cls->create() : ktCreatePlugin<P>();
  return OdSmartPtr<P>(static_cast<P*>(obj.get()));
}

/// The shared mechanics of the check plug-ins. A check is its CKtCheckInfo (identity, table,
/// property table, fix strategy) and the few hooks below that are truly its own; detection,
/// violation and fix records, candidates, the recommendation, the preview and the fix flow
/// (apply, re-point users, follow the current record, purge) are written here once.
class KT_STANDARDS_EXPORT CKtStandardsPluginImpl : public CKtStdsPlugins {
  // The framework's own texts, in the context "CKtStandardsPluginImpl".
  Q_DECLARE_TR_FUNCTIONS(CKtStandardsPluginImpl)

 public:
  using ErrorKind = CKtStdsError::Kind;
  /// What a check finds of one record: the kind of its violation, none when it is standard.
  using Verdict = std::optional<ErrorKind>;

  explicit CKtStandardsPluginImpl(const CKtCheckInfo& info);
  ~CKtStandardsPluginImpl() override;

  void Initialize(CKtStdsManager* m) override { manager = m; }
  void SetContext(OdArray<OdDbObjectId> ids, bool all) override;
  void SetupForAudit(OdSmartPtr<OdDbDatabase> db, CKtString, std::vector<CKtString>,
                     std::vector<CKtString> fullPaths) override;
  std::vector<CKtString> GetObjectFilter() override;
  CKtString Author() override { return CKtString(); }
  CKtString HRef() override { return CKtString(); }
  CKtString Version() override { return CKtString(L"1.0"); }
  CKtString Name() override;
  CKtString Description() override;
  CKtString classId() override { return CKtString(m_info.classId); }
  CKtString CategoryName() override { return CKtString(m_info.name); }
  CKtString Key() override;
  bool Enabled() override { return enabled; }
  void setEnabled(bool on) override { enabled = on; }
  void Start(OdSmartPtr<CKtStdsError> from) override;
  void Next() override;
  bool Done() override { return currentError.isNull(); }
  void Clear() override;
  bool CheckSysvar(CKtString, bool) override { return true; }
  void GetAllFixes(OdSmartPtr<CKtStdsError> error, OdArray<OdSmartPtr<CKtStdsFix>>& fixes,
                   int& recommended) override;
  /// The candidates GetAllFixes would give, counted without building the list, and the
  /// recommended one's own fix.
  void GetCandidateSummary(OdSmartPtr<CKtStdsError> error, int& count,
                           OdSmartPtr<CKtStdsFix>& recommended) override;
  OdSmartPtr<CKtStdsError> GetError() override { return currentError; }
  void GetPropertyDiffs(OdSmartPtr<CKtStdsError> error, OdSmartPtr<CKtStdsFix> fix,
                        std::vector<CKtString>& names, OdArray<OdSmartPtr<OdResBuf>>& current,
                        OdArray<OdSmartPtr<OdResBuf>>& standard,
                        std::vector<CKtString>&) override;
  /// The first candidate named like the offending record (ignoring case) is recommended.
  OdSmartPtr<CKtStdsFix> GetRecommendedFix(OdSmartPtr<CKtStdsError> error) override;
  void UpdateStatus(OdSmartPtr<CKtStdsError>) override {}
  /// Applies `fix` (the recommended one when null) to the error's record. Target present:
  /// its values are made standard, every user of the old record is re-pointed to it (blocks
  /// of external references left alone), the current record follows, and the old record is
  /// purged unless still used or dependent. Target absent: the old record takes the standard
  /// name and values, keeping its users. Nothing changes when the fix cannot be carried out,
  /// and `message` then says why; after a fix that took, it says what the fix did besides
  /// (empty when nothing). FixResult tells the two apart.
  void FixError(OdSmartPtr<CKtStdsError> error, OdSmartPtr<CKtStdsFix> fix,
                CKtString& message) override;
  /// After a fix: the record the error named, or the one it was merged into, checked again.
  CKtFixResult FixResult(OdSmartPtr<CKtStdsError> error) override;
  bool StillViolates(OdSmartPtr<CKtStdsError> error, CKtString& reason) override;

 protected:
  /// What a fix is carried out with, and what its preparation found: the violation, the
  /// chosen fix, its values in row order, the standards record it came from (null when its
  /// file is no longer cached), the standard name; the standards drawing and record to copy
  /// from (standardsRecordOf fills them), an id the check's preparation brought in (the
  /// layer's linetype), and what the fix did besides, for its user to know.
  struct FixJob {
    OdSmartPtr<CKtStdsError> error;
    OdSmartPtr<CKtStdsFix> fix;
    KtValues standard;
    const CKtStdsCacheRecord* source = nullptr;
    CKtString standardName;
    OdDbDatabasePtr standards;
    OdDbObjectId sourceRecord;
    OdDbObjectId prepared;
    CKtString note;
  };
  /// Which standards records may replace one violation's record: a test of each record,
  /// made once per violation (names it must or must not have, what its users can take);
  /// empty, every record.
  using CandidateFilter = std::function<bool(const CKtStdsCacheRecord&)>;

  // The hooks: a check overrides only what is its own.
  /// Drawing records the check takes (SetContext and the audit list); by default the
  /// records of its table that are not from an external reference.
  virtual bool isCheckable(OdDbObject* record) const;
  /// Standards records it takes; by default the checkable ones.
  virtual bool acceptStandardsRecord(OdDbObject* record) const { return isCheckable(record); }
  /// Checkable records a full check still leaves out (built-in records).
  virtual bool isAudited(OdDbObject*) const { return true; }
  /// A new cache record, and what it keeps beyond name, file and values.
  virtual CKtStdsCacheRecord* newCacheRecord() const { return new CKtStdsCacheRecord; }
  virtual void readCache(OdDbObject*, CKtStdsCacheRecord&) {}
  /// A drawing record of no standards name that is still not a name violation.
  virtual bool exemptName(const CKtString&) const { return false; }
  /// By default a name violation is offered every record of another name and a properties
  /// violation every record. Of these, a properties violation is offered the records whose
  /// values differ by the rows' offer rules (every one when no row has one).
  virtual CandidateFilter candidateFilter(const OdSmartPtr<CKtStdsError>& error,
                                          ErrorKind kind);
  /// Gets what the fix needs before anything is changed (a linetype, a definition from the
  /// standards drawing); false, with `why`, leaves the drawing as it was. A check that copies
  /// the standards record has it found before this is called.
  virtual bool prepareFix(FixJob&, CKtString&) { return true; }
  /// Gives `record` (the target, or the old record about to be renamed) the standard;
  /// false, with `why`, when it could not. The copying strategy copies the standards record
  /// in place; a check that applies values writes them.
  virtual bool applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString& why);
  /// Re-points every user of `from` (of the check's kinds, blocks of external references
  /// left alone) to `to`; costs in proportion to those users.
  virtual void moveUsers(FixJob& job, const OdDbObjectId& from, const OdDbObjectId& to);
  /// Further records to purge with the old one when a merge empties it.
  virtual void addPurgeCandidates(const FixJob&, OdDbObjectIdArray&) {}

  // Helpers for the checks.
  const CKtCheckInfo& info() const { return m_info; }
  /// The DXF type of the records checked.
  const char* dxfName() const;
  const std::vector<CKtStdsProperty>& properties() const { return m_info.properties(); }
  /// A text of the check, marked with QT_TRANSLATE_NOOP in its context where it is written.
  QString checkText(const char* text) const;
  /// The standards drawing of a fix: the one the audit read, else read again; null, with
  /// `why`, when it cannot be read any more.
  OdDbDatabasePtr fixStandards(const FixJob& job, CKtString& why);
  /// Fills job.standards and job.sourceRecord: the record the fix was made from (one file
  /// may hold namesakes differing in case), else the one of the standard name; false, with
  /// `why`, when the file cannot be read or no longer has it.
  bool standardsRecordOf(FixJob& job, CKtString& why);
  /// The first standards record of that name (ignoring case), null when none.
  const CKtStdsCacheRecord* findStandard(const CKtString& name) const;

  OdSmartPtr<OdDbDatabase> drawing;
  CKtStdsManager* manager = nullptr;

 private:
  /// The detection rule: a record of no standards name is a name violation (unless exempt);
  /// one whose values differ by a row's detection rule from the first same-named standards
  /// record is a properties violation. `values` receives the record's values.
  Verdict check(OdDbObject* record, KtValues& values) const;
  bool differs(KtCompare CKtStdsProperty::*rule, const KtValues& a, const KtValues& b) const;
  CKtString message(ErrorKind kind) const;
  ErrorKind kindOf(const OdSmartPtr<CKtStdsError>& error) const;
  QString valueKey(const CKtStdsProperty& row) const;
  KtValues errorValues(const OdSmartPtr<CKtStdsError>& error) const;
  /// Fills candidateRecords for a name or properties violation, by the check's candidate
  /// filter and the table's offer rules.
  void selectCandidates(const OdSmartPtr<CKtStdsError>& error, ErrorKind kind);
  void fillFix(CKtStdsFix& fix, const CKtStdsCacheRecord& cache) const;
  OdSmartPtr<CKtStdsError> makeError(OdDbObject* record, ErrorKind kind, const KtValues& values);
  OdDbDatabasePtr standardsDatabaseOf(const CKtString& path);
  void clearRecords();
  std::vector<const CKtStdsProperty*> previewRows() const;
  const CKtStdsCacheRecord* standardOf(const OdSmartPtr<CKtStdsFix>& fix) const;
  void reportNamesakes(const CKtStdsCacheRecord& first, const CKtStdsCacheRecord& second) const;
  OdDbObjectId oldRecordOf(CKtStdsError& error, OdDbSymbolTable& table) const;

  const CKtCheckInfo& m_info;
  OdArray<CKtStdsCacheRecord*> standardRecords;
  OdArray<CKtStdsCacheRecord*> candidateRecords;
  OdSmartPtr<CKtStdsError> currentError;
  int recommendedIndex = -1;
  int position = -1;
  CKtStdsContextList* contextList;
  bool enabled = true;
  // The standards drawings of this pass, kept for the fixes (the run's one copy of each).
  std::map<CKtString, OdSmartPtr<OdDbDatabase>> standardsDatabases;
  // Where each name first occurs in standardRecords: detection does not scan the records.
  std::unordered_map<std::string, int> m_firstByName;
  // What each fix of this pass did: the record left in place of the error's (for the
  // re-check), or why it changed nothing; and what it did besides.
  struct FixOutcome {
    OdDbObjectId target;
    bool refused = false;
    CKtString text;
  };
  std::map<OdDbObjectId, FixOutcome> m_fixes;
};
