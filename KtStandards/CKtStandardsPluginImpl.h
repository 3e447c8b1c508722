// What every check plug-in shares: context, iteration, standards cache, records, candidates, fix.
#pragma once

#include "KtStandards/CKtStdsContextList.h"
#include "KtStandards/CKtStdsProperty.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "db/OdError.h"
#include "kernel/CKtStdsError.h"
#include "kernel/CKtStdsFix.h"
#include "kernel/CKtStdsManager.h"
#include "kernel/CKtStdsPlugins.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>
#include <algorithm>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

/// Fields every cache record has: the standards record's name, file, values in the order of
/// the check's property table, and its fix. A check's record may add what is its own.
struct CKtStdsCacheRecord {
  CKtString name;
  std::string key;  ///< odNameKey of the name, made once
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

/// The shared mechanics of the check plug-ins, for a cache record type `Cache`. A check gives
/// its identity, its property table, which records it takes, and hooks for what is its own;
/// detection, violation and fix records, candidates, the recommendation, the preview and the
/// fix flow (apply, re-point users, follow the current record, purge) are written here once.
// "typename", not "class": lupdate would take `Cache` for the class its tr() calls are in.
template <typename Cache>
class CKtStandardsPluginImpl : public CKtStdsPlugins {
 public:
  enum class Verdict { Fine, NameViolation, PropertiesViolation };
  using ErrorKind = CKtStdsError::Kind;

  CKtStandardsPluginImpl() : contextList(new CKtStdsContextList) {}
  ~CKtStandardsPluginImpl() override {
    contextList->clear();
    delete contextList;
    clearRecords();
    candidateRecords.clear();
    standardsDatabases.clear();
  }

  void Initialize(CKtStdsManager* m) override { manager = m; }

  void SetContext(OdArray<OdDbObjectId> ids, bool all) override {
    OdArray<OdDbObjectId> kept;
    std::vector<CKtString> filter = GetObjectFilter();
    for (const OdDbObjectId& id : ids) {
      OdDbObjectPtr obj = id.openObject();
      if (obj.isNull()) continue;
      CKtString dxf(obj->isA()->dxfName());
      for (const CKtString& f : filter) {
        if (dxf.equalNoCase(f) && isCheckable(obj)) kept.append(id);
      }
    }
    contextList->SetContext(all, kept);
  }

  void SetupForAudit(OdSmartPtr<OdDbDatabase> db, CKtString, std::vector<CKtString>,
                     std::vector<CKtString> fullPaths) override {
    if (db.isNull()) return;
    drawing = db;
    OdSmartPtr<OdDbSymbolTable> table = tableId(db).openObject();
    if (!table.isNull()) {
      for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
        OdDbSymbolTableRecordPtr rec = it->getRecord();
        if (!rec.isNull() && isCheckable(rec) && isAudited(rec)) {
          contextList->auditIds.append(rec->objectId());
        }
      }
    }
    if (keepsStandardsDatabases()) standardsDatabases.clear();
    for (const CKtString& path : fullPaths) {
      OdDbDatabasePtr standards = readStandards(path);
      if (standards.isNull()) continue;
      if (keepsStandardsDatabases()) standardsDatabases[path] = standards;
      OdSmartPtr<OdDbSymbolTable> st = tableId(standards).openObject();
      if (st.isNull()) continue;
      for (OdDbSymbolTableIteratorPtr it = st->newIterator(); !it->done(); it->step()) {
        OdDbSymbolTableRecordPtr rec = it->getRecord();
        if (rec.isNull() || !acceptStandardsRecord(rec)) continue;
        Cache* cache = new Cache;
        cache->name = CKtString(rec->getName());
        cache->key = nameKey(cache->name);
        cache->standardsFile = path;
        cache->recordId = rec->objectId();
        cache->values = kt::stds::readValues(properties(), rec);
        readCache(rec, *cache);
        cache->offerKey = kt::stds::offerKey(properties(), cache->values);
        cache->fix = CKtStdsFix::createObject();
        fillFix(*cache->fix, *cache);
        m_firstByName.emplace(cache->key, static_cast<int>(standardRecords.size()));
        standardRecords.append(cache);
      }
    }
  }

