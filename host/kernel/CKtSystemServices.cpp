// The host services: drawing reader, file search, command evaluation, settings and log.
#include "kernel/CKtSystemServices.h"

#include "kernel/CKtHelpWindow.h"

#include <dlfcn.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QUrl>
#include <iostream>

#include "db/DxfFormat.h"
#include "db/OdError.h"
#include "dwg/DwgReader.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtDocument.h"

namespace {

// Gives the host its common services: reading drawings, finding files, keeping settings, passing
// commands on, and showing messages and help. Drawing reads go through readFile, which turns a
// failure into a null drawing and a text for readFailed; that text is shown at once or collected
// while a hold is open. During a standards run readStandards keeps each drawing by absolute path
// and reads it again only when the file's size or time changes. Holds and runs are counted, so
// each opening needs its matching release or end.
QString categoryKey(const CKtString& classId) {
  // Class ids are free text ("{...}", slashes): keep them from splitting the key.
  return QStringLiteral("Categories/") +
         QString::fromLatin1(QUrl::toPercentEncoding(classId.toQString(), "{}-_."));
}

}  // namespace

// Asks the dynamic loader which binary holds GetKtSystemServices and takes that file's folder, so
// the answer does not depend on the working directory or on which program loaded the kernel. Empty
// when the loader cannot tell; packageFolders then leaves out the kernel candidates.
QString CKtSystemServices::kernelFolder() {
  Dl_info info;
  if (dladdr(reinterpret_cast<void*>(&GetKtSystemServices), &info) && info.dli_fname) {
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
  }
  return QString();
}

QString CKtSystemServices::programFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  // applicationDirPath() needs an application object. Without one, the link /proc/self/exe is
  // followed to the running program and its folder is taken.
  return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

namespace {

// What the first bytes of a file say it is not: binary DXF has a marker of its own, and
// other binary files hold a NUL byte early. DWG files (which start with their version,
// "AC1032") are read by the DWG reader.
bool isBinaryDrawing(const QString& path) {
  QFile file(path);
  // A file that cannot be opened counts as not binary, so that the reader meets the failure and
  // reports its reason.
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray head = file.read(512);
  std::string_view bytes(head.constData(), static_cast<std::size_t>(head.size()));
  // Must come before the NUL test: a DWG file holds NUL bytes early too and would be refused as
  // another binary file.
  if (odDbIsDwg(bytes)) return false;
  if (odDbIsBinaryDxf(bytes)) return true;
  return head.contains('\0');
}

}  // namespace

// Each getter and setter opens its own QSettings object, and the object's destruction writes
// pending changes out. Only the user-scope form falls back to machine-wide files; a file named by
// KTCAD_SETTINGS is used alone.
std::unique_ptr<QSettings> CKtStandardsSettings::openSettings() {
  QByteArray file = qgetenv("KTCAD_SETTINGS");
  if (!file.isEmpty()) {
    return std::make_unique<QSettings>(QString::fromLocal8Bit(file), QSettings::IniFormat);
  }
  return std::make_unique<QSettings>(QSettings::IniFormat, QSettings::UserScope,
                                     QStringLiteral("KtStandards"), QStringLiteral("ktcad"));
}

CKtString CKtStandardsSettings::preferredStandardsFile() const {
  QString v = openSettings()->value(QStringLiteral("Standards/PreferredFile")).toString();
  // An empty stored value reads as "None", and the setter stores "None" for an empty path, so
  // callers compare with "None" and not with an empty text.
  return CKtString(v.isEmpty() ? QStringLiteral("None") : v);
}

void CKtStandardsSettings::setPreferredStandardsFile(const CKtString& path) {
  QString v = path.toQString();
  openSettings()->setValue(QStringLiteral("Standards/PreferredFile"),
                           v.isEmpty() ? QStringLiteral("None") : v);
}

bool CKtStandardsSettings::automaticFix() const {
  return openSettings()->value(QStringLiteral("Standards/AutomaticFix"), false).toBool();
}

