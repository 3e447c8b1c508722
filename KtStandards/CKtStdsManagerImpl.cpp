// The standards manager: registry, associations, the verification pass and ignore marks.
#include "KtStandards/CKtStdsManagerImpl.h"

#include "KtStandards/dialogs/CKtStandardViolationMessage.h"
#include "KtStandards/dialogs/CKtVerifyStandards.h"
#include "db/OdDbDictionary.h"
#include "kernel/CKtCheckFile.h"
#include "kernel/CKtCommand.h"
#include "kernel/CKtStandardsAssociations.h"
#include "kernel/CKtSystemServices.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

// Keeps the list of standards files and the registered plug-ins, and runs the plug-ins over a
// drawing to collect violations. An init call fills dwsPaths and dwsNames and attaches the shared
// database reactor; checkForErrors then gathers the entries and tells the user. For live checking,
// addObject puts changed ids into pendingIds, and the timer submits a check command once the
// program is idle. The two file lists run in parallel, so an index must mean the same file in
// both.
CKtStdsManagerImpl::CKtStdsManagerImpl() : timer(new QTimer(this)) {
  timer->setInterval(50);
  connect(timer, &QTimer::timeout, this, &CKtStdsManagerImpl::timerTimeout);
  CKtStdsFix::rxInit();
  CKtStdsError::rxInit();
}

CKtStdsManagerImpl::~CKtStdsManagerImpl() {
  // No drawing may keep a reactor into a manager that is gone.
  removeAllReactors();
  plugins.clear();
  clearSet();
  dwsPaths.clear();
  dwsNames.clear();
  delete timer;
  timer = nullptr;
  CKtStdsFix::rxUninit();
  CKtStdsError::rxUninit();
  dimStyleSnapshot.release();
}

// With a null plug-in the five output strings keep whatever the caller had in them.
void CKtStdsManagerImpl::getPluginDescription(OdSmartPtr<CKtStdsPlugins> plugin,
                                              CKtString& name, CKtString& version,
                                              CKtString& description, CKtString& author,
                                              CKtString& href) {
  if (plugin.isNull()) return;
  name = plugin->Name();
  version = plugin->Version();
  description = plugin->Description();
  author = plugin->Author();
  href = plugin->HRef();
}

void CKtStdsManagerImpl::removePlugin(OdSmartPtr<CKtStdsPlugins> plugin) {
  // Matches by object address, not by class id, so another instance with the same class id stays
  // registered.
  plugins.remove_if([&](const OdSmartPtr<CKtStdsPlugins>& p) { return p.get() == plugin.get(); });
}

bool CKtStdsManagerImpl::getPluginList(std::list<OdSmartPtr<CKtStdsPlugins>>& list) {
  // The caller gets its own copy of the list, though its smart pointers still lead to the same
  // plug-in objects.
  list = plugins;
  return true;
}

// Class ids match without regard to case and the first match wins. A null pointer means that none
// is registered under that id.
OdSmartPtr<CKtStdsPlugins> CKtStdsManagerImpl::getPluginAt(CKtString classId) {
  for (const auto& p : plugins) {
    if (p->classId().compareNoCase(classId) == 0) return p;
  }
  return OdSmartPtr<CKtStdsPlugins>();
}

// Compares with == and does not normalise, so callers must bring slashes and form in line with the
// stored paths first.
bool CKtStdsManagerImpl::PathAlreadyAdded(CKtString path) const {
  for (const CKtString& p : dwsPaths) {
    if (p == path) return true;
  }
  return false;
}

