// Commands of the drawing view: EXPORTIMAGE and ZOOM.
#pragma once

#include "app/CKtHostCommand.h"

/// "Image file:" then "Width in pixels <1600>:" and, when a width was given, "Height in
/// pixels <3/4 of the width>:" (so `EXPORTIMAGE plan.png` and `EXPORTIMAGE plan.png 800 600`
/// both work in a script): writes the current layout's extents as an image (PNG unless the
/// name says JPG or BMP; ".png" added when the name has no extension). Works without a
/// display. An image that cannot be written ends the command with an error naming the file.
class CKtCommandExportImage : public CKtHostCommand {
 public:
  CKtCommandExportImage()
      : CKtHostCommand(
            "_EXPORTIMAGE", "EXPORTIMAGE",
            QT_TRANSLATE_NOOP("CKtHostCommand", "Writes the current layout as an image file")) {}
  int Execute(CKtCommandContext* context) override;
};

/// "Enter an option [Extents/Window/In/Out] <Extents>:" on the current drawing's view;
/// Window zooms to the rectangle the user drags next.
class CKtCommandZoom : public CKtHostCommand {
 public:
  CKtCommandZoom()
      : CKtHostCommand("_ZOOM", "ZOOM",
                       QT_TRANSLATE_NOOP("CKtHostCommand",
                                         "Zooms the drawing view: extents, window, in or out")) {}
  int Execute(CKtCommandContext* context) override;
};
