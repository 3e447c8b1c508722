// The shared mechanics of the check plug-ins, for every check alike.
#include "KtStandards/CKtStandardsPluginImpl.h"

#include "db/OdDbIdMapping.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>
#include <algorithm>

namespace {

/// The database's one rule for names compared without regard to case.
std::string nameKey(const CKtString& name) { return odNameKey(name.toUtf8()); }

}  // namespace

// Sets up a check from its constant; the differences between checks come from that data, its
// property rows and the virtual hooks. SetContext and SetupForAudit supply the ids and the
// standards records, Start and Next then walk the ids and leave each violation in currentError,
// and Clear ends the run. Fixes need the drawing and the cached records, so they belong before
// Clear.
CKtStandardsPluginImpl::CKtStandardsPluginImpl(const CKtCheckInfo& info)
    : m_info(info), contextList(new CKtStdsContextList) {}

CKtStandardsPluginImpl::~CKtStandardsPluginImpl() {
  contextList->clear();
  delete contextList;
  // The cache records are owned through standardRecords. candidateRecords merely borrows the same
  // pointers, so it is emptied without deleting.
  clearRecords();
  candidateRecords.clear();
  standardsDatabases.clear();
}

QString CKtStandardsPluginImpl::checkText(const char* text) const {
  return QCoreApplication::translate(m_info.context, text);
}

CKtString CKtStandardsPluginImpl::Name() { return CKtString(checkText(m_info.name)); }
CKtString CKtStandardsPluginImpl::Description() {
  return CKtString(checkText(m_info.description));
}
// From the untranslated name: the key stays whatever language the host speaks.
CKtString CKtStandardsPluginImpl::Key() {
  return CKtString(keyOf(QLatin1String(m_info.name)));
}

const char* CKtStandardsPluginImpl::dxfName() const { return odDbTable(m_info.table).dxfName; }

std::vector<CKtString> CKtStandardsPluginImpl::GetObjectFilter() {
  return {CKtString(dxfName())};
}

// Dependent records come from an external reference and are not this drawing's to change. The
// comparison uses the class's DXF name, so records of another table fail it.
bool CKtStandardsPluginImpl::isCheckable(OdDbObject* record) const {
  OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(record);
  return !rec.isNull() && !rec->isDependent() &&
         CKtString(rec->isA()->dxfName()).equalNoCase(CKtString(dxfName()));
}

// Ids that no longer open, belong to another table or name a dependent record are dropped here, so
// the walk in Next does not meet them.
void CKtStandardsPluginImpl::SetContext(OdArray<OdDbObjectId> ids, bool all) {
  OdArray<OdDbObjectId> kept;
  CKtString filter(dxfName());
  for (const OdDbObjectId& id : ids) {
    OdDbObjectPtr obj = id.openObject();
    if (obj.isNull()) continue;
    if (CKtString(obj->isA()->dxfName()).equalNoCase(filter) && isCheckable(obj)) kept.append(id);
  }
  contextList->SetContext(all, kept);
}