  std::vector<CKtString> GetObjectFilter() override {
    objectFilter.clear();
    objectFilter.push_back(CKtString(dxfFilter()));
    return objectFilter;
  }
  CKtString Author() override { return CKtString(); }
  CKtString HRef() override { return CKtString(); }
  CKtString Version() override { return CKtString(L"1.0"); }
  CKtString Name() override { return CKtString(QCoreApplication::translate(contextName(), nameText())); }
  CKtString Description() override {
    return CKtString(QCoreApplication::translate(contextName(), descriptionText()));
  }
  CKtString classId() override { return CKtString(classIdText()); }
  CKtString CategoryName() override { return CKtString(nameText()); }
  // From the untranslated name: the key stays whatever language the host speaks.
  CKtString Key() override { return CKtString(keyOf(QLatin1String(nameText()))); }
  bool Enabled() override { return enabled; }
  void setEnabled(bool on) override { enabled = on; }

  void Start(OdSmartPtr<CKtStdsError> from) override {
    if (from.isNull()) {
      position = -1;
      Next();
      return;
    }
    const OdArray<OdDbObjectId>& list = contextList->activeList();
    OdDbObjectId bad = from->badObjectId();
    for (position = 0; position < static_cast<int>(list.size()); ++position) {
      if (list[static_cast<unsigned>(position)] == bad) {
        position = position - 1;
        Next();
      }
    }
  }

  void Next() override {
    currentError = nullptr;
    const OdArray<OdDbObjectId>& list = contextList->activeList();
    int n = static_cast<int>(list.size());
    if (n == 0 || standardRecords.isEmpty() || position >= n - 1) return;
    ++position;
    while (position < n) {
      // An id whose record went away since it was collected is not a violation.
      OdDbObjectPtr obj = list[static_cast<unsigned>(position)].openObject();
      if (!obj.isNull()) {
        KtValues values;
        Verdict v = check(obj, values);
        if (v != Verdict::Fine) {
          currentError = makeError(obj, v == Verdict::NameViolation, values);
          return;
        }
      }
      ++position;
    }
  }

  bool Done() override { return currentError.isNull(); }

  void Clear() override {
    recommendedIndex = -1;
    position = -1;
    drawing.release();
    if (!currentError.isNull()) currentError->reset();
    clearRecords();
    contextList->clear();
    m_fixTargets.clear();
  }

  bool CheckSysvar(CKtString, bool) override { return true; }

  void GetAllFixes(OdSmartPtr<CKtStdsError> error, OdArray<OdSmartPtr<CKtStdsFix>>& fixes,
                   int& recommended) override {
    if (error.isNull()) return;
    recommended = -1;
    if (standardRecords.isEmpty()) return;
    ErrorKind kind = kindOf(error);
    if (kind == ErrorKind::Unknown) return;
    selectCandidates(error, kind);
    for (Cache* c : candidateRecords) fixes.append(c->fix);
    GetRecommendedFix(error);
    candidateRecords.clear();
    recommended = recommendedIndex;
  }

  /// The candidates GetAllFixes would give, counted without building the list, and the
  /// recommended one's own fix.
  void GetCandidateSummary(OdSmartPtr<CKtStdsError> error, int& count,
                           OdSmartPtr<CKtStdsFix>& recommended) override {
    count = 0;
    recommended = OdSmartPtr<CKtStdsFix>();
    if (error.isNull() || standardRecords.isEmpty()) return;
    ErrorKind kind = kindOf(error);
    if (kind == ErrorKind::Unknown) return;
    OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(error->badObjectId().openObject());
    std::string current = rec.isNull() ? std::string() : nameKey(CKtString(rec->getName()));
    // The candidate records are plain pointers: selecting them copies no fix.
    selectCandidates(error, kind);
    count = static_cast<int>(candidateRecords.size());
    for (Cache* r : candidateRecords) {
      if (!rec.isNull() && r->key == current) {
        recommended = r->fix;
        break;
      }
    }
    candidateRecords.clear();
  }

