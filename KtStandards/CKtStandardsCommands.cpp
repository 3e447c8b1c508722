// The module's commands.
#include "KtStandards/CKtStandardsCommands.h"

#include "KtStandards/CKtStandardReactors.h"
#include "KtStandards/CKtStdsManagerImpl.h"
#include "KtStandards/dialogs/CKtStandardsPrompts.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtStandardsAssociations.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

// Runs the standards commands by passing the work to the standards manager or to the host's own
// `_DWGSTANDARDS` command. Verification first looks for an enabled check, then for standards files
// that resolve, and starts the manager's pass once both hold; otherwise a prompt offers the
// matching configuration page. The live check takes the ids the reactors gathered in the manager,
// has them processed and empties the set. The global manager is the state these commands share
// with the reactors, and it can be null.
const OdString CKtCommandDrawingStandards::localName() const {
  return CKtString(QCoreApplication::translate("CKtCommandDrawingStandards", "DRAWINGSTANDARDS",
                                               "Command Name: Needs to be unique and all uppercase."))
      .toOdString();
}

CKtString CKtCommandDrawingStandards::Description() const {
  return CKtString(QCoreApplication::translate(
      "CKtCommandDrawingStandards",
      "Associates standards files with the drawing and chooses the checks"));
}

int CKtCommandDrawingStandards::Execute(CKtCommandContext*) {
  KtRunDwgStandards(1);
  return kKtCmdNormal;
}

CKtCommandVerifyStandards::CKtCommandVerifyStandards() { AddFlags(0x20000000); }

const OdString CKtCommandVerifyStandards::localName() const {
  return CKtString(QCoreApplication::translate("CKtCommandVerifyStandards", "VERIFYSTANDARDS",
                                               "Command Name: Needs to be unique and all uppercase."))
      .toOdString();
}

CKtString CKtCommandVerifyStandards::Description() const {
  return CKtString(QCoreApplication::translate(
      "CKtCommandVerifyStandards",
      "Checks the drawing against its standards files and fixes what differs"));
}

// Returns an error when there is no context or database; each later way out, a declined prompt
// included, counts as a normal end.
int CKtCommandVerifyStandards::Execute(CKtCommandContext* context) {
  if (!context || !context->database()) return kKtCmdError;
  CKtStdsManager* manager = GetKtStandardManager();
  if (manager) {
    std::list<OdSmartPtr<CKtStdsPlugins>> plugins;
    manager->getPluginList(plugins);
    bool anyEnabled = false;
    for (const auto& p : plugins) {
      if (p->Enabled()) {
        anyEnabled = true;
        break;
      }
    }
    // An empty plug-in list lands here too, since nothing in it was enabled. The command ends
    // after the prompt even if the user has just enabled a check on page 2.
    if (!anyEnabled) {
      CKtNoDwgCategoriesSelectedDlg dlg(GetKtSystemServices()->mainWindow());
      if (dlg.exec() == 1 && dlg.IsRunDwgCategoriesChecked()) KtRunDwgStandards(2);
      return kKtCmdNormal;
    }
  }
  bool missing = CheckStandardsFileMissing();
  // Read straight after the call, which resets the flag on entry and sets it when its prompt is
  // declined.
  if (cancelled) return kKtCmdNormal;
  if (!missing) {
    if (!manager) return kKtCmdNormal;
    manager->init(ACTIVE_DOCUMENT());
    CKtDocument* doc = ACTIVE_DOCUMENT();
    // The empty id list asks for the whole drawing.
    manager->checkForErrors(doc ? doc->database() : nullptr, OdArray<OdDbObjectId>(), true);
    return kKtCmdNormal;
  }
  KtRunDwgStandards(1);
  return kKtCmdNormal;
}

// With two associations of which one resolves, this prompts about the missing file and returns
// true. With no associations it shows the other prompt and also returns true. With both resolved,
// or no database at all, it returns false without a prompt.
bool CKtCommandVerifyStandards::CheckStandardsFileMissing() {
  cancelled = false;
  CKtDocument* doc = ACTIVE_DOCUMENT();
  CKtDatabase* db = doc ? doc->database() : nullptr;
  if (!db) return false;
  bool missing = false, found = false;
  CKtSystemServices* services = GetKtSystemServices();
  // The same resolution as the manager's: a file this finds is one the pass will use.
  for (const QString& stored : CKtStandardsAssociations::read(db)) {
    if (!CKtStandardsAssociations::resolve(db, stored).isEmpty()) {
      found = true;
      continue;
    }
    missing = true;
    // The prompt says that a file is missing; the command line says which and where.
    if (services) {
      // Backslashes become slashes because QFileInfo splits at them on every platform:
      // C:\std\office.dws gives office.dws. The replacement works on a copy, as the message shows
      // the path as stored.
      QString bare = QFileInfo(QString(stored).replace(QLatin1Char('\\'), QLatin1Char('/')))
                         .fileName();
      QStringList folders = services->searchFolders(db);
      for (QString& f : folders) f = QDir::toNativeSeparators(f);
      services->message(CKtString(
          QCoreApplication::translate(
              "CKtCommandVerifyStandards",
              "The standards file %1 associated with this drawing was not found there, nor as "
              "%2 in %3.")
              .arg(stored, bare,
                   folders.isEmpty()
                       ? QCoreApplication::translate("CKtCommandVerifyStandards",
                                                     "any folder (no folder to search)")
                       : folders.join(QStringLiteral(", ")))));
    }
  }
  QWidget* parent = services ? services->mainWindow() : nullptr;
  if (missing) {
    CKtMissingStandardsFileDlg dlg(parent);
    int r = dlg.exec();
    if (r == 0 || !dlg.IsRunStdsDlgChecked()) cancelled = true;
  } else if (!found) {
    CKtNoStandardsFileDlg dlg(parent);
    int r = dlg.exec();
    if (r == 0 || !dlg.IsRunStdsDlgChecked()) cancelled = true;
  }
  return missing || !found;
}

CKtCommandInterStateVerify::CKtCommandInterStateVerify() { AddFlags(0x35841002); }

CKtString CKtCommandInterStateVerify::Description() const {
  return CKtString(QCoreApplication::translate(
      "CKtCommandInterStateVerify",
      "Checks the style records the last command changed (all when none)"));
}

// Works on a copy of the pending set, so records changed during processing do not alter the list
// being checked.
int CKtCommandInterStateVerify::Execute(CKtCommandContext* context) {
  auto* manager = dynamic_cast<CKtStdsManagerImpl*>(GetKtStandardManager());
  if (!manager) return kKtCmdNormal;
  std::set<OdDbObjectId> pending = manager->getSet();
  // The live check's own request with nothing left to check must not turn into a check of
  // the whole drawing, which an empty id list means (and which ignores STANDARDSVIOLATION).
  const OdResBuf* args = context ? context->requestArguments() : nullptr;
  bool live = args && args->restype() == OdResBuf::kRtInt16 &&
              args->getInt16() == kKtLiveCheckRequest;
  if (live && pending.empty()) return kKtCmdNormal;
  OdArray<OdDbObjectId> ids;
  CKtStdsManagerImpl::ConvertSetIntoArray(pending, ids);
  manager->processObjects(ids);
  // The set must be emptied here, because commandWillStart leaves it alone for this command.
  // Otherwise commandEnded would find ids still pending and queue the same check again.
  manager->clearSet();
  return kKtCmdNormal;
}
