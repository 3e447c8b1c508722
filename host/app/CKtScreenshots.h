// Pictures of the main window and of each page of the standards configuration, for docs/.
#pragma once

#include <QString>

class CKtMainWindow;

/// Saves main-window.png and dwgstandards-files.png, dwgstandards-categories.png and
/// dwgstandards-options.png (the configuration of the current drawing) into `folder`.
/// False, with the reason in the log, when there is no drawing or a file cannot be written.
bool ktTakeScreenshots(CKtMainWindow* window, const QString& folder);