  OdSmartPtr<CKtStdsError> GetError() override { return currentError; }

  void GetPropertyDiffs(OdSmartPtr<CKtStdsError> error, OdSmartPtr<CKtStdsFix> fix,
                        std::vector<CKtString>& names, OdArray<OdSmartPtr<OdResBuf>>& current,
                        OdArray<OdSmartPtr<OdResBuf>>& standard,
                        std::vector<CKtString>&) override {
    if (error.isNull()) return;
    std::vector<CKtString> n;
    OdArray<OdSmartPtr<OdResBuf>> c, s;
    if (!fix.isNull()) {
      for (const CKtStdsProperty* row : previewRows()) {
        QString key = valueKey(*row);
        OdSmartPtr<OdResBuf> cv = error->property(key);
        if (cv.isNull()) continue;
        OdSmartPtr<OdResBuf> fv = fix->property(key);
        if (!kt::stds::sameValue(row->preview, cv, fv, row->tolerance)) {
          n.push_back(previewName(*row));
          c.append(cv);
          s.append(fv);
        }
      }
    }
    names = n;
    current = c;
    standard = s;
  }

  /// The first candidate named like the offending record (ignoring case) is recommended.
  OdSmartPtr<CKtStdsFix> GetRecommendedFix(OdSmartPtr<CKtStdsError> error) override {
    OdSmartPtr<CKtStdsFix> fix = CKtStdsFix::createObject();
    recommendedIndex = -1;
    if (candidateRecords.isEmpty() || error.isNull()) return fix;
    OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(error->badObjectId().openObject());
    if (rec.isNull()) return fix;
    std::string current = nameKey(CKtString(rec->getName()));
    for (unsigned i = 0; i < candidateRecords.size(); ++i) {
      if (candidateRecords[i]->key == current) {
        recommendedIndex = static_cast<int>(i);
        fillFix(*fix, *candidateRecords[i]);
        break;
      }
    }
    return fix;
  }

  void UpdateStatus(OdSmartPtr<CKtStdsError>) override {}

  /// Applies `fix` (the recommended one when null) to the error's record. Target present:
  /// its values are made standard, every user of the old record is re-pointed to it (blocks
  /// of external references left alone), the current record follows, and the old record is
  /// purged unless still used or dependent. Target absent: the old record takes the standard
  /// name and values, keeping its users. Nothing changes when the fix cannot be carried out,
  /// and `message` then says why.
  void FixError(OdSmartPtr<CKtStdsError> error, OdSmartPtr<CKtStdsFix> fix,
                CKtString& message) override {
    message = CKtString();
    if (error.isNull() || drawing.isNull()) return;
    if (fix.isNull()) fix = GetRecommendedFix(error);
    KtValues standard;
    for (const CKtStdsProperty& row : properties()) {
      OdSmartPtr<OdResBuf> v = fix->property(valueKey(row));
      if (v.isNull()) {
        message = tr("The fix has no standard values to apply.");
        return;
      }
      standard.push_back(v);
    }
    FixJob job{error, fix, standard, standardOf(fix), CKtString(fix->fixObjectName())};
    if (job.standardName.isEmpty()) job.standardName = fix->fixDescription();
    if (job.standardName.isEmpty()) {
      message = tr("The fix names no standards record.");
      return;
    }
    if (!prepareFix(job, message)) return;

    OdSmartPtr<OdDbSymbolTable> table = tableId(drawing).openObject(OdDb::kForWrite);
    if (table.isNull()) return;
    OdDbObjectId oldId = oldRecordOf(*error, *table);
    OdDbObjectId target = table->getAt(job.standardName.toOdString());
    if (target.isNull()) {
      OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(oldId.openObject(OdDb::kForWrite));
      if (rec.isNull()) {
        message = tr("The record is no longer in the drawing.");
        return;
      }
      // Values first: a renamed record that then failed to take the values would pass by
      // name and still be wrong.
      if (!applyValues(job, *rec, message)) return;
      rec->setName(job.standardName.toOdString());
      m_fixTargets[error->badObjectId()] = rec->objectId();
      return;
    }
    OdDbSymbolTableRecordPtr targetRec = OdDbSymbolTableRecord::cast(target.openObject(OdDb::kForWrite));
    if (targetRec.isNull() || !applyValues(job, *targetRec, message)) return;
    targetRec.release();
    m_fixTargets[error->badObjectId()] = target;
    if (oldId.isNull() || oldId == target) return;
    moveUsers(oldId, target);
    followCurrentRecord(oldId, target);
    if (nameKey(error->objectName()) == nameKey(job.standardName)) return;
    OdDbObjectIdArray purge;
    purge.append(oldId);
    addPurgeCandidates(job, purge);
    drawing->purge(purge);
    for (const OdDbObjectId& id : purge) {
      OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(id.openObject(OdDb::kForWrite));
      if (!rec.isNull() && !rec->isDependent()) rec->erase(true);
    }
  }

