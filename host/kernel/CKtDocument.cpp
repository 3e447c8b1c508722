// Documents and the document manager: ownership, the current document and the events.
#include "kernel/CKtDocument.h"

#include "db/OdDbDatabaseReactor.h"
#include "kernel/CKtCommand.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <algorithm>
#include <map>

namespace {

// Every live document by its database, so that one reactor can mark the right document
// as modified whichever manager holds it.
std::map<const OdDbDatabase*, CKtDocument*>& documentsByDatabase() {
  // Built on first use, so it is ready whenever the first document registers itself.
  static std::map<const OdDbDatabase*, CKtDocument*> map;
  return map;
}

// Sets the flag through the map rather than through a manager. A database with no entry in the map
// is ignored.
void markModified(const OdDbDatabase* db) {
  auto& map = documentsByDatabase();
  auto it = map.find(db);
  if (it != map.end()) it->second->setModified(true);
}

// Turns database changes into the document's modified flag. Each callback uses only the database
// pointer, so one object without state of its own can serve every document.
class ModificationTracker : public OdDbDatabaseReactor {
 public:
  void objectAppended(const OdDbDatabase* db, const OdDbObject*) override { markModified(db); }
  void objectModified(const OdDbDatabase* db, const OdDbObject*) override { markModified(db); }
  void objectErased(const OdDbDatabase* db, const OdDbObject*, bool) override {
    markModified(db);
  }
  void headerSysVarChanged(const OdDbDatabase* db, const OdString&) override {
    markModified(db);
  }
  // Changes reported by id end in the same flag as changes reported by object. The id itself is
  // not needed, because the database alone picks the document.
  bool takesChangesById() const override { return true; }
  void entityModifiedById(const OdDbDatabase* db, const OdDbObjectId&) override {
    markModified(db);
  }
};

// The constructor and destructor of CKtDocument must attach and detach the same reactor, so both
// take it from here.
OdDbDatabaseReactor* modificationTracker() {
  static OdStaticRxObject<ModificationTracker> tracker;
  return &tracker;
}

// Gives one spelling per file for comparisons. The canonical form resolves links and ".." but is
// empty for a file that does not exist, and then the plain absolute path stands in. An empty path
// stays empty instead of turning into the working folder.
QString absolutePath(const QString& path) {
  if (path.isEmpty()) return QString();
  QFileInfo info(path);
  QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

}  // namespace

// Registers the document in the map before the reactor is attached, so a change reported from then
// on finds its document. The map holds one document per database; addDocument() keeps to that by
// returning the document that already has the database.
CKtDocument::CKtDocument(OdDbDatabasePtr database)
    : m_database(std::move(database)), m_context(new CKtCommandContext(this)) {
  if (m_database) {
    documentsByDatabase()[m_database.get()] = this;
    m_database->addReactor(modificationTracker());
  }
}

CKtDocument::~CKtDocument() {
  // A command that closed its own drawing is still running in this context.
  if (CKtCommandProcessor::instance()->adoptContextInUse(m_context.get())) m_context.release();
  // The database is still held here, since members are released after the destructor body.
  // Detaching the reactor and erasing the entry now keeps a database that outlives its document
  // from leading markModified() to a deleted object.
  if (m_database) {
    m_database->removeReactor(modificationTracker());
    documentsByDatabase().erase(m_database.get());
  }
}

CKtString CKtDocument::fileName() const {
  return m_database ? CKtString(m_database->getFilename()) : CKtString();
}

// The file name wins over a title that was set, so a drawing titled "Drawing2" and then saved as
// /work/plan.dxf shows "plan.dxf". The fixed text is the last resort when there is neither.
CKtString CKtDocument::title() const {
  QString file = fileName();
  if (!file.isEmpty()) return QFileInfo(file).fileName();
  if (!m_title.isEmpty()) return m_title;
  return CKtString("Drawing1");
}

// Asked of the database on each call and not stored here. A document without a database counts as
// writable.
bool CKtDocument::isReadOnly() const {
  return m_database && !m_database->readOnlyReason().isEmpty();
}

QString CKtDocument::readOnlyText() const {
  if (!isReadOnly()) return QString();
  // The database is read-only only when it was read from a DWG file.
  return QCoreApplication::translate(
      "CKtDocument",
      "it was read from a DWG file, and DWG drawings are only read here: to fix it, save it as "
      "DXF in a CAD program and fix that file");
}

CKtDocumentManagerReactor::~CKtDocumentManagerReactor() = default;
void CKtDocumentManagerReactor::DocumentCreated(CKtDocument*) {}
void CKtDocumentManagerReactor::DocumentToBeDestroyed(CKtDocument*) {}
void CKtDocumentManagerReactor::DocumentDestroyed(CKtDocument*, const CKtString&) {}
void CKtDocumentManagerReactor::DocumentToBeDeactivated(CKtDocument*) {}
void CKtDocumentManagerReactor::DocumentBecameCurrent(CKtDocument*) {}

CKtDocumentManager::CKtDocumentManager() = default;

CKtDocumentManager::~CKtDocumentManager() {
  // No events here: reactors may already be gone when the process ends. The application
  // closes its documents (with events) before it stops.
  m_current = nullptr;
  // The raw pointers go before the documents they point to, so the order list never holds deleted
  // documents.
  m_order.clear();
  m_docs.clear();
}

// Null and repeated registrations are ignored, so a reactor gets each event once. Reactors are not
// owned: one must be removed before it is deleted, or the next event would call a dead object.
void CKtDocumentManager::addReactor(CKtDocumentManagerReactor* reactor) {
  if (reactor && std::find(m_reactors.begin(), m_reactors.end(), reactor) == m_reactors.end()) {
    m_reactors.push_back(reactor);
  }
}

void CKtDocumentManager::removeReactor(CKtDocumentManagerReactor* reactor) {
  m_reactors.erase(std::remove(m_reactors.begin(), m_reactors.end(), reactor), m_reactors.end());
}

// Reactors may add or remove reactors while handling an event: walk a copy and skip the
// ones removed meanwhile.
#define KT_FIRE_DOC_EVENT(call)                                                  \
  do {                                                                           \
    auto copy = m_reactors;                                                      \
    for (CKtDocumentManagerReactor* r : copy) {                                  \
      if (std::find(m_reactors.begin(), m_reactors.end(), r) != m_reactors.end()) \
        r->call;                                                                 \
    }                                                                            \
  } while (0)

// A database that already has a document is not wrapped twice: its document just becomes current,
// with no DocumentCreated event. During DocumentCreated the new document is already listed, but
// the previous one is still current.
CKtDocument* CKtDocumentManager::addDocument(OdDbDatabasePtr database) {
  if (database.isNull()) return nullptr;
  if (CKtDocument* existing = documentOf(database.get())) {
    setCurrent(existing);
    return existing;
  }
  m_docs.emplace_back(new CKtDocument(database));
  CKtDocument* doc = m_docs.back().get();
  m_order.push_back(doc);
  KT_FIRE_DOC_EVENT(DocumentCreated(doc));
  setCurrent(doc);
  return doc;
}

CKtDocument* CKtDocumentManager::newDocument() {
  OdDbDatabasePtr db = OdDbDatabase::createObject();
  // The counter only goes up, so numbers are not reused: after Drawing1 is closed, the next new
  // drawing is Drawing2.
  ++m_untitled;
  // The title must be set before the events so that reactors see it.
  m_docs.emplace_back(new CKtDocument(db));
  CKtDocument* doc = m_docs.back().get();
  doc->setTitle(CKtString(QStringLiteral("Drawing%1").arg(m_untitled)));
  m_order.push_back(doc);
  KT_FIRE_DOC_EVENT(DocumentCreated(doc));
  setCurrent(doc);
  return doc;
}

CKtDocument* CKtDocumentManager::openDocument(const CKtString& path) {
  // A file that is already open is not read again, even when it is named through a link or a
  // relative path, because documentOfFile() compares canonical paths.
  if (CKtDocument* open = documentOfFile(path)) {
    setCurrent(open);
    return open;
  }
  // The drawing's folder is searched for its standards files: keep the path whole.
  QString absolute = path.isEmpty() ? QString() : QFileInfo(path.toQString()).absoluteFilePath();
  OdDbDatabasePtr db = GetKtSystemServices()->readFile(CKtString(absolute));
  if (db.isNull()) return nullptr;
  CKtDocument* doc = addDocument(db);
  // Reset after addDocument(), so changes that reactors make to the drawing during the open events
  // do not leave it marked as modified.
  if (doc) doc->setModified(false);
  if (doc && doc->isReadOnly()) {
    GetKtSystemServices()->message(CKtString(
        QCoreApplication::translate("CKtDocument", "%1 is open read-only: %2.")
            .arg(doc->title().toQString(), doc->readOnlyText())));
  }
  return doc;
}

// Takes the document out of both lists, deletes it, and then passes the current role to a
// neighbour. A null pointer or a document not held here is ignored.
void CKtDocumentManager::closeDocument(CKtDocument* doc) {
  auto pos = std::find(m_order.begin(), m_order.end(), doc);
  if (!doc || pos == m_order.end()) return;
  bool wasCurrent = doc == m_current;
  if (wasCurrent) KT_FIRE_DOC_EVENT(DocumentToBeDeactivated(doc));
  KT_FIRE_DOC_EVENT(DocumentToBeDestroyed(doc));
  // Copied while the document still exists, because DocumentDestroyed reports the name after the
  // deletion.
  CKtString fileName = doc->fileName();
  // The neighbour that takes the closed document's place: the next tab, else the one
  // before it.
  std::size_t index = static_cast<std::size_t>(pos - m_order.begin());
  // With tabs A, B, C, closing B gives index 1, and C now stands there. Closing C gives index 2,
  // which is cut to 1, the last one left, so B follows.
  m_order.erase(pos);
  // Cleared before the deletion so that current() does not return a dead document. It also keeps
  // the later setCurrent() from sending a second DocumentToBeDeactivated.
  if (wasCurrent) m_current = nullptr;
  auto owned = std::find_if(m_docs.begin(), m_docs.end(),
                            [&](const std::unique_ptr<CKtDocument>& d) { return d.get() == doc; });
  // Ownership moves to a local first, so m_docs no longer lists the document while its destructor
  // runs.
  std::unique_ptr<CKtDocument> dying = std::move(*owned);
  m_docs.erase(owned);
  dying.reset();
  // The document is already deleted, so reactors can use the pointer only to recognise it, not to
  // read from it.
  KT_FIRE_DOC_EVENT(DocumentDestroyed(doc, fileName));
  if (wasCurrent && !m_order.empty()) {
    setCurrent(m_order[std::min(index, m_order.size() - 1)]);
  }
}

// With A, B, C open and B current, C closes first, then A, then B. Only the last step closes the
// current document, so no neighbour is activated on the way.
void CKtDocumentManager::closeAllDocuments() {
  while (!m_order.empty()) {
    // Others first, so that the current document does not change at every step.
    CKtDocument* victim = m_order.back() == m_current && m_order.size() > 1
                              ? m_order[m_order.size() - 2]
                              : m_order.back();
    closeDocument(victim);
  }
}

// DocumentToBeDeactivated is sent while the old document is still current, and
// DocumentBecameCurrent once the new one is. Null is accepted and leaves no current document; one
// that is not in the list is ignored.
void CKtDocumentManager::setCurrent(CKtDocument* doc) {
  if (doc == m_current) return;
  if (doc && std::find(m_order.begin(), m_order.end(), doc) == m_order.end()) return;
  if (m_current) KT_FIRE_DOC_EVENT(DocumentToBeDeactivated(m_current));
  m_current = doc;
  if (doc) KT_FIRE_DOC_EVENT(DocumentBecameCurrent(doc));
}

CKtDocument* CKtDocumentManager::documentOf(const OdDbDatabase* db) const {
  if (!db) return nullptr;
  for (CKtDocument* d : m_order) {
    if (d->database() == db) return d;
  }
  return nullptr;
}

// File names are read from the databases at each call. Drawings without a file give an empty path,
// which cannot match because an empty wanted path has already returned.
CKtDocument* CKtDocumentManager::documentOfFile(const CKtString& path) const {
  QString wanted = absolutePath(path);
  if (wanted.isEmpty()) return nullptr;
  for (CKtDocument* d : m_order) {
    if (absolutePath(d->fileName()) == wanted) return d;
  }
  return nullptr;
}

#undef KT_FIRE_DOC_EVENT

// Also null when the services have no document manager.
CKtDocument* ACTIVE_DOCUMENT() {
  CKtDocumentManager* manager = GetKtSystemServices()->documentManager();
  return manager ? manager->current() : nullptr;
}
