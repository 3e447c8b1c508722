// The editor: tells reactors when commands and expressions start, end, fail or are cancelled.
#pragma once

#include "db/DbExport.h"
#include "db/OdEdCommand.h"

/// Receives the editor's events. Handlers run on the thread running the command.
class KT_DB_EXPORT OdEdEditorReactor : public OdRxObject {
 public:
  virtual void commandWillStart(OdEdCommand* command, OdEdCommandContext* context);
  virtual void commandEnded(OdEdCommand* command, OdEdCommandContext* context);
  virtual void commandCancelled(OdEdCommand* command, OdEdCommandContext* context);
  virtual void commandFailed(OdEdCommand* command, OdEdCommandContext* context);
  virtual void lispWillStart(OdEdCommandContext* context, const OdString& expression);
  virtual void lispEnded(OdEdCommandContext* context);
  virtual void lispCancelled(OdEdCommandContext* context);
};

class KT_DB_EXPORT OdEdEditor {
 public:
  void addReactor(OdEdEditorReactor* reactor);
  void removeReactor(OdEdEditorReactor* reactor);
  bool hasReactor(const OdEdEditorReactor* reactor) const;

  // Called by the host as its command processing goes.
  void fireCommandWillStart(OdEdCommand* command, OdEdCommandContext* context);
  void fireCommandEnded(OdEdCommand* command, OdEdCommandContext* context);
  void fireCommandCancelled(OdEdCommand* command, OdEdCommandContext* context);
  void fireCommandFailed(OdEdCommand* command, OdEdCommandContext* context);
  void fireLispWillStart(OdEdCommandContext* context, const OdString& expression);
  void fireLispEnded(OdEdCommandContext* context);
  void fireLispCancelled(OdEdCommandContext* context);

 private:
  std::vector<OdEdEditorReactor*> m_reactors;
};

/// The one editor of the process.
KT_DB_EXPORT OdEdEditor* odedEditor();
