// Documents: an open drawing with its command context, busy flag and selection.
#pragma once

#include "db/OdArray.h"
#include "db/OdDbDatabase.h"
#include "kernel/CKtString.h"
#include "kernel/KernelExport.h"

#include <QString>

#include <memory>
#include <vector>

class CKtCommandContext;
class CKtDocument;
class CKtDocumentManager;

/// The host's drawing type.
using CKtDatabase = OdDbDatabase;

/// One open drawing.
class KT_KERNEL_EXPORT CKtDocument {
 public:
  explicit CKtDocument(OdDbDatabasePtr database);
  ~CKtDocument();

  CKtDatabase* database() const { return m_database.get(); }
  CKtCommandContext* commandContext() const { return m_context.get(); }
  /// Set while the host works on the document outside a command (loading, saving).
  bool isBusy() const { return m_busy; }
  void setBusy(bool busy) { m_busy = busy; }
  /// The pick-first selection.
  const OdArray<OdDbObjectId>& selectionSet() const { return m_selection; }
  void setSelectionSet(const OdArray<OdDbObjectId>& ids) { m_selection = ids; }
  void clearSelectionSet() { m_selection.clear(); }
  /// The file the drawing was read from or last saved to; empty for a new drawing.
  CKtString fileName() const;
  /// The tab title: the file name without folder, or "Drawing1" for new drawings.
  CKtString title() const;
  void setTitle(const CKtString& title) { m_title = title; }
  bool isModified() const { return m_modified; }
  void setModified(bool m) { m_modified = m; }
  /// A drawing read from DWG: it is shown and verified, never fixed nor saved.
  bool isReadOnly() const;
  /// Why it is read-only and how to fix the drawing, for the user (translated); empty
  /// when it is not.
  QString readOnlyText() const;

 private:
  OdDbDatabasePtr m_database;
  std::unique_ptr<CKtCommandContext> m_context;
  bool m_busy = false;
  bool m_modified = false;
  OdArray<OdDbObjectId> m_selection;
  CKtString m_title;
};

/// Receives document events, in the order a user's actions imply: open = Created, then
/// ToBeDeactivated (previous) and BecameCurrent (new); close = ToBeDeactivated,
/// ToBeDestroyed, Destroyed, then BecameCurrent for the document that takes its place.
class KT_KERNEL_EXPORT CKtDocumentManagerReactor {
 public:
  virtual ~CKtDocumentManagerReactor();
  virtual void DocumentCreated(CKtDocument* doc);
  virtual void DocumentToBeDestroyed(CKtDocument* doc);
  virtual void DocumentDestroyed(CKtDocument* doc, const CKtString& fileName);
  virtual void DocumentToBeDeactivated(CKtDocument* doc);
  virtual void DocumentBecameCurrent(CKtDocument* doc);
};

/// The open documents and the current one. Documents are owned here.
class KT_KERNEL_EXPORT CKtDocumentManager {
 public:
  CKtDocumentManager();
  ~CKtDocumentManager();

  void addReactor(CKtDocumentManagerReactor* reactor);
  void removeReactor(CKtDocumentManagerReactor* reactor);

  /// Takes a database read elsewhere as a new document and makes it current.
  CKtDocument* addDocument(OdDbDatabasePtr database);
  /// A new, empty drawing made current.
  CKtDocument* newDocument();
  /// Reads a DXF file (whatever its extension) into a new, current document; null and a
  /// message in the log when it cannot be read.
  CKtDocument* openDocument(const CKtString& path);
  /// Closes a document; the next one (if any) becomes current.
  void closeDocument(CKtDocument* doc);
  /// Closes every document, the current one last, with the events of closeDocument.
  void closeAllDocuments();
  void setCurrent(CKtDocument* doc);

  CKtDocument* current() const { return m_current; }
  const std::vector<CKtDocument*>& documents() const { return m_order; }
  /// The document whose database this is, null when none.
  CKtDocument* documentOf(const OdDbDatabase* db) const;
  /// The open document read from or saved to that file (same absolute path), null when none.
  CKtDocument* documentOfFile(const CKtString& path) const;

 private:
  std::vector<std::unique_ptr<CKtDocument>> m_docs;
  std::vector<CKtDocument*> m_order;
  CKtDocument* m_current = nullptr;
  std::vector<CKtDocumentManagerReactor*> m_reactors;
  int m_untitled = 0;
};

/// The current document, null when none is open.
KT_KERNEL_EXPORT CKtDocument* ACTIVE_DOCUMENT();
