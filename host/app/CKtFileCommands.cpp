// Commands on drawing files.
#include "app/CKtFileCommands.h"

#include "db/OdError.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtPrompts.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace {

// The texts of this file share one translation context, named where lupdate can see it.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(CKtFileCommands)
};

int askFileAndSave(CKtCommandContext* context, CKtDocument* doc) {
  QString path;
  int status = CKtPrompts::askString(context, Tr::tr("File name:"), path, false);
  // Any status but normal goes back unchanged, so CLOSE can tell an abandoned question from a
  // finished save and keep the drawing open.
  if (status != kKtCmdNormal) return status;
  return ktSaveDocument(doc, path.trimmed());
}

// To the drawing's own file; a new drawing asks for one.
int saveToItsFile(CKtCommandContext* context, CKtDocument* doc) {
  if (doc->fileName().isEmpty()) return askFileAndSave(context, doc);
  return ktSaveDocument(doc, doc->fileName().toQString());
}

// Unsets the busy flag however saving ends.
class BusyScope {
 public:
  // The flag is a plain on and off, not a count, so scopes on one document must not nest: the
  // inner one would clear it early. Copying is disabled for the same reason.
  explicit BusyScope(CKtDocument* d) : m_doc(d) { m_doc->setBusy(true); }
  ~BusyScope() { m_doc->setBusy(false); }
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  CKtDocument* m_doc;
};

}  // namespace

// Checks everything that can be refused before touching the file. The document's name, modified
// flag and undo mark change only after the write has succeeded, so a failed save leaves them as
// they were.
int ktSaveDocument(CKtDocument* doc, const QString& path) {
  CKtSystemServices* services = GetKtSystemServices();
  if (doc->isReadOnly()) {
    services->message(Tr::tr("Cannot save %1: %2").arg(doc->title().toQString(),
                                                        doc->readOnlyText()));
    return kKtCmdError;
  }
  QString target = path;
  QString suffix = QFileInfo(target).suffix();
  // Only a name without any suffix gets one: "plan" becomes "plan.dxf", while "plan.v2" counts as
  // having the suffix "v2" and is kept. "PLAN.DWG" is refused whatever its case.
  if (suffix.isEmpty()) {
    target += QLatin1String(".dxf");
  } else if (suffix.compare(QLatin1String("dwg"), Qt::CaseInsensitive) == 0) {
    services->message(Tr::tr("Cannot save as %1: drawings are saved as DXF; use a .dxf or .dws "
                             "file name.")
                          .arg(path));
    return kKtCmdError;
  }
  // Made absolute because it is stored as the drawing's file name; a relative one would point
  // elsewhere once the working directory changed.
  target = QFileInfo(target).absoluteFilePath();
  try {
    // Both scopes end before the catch block or the lines after it run, so the messages are shown
    // with the document no longer busy.
    BusyScope busy(doc);
    CKtBlockedScope blocked;
    doc->database()->writeDxfFile(CKtString(target).toOdString());
    // Comes after the write, so that an exception there leaves the drawing with its old name.
    doc->database()->setFilename(CKtString(target).toOdString());
  } catch (const OdError& e) {
    services->message(
        Tr::tr("Cannot save %1: %2").arg(target, CKtString(e.description()).toQString()));
    return kKtCmdError;
  }
  doc->setModified(false);
  doc->database()->markUndoSaved();
  services->message(Tr::tr("Saved %1.").arg(target));
  return kKtCmdNormal;
}

int CKtCommandNew::Execute(CKtCommandContext*) {
  GetKtSystemServices()->documentManager()->newDocument();
  return kKtCmdNormal;
}

int CKtCommandOpen::Execute(CKtCommandContext* context) {
  QString path;
  int status = CKtPrompts::askString(context, Tr::tr("File name:"), path, false);
  if (status != kKtCmdNormal) return status;
  CKtDocument* doc = nullptr;
  {
    // The inner braces end the blocked scope before the result is reported.
    CKtBlockedScope blocked;
    doc = GetKtSystemServices()->documentManager()->openDocument(CKtString(path.trimmed()));
  }
  if (!doc) return kKtCmdError;
  message(Tr::tr("Opened %1.").arg(doc->fileName().toQString()));
  return kKtCmdNormal;
}

int CKtCommandSave::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  return saveToItsFile(context, doc);
}

int CKtCommandSaveAs::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  return askFileAndSave(context, doc);
}

int CKtCommandClose::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  if (doc->isModified()) {
    bool save = true;
    int status = CKtPrompts::askYesNo(
        context, Tr::tr("Save changes to %1? [Yes/No] <Yes>:").arg(doc->title().toQString()), true,
        save);
    // Without an answer the drawing stays open; only a clear No goes on to close it with its
    // changes unsaved.
    if (status != kKtCmdNormal) return status;
    if (save) {
      status = saveToItsFile(context, doc);
      // A save that failed, or whose file name question was abandoned, also stops the closing, so
      // the changes are not lost.
      if (status != kKtCmdNormal) return status;
    }
  }
  GetKtSystemServices()->documentManager()->closeDocument(doc);
  return kKtCmdNormal;
}
