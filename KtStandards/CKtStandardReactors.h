// The live check's reactors: command events, and object events of drawings with standards.
#pragma once

#include "KtStandards/KtStandardsExport.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "kernel/CKtReactors.h"

/// Empties the pending set when an operation starts, and asks for INTERSTATEVERIFY when
/// one ends with something pending. Shown beyond the module, as the manager's getters hand
/// them out: a sanitizer build's type checks of a call through one need its type info.
class KT_STANDARDS_EXPORT CKtStandardEditorReactor : public CKtEditorReactor {
 public:
  void commandEnded(OdEdCommand* command, OdEdCommandContext* context) override;
  void commandCancelled(OdEdCommand* command, OdEdCommandContext* context) override;
  void commandWillStart(OdEdCommand* command, OdEdCommandContext* context) override;
  void lispEnded(OdEdCommandContext* context) override;
  void lispCancelled(OdEdCommandContext* context) override;
  void lispWillStart(OdEdCommandContext* context, const OdString& expression) override;

  void executeStandards();
  void clearSet();
};

/// Collects the ids of created, modified and restored objects of a drawing with standards.
class KT_STANDARDS_EXPORT CKtStandardDatabaseReactor : public CKtDatabaseReactor {
 public:
  void objectOpenedForModify(const OdDbDatabase* db, const OdDbObject* object) override;
  void objectModified(const OdDbDatabase* db, const OdDbObject* object) override;
  void objectAppended(const OdDbDatabase* db, const OdDbObject* object) override;
  /// A record brought back (an undo of its purge, a redo of what made it) is collected like
  /// one just made: it may be as non-standard as it was.
  void objectErased(const OdDbDatabase* db, const OdDbObject* object, bool erased) override;
  /// An entity re-pointed in its bytes is collected like any modified entity.
  bool takesChangesById() const override { return true; }
  void entityModifiedById(const OdDbDatabase* db, const OdDbObjectId& id) override;
};

/// The request list that asks the host to run a command: 5005 name, [5003 page], 5000.
OdResBufPtr KtCommandRequest(const char* globalName, int page = -1);
/// The request the live check queues: `_INTERSTATEVERIFY` with the 5003 argument
/// kKtLiveCheckRequest, which tells it apart from the command typed by hand.
OdResBufPtr KtLiveCheckRequest();
constexpr int kKtLiveCheckRequest = 1;
/// Runs `_DWGSTANDARDS` on a page through the host's command evaluation and returns when it
/// has finished.
void KtRunDwgStandards(int page);

/// Whether two dimension styles have the same name and the same text forms of every property
/// the dimension style check compares (references by name); two nulls are equal.
bool KtDimStyleRecordsEqual(const OdDbDimStyleTableRecordPtr& a, const OdDbDimStyleTableRecordPtr& b);
