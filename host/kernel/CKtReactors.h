// Reactor bases the host declares for modules: editor events and database object events.
#pragma once

#include "db/OdDbDatabaseReactor.h"
#include "db/OdEdEditor.h"
#include "kernel/KernelExport.h"

/// Command, expression and editor events (attach with odedEditor()->addReactor).
class KT_KERNEL_EXPORT CKtEditorReactor : public OdEdEditorReactor {};

/// Object events of one drawing (attach with OdDbDatabase::addReactor).
class KT_KERNEL_EXPORT CKtDatabaseReactor : public OdDbDatabaseReactor {};