  /// After a fix: the record the error named, or the one it was merged into, checked again.
  bool StillViolates(OdSmartPtr<CKtStdsError> error, CKtString& reason) override {
    reason = CKtString();
    if (error.isNull() || drawing.isNull()) return false;
    auto it = m_fixTargets.find(error->badObjectId());
    if (it == m_fixTargets.end()) {
      reason = tr("The fix did not change the drawing.");
      return true;
    }
    OdDbObjectPtr old = error->badObjectId().openObject();
    if (!old.isNull() && old->objectId() != it->second && isCheckable(old)) {
      KtValues values;
      if (check(old, values) != Verdict::Fine) {
        int users = static_cast<int>(drawing->usersOf(old->objectId()).size());
        reason = users > 0 ? tr("%1 objects still use the old record.").arg(users)
                           : tr("The old record is still in the drawing.");
        return true;
      }
    }
    OdDbObjectPtr target = it->second.openObject();
    if (target.isNull() || !isCheckable(target)) return false;
    KtValues values;
    if (check(target, values) == Verdict::Fine) return false;
    reason = tr("The record still differs from the standards after the fix.");
    return true;
  }

  /// Re-points every user of `from` (of the check's kinds, blocks of external references
  /// left alone) to `to`; costs in proportion to those users.
  virtual void moveUsers(const OdDbObjectId& from, const OdDbObjectId& to) {
    if (drawing.isNull() || from.isNull() || to.isNull() || from == to) return;
    drawing->redirectUsers(from, to, userKinds(), true);
  }

 protected:
  /// What a fix is carried out with: the violation, the chosen fix, its values in row order,
  /// the standards record it came from (null when that file is no longer cached) and the
  /// standard name.
  struct FixJob {
    OdSmartPtr<CKtStdsError> error;
    OdSmartPtr<CKtStdsFix> fix;
    KtValues standard;
    const Cache* source;
    CKtString standardName;
  };

