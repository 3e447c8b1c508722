// The host services modules call: main window, documents, files, commands, settings, log.
#pragma once

#include "db/OdDbDatabase.h"
#include "db/OdResBuf.h"
#include "kernel/CKtString.h"
#include "kernel/KernelExport.h"

#include <QStringList>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

class CKtDocumentManager;
class QSettings;
class QWidget;

/// The host's standards settings, kept with QSettings (the environment variable
/// KTCAD_SETTINGS names an ini file to use instead, for tests).
class KT_KERNEL_EXPORT CKtStandardsSettings {
 public:
  /// The preferred standards file; "None" when no file is preferred.
  CKtString preferredStandardsFile() const;
  void setPreferredStandardsFile(const CKtString& path);
  bool automaticFix() const;
  void setAutomaticFix(bool on);
  bool showIgnoredProblems() const;
  void setShowIgnoredProblems(bool on);
  /// The check file whose naming and translation rules verification applies: a path;
  /// "None" for no rules at all; empty (unset) for the one found beside the drawing's
  /// standards files (CKtCheckFile::find).
  CKtString checkFile() const;
  void setCheckFile(const CKtString& path);
  /// Whether a check category (a plug-in, by its class id) is enabled; true when unset.
  bool categoryEnabled(const CKtString& classId) const;
  void setCategoryEnabled(const CKtString& classId, bool on);
  /// Folders the file search looks in after the drawing's own folder.
  QStringList supportFolders() const;
  void setSupportFolders(const QStringList& folders);

  /// The settings store of the application: the ini file KTCAD_SETTINGS names, else the
  /// user's ktcad settings. Each call opens it afresh (values written are on disk once the
  /// object is gone).
  static std::unique_ptr<QSettings> openSettings();
};

class KT_KERNEL_EXPORT CKtSystemServices {
 public:
  /// What command evaluation is given along with its request.
  class CKtExpressionParserData {
   public:
    void setFlag(bool on) { m_flag = on; }
    bool flag() const { return m_flag; }

   private:
    bool m_flag = false;
  };

  CKtSystemServices();
  virtual ~CKtSystemServices();

  /// The application's main window; null without a user interface (batch use).
  virtual QWidget* mainWindow() const;
  void setMainWindow(QWidget* w) { m_mainWindow = w; }
  /// The application's display name ("KtCAD"), the title of the module's dialogs.
  virtual CKtString applicationDisplayName() const;
  virtual CKtDocumentManager* documentManager() const;

  /// Reads a drawing: DWG (read-only, by the DWG reader) or ASCII DXF, whatever the
  /// extension; a binary DXF or other binary file is refused with a message in the log
  /// saying it must be saved as DXF. Null when it cannot be read.
  /// The other arguments are accepted for compatibility and do not change the result.
  virtual OdDbDatabasePtr readFile(const CKtString& path, bool convertCodePage = false,
                                   bool partialLoad = true, int shareMode = 0x40,
                                   const CKtString& password = CKtString());
  /// A file readFile could not read, and the log line that says why (naming the file).
  struct ReadFailure {
    QString path;
    QString text;
  };
  /// From now on readFile keeps its failures instead of writing them in the log, so that
  /// the caller can report each file once (holds nest: the outermost release ends it).
  void holdReadFailures();
  /// Ends a hold; after the outermost one, the failures kept since it began, each file once,
  /// in the order they happened. Empty after an inner release.
  std::vector<ReadFailure> releaseReadFailures();
  /// A standards drawing, read once while a run lasts (beginStandardsRun to
  /// endStandardsRun; runs nest) and shared by every check and caller that asks for the
  /// same file; a file changed on disk since is read again. Outside a run every call reads
  /// the file. Null when it cannot be read, told as readFile tells it (once in a run).
  OdDbDatabasePtr readStandards(const CKtString& path);
  /// Shares a standards drawing a caller read itself (to report failures its own way) with
  /// the rest of the run; nothing outside a run.
  void shareStandards(const CKtString& path, const OdDbDatabasePtr& db);
  void beginStandardsRun() { ++m_standardsRuns; }
  /// Ends a run; the outermost end lets the drawings go (checks that hold one keep it).
  void endStandardsRun();
  /// A fault of a standards file that still reads: two records of one table whose names
  /// differ only in letter case.
  struct StandardsFault {
    QString file;         ///< the standards file, as the check was given it
    QString category;     ///< the key of the check that found it ("layers")
    QStringList names;    ///< the records' names, the one the check compares with first
    QString text;         ///< the sentence for people, naming the file
  };
  /// Tells a fault of a standards file in the log, once per run: the same text of the same
  /// file, unchanged on disk, is not told again however many checks and drawings find it.
  /// With a fault sink, the sink is given it instead, every time a check finds it.
  void standardsFault(const StandardsFault& fault);
  /// Where faults of standards files go instead of the log: a caller whose drawings are
  /// checked in several processes tells each once for all of them.
  void setStandardsFaultSink(std::function<void(const StandardsFault&)> sink) {
    m_faultSink = std::move(sink);
  }

