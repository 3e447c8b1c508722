// Pictures of the main window and of each page of the standards configuration, for docs/.
#pragma once

#include <QString>

class CKtMainWindow;

/// Saves ktcad-main-window.png and ktcad-standards-files.png, -categories.png and
/// -options.png (the configuration of the current drawing) into `folder`.
/// False, with the reason in the log, when there is no drawing or a file cannot be written.
bool ktTakeScreenshots(CKtMainWindow* window, const QString& folder);