  // Identity and rules of the check.
  virtual const char* contextName() const = 0;
  virtual const char* nameText() const = 0;
  virtual const char* descriptionText() const = 0;
  virtual const char* classIdText() const = 0;
  virtual const char* kindWord() const = 0;
  /// The table the check reads; its records' DXF type is the object filter, and its header
  /// variable the current record a merge follows.
  virtual OdDbTableKind tableKind() const = 0;
  const char* dxfFilter() const { return odDbTable(tableKind()).dxfName; }
  OdDbObjectId tableId(OdDbDatabase* db) const { return db->getTableId(tableKind()); }
  /// The check's property table, in the order the properties are added to records.
  virtual const std::vector<CKtStdsProperty>& properties() const = 0;
  /// The key a row's value is stored under in violation and fix records: by default its
  /// translated label.
  virtual QString valueKey(const CKtStdsProperty& row) const { return propertyName(row.label); }
  /// What the preview calls a row: by default its key.
  virtual CKtString previewName(const CKtStdsProperty& row) const { return CKtString(valueKey(row)); }
  /// The preview lists rows in table order when true, else in the order of their keys.
  virtual bool previewInTableOrder() const { return false; }
  /// Drawing records the check takes (used by SetContext and the audit list).
  virtual bool isCheckable(OdDbObject* record) const = 0;
  virtual bool acceptStandardsRecord(OdDbObject* record) const = 0;
  /// Checkable records a full check still leaves out (built-in records).
  virtual bool isAudited(OdDbObject*) const { return true; }
  /// Fills what a check's cache record adds beyond name, file and values.
  virtual void readCache(OdDbObject*, Cache&) {}
  /// A drawing record of no standards name that is still not a name violation.
  virtual bool exemptName(const CKtString&) const { return false; }
  /// Candidates for a name violation: by default every standards record of another name.
  virtual bool offeredForName(const Cache& r, const CKtString& errorName) const {
    return r.name != errorName;
  }
  /// Whether a record that differs may be offered for a properties violation at all.
  virtual bool offeredForProperties(const Cache&, const CKtString&) const { return true; }
  virtual bool keepsStandardsDatabases() const { return true; }

  // The fix.
  /// Gets what the fix needs before anything is changed (a linetype, a definition from the
  /// standards drawing); false, with `why`, leaves the drawing as it was.
  virtual bool prepareFix(FixJob&, CKtString&) { return true; }
  /// Gives `record` (the target, or the old record about to be renamed) the standard values;
  /// false, with `why`, when it could not.
  virtual bool applyValues(FixJob& job, OdDbSymbolTableRecord& record, CKtString& why) = 0;
  /// Which users of a merged record are re-pointed (OdDbUserKinds).
  virtual unsigned userKinds() const { return kEntityUsers; }
  /// The drawing's current record of the category, and how to change it.
  OdDbObjectId currentRecord() const { return drawing->getCurrentRecord(tableKind()); }
  void setCurrentRecord(const OdDbObjectId& id) { drawing->setCurrentRecord(tableKind(), id); }
  /// Further records to purge with the old one when a merge empties it.
  virtual void addPurgeCandidates(const FixJob&, OdDbObjectIdArray&) {}

