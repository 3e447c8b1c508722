// What every check plug-in shares: context, iteration, standards-file cache, records, fixes.
#pragma once

#include "KtStandards/CKtStdsContextList.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbSymbolTable.h"
#include "kernel/CKtStdsError.h"
#include "kernel/CKtStdsFix.h"
#include "kernel/CKtStdsManager.h"
#include "kernel/CKtStdsPlugins.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>
#include <QHash>
#include <map>
#include <vector>

/// Fields every cache record has; each plug-in's record adds the values it checks.
struct CKtStdsCacheRecord {
  CKtString name;
  CKtString standardsFile;
  OdSmartPtr<CKtStdsFix> fix;
  virtual ~CKtStdsCacheRecord() = default;
};

/// The shared mechanics of the check plug-ins, for a cache record type `Cache`. A plug-in
/// supplies its identity, which records it takes, how a record becomes a cache record and
/// properties, its detection rule, its candidates and its fix.
template <class Cache>
class CKtStandardsPluginImpl : public CKtStdsPlugins {
 public:
  enum class Verdict { Fine, NameViolation, PropertiesViolation };
  enum class ErrorKind { Name, Properties, Other };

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
        if (!rec.isNull() && isCheckable(rec)) contextList->auditIds.append(rec->objectId());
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
        Cache* cache = readCache(rec, path);
        cache->standardsFile = path;
        cache->fix = CKtStdsFix::createObject();
        fillFix(*cache->fix, *cache);
        QString key = nameKey(cache->name);
        if (!m_firstByName.contains(key)) {
          m_firstByName.insert(key, static_cast<int>(standardRecords.size()));
        }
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
        Verdict v = check(obj);
        if (v != Verdict::Fine) {
          currentError = makeError(obj, v == Verdict::NameViolation);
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
  }

  bool CheckSysvar(CKtString, bool) override { return true; }

  void GetAllFixes(OdSmartPtr<CKtStdsError> error, OdArray<OdSmartPtr<CKtStdsFix>>& fixes,
                   int& recommended) override {
    if (error.isNull()) return;
    recommended = -1;
    if (standardRecords.isEmpty()) return;
    ErrorKind kind = kindOf(error);
    if (kind == ErrorKind::Other) return;
    selectCandidates(error, kind);
    for (Cache* c : candidateRecords) fixes.append(c->fix);
    GetRecommendedFix(error);
    candidateRecords.clear();
    recommended = recommendedIndex;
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
      for (const auto& kv : error->properties()) {
        OdSmartPtr<OdResBuf> fv = fix->property(kv.first);
        if (valuesDiffer(kv.first, kv.second, fv)) {
          n.push_back(kv.first);
          c.append(kv.second);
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
    CKtString current(rec->getName());
    for (unsigned i = 0; i < candidateRecords.size(); ++i) {
      if (candidateRecords[i]->name.equalNoCase(current)) {
        recommendedIndex = static_cast<int>(i);
        fillFix(*fix, *candidateRecords[i]);
        break;
      }
    }
    return fix;
  }

  void UpdateStatus(OdSmartPtr<CKtStdsError>) override {}

 protected:
  // Identity and rules of the plug-in.
  virtual const char* contextName() const = 0;
  virtual const char* nameText() const = 0;
  virtual const char* descriptionText() const = 0;
  virtual const char* classIdText() const = 0;
  virtual const char* dxfFilter() const = 0;
  virtual const char* kindWord() const = 0;
  virtual OdDbObjectId tableId(OdDbDatabase* db) const = 0;
  /// Drawing records the plug-in checks (used by SetContext and the audit list).
  virtual bool isCheckable(OdDbObject* record) const = 0;
  virtual bool acceptStandardsRecord(OdDbObject* record) const = 0;
  /// A new cache record with the name and the checked values of a standards record.
  virtual Cache* readCache(OdDbObject* record, const CKtString& path) = 0;
  /// Adds the plug-in's properties of a cache record to a fix (only while it has none).
  virtual void addProperties(const Cache& cache, CKtStdsFix& fix) = 0;
  /// Adds the plug-in's properties of a drawing record to a violation.
  virtual void addProperties(OdDbObject* record, CKtStdsError& error) = 0;
  virtual Verdict check(OdDbObject* record) = 0;
  virtual bool valuesDiffer(const CKtString& name, const OdResBuf* current,
                            const OdResBuf* standard) const = 0;
  /// Fills candidateRecords for a name or properties violation.
  virtual void selectCandidates(OdSmartPtr<CKtStdsError> error, ErrorKind kind) = 0;
  virtual bool keepsStandardsDatabases() const { return true; }

  // Shared helpers.
  /// The first standards record of that name (ignoring case), null when none.
  Cache* findStandard(const CKtString& name) const {
    auto it = m_firstByName.constFind(nameKey(name));
    return it == m_firstByName.constEnd() ? nullptr : standardRecords[static_cast<unsigned>(*it)];
  }
  CKtString message(bool nameViolation) const {
    QString kind = QCoreApplication::translate("CKtStandardsPluginImpl", kindWord());
    const char* text = nameViolation ? "%1 name is non-standard." : "%1 properties are non-standard.";
    return CKtString(QCoreApplication::translate("CKtStandardsPluginImpl", text).arg(kind));
  }
  ErrorKind kindOf(const OdSmartPtr<CKtStdsError>& error) const {
    CKtString m = error->errorMessage();
    if (m == message(true)) return ErrorKind::Name;
    if (m == message(false)) return ErrorKind::Properties;
    return ErrorKind::Other;
  }
  void fillFix(CKtStdsFix& fix, const Cache& cache) {
    fix.setFixObjectName(cache.name);
    fix.setStandardsFile(cache.standardsFile);
    fix.setFixDescription(cache.name);
    if (fix.propertyCount() == 0) addProperties(cache, fix);
  }
  OdSmartPtr<CKtStdsError> makeError(OdDbObject* record, bool nameViolation) {
    OdSmartPtr<CKtStdsError> e = CKtStdsError::createObject();
    e->setErrorMessage(message(nameViolation));
    e->setKind(nameViolation ? CKtStdsError::Kind::Name : CKtStdsError::Kind::Properties);
    e->setBadObjectId(record->objectId());
    e->setObjectType(CKtString(QCoreApplication::translate(contextName(), kindWord())));
    OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(record);
    e->setObjectName(rec.isNull() ? CKtString() : CKtString(rec->getName()));
    e->setPlugin(OdSmartPtr<CKtStdsPlugins>(this));
    if (e->propertyCount() == 0) addProperties(record, *e);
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
  QString propertyName(const char* text) const {
    return QCoreApplication::translate(contextName(), text);
  }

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
  static QString nameKey(const CKtString& name) { return name.toQString().toCaseFolded(); }
  void clearRecords() {
    for (Cache* c : standardRecords) delete c;
    standardRecords.clear();
    m_firstByName.clear();
  }

  // Where each name first occurs in standardRecords: detection does not scan the records.
  QHash<QString, int> m_firstByName;
};