bool CKtStdsManagerImpl::init(CKtDocument* document) {
  if (!document || !document->database()) return false;
  dwsPaths.clear();
  dwsNames.clear();
  CKtSystemServices* services = GetKtSystemServices();
  CKtString preferred = services ? services->standardsSettings()->preferredStandardsFile()
                                 : CKtString();
  preferred.replace(L'\\', L'/');
  CKtString none(QCoreApplication::translate("CKtStdsManagerImpl", "None"));
  bool hasPreferred = !preferred.isEmpty() && preferred.compareNoCase(none) != 0;
  CKtDatabase* db = document->database();
  CKtString preferredFound;
  for (const QString& stored : CKtStandardsAssociations::read(db)) {
    CKtString path(stored);
    path.replace(L'\\', L'/');
    // The preferred file is found like every association (where it is stored, else through
    // the file search), and then comes first.
    CKtString found(CKtStandardsAssociations::resolve(db, stored));
    if (hasPreferred && path.compareNoCase(preferred) == 0) {
      if (preferredFound.isEmpty()) preferredFound = found;
      continue;
    }
    // Two entries that lead to the same file check it once.
    if (found.isEmpty() || PathAlreadyAdded(found)) continue;
    dwsPaths.push_back(found);
    dwsNames.push_back(CKtString(QFileInfo(found.toQString()).fileName()));
  }
  if (!preferredFound.isEmpty()) {
    // Opened once, as the host expects of a preferred file, and released at once; a file
    // that does not read is told by the pass that reads it.
    if (services) {
      services->holdReadFailures();
      services->readFile(preferredFound, false, true, 0x40, CKtString());
      services->releaseReadFailures();
    }
    for (std::size_t i = 0; i < dwsPaths.size(); ++i) {
      if (dwsPaths[i] != preferredFound) continue;
      dwsPaths.erase(dwsPaths.begin() + static_cast<std::ptrdiff_t>(i));
      dwsNames.erase(dwsNames.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
    dwsPaths.insert(dwsPaths.begin(), preferredFound);
    dwsNames.insert(dwsNames.begin(), CKtString(QFileInfo(preferredFound.toQString()).fileName()));
  }
  loadOfficeRules();
  if (canCheckStandards()) {
    addReactor(document);
    return true;
  }
  removeReactor(document);
  return false;
}

bool CKtStdsManagerImpl::useStandardsFiles(CKtDocument* document,
                                           const std::vector<CKtString>& paths) {
  if (!document || !document->database()) return false;
  dwsPaths.clear();
  dwsNames.clear();
  for (const CKtString& p : paths) {
    CKtString path = p;
    path.replace(L'\\', L'/');
    if (PathAlreadyAdded(path) || !QFileInfo::exists(path)) continue;
    dwsPaths.push_back(path);
    dwsNames.push_back(CKtString(QFileInfo(path).fileName()));
  }
  loadOfficeRules();
  if (canCheckStandards()) {
    addReactor(document);
    return true;
  }
  removeReactor(document);
  return false;
}

void CKtStdsManagerImpl::loadOfficeRules() {
  CKtSystemServices* services = GetKtSystemServices();
  QStringList standards;
  for (const CKtString& p : dwsPaths) standards << p.toQString();
  RulesStamp stamp;
  stamp.path = CKtCheckFile::find(
      services ? services->standardsSettings()->checkFile().toQString() : QString(), standards);
  if (!stamp.path.isEmpty()) {
    QFileInfo info(stamp.path);
    stamp.modified = info.lastModified();
    stamp.size = info.exists() ? info.size() : -1;
  }
  if (stamp == rulesStamp) return;
  rules = CKtOfficeRules();
  if (stamp.path.isEmpty()) {
    rulesStamp = stamp;
    return;
  }
  CKtOfficeRules read;
  QStringList faults;
  const bool sound = CKtCheckFile::read(stamp.path, read, faults);
  if (plugins.empty()) {
    // The module's start reads the active drawing before its checks are registered: every
    // section would look unknown. The next init, with the checks, reads it again and tells.
    if (sound) rules = read;
    return;
  }
  rulesStamp = stamp;
  // A section for a category this module lacks is said, and the other rules still hold: a
  // check file may be written for a newer module.
  QStringList unknown = read.unknownCategories(plugins);
  auto log = [&](const QString& line) {
    if (services) services->message(CKtString(line));
  };
  for (const QString& f : faults + unknown) log(f);
  if (!sound) {
    log(QCoreApplication::translate("CKtStdsManagerImpl",
                                    "The rules of the check file %1 are not applied until it is "
                                    "mended.")
            .arg(stamp.path));
    return;
  }
  rules = read;
}

void CKtStdsManagerImpl::applyOfficeRules(CKtStdsPlugins& plugin,
                                          CKtVerifyStandardsInfo& entry) const {
  OdSmartPtr<CKtStdsError> error = entry.getError();
  if (rules.isEmpty() || error.isNull() || error->kind() != CKtStdsError::Kind::Name) return;
  const CKtCategoryRules* category = rules.rulesFor(plugin);
  if (!category) return;
  const QString name = error->objectName().toQString();
  if (const CKtNameRule* allow = category->allowedBy(name)) {
    entry.setAllowedBy(CKtString(allow->text), CKtString(allow->where));
  } else if (const CKtNameRule* rule = category->translationFor(name)) {
    entry.setRule(CKtString(rule->text), CKtString(rule->where), CKtString(rule->standardName));
  }
}

bool CKtStdsManagerImpl::pluginCanHandle(OdSmartPtr<CKtStdsPlugins> plugin,
                                         OdArray<OdDbObjectId> ids) {
  // No ids means the whole drawing, which every plug-in may take part in.
  if (ids.isEmpty()) return true;
  std::vector<CKtString> filter = plugin->GetObjectFilter();
  for (const OdDbObjectId& id : ids) {
    OdDbObjectPtr obj = id.openObject();
    // Ids that do not open, such as those of erased objects, cannot speak for a plug-in. If none
    // of them opens, the answer is false and the plug-in is skipped.
    if (obj.isNull()) continue;
    CKtString dxf(obj->isA()->dxfName());
    for (const CKtString& f : filter) {
      if (dxf == f) return true;
    }
  }
  return false;
}

CKtPassResult CKtStdsManagerImpl::collectViolations(const OdDbDatabase* db,
                                                    OdArray<OdDbObjectId> ids,
                                                    OdArray<CKtVerifyStandardsInfo>& entries,
                                                    bool live) {
  if (!db || !canCheckStandards()) return CKtPassResult::NotRun;
  CKtSystemServices* services = GetKtSystemServices();
  CKtDocumentManager* docs = services ? services->documentManager() : nullptr;
  CKtDocument* doc = docs ? docs->documentOf(db) : nullptr;
  if (!doc) return CKtPassResult::NotRun;
  OdSmartPtr<OdDbDatabase> drawing(doc->database());
  bool ran = false;
  // Every check reads the same standards files: each is read once, and held once.
  struct StandardsRun {
    CKtSystemServices* services;
    explicit StandardsRun(CKtSystemServices* s) : services(s) { services->beginStandardsRun(); }
    ~StandardsRun() { services->endStandardsRun(); }
  } run(services);
  for (const OdSmartPtr<CKtStdsPlugins>& plugin : std::list<OdSmartPtr<CKtStdsPlugins>>(plugins)) {
    if (!plugin->Enabled()) continue;
    if (!pluginCanHandle(plugin, ids)) continue;
    plugin->Clear();
    setCurrentPlugin(plugin->classId());
    if (ids.isEmpty()) {
      plugin->SetContext(ids, true);
    } else {
      // The first plug-in that gets here reads the switch: nothing is collected before.
      OdResBufPtr sv = live ? drawing->getSysVar("STANDARDSVIOLATION") : OdResBufPtr();
      if (live && (sv.isNull() || sv->getInt16() == 0)) return CKtPassResult::Stopped;
      plugin->SetContext(ids, false);
    }
    plugin->SetupForAudit(drawing, CKtString(drawing->getFilename()), dwsNames, dwsPaths);
    plugin->Start(OdSmartPtr<CKtStdsError>());
    while (!plugin->Done()) {
      OdSmartPtr<CKtStdsError> error = plugin->GetError();
      if (!error.isNull()) {
        CKtVerifyStandardsInfo entry;
        // The candidate list is built when the dialog asks for it: a violation of a large
        // standards file would otherwise copy thousands of candidates here.
        int count = 0;
        OdSmartPtr<CKtStdsFix> recommended;
        plugin->GetCandidateSummary(error, count, recommended);
        UpdateErrorIgnoredFlag(error);
        entry.setCurrentPlugin(plugin);
        entry.setError(error);
        entry.setCandidateSummary(count, recommended);
        bool ignored = false;
        CKtString user;
        error->getIgnored(ignored, user);
        entry.setIsIgnored(ignored);
        entry.setIgnoredByUserName(user);
        applyOfficeRules(*plugin, entry);
        entries.append(entry);
      }
      plugin->Next();
    }
    ran = true;
  }
  return ran ? CKtPassResult::Ran : CKtPassResult::NotRun;
}

bool CKtStdsManagerImpl::checkForErrors(const OdDbDatabase* db, OdArray<OdDbObjectId> ids,
                                        bool show) {
  OdArray<CKtVerifyStandardsInfo> list;
  CKtSystemServices* services = GetKtSystemServices();
  // Each plug-in reads the standards files: a file that does not read is told once per
  // pass, here and in the summary, and the check goes on with the others.
  if (services) services->holdReadFailures();
  CKtPassResult result = collectViolations(db, ids, list);
  std::vector<CKtSystemServices::ReadFailure> failures;
  if (services) failures = services->releaseReadFailures();
  QStringList unread;
  std::size_t unreadStandards = 0;
  for (const CKtSystemServices::ReadFailure& f : failures) {
    unread << f.text;
    if (PathAlreadyAdded(CKtString(f.path))) ++unreadStandards;
    services->message(CKtString(
        QCoreApplication::translate("CKtStdsManagerImpl", "%1 The check goes on without it.")
            .arg(f.text)));
  }
  if (result != CKtPassResult::Ran) return false;
  // A name that a naming rule of the office allows is no violation: neither shown nor
  // notified (the batch checker counts them; here they simply are not there).
  OdArray<CKtVerifyStandardsInfo> violations;
  violations.reserve(list.size());
  for (const CKtVerifyStandardsInfo& entry : list) {
    if (!entry.getIsAllowed()) violations.append(entry);
  }
  list = violations;
  if (unreadStandards > 0 && unreadStandards >= dwsPaths.size()) {
    // Against no standards at all every record would look non-standard.
    list.clear();
    if (services) {
      services->message(CKtString(QCoreApplication::translate(
          "CKtStdsManagerImpl", "No standards file could be read: nothing was checked.")));
    }
  }
  if (show) {
    showDialog(list, unread);
    return true;
  }
  // Violations the user chose to ignore do not call for a notification unless they are to
  // be shown.
  bool showIgnored = services && services->standardsSettings()->showIgnoredProblems();
  bool notify = false;
  for (const CKtVerifyStandardsInfo& entry : list) {
    if (entry.getIsIgnored() && !showIgnored) continue;
    notify = true;
    OdSmartPtr<CKtStdsError> error = entry.getError();
    // The command line keeps what the notification was about once it is gone.
    if (services && !error.isNull()) {
      QString line =
          QCoreApplication::translate("CKtStdsManagerImpl", "Standard violation: %1 \"%2\": %3")
              .arg(error->objectType().toQString(), error->objectName().toQString(),
                   error->errorMessage().toQString());
      // And what a fix would make of it, so that the drafter need not open the dialog.
      if (OdSmartPtr<CKtStdsFix> fix = entry.getChosenFix(); !fix.isNull()) {
        const QString file = QFileInfo(fix->standardsFile().toQString()).fileName();
        line += QLatin1Char(' ');
        line += entry.hasRule()
                    ? QCoreApplication::translate("CKtStdsManagerImpl",
                                                  "Recommended: %1 from %2, by the office rule "
                                                  "%3 (%4).")
                          .arg(fix->fixObjectName().toQString(), file,
                               entry.getRuleText().toQString(), entry.getRuleWhere().toQString())
                    : QCoreApplication::translate("CKtStdsManagerImpl",
                                                  "Recommended: %1 from %2.")
                          .arg(fix->fixObjectName().toQString(), file);
      }
      services->message(CKtString(line));
    }
  }
  if (notify && showNotification()) showDialog(list, unread);
  return true;
}

// Copies the ignore mark kept in the object's extension dictionary onto the error. Every missing
// link on the way there, from the object to the entry, sets the error to not ignored, so an old
// flag does not survive.
void CKtStdsManagerImpl::UpdateErrorIgnoredFlag(OdSmartPtr<CKtStdsError> error) {
  if (error.isNull()) return;
  OdDbObjectPtr obj = error->badObjectId().openObject();
  CKtString user;
  if (obj.isNull() || obj->extensionDictionary().isNull()) {
    error->setIgnored(false, CKtString());
    return;
  }
  OdDbDictionaryPtr xdict = obj->extensionDictionary().openObject();
  OdDbDictionaryPtr marks =
      xdict.isNull() ? OdDbDictionaryPtr()
                     : OdDbDictionary::cast(xdict->getAt(kIgnoreMarkDictionary, OdDb::kForRead));
  if (marks.isNull()) {
    error->setIgnored(false, CKtString());
    return;
  }
  // Only our own entry is read: other programs keep xrecords of their own beside it.
  OdDbXrecordPtr x = OdDbXrecord::cast(marks->getAt(kIgnoreMarkEntry, OdDb::kForRead));
  if (x.isNull()) {
    error->setIgnored(false, CKtString());
    return;
  }
  int flag = 0;
  for (OdResBufPtr rb = x->rbChain(); !rb.isNull(); rb = rb->next()) {
    bool last = rb->next().isNull();
    // A string in the last place of the chain is not taken as the user name. A chain of 300
    // "user1" followed by 90 with 1 gives ignored by user1; with 0 in place of 1 the name is still
    // passed on, but the flag is false.
    if (!last && rb->restype() == 300) user = CKtString(rb->getString());
    else if (rb->restype() == 90) flag = rb->getInt32();
  }
  error->setIgnored(flag != 0, user);
}

void CKtStdsManagerImpl::showDialog(OdArray<CKtVerifyStandardsInfo> list,
                                    const QStringList& unreadStandards) {
  if (CKtDocument* doc = ACTIVE_DOCUMENT()) {
    if (!doc->selectionSet().isEmpty()) doc->clearSelectionSet();
  }
  CKtSystemServices* services = GetKtSystemServices();
  CKtVerifyStandards dialog(services ? services->mainWindow() : nullptr);
  dialog.setErrorInfoList(list);
  dialog.setUnreadStandardsFiles(unreadStandards);
  // Modal: the call returns to checkForErrors only after the user has closed the dialog.
  dialog.exec();
}

bool CKtStdsManagerImpl::showNotification() {
  CKtStandardViolationMessage message(this);
  bool accepted = message.exec() != 0;
  // The choice is read after exec, once the user has made it. Both a confirmed message and the
  // wish to run the dialog are needed.
  bool run = message.runStandardDlg();
  return accepted && run;
}

void CKtStdsManagerImpl::addReactor(CKtDocument* doc) {
  // One reactor object serves all drawings, so this test keeps a repeated init from adding it
  // twice to the same database.
  if (!doc || attachedDocuments.count(doc)) return;
  attachedDocuments[doc] = true;
  if (doc->database()) doc->database()->addReactor(&databaseReactor);
}

void CKtStdsManagerImpl::removeReactor(CKtDocument* doc) {
  auto it = attachedDocuments.find(doc);
  if (it == attachedDocuments.end()) return;
  attachedDocuments.erase(it);
  OdDbDatabase* db = doc->database();
  if (!db) return;
  db->removeReactor(&databaseReactor);
  // Ids of a drawing that may be closed next must not stay behind in the pending set.
  pendingIds.erase(std::remove_if(pendingIds.begin(), pendingIds.end(),
                                  [db](const OdDbObjectId& id) { return id.database() == db; }),
                   pendingIds.end());
  pendingUnique = std::min(pendingUnique, pendingIds.size());
  if (!dimStyleSnapshot.isNull() && dimStyleSnapshot->database() == db) dimStyleSnapshot.release();
}

void CKtStdsManagerImpl::removeAllReactors() {
  while (!attachedDocuments.empty()) removeReactor(attachedDocuments.begin()->first);
}

void CKtStdsManagerImpl::addObject(const OdDbObject* object) {
  if (!GetKtStandardManager() || !object) return;
  if (!object->isKindOf(OdDbObject::desc()) || object->isKindOf(OdDbXrecord::desc()) ||
      object->isKindOf(OdDbDictionary::desc())) {
    return;
  }
  if (!dimStyleSnapshot.isNull() && object->isKindOf(OdDbDimStyleTableRecord::desc())) {
    OdDbDimStyleTableRecordPtr now = OdDbDimStyleTableRecord::cast(object->objectId().openObject());
    if (!now.isNull() && KtDimStyleRecordsEqual(now, dimStyleSnapshot)) return;
  }
  addPending(object->objectId());
}

void CKtStdsManagerImpl::ConvertSetIntoArray(std::set<OdDbObjectId>& set,
                                             OdArray<OdDbObjectId>& array) {
  array.clear();
  array.reserve(static_cast<unsigned>(set.size()));
  // A set holds each id once; a search of the array per id would make big operations slow.
  for (const OdDbObjectId& id : set) array.append(id);
}

// Checks the given ids in the active drawing between startProcessing and endProcessing. The result
// of init is not needed, since the check itself stops when there is nothing to check against.
void CKtStdsManagerImpl::processObjects(OdArray<OdDbObjectId> ids) {
  CKtStdsManager* m = GetKtStandardManager();
  CKtDocument* doc = ACTIVE_DOCUMENT();
  if (!m || !doc || !doc->database()) return;
  m->startProcessing();
  m->init(doc);
  m->checkForErrors(doc->database(), ids, false);
  m->endProcessing();
}

void CKtStdsManagerImpl::restartQuietWait() {
  if (!timer) return;
  if (timer->isActive() && sinceQuietWaitStarted.isValid() &&
      sinceQuietWaitStarted.elapsed() < 1) {
    return;
  }
  timer->start();
  sinceQuietWaitStarted.start();
}

// Each test that fails just skips this tick. The ids stay in pendingIds, so the check is put off
// until no command, script or modal dialog is active, not lost.
void CKtStdsManagerImpl::timerTimeout() {
  CKtDocument* doc = ACTIVE_DOCUMENT();
  if (!doc) return;
  CKtCommandContext* ctx = doc->commandContext();
  if (ctx && ctx->activeCommandCount() > 0) return;
  if (QApplication::activeModalWidget()) return;
  if (doc->isBusy()) return;
  if (ctx && (ctx->isScriptRunning() || ctx->isBlocked())) return;
  if (!GetKtStandardManager() || pendingIds.empty()) return;
  submitLiveCheck();
}

void CKtStdsManagerImpl::submitLiveCheck() {
  CKtSystemServices* services = GetKtSystemServices();
  // pendingIds is not emptied here, so later ticks come back with the same ids. Without this test
  // they would queue the command again every 50 milliseconds until it ran.
  if (!services || services->isCommandQueued(CKtString("_INTERSTATEVERIFY"))) return;
  services->submitCommand(KtLiveCheckRequest());
}
