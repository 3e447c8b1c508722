// Commands and the command stack: named operations the host runs for the user.
#pragma once

#include "db/DbExport.h"
#include "db/OdRxClass.h"

#include <vector>

class OdDbDatabase;

/// What a running command works on; the host derives its own context from it.
class KT_DB_EXPORT OdEdCommandContext {
 public:
  virtual ~OdEdCommandContext();
  /// The drawing the command works on, null when there is none.
  virtual OdDbDatabase* database() const = 0;
};

/// A command: a global name (with a leading underscore, never translated), a local name
/// (what users type) and flags whose meaning belongs to the host.
class KT_DB_EXPORT OdEdCommand : public OdRxObject {
 public:
  virtual const OdString groupName() const;
  virtual const OdString globalName() const = 0;
  virtual const OdString localName() const;
  virtual int flags() const;
  virtual void execute(OdEdCommandContext* context) = 0;
};
using OdEdCommandPtr = OdSmartPtr<OdEdCommand>;

/// The host's registered commands. Look-up by global or local name ignores case.
class KT_DB_EXPORT OdEdCommandStack {
 public:
  /// Adds a command; a command already registered under the same global name in the same
  /// group raises OdError(eDuplicateKey).
  void addCommand(OdEdCommand* command);
  /// Removes the command registered under the group and global name; false when absent.
  bool removeCmd(const OdString& group, const OdString& globalName);
  bool removeCmd(OdEdCommand* command);
  /// The command whose global or local name is `name` (a leading underscore asks for the
  /// global name only), null when none.
  OdEdCommandPtr lookupCmd(const OdString& name) const;
  std::vector<OdEdCommandPtr> commands() const;

 private:
  std::vector<OdEdCommandPtr> m_commands;
};

/// The one command stack of the process.
KT_DB_EXPORT OdEdCommandStack* odedRegCmds();