void CKtStandardsSettings::setAutomaticFix(bool on) {
  openSettings()->setValue(QStringLiteral("Standards/AutomaticFix"), on);
}

bool CKtStandardsSettings::showIgnoredProblems() const {
  return openSettings()->value(QStringLiteral("Standards/ShowIgnoredProblems"), false).toBool();
}

void CKtStandardsSettings::setShowIgnoredProblems(bool on) {
  openSettings()->setValue(QStringLiteral("Standards/ShowIgnoredProblems"), on);
}

CKtString CKtStandardsSettings::checkFile() const {
  return CKtString(openSettings()->value(QStringLiteral("Standards/CheckFile")).toString());
}

void CKtStandardsSettings::setCheckFile(const CKtString& path) {
  std::unique_ptr<QSettings> settings = openSettings();
  // Unset rather than empty: the machine-wide default then still holds.
  if (path.isEmpty()) settings->remove(QStringLiteral("Standards/CheckFile"));
  else settings->setValue(QStringLiteral("Standards/CheckFile"), path.toQString());
}

bool CKtStandardsSettings::categoryEnabled(const CKtString& classId) const {
  // A category with no stored choice counts as enabled, so a newly added plug-in takes part until
  // it is switched off.
  return openSettings()->value(categoryKey(classId), true).toBool();
}

void CKtStandardsSettings::setCategoryEnabled(const CKtString& classId, bool on) {
  openSettings()->setValue(categoryKey(classId), on);
}

QStringList CKtStandardsSettings::supportFolders() const {
  return openSettings()->value(QStringLiteral("Files/SupportFolders")).toStringList();
}

void CKtStandardsSettings::setSupportFolders(const QStringList& folders) {
  openSettings()->setValue(QStringLiteral("Files/SupportFolders"), folders);
}

CKtSystemServices::CKtSystemServices() = default;
CKtSystemServices::~CKtSystemServices() = default;

CKtSystemServices* GetKtSystemServices() {
  // Never destroyed: modules and documents may use the services while the process ends.
  static CKtSystemServices* services = new CKtSystemServices;
  return services;
}

QWidget* CKtSystemServices::mainWindow() const { return m_mainWindow; }

CKtString CKtSystemServices::applicationDisplayName() const { return CKtString("KtCAD"); }

CKtDocumentManager* CKtSystemServices::documentManager() const {
  static CKtDocumentManager* manager = new CKtDocumentManager;
  return manager;
}

void CKtSystemServices::holdReadFailures() { ++m_readHolds; }

std::vector<CKtSystemServices::ReadFailure> CKtSystemServices::releaseReadFailures() {
  // Holds nest: after two holds the first release lowers the count to 1 and gives an empty list,
  // and the second gives everything collected since. A release without a hold leaves the count at
  // 0.
  if (m_readHolds > 0 && --m_readHolds > 0) return {};
  std::vector<ReadFailure> out;
  out.swap(m_readFailures);
  return out;
}

void CKtSystemServices::readFailed(const QString& path, const QString& text) {
  if (m_readHolds == 0) {
    message(text);
    return;
  }
  // While held, a path is listed once with its first text, however often the same file is tried.
  for (const ReadFailure& f : m_readFailures) {
    if (f.path == path) return;
  }
  m_readFailures.push_back({path, text});
}

namespace {

// What says that a file is the one read before: its size and modification time.
void stateOf(const QFileInfo& info, qint64& size, qint64& modified) {
  // A missing file gets -1 for both values, a state no existing file has, so a file that appears
  // later counts as changed.
  size = info.exists() ? info.size() : -1;
  modified = info.exists() ? info.lastModified().toMSecsSinceEpoch() : -1;
}

}  // namespace