  /// Looks a bare file name up: the drawing's folder, then the support folders of the
  /// settings, then the application's data folders (which hold inch.lin and mm.lin).
  /// Returns true and the path when found; false and the name itself when not.
  /// The folders findFile looks in for a bare file name, in order: the drawing's own
  /// folder (when it has a file), the support folders, the data folders.
  QStringList searchFolders(OdDbDatabase* db) const;
  virtual bool findFile(const CKtString& fileName, int flags, OdDbDatabase* db, int fileType,
                        CKtString& path);

  /// Runs the command a request list names ("5005 name, [arguments], 5000") and returns
  /// when it has finished; the result is the command status as a 5003 item.
  virtual OdResBufPtr evaluateCommand(CKtExpressionParserData* data, const OdResBuf* request);
  /// Queues a request; it runs when no command is active, in order.
  virtual void submitCommand(const OdResBuf* request);
  /// Whether a request for the command of that global name is queued and has not started
  /// yet (names compared without regard to case).
  virtual bool isCommandQueued(const CKtString& globalName) const;

  virtual CKtStandardsSettings* standardsSettings();
  /// Adds a line to the message log (and standard error without a user interface).
  virtual void message(const CKtString& text);
  /// Where log lines go; the application connects its message panel here.
  void setMessageSink(std::function<void(const QString&)> sink) { m_sink = std::move(sink); }
  /// Folders of the application's own data (linetype files), searched last.
  QStringList dataFolders() const { return packageFolders(QStringLiteral("data")); }
  /// The existing folders called `name` (data, translations) of this installation: beside
  /// the kernel library or the executable (a build tree), then the installed share folder
  /// found from the kernel library's own place. Empty when there is none.
  QStringList packageFolders(const QString& name) const;
  /// The installed help page of a help topic (the ids commands and dialogs give); empty
  /// when the topic has no page or the help pages are not installed. Pages come in the
  /// language of the installed translation when it has them (help/de/...), else in English.
  QString helpPage(int topic) const;
  /// The manual: the installed page that describes the host and the standards commands,
  /// in the language chosen as for helpPage; empty when the help is not installed.
  QString manualPage() const;
  /// The heading of the help page where a topic's section starts; empty for the page's top.
  QString helpSection(int topic) const;
  /// Opens the help window on the page and section of topic `topic` over `parent`; without
  /// a parent (a script run) the log names the page. Says so when no help is installed.
  void showHelp(int topic, const QString& subject, QWidget* parent);
  /// Opens the manual at its top in a window of its own beside `parent` (not modal: one
  /// reads it while working); says so in the log when no help is installed.
  void showManual(QWidget* parent);
  /// The folder the kernel library was loaded from (the installed module sits there too);
  /// empty when the system cannot say.
  static QString kernelFolder();
  /// The folder of the running program: Qt's word for it, else the system's (a program that
  /// asks before it has an application object, or has none).
  static QString programFolder();

 private:
  QWidget* m_mainWindow = nullptr;
  /// Logs a failure of readFile, or keeps it while failures are held.
  void readFailed(const QString& path, const QString& text);

  std::function<void(const QString&)> m_sink;
  std::function<void(const StandardsFault&)> m_faultSink;
  int m_readHolds = 0;
  std::vector<ReadFailure> m_readFailures;
  std::set<QString> m_toldFaults;  // file, its state on disk and the text
  /// A standards file as read in this run: its state on disk then, and the drawing (null
  /// when it did not read).
  struct SharedStandards {
    qint64 size = -1;
    qint64 modified = -1;
    OdDbDatabasePtr db;
  };
  int m_standardsRuns = 0;
  std::map<QString, SharedStandards> m_standards;  // by absolute path
  CKtStandardsSettings m_settings;
};

/// The services of the process; created on first use.
KT_KERNEL_EXPORT CKtSystemServices* GetKtSystemServices();
