// The standards manager: plug-in registry, the drawing's standards files, the verification
// pass and the live check's state.
#pragma once

#include "KtStandards/CKtStandardReactors.h"
#include "KtStandards/CKtVerifyStandardsInfo.h"
#include "KtStandards/KtStandardsExport.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtOfficeRules.h"
#include "kernel/CKtStdsManager.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QStringList>
#include <QWidget>
#include <algorithm>
#include <functional>
#include <list>
#include <map>
#include <set>
#include <vector>

class QTimer;

/// How a verification pass ended.
enum class CKtPassResult {
  NotRun,   // no database, no standards file, no document, or no plug-in ran
  Stopped,  // a live check with STANDARDSVIOLATION 0
  Ran
};

class KT_STANDARDS_EXPORT CKtStdsManagerImpl : public QWidget, public CKtStdsManager {
  Q_OBJECT

 public:
  CKtStdsManagerImpl();
  ~CKtStdsManagerImpl() override;

  // CKtStdsManager
  std::vector<CKtString> getDwsPathArray() override { return dwsPaths; }
  void setDwsPathArray(std::vector<CKtString>) override {}
  void getPluginDescription(OdSmartPtr<CKtStdsPlugins> plugin, CKtString& name,
                            CKtString& version, CKtString& description, CKtString& author,
                            CKtString& href) override;
  void addPlugin(OdSmartPtr<CKtStdsPlugins> plugin) override { plugins.push_back(plugin); }
  void removePlugin(OdSmartPtr<CKtStdsPlugins> plugin) override;
  bool getPluginList(std::list<OdSmartPtr<CKtStdsPlugins>>& list) override;
  CKtString getCurrentPlugin() override { return currentPluginId; }
  void setCurrentPlugin(CKtString id) override { currentPluginId = id; }
  OdSmartPtr<CKtStdsPlugins> getPluginAt(CKtString classId) override;
  bool init(CKtDocument* document) override;
  bool checkForErrors(const OdDbDatabase* db, OdArray<OdDbObjectId> ids, bool showDialog) override;
  void createVerficationDialog() override {}
  void showVerficationDialog(bool) override {}
  void restoreVerificationDialog(CKtDocument*) override {}
  void startProcessing() override { processing = true; }
  void endProcessing() override { processing = false; }
  bool insideProcessing() override { return processing; }

  bool canCheckStandards() const { return !dwsPaths.empty(); }
  /// Resolves these files instead of the document's associations (batch use): existing
  /// files are kept in order, duplicates once; the reactor follows as after init.
  bool useStandardsFiles(CKtDocument* document, const std::vector<CKtString>& paths);
  bool pluginCanHandle(OdSmartPtr<CKtStdsPlugins> plugin, OdArray<OdDbObjectId> ids);
  bool PathAlreadyAdded(CKtString path) const;
  const std::vector<CKtString>& standardsFileNames() const { return dwsNames; }
  /// The office's rules that the pass applies to the drawing of the last init: those of the
  /// check file the host setting names or that lies beside its standards files
  /// (CKtCheckFile::find); empty when none applies or the file has faults.
  const CKtOfficeRules& officeRules() const { return rules; }

  /// The verification pass without any dialog: the entries of every violation, in
  /// registry order, with the office's rules applied (a name a naming rule allows is kept
  /// as an entry marked allowed, a translation rule is set on the entry it matches).
  /// checkForErrors runs exactly this and then shows what it found; the batch checker runs
  /// it headless.
  /// Ids of a live check (`live`) stop the pass when the drawing's STANDARDSVIOLATION is 0;
  /// the batch checker's re-check of what a fix changed gives ids that are no live check.
  CKtPassResult collectViolations(const OdDbDatabase* db, OdArray<OdDbObjectId> ids,
                                  OdArray<CKtVerifyStandardsInfo>& entries, bool live = true);
  /// Reads the ignored-violation mark of the error's object into the error.
  void UpdateErrorIgnoredFlag(OdSmartPtr<CKtStdsError> error);
  /// Where that mark is kept: the xrecord kIgnoreMarkEntry of the dictionary
  /// kIgnoreMarkDictionary in the object's extension dictionary (90 ignored, 300 user).
  static constexpr const char* kIgnoreMarkDictionary = "AcStStandard";
  static constexpr const char* kIgnoreMarkEntry = "AcStFlags";