// Lists the drawing's records to audit and caches every accepted record of the standards files, in
// file order. It appends to both lists, so Clear has to come between two runs.
void CKtStandardsPluginImpl::SetupForAudit(OdSmartPtr<OdDbDatabase> db, CKtString,
                                           std::vector<CKtString>,
                                           std::vector<CKtString> fullPaths) {
  if (db.isNull()) return;
  drawing = db;
  OdSmartPtr<OdDbSymbolTable> table = db->getTableId(m_info.table).openObject();
  if (!table.isNull()) {
    for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
      OdDbSymbolTableRecordPtr rec = it->getRecord();
      // isAudited lets a check narrow the whole-drawing list; SetContext does not ask it, so ids
      // given explicitly are not narrowed.
      if (!rec.isNull() && isCheckable(rec) && isAudited(rec)) {
        contextList->auditIds.append(rec->objectId());
      }
    }
  }
  // Clear leaves these databases in place, so the previous run's are dropped here.
  standardsDatabases.clear();
  CKtSystemServices* services = GetKtSystemServices();
  for (const CKtString& path : fullPaths) {
    OdDbDatabasePtr standards = services ? services->readStandards(path) : OdDbDatabasePtr();
    // A file that cannot be read adds no records, and the run goes on with the others.
    if (standards.isNull()) continue;
    // Kept for the fixes; the drawing is the run's one copy, shared with the other checks.
    standardsDatabases[path] = standards;
    OdSmartPtr<OdDbSymbolTable> st = standards->getTableId(m_info.table).openObject();
    if (st.isNull()) continue;
    // Namesakes in one file are its fault; in two files the first file's record counts.
    std::unordered_map<std::string, const CKtStdsCacheRecord*> inFile;
    for (OdDbSymbolTableIteratorPtr it = st->newIterator(); !it->done(); it->step()) {
      OdDbSymbolTableRecordPtr rec = it->getRecord();
      if (rec.isNull() || !acceptStandardsRecord(rec)) continue;
      CKtStdsCacheRecord* cache = newCacheRecord();
      cache->name = CKtString(rec->getName());
      cache->key = nameKey(cache->name);
      cache->standardsFile = path;
      cache->recordId = rec->objectId();
      cache->values = kt::stds::readValues(properties(), rec);
      readCache(rec, *cache);
      // Computed after readCache, which gets the record by reference, so whatever that hook does
      // to the values is in the key and in the fix as well.
      cache->offerKey = kt::stds::offerKey(properties(), cache->values);
      cache->fix = CKtStdsFix::createObject();
      fillFix(*cache->fix, *cache);
      // The index is the size before the append: the first record gets 0. emplace keeps an
      // existing entry, so if files A and B both hold "Walls", the name leads to A's record, while
      // B's still joins the list and can be offered as a fix.
      m_firstByName.emplace(cache->key, static_cast<int>(standardRecords.size()));
      // This map starts empty for each file, so "Walls" and "WALLS" are reported within one file
      // but not across two.
      auto namesake = inFile.emplace(cache->key, cache);
      if (!namesake.second) reportNamesakes(*namesake.first->second, *cache);
      standardRecords.append(cache);
    }
  }
}