  // Shared helpers.
  /// The first standards record of that name (ignoring case), null when none.
  Cache* findStandard(const CKtString& name) const {
    auto it = m_firstByName.find(nameKey(name));
    return it == m_firstByName.end() ? nullptr : standardRecords[static_cast<unsigned>(it->second)];
  }
  /// The detection rule: a record of no standards name is a name violation (unless exempt);
  /// one whose values differ by a row's detection rule from the first same-named standards
  /// record is a properties violation. `values` receives the record's values.
  virtual Verdict check(OdDbObject* record, KtValues& values) {
    OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(record);
    if (rec.isNull()) return Verdict::Fine;
    CKtString name(rec->getName());
    values = kt::stds::readValues(properties(), record);
    const Cache* s = findStandard(name);
    if (!s) return exemptName(name) ? Verdict::Fine : Verdict::NameViolation;
    return differs(&CKtStdsProperty::detect, values, s->values) ? Verdict::PropertiesViolation
                                                               : Verdict::Fine;
  }
  /// True when some row differs by the rule the member pointer selects.
  bool differs(KtCompare CKtStdsProperty::*rule, const KtValues& a, const KtValues& b) const {
    const std::vector<CKtStdsProperty>& rows = properties();
    for (std::size_t i = 0; i < rows.size() && i < a.size() && i < b.size(); ++i) {
      if (!kt::stds::sameValue(rows[i].*rule, a[i], b[i], rows[i].tolerance)) return true;
    }
    return false;
  }
  CKtString message(bool nameViolation) const {
    QString kind = QCoreApplication::translate("CKtStandardsPluginImpl", kindWord());
    const char* text = nameViolation
                           ? QT_TRANSLATE_NOOP("CKtStandardsPluginImpl", "%1 name is non-standard.")
                           : QT_TRANSLATE_NOOP("CKtStandardsPluginImpl",
                                               "%1 properties are non-standard.");
    return CKtString(QCoreApplication::translate("CKtStandardsPluginImpl", text).arg(kind));
  }
  ErrorKind kindOf(const OdSmartPtr<CKtStdsError>& error) const {
    if (error->kind() != ErrorKind::Unknown) return error->kind();
    // Violations made elsewhere carry only their message.
    CKtString m = error->errorMessage();
    if (m == message(true)) return ErrorKind::Name;
    if (m == message(false)) return ErrorKind::Properties;
    return ErrorKind::Unknown;
  }
  /// The error's values in row order (null where it lacks one).
  KtValues errorValues(const OdSmartPtr<CKtStdsError>& error) const {
    KtValues v;
    for (const CKtStdsProperty& row : properties()) v.push_back(error->property(valueKey(row)));
    return v;
  }
  /// Calls `f` for each standards record offered for a name or properties violation, in
  /// order, by the table's offer rules and the check's name rules.
  template <class F>
  void forEachCandidate(const OdSmartPtr<CKtStdsError>& error, ErrorKind kind, F f) {
    KtValues current = errorValues(error);
    CKtString errName = error->objectName();
    // A violation is offered most of the standards records: keys tell them apart at once.
    std::uint64_t key = kt::stds::offerKey(properties(), current);
    for (Cache* r : standardRecords) {
      bool offered = kind == ErrorKind::Name
                         ? offeredForName(*r, errName)
                         : offeredForProperties(*r, errName) &&
                               (r->offerKey != key ||
                                differs(&CKtStdsProperty::offer, current, r->values));
      if (offered) f(*r);
    }
  }
  /// Fills candidateRecords for a name or properties violation.
  virtual void selectCandidates(OdSmartPtr<CKtStdsError> error, ErrorKind kind) {
    forEachCandidate(error, kind, [this](Cache& r) { candidateRecords.append(&r); });
  }
  void fillFix(CKtStdsFix& fix, const Cache& cache) {
    fix.setFixObjectName(cache.name);
    fix.setStandardsFile(cache.standardsFile);
    fix.setFixDescription(cache.name);
    fix.setFixObjectId(cache.recordId);
    if (fix.propertyCount() != 0) return;
    const std::vector<CKtStdsProperty>& rows = properties();
    for (std::size_t i = 0; i < rows.size() && i < cache.values.size(); ++i) {
      fix.addProperty(valueKey(rows[i]), cache.values[i]);
    }
  }
  OdSmartPtr<CKtStdsError> makeError(OdDbObject* record, bool nameViolation,
                                     const KtValues& values) {
    OdSmartPtr<CKtStdsError> e = CKtStdsError::createObject();
    e->setErrorMessage(message(nameViolation));
    e->setKind(nameViolation ? ErrorKind::Name : ErrorKind::Properties);
    e->setBadObjectId(record->objectId());
    e->setObjectType(
        CKtString(QCoreApplication::translate("CKtStandardsPluginImpl", kindWord())));
    OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(record);
    e->setObjectName(rec.isNull() ? CKtString() : CKtString(rec->getName()));
    e->setPlugin(OdSmartPtr<CKtStdsPlugins>(this));
    if (e->propertyCount() == 0) {
      const std::vector<CKtStdsProperty>& rows = properties();
      for (std::size_t i = 0; i < rows.size() && i < values.size(); ++i) {
        e->addProperty(valueKey(rows[i]), values[i]);
      }
    }
    return e;
  }
  /// A standards file as the host reads it; null when it cannot be read.
  static OdDbDatabasePtr readStandards(const CKtString& path) {
    CKtSystemServices* services = GetKtSystemServices();
    return services ? services->readFile(path, false, true, 0x40, CKtString()) : OdDbDatabasePtr();
  }
  /// The standards drawing a fix came from: the one opened by the audit, else read again
  /// (not kept).
  OdDbDatabasePtr standardsDatabaseOf(const CKtString& path) {
    auto it = standardsDatabases.find(path);
    if (it != standardsDatabases.end()) return it->second;
    return readStandards(path);
  }
  /// The standards drawing of a fix; null, with `why`, when it cannot be read any more.
  OdDbDatabasePtr fixStandards(const FixJob& job, CKtString& why) {
    CKtString file = job.fix->standardsFile();
    OdDbDatabasePtr standards = standardsDatabaseOf(file);
    if (standards.isNull()) {
      why = tr("The standards file %1 cannot be read.").arg(file.toQString());
    }
    return standards;
  }
  QString propertyName(const char* text) const {
    return QCoreApplication::translate(contextName(), text);
  }
  QString tr(const char* text) const { return QCoreApplication::translate("CKtStandardsPluginImpl", text); }