  /// The Verify Standards dialog on the list; its summary names the standards files that
  /// could not be read (one "Cannot open ..." line each).
  void showDialog(OdArray<CKtVerifyStandardsInfo> list,
                  const QStringList& unreadStandards = QStringList());
  bool showNotification();

  // Live check (database reactor per drawing, pending ids, timer).
  void addReactor(CKtDocument* doc);
  void removeReactor(CKtDocument* doc);
  /// Detaches the database reactor from every drawing that carries it.
  void removeAllReactors();
  void addObject(const OdDbObject* object);
  /// An entity changed without being opened; collected as addObject collects entities.
  void addEntityId(const OdDbObjectId& id) {
    if (!id.isNull()) addPending(id);
  }
  /// The pending ids in handle order (built when asked: a big command files many).
  std::set<OdDbObjectId> getSet() const {
    return std::set<OdDbObjectId>(pendingIds.begin(), pendingIds.end());
  }
  bool hasPending() const { return !pendingIds.empty(); }
  void clearSet() {
    pendingIds.clear();
    pendingUnique = 0;
  }
  static void ConvertSetIntoArray(std::set<OdDbObjectId>& set, OdArray<OdDbObjectId>& array);
  void processObjects(OdArray<OdDbObjectId> ids);
  /// Queues the live check's INTERSTATEVERIFY unless one is queued already (it will see
  /// everything collected until it runs).
  void submitLiveCheck();
  CKtStandardEditorReactor* editorReactorObject() { return &editorReactor; }
  CKtStandardDatabaseReactor* databaseReactorObject() { return &databaseReactor; }
  QTimer* liveTimer() const { return timer; }
  /// Something changed: the wait for a quiet moment starts again. A running wait is
  /// restarted at most once a millisecond (it then ends that much early at most): restarting
  /// the timer cost more than filing the change when a command changes every entity.
  void restartQuietWait();
  void setDimStyleSnapshot(OdSmartPtr<OdDbDimStyleTableRecord> s) { dimStyleSnapshot = s; }
  bool isAttached(CKtDocument* doc) const { return attachedDocuments.count(doc) != 0; }

 public slots:
  void timerTimeout();

 private:
  /// Reads the check file that applies to the standards files just resolved, unless it is
  /// the one read last and unchanged since; its faults go to the log once per reading, and
  /// a file with faults gives no rules.
  void loadOfficeRules();
  /// Marks what the office's rules say about a violation of the plug-in's category.
  void applyOfficeRules(CKtStdsPlugins& plugin, CKtVerifyStandardsInfo& entry) const;

  OdStaticRxObject<CKtStandardEditorReactor> editorReactor;
  OdStaticRxObject<CKtStandardDatabaseReactor> databaseReactor;
  QTimer* timer;
  QElapsedTimer sinceQuietWaitStarted;
  std::map<CKtDocument*, bool> attachedDocuments;
  // Filed as they come, the same id perhaps more than once, and made unique when they pile
  // up: a set (ordered, then hashed) cost a second, then a third of one, of a fix that
  // changes every entity of a big drawing.
  std::vector<OdDbObjectId> pendingIds;
  std::size_t pendingUnique = 0;  // how many were left by the last compaction
  void addPending(const OdDbObjectId& id) {
    pendingIds.push_back(id);
    if (pendingIds.size() > 2 * pendingUnique + 4096) compactPending();
  }
  void compactPending() {
    std::sort(pendingIds.begin(), pendingIds.end(),
              [](const OdDbObjectId& a, const OdDbObjectId& b) {
                return std::less<const void*>()(a.stub(), b.stub());
              });
    pendingIds.erase(std::unique(pendingIds.begin(), pendingIds.end()), pendingIds.end());
    pendingUnique = pendingIds.size();
  }
  std::vector<CKtString> dwsPaths;
  std::vector<CKtString> dwsNames;
  std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
  CKtString currentPluginId;
  bool processing = false;
  OdSmartPtr<OdDbDimStyleTableRecord> dimStyleSnapshot;
  CKtOfficeRules rules;
  // The check file last read, as it was then: read again only when one of them changed.
  struct RulesStamp {
    QString path;
    QDateTime modified;
    qint64 size = -1;
    bool operator==(const RulesStamp& o) const {
      return path == o.path && modified == o.modified && size == o.size;
    }
  } rulesStamp;
};