OdDbDatabasePtr CKtSystemServices::readStandards(const CKtString& path) {
  // Outside a run nothing would clear the kept drawings, so each call reads the file afresh.
  if (m_standardsRuns == 0) return readFile(path, false, true, 0x40, CKtString());
  QFileInfo info(path.toQString());
  SharedStandards now;
  // Taken before the read: if the file changes while it is being read, the next call finds another
  // state and reads again.
  stateOf(info, now.size, now.modified);
  auto it = m_standards.find(info.absoluteFilePath());
  if (it != m_standards.end() && it->second.size == now.size &&
      it->second.modified == now.modified) {
    // This may be a null drawing: a failed read is kept as well, so an unchanged bad file is
    // neither read nor reported again during the run.
    return it->second.db;
  }
  now.db = readFile(path, false, true, 0x40, CKtString());
  m_standards[info.absoluteFilePath()] = now;
  return now.db;
}

// Lets a drawing that is already open serve later readStandards calls in the same run. It is filed
// under the state the file has now, so it should match what is on disk at this moment; it replaces
// an entry kept earlier for the path.
void CKtSystemServices::shareStandards(const CKtString& path, const OdDbDatabasePtr& db) {
  if (m_standardsRuns == 0 || db.isNull()) return;
  QFileInfo info(path.toQString());
  SharedStandards shared;
  stateOf(info, shared.size, shared.modified);
  shared.db = db;
  m_standards[info.absoluteFilePath()] = shared;
}

void CKtSystemServices::endStandardsRun() {
  // Only the end that brings the count to 0 drops the drawings, so an inner run does not empty the
  // store of the outer one. An extra call does nothing.
  if (m_standardsRuns > 0 && --m_standardsRuns == 0) m_standards.clear();
}

void CKtSystemServices::standardsFault(const StandardsFault& fault) {
  // A sink gets every fault, repeats included; only the plain messages below are limited to one
  // each.
  if (m_faultSink) {
    m_faultSink(fault);
    return;
  }
  QFileInfo info(fault.file);
  // Size and time are part of the key, so the same text is told again once the file has been
  // changed, but not while it stays as it was.
  QString key = fault.file + QLatin1Char('\n') + QString::number(info.size()) +
                QLatin1Char('\n') + QString::number(info.lastModified().toMSecsSinceEpoch()) +
                QLatin1Char('\n') + fault.text;
  if (!m_toldFaults.insert(key).second) return;
  message(CKtString(fault.text));
}

// Returns null after each failure it handles, with the reason already passed to readFailed, so
// callers need not report it again. The unnamed parameters have no effect: the flags readStandards
// passes change nothing here. The checks run from cheap to costly, and the file is opened only
// after it is known to be a regular one.
OdDbDatabasePtr CKtSystemServices::readFile(const CKtString& path, bool, bool, int,
                                            const CKtString&) {
  QString file = path.toQString();
  QFileInfo info(file);
  if (!info.exists()) {
    readFailed(file, QCoreApplication::translate("CKtSystemServices",
                                                 "Cannot open %1: there is no such file.")
                         .arg(file));
    return OdDbDatabasePtr();
  }
  // A path a drawing names may lead anywhere: a pipe would keep the look at its first bytes
  // waiting for ever, a device would never end.
  if (!info.isFile()) {
    readFailed(file, QCoreApplication::translate(
                         "CKtSystemServices",
                         "Cannot open %1: it is a folder, a device or a pipe, not a drawing.")
                         .arg(file));
    return OdDbDatabasePtr();
  }
  if (isBinaryDrawing(file)) {
    readFailed(file, QCoreApplication::translate(
                         "CKtSystemServices",
                         "Cannot open %1: it is a binary DXF file or another binary file. This "
                         "program reads ASCII DXF and DWG; the file must be saved as DXF first.")
                         .arg(file));
    return OdDbDatabasePtr();
  }
  try {
    return kt::dwg::readDrawingFile(path.toOdString());
  } catch (const OdError& e) {
    QString text = CKtString(e.description()).toQString();
    // The reader's texts start with the file, which the message names already.
    if (text.startsWith(file + QLatin1String(": "))) text.remove(0, file.size() + 2);
    if (e.code() == eUnsupportedFileFormat) {
      text += QLatin1Char(' ') + QCoreApplication::translate(
                                     "CKtSystemServices", "The file must be saved as DXF first.");
    }
    // Both texts go into one arg() call, so a "%2" inside a file name is not taken for the second
    // marker.
    readFailed(file, QCoreApplication::translate("CKtSystemServices", "Cannot open %1: %2")
                         .arg(file, text));
  } catch (const std::exception& e) {
    readFailed(file, QCoreApplication::translate("CKtSystemServices", "Cannot open %1: %2")
                         .arg(file, QString::fromLocal8Bit(e.what())));
  }
  return OdDbDatabasePtr();
}

