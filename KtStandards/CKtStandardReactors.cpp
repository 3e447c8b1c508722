// Live-check reactors and the requests the module hands the host.
#include "KtStandards/CKtStandardReactors.h"

#include "KtStandards/CKtStdsManagerImpl.h"
#include "KtStandards/KtDimStylePluginImpl/CKtDimStylePluginImpl.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbPlainTableRecords.h"
#include "kernel/CKtCommand.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtSystemServices.h"

#include <QTimer>

namespace {

CKtStdsManagerImpl* manager() { return dynamic_cast<CKtStdsManagerImpl*>(GetKtStandardManager()); }

bool isCommand(OdEdCommand* command, const char* name) {
  return command && command->globalName().equalsNoCase(name);
}

}  // namespace

bool KtDimStyleRecordsEqual(const OdDbDimStyleTableRecordPtr& a, const OdDbDimStyleTableRecordPtr& b) {
  if (a.isNull() || b.isNull()) return a.isNull() == b.isNull();
  // The check's own comparison, so that only what it could report counts as a change; a
  // rename counts too, which the comparison of properties leaves out.
  return a->getName() == b->getName() &&
         CKtDimStylePluginImpl::compareDimStyleRecords(a, b, false).empty();
}

OdResBufPtr KtCommandRequest(const char* globalName, int page) {
  OdResBufPtr head = OdResBuf::newRb(OdResBuf::kRtString, OdString(globalName));
  if (page >= 0) head->last()->setNext(OdResBuf::newRb(OdResBuf::kRtInt16, page));
  head->last()->setNext(OdResBuf::newRb(OdResBuf::kRtNone));
  return head;
}

OdResBufPtr KtLiveCheckRequest() {
  return KtCommandRequest("_INTERSTATEVERIFY", kKtLiveCheckRequest);
}

void KtRunDwgStandards(int page) {
  CKtSystemServices* services = GetKtSystemServices();
  if (!services) return;
  CKtSystemServices::CKtExpressionParserData data;
  data.setFlag(true);
  services->evaluateCommand(&data, KtCommandRequest("_DWGSTANDARDS", page));
}

void CKtStandardEditorReactor::clearSet() {
  if (CKtStdsManagerImpl* m = manager()) m->clearSet();
}

void CKtStandardEditorReactor::executeStandards() {
  CKtStdsManagerImpl* m = manager();
  if (!m || !m->hasPending()) return;
  m->submitLiveCheck();
}

namespace {

// Only an operation the user starts begins a new collection, and only its end checks it: a
// command nested in another, a lisp expression inside a command, or anything a script runs
// is part of that outer operation. `own` is what the event's own command adds to the count
// of active commands (1 for command events, 0 for lisp events).
bool outermost(OdEdCommandContext* context, int own) {
  CKtCommandContext* ctx = GetKtCommandContext(context);
  return !ctx || (ctx->activeCommandCount() <= own && !ctx->isScriptRunning());
}

}  // namespace

void CKtStandardEditorReactor::commandWillStart(OdEdCommand* command, OdEdCommandContext* context) {
  // The check's own command and block insertion keep what was collected before them.
  if (isCommand(command, "_INTERSTATEVERIFY") || isCommand(command, "_INSERTBLOCK") ||
      isCommand(command, "_-INSERTBLOCK") || isCommand(command, "_INSERT")) {
    return;
  }
  if (outermost(context, 1)) clearSet();
}

void CKtStandardEditorReactor::commandCancelled(OdEdCommand*, OdEdCommandContext* context) {
  if (outermost(context, 1)) clearSet();
}

void CKtStandardEditorReactor::lispWillStart(OdEdCommandContext* context, const OdString&) {
  if (outermost(context, 0)) clearSet();
}

void CKtStandardEditorReactor::lispCancelled(OdEdCommandContext* context) {
  if (outermost(context, 0)) clearSet();
}

void CKtStandardEditorReactor::lispEnded(OdEdCommandContext* context) {
  if (outermost(context, 0)) executeStandards();
}

void CKtStandardEditorReactor::commandEnded(OdEdCommand* command, OdEdCommandContext* context) {
  if (!context) return;
  CKtCommandContext* ctx = GetKtCommandContext(context);
  if (ctx && ctx->activeCommandCount() > 1) return;
  if (ctx && ctx->isScriptRunning() && !isCommand(command, "_LOADSCRIPT")) return;
  CKtDocument* doc = ACTIVE_DOCUMENT();
  if (doc && doc->isBusy()) return;
  CKtStdsManagerImpl* m = manager();
  if (isCommand(command, "_REDO") || isCommand(command, "_REDON")) {
    if (m) {
      if (m->canCheckStandards()) m->addReactor(doc);
      else m->liveTimer()->stop();
    }
    return;
  }
  for (const char* name : {"_SAVE", "_QSAVE", "_SAVEAS", "_VERIFYSTANDARDS", "_DRAWINGSTANDARDS"}) {
    if (isCommand(command, name)) {
      if (m) m->liveTimer()->stop();
      return;
    }
  }
  executeStandards();
}

void CKtStandardDatabaseReactor::objectOpenedForModify(const OdDbDatabase*,
                                                       const OdDbObject* object) {
  if (!object || object->isNewObject() || !object->isKindOf(OdDbDimStyleTableRecord::desc())) return;
  OdDbDimStyleTableRecordPtr style =
      OdDbDimStyleTableRecord::cast(object->objectId().openObject());
  CKtStdsManagerImpl* m = manager();
  if (m && !style.isNull()) {
    m->setDimStyleSnapshot(OdDbDimStyleTableRecord::cast(style->clone()));
  }
}

namespace {

// Each change starts the wait for a quiet moment again (start() restarts a running timer).
void waitForQuiet(CKtStdsManagerImpl* m) { m->restartQuietWait(); }

}  // namespace

void CKtStandardDatabaseReactor::objectModified(const OdDbDatabase*, const OdDbObject* object) {
  if (!object || object->isErased() || object->isNewObject()) return;
  if (object->isKindOf(OdDbViewportTableRecord::desc())) return;
  if (CKtStdsManagerImpl* m = manager()) {
    m->addObject(object);
    waitForQuiet(m);
  }
}

void CKtStandardDatabaseReactor::entityModifiedById(const OdDbDatabase*, const OdDbObjectId& id) {
  if (CKtStdsManagerImpl* m = manager()) {
    m->addEntityId(id);
    waitForQuiet(m);
  }
}

void CKtStandardDatabaseReactor::objectAppended(const OdDbDatabase*, const OdDbObject* object) {
  if (CKtStdsManagerImpl* m = manager()) m->addObject(object);
}

void CKtStandardDatabaseReactor::objectErased(const OdDbDatabase*, const OdDbObject* object,
                                             bool erased) {
  if (erased || !object || object->isKindOf(OdDbViewportTableRecord::desc())) return;
  if (CKtStdsManagerImpl* m = manager()) {
    m->addObject(object);
    waitForQuiet(m);
  }
}