  OdArray<Cache*> standardRecords;
  OdArray<Cache*> candidateRecords;
  OdSmartPtr<CKtStdsError> currentError;
  CKtStdsManager* manager = nullptr;
  std::vector<CKtString> objectFilter;
  int recommendedIndex = -1;
  int position = -1;
  OdSmartPtr<OdDbDatabase> drawing;
  CKtStdsContextList* contextList;
  bool enabled = true;
  std::map<CKtString, OdSmartPtr<OdDbDatabase>> standardsDatabases;

 private:
  /// The database's one rule for names compared without regard to case.
  static std::string nameKey(const CKtString& name) { return odNameKey(name.toUtf8()); }
  void clearRecords() {
    for (Cache* c : standardRecords) delete c;
    standardRecords.clear();
    m_firstByName.clear();
  }
  /// The rows in the order the preview lists them.
  std::vector<const CKtStdsProperty*> previewRows() const {
    std::vector<const CKtStdsProperty*> rows;
    for (const CKtStdsProperty& row : properties()) rows.push_back(&row);
    if (!previewInTableOrder()) {
      std::stable_sort(rows.begin(), rows.end(), [this](const auto* a, const auto* b) {
        return CKtString(valueKey(*a)) < CKtString(valueKey(*b));
      });
    }
    return rows;
  }
  /// The cache record a fix belongs to (fixes are the records' own, or copies of them).
  const Cache* standardOf(const OdSmartPtr<CKtStdsFix>& fix) const {
    CKtString file = fix->standardsFile();
    std::string key = nameKey(CKtString(fix->fixObjectName()));
    for (const Cache* c : standardRecords) {
      if (c->fix == fix) return c;
    }
    for (const Cache* c : standardRecords) {
      if (c->standardsFile == file && c->key == key) return c;
    }
    return nullptr;
  }
  /// The record the error names: its id while that is alive, else looked up by its name.
  OdDbObjectId oldRecordOf(CKtStdsError& error, OdDbSymbolTable& table) const {
    OdDbObjectPtr obj = error.badObjectId().openObject();
    if (!obj.isNull() && !obj->isErased()) return obj->objectId();
    return table.getAt(error.objectName().toOdString());
  }
  void followCurrentRecord(const OdDbObjectId& oldId, const OdDbObjectId& target) {
    if (currentRecord() == oldId) setCurrentRecord(target);
  }

  // Where each name first occurs in standardRecords: detection does not scan the records.
  std::unordered_map<std::string, int> m_firstByName;
  // What each fix of this pass left as the record in place of the error's, for the re-check.
  std::map<OdDbObjectId, OdDbObjectId> m_fixTargets;
};