// The order is the priority, since findFile takes the first match: the drawing's own folder, then
// the user's support folders, then the data folders. A null or unnamed drawing just leaves out the
// first.
QStringList CKtSystemServices::searchFolders(OdDbDatabase* db) const {
  QStringList folders;
  if (db && !db->getFilename().isEmpty()) {
    folders << QFileInfo(CKtString(db->getFilename()).toQString()).absolutePath();
  }
  folders << m_settings.supportFolders();
  folders << dataFolders();
  // An empty folder name would make QDir look in the working directory.
  folders.removeAll(QString());
  return folders;
}

bool CKtSystemServices::findFile(const CKtString& fileName, int, OdDbDatabase* db, int,
                                 CKtString& path) {
  // Paths written on other systems use "\\" between folders.
  QString name = fileName.toQString().replace(QLatin1Char('\\'), QLatin1Char('/'));
  // The caller gets the name as given even when the search fails; only the return value tells
  // whether it was found.
  path = fileName;
  if (name.isEmpty()) return false;
  QString bare = QFileInfo(name).fileName();
  // A bare name is not tried against the working directory; it goes straight to the search
  // folders.
  if (bare != name && QFileInfo(name).isFile()) {
    // A name with folders that is right as it stands.
    path = CKtString(QFileInfo(name).absoluteFilePath());
    return true;
  }
  // Only the last part of the name is looked for: "C:\std\iso.dws" is sought as "iso.dws", so a
  // path from another machine still leads to a copy beside the drawing.
  for (const QString& folder : searchFolders(db)) {
    if (folder.isEmpty()) continue;
    QFileInfo candidate(QDir(folder), bare);
    if (candidate.isFile()) {
      path = CKtString(candidate.absoluteFilePath());
      return true;
    }
  }
  return false;
}

// Unlike submitCommand, which returns nothing, this hands the processor's status back to the
// caller as a 16-bit integer item.
OdResBufPtr CKtSystemServices::evaluateCommand(CKtExpressionParserData*, const OdResBuf* request) {
  int status = CKtCommandProcessor::instance()->runRequest(request);
  return OdResBuf::newRb(OdResBuf::kRtInt16, status);
}

void CKtSystemServices::submitCommand(const OdResBuf* request) {
  CKtCommandProcessor::instance()->submit(request);
}

bool CKtSystemServices::isCommandQueued(const CKtString& globalName) const {
  return CKtCommandProcessor::instance()->isQueued(globalName);
}

CKtStandardsSettings* CKtSystemServices::standardsSettings() { return &m_settings; }

void CKtSystemServices::message(const CKtString& text) {
  // Without a sink, as in a program with no window, the text goes to standard error in UTF-8.
  if (m_sink) {
    m_sink(text.toQString());
  } else {
    std::cerr << text.toUtf8() << std::endl;
  }
}

QStringList CKtSystemServices::packageFolders(const QString& name) const {
  QString kernel = kernelFolder();
  QStringList candidates;
  if (!kernel.isEmpty()) candidates << kernel + QLatin1Char('/') + name;
  const QString program = programFolder();
  if (!program.isEmpty()) candidates << program + QLatin1Char('/') + name;
  // An installed tree keeps the libraries and the shared files apart, at a distance fixed
  // when it was built; the kernel's own folder is the one place both the host and the
  // batch checker share.
  if (!kernel.isEmpty())
    candidates << kernel + QStringLiteral("/" KT_LIB_TO_SHARE "/") + name;
  QStringList out;
  for (const QString& candidate : candidates) {
    QString folder = QDir::cleanPath(candidate);
    // Cleaned paths make equal folders compare equal: when the program and the kernel share a
    // folder, it is listed once. The order of the candidates is kept, and findHelpPage relies on
    // it.
    if (QFileInfo(folder).isDir() && !out.contains(folder)) out << folder;
  }
  return out;
}