void CKtStandardsPluginImpl::Start(OdSmartPtr<CKtStdsError> from) {
  if (from.isNull()) {
    // Minus one stands before the first id, so Next begins at index 0.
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

// Moves to the next violation; a null currentError afterwards means the list is used up. With
// three ids of which the second violates, the first call stops at position 1. The next call tries
// index 2 and, finding nothing, leaves position at 3, from where further calls return at once.
void CKtStandardsPluginImpl::Next() {
  currentError = nullptr;
  const OdArray<OdDbObjectId>& list = contextList->activeList();
  int n = static_cast<int>(list.size());
  // Without standards records there is nothing to compare with, and each name that is not exempt
  // would count as non-standard.
  if (n == 0 || standardRecords.isEmpty() || position >= n - 1) return;
  ++position;
  while (position < n) {
    // An id whose record went away since it was collected is not a violation.
    OdDbObjectPtr obj = list[static_cast<unsigned>(position)].openObject();
    if (!obj.isNull()) {
      KtValues values;
      if (Verdict v = check(obj, values)) {
        currentError = makeError(obj, *v, values);
        return;
      }
    }
    ++position;
  }
}

// Ends the run. The last violation is reset as an object, so others holding it see it emptied too.
// With the drawing released and the outcomes forgotten, FixError does nothing and FixResult
// answers NotApplied.
void CKtStandardsPluginImpl::Clear() {
  recommendedIndex = -1;
  position = -1;
  drawing.release();
  if (!currentError.isNull()) currentError->reset();
  clearRecords();
  contextList->clear();
  m_fixes.clear();
}

// Appends the cached records' own fix objects, not copies. The recommended index counts from the
// first one appended, so it fits the array when the caller passes it in empty; -1 means no
// candidate has the record's name.
void CKtStandardsPluginImpl::GetAllFixes(OdSmartPtr<CKtStdsError> error,
                                         OdArray<OdSmartPtr<CKtStdsFix>>& fixes,
                                         int& recommended) {
  if (error.isNull()) return;
  recommended = -1;
  if (standardRecords.isEmpty()) return;
  ErrorKind kind = kindOf(error);
  if (kind == ErrorKind::Unknown) return;
  selectCandidates(error, kind);
  for (CKtStdsCacheRecord* c : candidateRecords) fixes.append(c->fix);
  GetRecommendedFix(error);
  candidateRecords.clear();
  recommended = recommendedIndex;
}

// Gives the number of candidates and the one whose name matches the record's, without regard to
// case: for a drawing layer "walls" that is the standard "Walls". The result stays null when no
// name matches.
void CKtStandardsPluginImpl::GetCandidateSummary(OdSmartPtr<CKtStdsError> error, int& count,
                                                 OdSmartPtr<CKtStdsFix>& recommended) {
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
  for (CKtStdsCacheRecord* r : candidateRecords) {
    if (!rec.isNull() && r->key == current) {
      recommended = r->fix;
      break;
    }
  }
  candidateRecords.clear();
}

// The three lists run in parallel, one entry per differing row, and replace what the caller
// passed. A null fix empties them; a null error leaves them untouched.
void CKtStandardsPluginImpl::GetPropertyDiffs(OdSmartPtr<CKtStdsError> error,
                                              OdSmartPtr<CKtStdsFix> fix,
                                              std::vector<CKtString>& names,
                                              OdArray<OdSmartPtr<OdResBuf>>& current,
                                              OdArray<OdSmartPtr<OdResBuf>>& standard,
                                              std::vector<CKtString>&) {
  if (error.isNull()) return;
  std::vector<CKtString> n;
  OdArray<OdSmartPtr<OdResBuf>> c, s;
  if (!fix.isNull()) {
    for (const CKtStdsProperty* row : previewRows()) {
      QString key = valueKey(*row);
      OdSmartPtr<OdResBuf> cv = error->property(key);
      if (cv.isNull()) continue;
      OdSmartPtr<OdResBuf> fv = fix->property(key);
      // Rows are judged by their preview rule, which is separate from the detect rule that raised
      // the violation, so the two may disagree about a row.
      if (!kt::stds::sameValue(row->preview, cv, fv, row->tolerance)) {
        // A row without a label has an empty name in the preview.
        n.push_back(CKtString(*row->label ? checkText(row->label) : QString()));
        c.append(cv);
        s.append(fv);
      }
    }
  }
  names = n;
  current = c;
  standard = s;
}

// Picks from candidateRecords, so selectCandidates must have run and the list must not have been
// cleared yet. The result is a filled copy, which standardOf later recognizes by file, name and
// id. Without a match it is an empty fix, not null, and the index is -1.
OdSmartPtr<CKtStdsFix> CKtStandardsPluginImpl::GetRecommendedFix(OdSmartPtr<CKtStdsError> error) {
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

// Brings the record to the standard in one of two ways. If the drawing has no record named
// "Walls", the bad "Wall2" takes the values and is renamed. If "Walls" exists, it takes the
// values, the users of "Wall2" move to it and "Wall2" is purged when nothing needs it. Every
// attempt leaves an outcome for FixResult.
void CKtStandardsPluginImpl::FixError(OdSmartPtr<CKtStdsError> error,
                                      OdSmartPtr<CKtStdsFix> fix, CKtString& message) {
  message = CKtString();
  if (error.isNull() || drawing.isNull()) return;
  // A reference into the map, so what is set below is stored at once. Resetting it keeps an
  // earlier attempt's refusal from showing through.
  FixOutcome& outcome = m_fixes[error->badObjectId()];
  outcome = FixOutcome{};
  auto refuse = [&](const CKtString& why) {
    message = why;
    outcome.refused = true;
    outcome.text = why;
  };
  if (fix.isNull()) fix = GetRecommendedFix(error);
  FixJob job;
  job.error = error;
  job.fix = fix;
  // All values are collected before anything is opened for writing, so an incomplete fix is
  // refused with the drawing untouched. They follow the order of properties().
  for (const CKtStdsProperty& row : properties()) {
    OdSmartPtr<OdResBuf> v = fix->property(valueKey(row));
    if (v.isNull()) return refuse(tr("The fix has no standard values to apply."));
    job.standard.push_back(v);
  }
  job.source = standardOf(fix);
  job.standardName = fix->fixObjectName();
  if (job.standardName.isEmpty()) job.standardName = fix->fixDescription();
  if (job.standardName.isEmpty()) return refuse(tr("The fix names no standards record."));
  CKtString why;
  // The source record is found before the drawing is touched; applyValues relies on job.standards
  // and job.sourceRecord being set here.
  if (m_info.strategy == KtFixStrategy::CopyStandardsRecord && !standardsRecordOf(job, why)) {
    return refuse(why);
  }
  if (!prepareFix(job, why)) return refuse(why);

  OdSmartPtr<OdDbSymbolTable> table =
      drawing->getTableId(m_info.table).openObject(OdDb::kForWrite);
  if (table.isNull()) return refuse(tr("The drawing's table cannot be changed."));
  OdDbObjectId oldId = oldRecordOf(*error, *table);
  OdDbObjectId target = table->getAt(job.standardName.toOdString());
  if (target.isNull()) {
    OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(oldId.openObject(OdDb::kForWrite));
    // Gone since the check (another fix of the run purged it once it was unused): the
    // violation went with it, and there is nothing left to fix.
    if (rec.isNull() || rec->isErased()) return;
    // Values first: a renamed record that then failed to take the values would pass by
    // name and still be wrong.
    if (!applyValues(job, *rec, why)) return refuse(why);
    rec->setName(job.standardName.toOdString());
    outcome.target = rec->objectId();
    return;
  }
  OdDbSymbolTableRecordPtr targetRec =
      OdDbSymbolTableRecord::cast(target.openObject(OdDb::kForWrite));
  if (targetRec.isNull()) return refuse(tr("The record is no longer in the drawing."));
  // This also serves a record whose name is right and whose properties are wrong: there the old
  // record is the target, and the work ends at the check of oldId below.
  if (!applyValues(job, *targetRec, why)) return refuse(why);
  targetRec.release();
  outcome.target = target;
  if (oldId.isNull() || oldId == target) return;
  moveUsers(job, oldId, target);
  // The current record is a setting of the drawing and is moved separately; otherwise new objects
  // would go on using the old record.
  if (drawing->getCurrentRecord(m_info.table) == oldId) {
    drawing->setCurrentRecord(m_info.table, target);
  }
  message = outcome.text = job.note;
  if (nameKey(error->objectName()) == nameKey(job.standardName)) return;
  OdDbObjectIdArray purge;
  purge.append(oldId);
  addPurgeCandidates(job, purge);
  // purge strikes from the list the ids that are still referenced, so the loop erases just the
  // rest. An old record that stays in use survives and shows up in FixResult as OldRecordKept.
  drawing->purge(purge);
  for (const OdDbObjectId& id : purge) {
    OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(id.openObject(OdDb::kForWrite));
    if (!rec.isNull() && !rec->isDependent()) rec->erase(true);
  }
}

// Judges the fix by checking the drawing again instead of trusting that FixError ran through. No
// recorded attempt gives NotApplied, and a refusal is passed on with its text. After that the old
// record is looked at first, then the target.
CKtFixResult CKtStandardsPluginImpl::FixResult(OdSmartPtr<CKtStdsError> error) {
  using Kind = CKtFixResult::Kind;
  if (error.isNull() || drawing.isNull()) return {Kind::NotApplied, CKtString()};
  auto it = m_fixes.find(error->badObjectId());
  if (it == m_fixes.end()) return {Kind::NotApplied, tr("The fix did not change the drawing.")};
  const FixOutcome& outcome = it->second;
  if (outcome.refused) return {Kind::Refused, outcome.text};
  OdDbObjectPtr old = error->badObjectId().openObject();
  // After a rename the old record is the target itself, so this concerns merges. A survivor
  // matters if it still violates; with three users left the text reads that 3 objects still use
  // the old record.
  if (!old.isNull() && !old->isErased() && old->objectId() != outcome.target &&
      isCheckable(old)) {
    KtValues values;
    if (check(old, values)) {
      int users = static_cast<int>(drawing->usersOf(old->objectId()).size());
      return {Kind::OldRecordKept,
              users > 0 ? tr("%n objects still use the old record.", nullptr, users)
                        : tr("The old record is still in the drawing.")};
    }
  }
  OdDbObjectPtr target = outcome.target.openObject();
  KtValues values;
  // A target that is gone or can no longer be checked has nothing left to violate, so it counts as
  // fixed.
  if (target.isNull() || !isCheckable(target) || !check(target, values)) {
    return {Kind::Fixed, outcome.text};
  }
  return {Kind::StillDiffers, tr("The record still differs from the standards after the fix.")};
}

bool CKtStandardsPluginImpl::StillViolates(OdSmartPtr<CKtStdsError> error, CKtString& reason) {
  reason = CKtString();
  if (error.isNull() || drawing.isNull()) return false;
  CKtFixResult result = FixResult(error);
  if (result.took()) return false;
  reason = result.text;
  return true;
}

// For a name violation, records with the violation's own name are left out. An empty function
// means no restriction, and selectCandidates tests for that before calling it.
CKtStandardsPluginImpl::CandidateFilter CKtStandardsPluginImpl::candidateFilter(
    const OdSmartPtr<CKtStdsError>& error, ErrorKind kind) {
  if (kind != ErrorKind::Name) return CandidateFilter();
  CKtString name = error->objectName();
  return [name](const CKtStdsCacheRecord& r) { return r.name != name; };
}

// Handles the copying strategy alone. A check that uses ApplyValues has to override this, or its
// fixes are refused with the message below.
bool CKtStandardsPluginImpl::applyValues(FixJob& job, OdDbSymbolTableRecord& record,
                                         CKtString& why) {
  if (m_info.strategy != KtFixStrategy::CopyStandardsRecord) {
    why = tr("The check cannot apply the standard.");
    return false;
  }
  // The record takes the standards record in place, keeping its id and so every user, its
  // extension dictionary and other programs' data; what the copy refers to is found in the
  // drawing by name or copied in.
  if (!odEqualNoCase(record.getName().view(), job.standardName.toUtf8())) {
    // The clone replaces the record that has the same name, so this one must carry the standard
    // name first. A difference in letter case is left as it is, since names match without regard
    // to case.
    record.setName(job.standardName.toOdString());
  }
  OdDbIdMapping map(drawing.get());
  OdDbObjectIdArray ids;
  ids.append(job.sourceRecord);
  job.standards->wblockCloneObjects(ids, drawing->getTableId(m_info.table), map,
                                    OdDb::kDrcReplace, false);
  // The mapping shows where the source record ended up. Anything other than this record means the
  // copy went elsewhere or failed, and the fix is refused.
  if (map.lookup(job.sourceRecord) == record.objectId()) return true;
  why = tr("The standards record could not be copied into the drawing.");
  return false;
}

// Leaves a missing or identical pair alone, then re-points the kinds of users named in the check's
// constant.
void CKtStandardsPluginImpl::moveUsers(FixJob&, const OdDbObjectId& from, const OdDbObjectId& to) {
  if (drawing.isNull() || from.isNull() || to.isNull() || from == to) return;
  drawing->redirectUsers(from, to, m_info.userKinds, true);
}

OdDbDatabasePtr CKtStandardsPluginImpl::fixStandards(const FixJob& job, CKtString& why) {
  CKtString file = job.fix->standardsFile();
  OdDbDatabasePtr standards = standardsDatabaseOf(file);
  if (standards.isNull()) why = tr("The standards file %1 cannot be read.").arg(file.toQString());
  return standards;
}

// Finds the database and the record to copy from. The cached id is preferred because it picks the
// exact record even among namesakes; the lookup by name is the fallback.
bool CKtStandardsPluginImpl::standardsRecordOf(FixJob& job, CKtString& why) {
  job.standards = fixStandards(job, why);
  if (job.standards.isNull()) return false;
  job.sourceRecord = OdDbObjectId();
  if (job.source) {
    // The cached record's id is good while its drawing is the one this pass read.
    auto it = standardsDatabases.find(job.source->standardsFile);
    // An id has meaning just in the database it came from. If the file had to be read again, the
    // pointers differ and the name decides.
    if (it != standardsDatabases.end() && it->second == job.standards) {
      job.sourceRecord = job.source->recordId;
    }
  }
  if (job.sourceRecord.isNull()) {
    OdSmartPtr<OdDbSymbolTable> table = job.standards->getTableId(m_info.table).openObject();
    if (!table.isNull()) job.sourceRecord = table->getAt(job.standardName.toOdString());
  }
  if (!job.sourceRecord.isNull()) return true;
  why = tr("The standards file %1 no longer has %2.")
            .arg(job.fix->standardsFile().toQString(), job.standardName.toQString());
  return false;
}

// Returns the first file's record for a name, ignoring case, or null. The pointer is good until
// clearRecords.
const CKtStdsCacheRecord* CKtStandardsPluginImpl::findStandard(const CKtString& name) const {
  auto it = m_firstByName.find(nameKey(name));
  return it == m_firstByName.end() ? nullptr : standardRecords[static_cast<unsigned>(it->second)];
}

// Gives one verdict at most, the name coming first. "Wall2" without a namesake in the standards is
// a Name violation even if its values equal those of "Walls"; "Walls" with a differing value is a
// Properties violation. The values read are handed back, so makeError need not read the record
// again.
CKtStandardsPluginImpl::Verdict CKtStandardsPluginImpl::check(OdDbObject* record,
                                                              KtValues& values) const {
  OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(record);
  if (rec.isNull()) return Verdict();
  CKtString name(rec->getName());
  values = kt::stds::readValues(properties(), record);
  const CKtStdsCacheRecord* s = findStandard(name);
  if (!s) return exemptName(name) ? Verdict() : Verdict(ErrorKind::Name);
  if (differs(&CKtStdsProperty::detect, values, s->values)) return ErrorKind::Properties;
  return Verdict();
}

// The member pointer chooses which comparison rule of each row applies, detect or offer. Values
// are paired by position, so both lists must follow properties(); the loop stops at the shortest.
bool CKtStandardsPluginImpl::differs(KtCompare CKtStdsProperty::*rule, const KtValues& a,
                                     const KtValues& b) const {
  const std::vector<CKtStdsProperty>& rows = properties();
  for (std::size_t i = 0; i < rows.size() && i < a.size() && i < b.size(); ++i) {
    if (!kt::stds::sameValue(rows[i].*rule, a[i], b[i], rows[i].tolerance)) return true;
  }
  return false;
}

// Builds texts such as "Layer name is non-standard." in the current language. kindOf compares
// against the same texts, so a violation known by its message alone is recognized while the
// language is unchanged.
CKtString CKtStandardsPluginImpl::message(ErrorKind kind) const {
  QString word = tr(m_info.kindWord);
  const char* text = kind == ErrorKind::Name
                         ? QT_TRANSLATE_NOOP("CKtStandardsPluginImpl", "%1 name is non-standard.")
                         : QT_TRANSLATE_NOOP("CKtStandardsPluginImpl",
                                             "%1 properties are non-standard.");
  return CKtString(tr(text).arg(word));
}

CKtStandardsPluginImpl::ErrorKind CKtStandardsPluginImpl::kindOf(
    const OdSmartPtr<CKtStdsError>& error) const {
  if (error->kind() != ErrorKind::Unknown) return error->kind();
  // Violations made elsewhere carry only their message.
  CKtString m = error->errorMessage();
  if (m == message(ErrorKind::Name)) return ErrorKind::Name;
  if (m == message(ErrorKind::Properties)) return ErrorKind::Properties;
  return ErrorKind::Unknown;
}

// The one place that decides how a value is filed. Violations and fixes are written and read
// through it; without byKey the key is a translated label, so both must happen in the same
// language.
QString CKtStandardsPluginImpl::valueKey(const CKtStdsProperty& row) const {
  return m_info.byKey ? QString(row.key) : checkText(row.label);
}

// Every row gets an entry, found or not, to keep the positions in step with the cached values.
KtValues CKtStandardsPluginImpl::errorValues(const OdSmartPtr<CKtStdsError>& error) const {
  KtValues v;
  for (const CKtStdsProperty& row : properties()) v.push_back(error->property(valueKey(row)));
  return v;
}

// Appends to candidateRecords, so callers clear the list after use. For a name violation the
// filter alone decides. For a property violation, records equal to the current values under the
// offer rules are dropped, since choosing one would change nothing.
void CKtStandardsPluginImpl::selectCandidates(const OdSmartPtr<CKtStdsError>& error,
                                              ErrorKind kind) {
  CandidateFilter accepts = candidateFilter(error, kind);
  const std::vector<CKtStdsProperty>& rows = properties();
  bool byValues = kind != ErrorKind::Name &&
                  std::any_of(rows.begin(), rows.end(), [](const CKtStdsProperty& row) {
                    return row.offer != KtCompare::Never;
                  });
  KtValues current = byValues ? errorValues(error) : KtValues();
  // A violation is offered most of the standards records: keys tell them apart at once.
  std::uint64_t key = byValues ? kt::stds::offerKey(rows, current) : 0;
  for (CKtStdsCacheRecord* r : standardRecords) {
    if (accepts && !accepts(*r)) continue;
    // Differing keys settle the matter without a comparison; equal keys are confirmed value by
    // value. With 200 records and one matching key, that is one full comparison.
    bool same = byValues && r->offerKey == key &&
                !differs(&CKtStdsProperty::offer, current, r->values);
    if (!same) candidateRecords.append(r);
  }
}

// The name also serves as the description, which FixError falls back on. Values are added just
// once, to a fix that has none, while the identity is set on each call.
void CKtStandardsPluginImpl::fillFix(CKtStdsFix& fix, const CKtStdsCacheRecord& cache) const {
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

// The values are those check read, so the violation describes the record as it was then, even
// after a fix has changed it.
OdSmartPtr<CKtStdsError> CKtStandardsPluginImpl::makeError(OdDbObject* record, ErrorKind kind,
                                                           const KtValues& values) {
  OdSmartPtr<CKtStdsError> e = CKtStdsError::createObject();
  e->setErrorMessage(message(kind));
  e->setKind(kind);
  e->setBadObjectId(record->objectId());
  e->setObjectType(CKtString(tr(m_info.kindWord)));
  OdDbSymbolTableRecordPtr rec = OdDbSymbolTableRecord::cast(record);
  e->setObjectName(rec.isNull() ? CKtString() : CKtString(rec->getName()));
  // Wrapping this in a smart pointer does not put it at risk of deletion, because plug-ins are not
  // reference counted. The module must keep the plug-in alive as long as its violations are in
  // use.
  e->setPlugin(OdSmartPtr<CKtStdsPlugins>(this));
  if (e->propertyCount() == 0) {
    const std::vector<CKtStdsProperty>& rows = properties();
    for (std::size_t i = 0; i < rows.size() && i < values.size(); ++i) {
      e->addProperty(valueKey(rows[i]), values[i]);
    }
  }
  return e;
}

// Returns the database this run read, or reads the file anew. A fresh one is not stored, which is
// why standardsRecordOf compares pointers before it uses a cached id.
OdDbDatabasePtr CKtStandardsPluginImpl::standardsDatabaseOf(const CKtString& path) {
  auto it = standardsDatabases.find(path);
  if (it != standardsDatabases.end()) return it->second;
  CKtSystemServices* services = GetKtSystemServices();
  return services ? services->readStandards(path) : OdDbDatabasePtr();
}

// Frees the records and drops the name index together, as its entries are positions in the list.
// Pointers from findStandard or standardOf are invalid afterwards.
void CKtStandardsPluginImpl::clearRecords() {
  for (CKtStdsCacheRecord* c : standardRecords) delete c;
  standardRecords.clear();
  m_firstByName.clear();
}

std::vector<const CKtStdsProperty*> CKtStandardsPluginImpl::previewRows() const {
  std::vector<const CKtStdsProperty*> rows;
  for (const CKtStdsProperty& row : properties()) rows.push_back(&row);
  if (!m_info.byKey) {
    // Sorting by translated label makes the order depend on the language; the stable sort keeps
    // rows with equal labels in table order.
    std::stable_sort(rows.begin(), rows.end(), [this](const auto* a, const auto* b) {
      return CKtString(valueKey(*a)) < CKtString(valueKey(*b));
    });
  }
  return rows;
}

const CKtStdsCacheRecord* CKtStandardsPluginImpl::standardOf(
    const OdSmartPtr<CKtStdsFix>& fix) const {
  // Fixes are the records' own, or copies of them; a copy is known by its record's id,
  // since one file may hold namesakes differing in case.
  for (const CKtStdsCacheRecord* c : standardRecords) {
    // Identity is tried over all records first, so a record's own fix is not mistaken for a
    // namesake earlier in the list.
    if (c->fix == fix) return c;
  }
  CKtString file = fix->standardsFile();
  std::string key = nameKey(CKtString(fix->fixObjectName()));
  OdDbObjectId id = fix->fixObjectId();
  for (const CKtStdsCacheRecord* c : standardRecords) {
    // A copy without an id matches the first record with its file and name. If none matches,
    // FixError goes on without a cached record and the copying strategy looks the name up in the
    // file.
    if (c->standardsFile == file && c->key == key && (id.isNull() || c->recordId == id)) return c;
  }
  return nullptr;
}

void CKtStandardsPluginImpl::reportNamesakes(const CKtStdsCacheRecord& first,
                                             const CKtStdsCacheRecord& second) const {
  // Told once per run; detection compares with the first.
  CKtSystemServices* services = GetKtSystemServices();
  if (!services) return;
  QString text =
      tr("%1: the %2 records \"%3\" and \"%4\" differ only in letter case; the check "
         "compares with \"%3\", a fix takes the one chosen.")
          .arg(second.standardsFile.toQString(), tr(m_info.kindWord), first.name.toQString(),
               second.name.toQString());
  // The key comes from the untranslated category name, so it stays the same in every language,
  // unlike the text beside it.
  services->standardsFault({second.standardsFile.toQString(),
                            keyOf(QLatin1String(m_info.name)),
                            {first.name.toQString(), second.name.toQString()}, text});
}

OdDbObjectId CKtStandardsPluginImpl::oldRecordOf(CKtStdsError& error,
                                                 OdDbSymbolTable& table) const {
  // Its id while that is alive, else looked up by its name.
  OdDbObjectPtr obj = error.badObjectId().openObject();
  if (!obj.isNull() && !obj->isErased()) return obj->objectId();
  // Gives a null id when the name is not found either. FixError then treats the record as gone,
  // or, if the standard name exists in the drawing, updates that record and merges nothing.
  return table.getAt(error.objectName().toOdString());
}