namespace {

// A help page of the installed help folders, in the language of the installed translation
// when it has one: the translation names the page ("de/verifying-drawings.md"), so that a
// language without translated pages keeps the English ones.
QString findHelpPage(const CKtSystemServices& services, const char* page) {
  QStringList names{QCoreApplication::translate("CKtSystemServices", page)};
  // Without a translation translate() gives the source text back, and the English name is not
  // listed twice.
  if (names.first() != QLatin1String(page)) names << QLatin1String(page);
  // Names are the outer loop, so a translated page in the last folder still wins over an English
  // one in the first.
  for (const QString& name : names) {
    for (const QString& folder : services.packageFolders(QStringLiteral("help"))) {
      QFileInfo file(QDir(folder), name);
      if (file.isFile()) return file.absoluteFilePath();
    }
  }
  return QString();
}

// The manual's page, as the translation names it (see findHelpPage).
const char* const kManualPage = QT_TRANSLATE_NOOP("CKtSystemServices", "verifying-drawings.md");

}  // namespace

QString CKtSystemServices::manualPage() const { return findHelpPage(*this, kManualPage); }

// Empty both for a topic the manual does not cover and for a page that is not installed; showHelp
// treats the two alike.
QString CKtSystemServices::helpPage(int topic) const {
  // The standards configuration (3070, 3071) and verification (3072) are one page.
  if (topic < 3070 || topic > 3072) return QString();
  return manualPage();
}

QString CKtSystemServices::helpSection(int topic) const {
  // Headings of the manual, by their first words (the translated page's own headings).
  switch (topic) {
    case 3070:
    case 3071:
      return QCoreApplication::translate("CKtSystemServices", "Associating standards files");
    case 3072: return QCoreApplication::translate("CKtSystemServices", "Verifying:");
    default: return QString();
  }
}

void CKtSystemServices::showHelp(int topic, const QString& subject, QWidget* parent) {
  QString page = helpPage(topic);
  if (page.isEmpty()) {
    QString text =
        QCoreApplication::translate("CKtSystemServices", "No help is installed for %1 (topic %2).")
            .arg(subject)
            .arg(topic);
    if (parent) {
      QMessageBox::information(parent, applicationDisplayName().toQString(), text);
    } else {
      message(CKtString(text));
    }
    return;
  }
  // Without a parent no window is opened: the page's path is given as a message instead.
  if (!parent) {
    message(CKtString(
        QCoreApplication::translate("CKtSystemServices", "Help on %1: %2").arg(subject, page)));
    return;
  }
  CKtHelpWindow help(page, helpSection(topic), parent);
  help.setWindowTitle(QCoreApplication::translate("CKtSystemServices", "Help on %1").arg(subject));
  // Blocks until the window is closed, which is why the window can live on the stack here.
  help.exec();
}

void CKtSystemServices::showManual(QWidget* parent) {
  QString page = manualPage();
  if (page.isEmpty()) {
    // Told through message() even when there is a parent, where showHelp would open a box.
    message(CKtString(QCoreApplication::translate("CKtSystemServices", "No help is installed.")));
    return;
  }
  // show() returns at once, so the window must outlive this call: it is made on the heap and
  // deletes itself when closed.
  auto* help = new CKtHelpWindow(page, QString(), parent);
  help->setObjectName(QStringLiteral("manual"));
  help->setAttribute(Qt::WA_DeleteOnClose);
  help->setWindowTitle(QCoreApplication::translate("CKtSystemServices", "%1 Manual")
                           .arg(applicationDisplayName().toQString()));
  help->setModal(false);
  help->show();
}
