// EXPORTIMAGE and ZOOM: the drawing view from the command line and from scripts.
#include "app/CKtViewCommands.h"

#include "app/CKtDrawingCanvas.h"
#include "app/CKtDrawingView.h"
#include "app/CKtMainWindow.h"
#include "app/CKtSceneBuilder.h"
#include "app/CKtScenePainter.h"
#include "kernel/CKtCommand.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtPrompts.h"
#include "kernel/CKtSystemServices.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QImage>

namespace {

// The texts of this file share one translation context, named where lupdate can see it.
struct Tr {
  Q_DECLARE_TR_FUNCTIONS(CKtViewCommands)
};

// Null when there is no main window, when it is of another class, or when the window has no view
// for the document. Callers must handle all of these alike.
CKtDrawingView* viewOf(CKtDocument* doc) {
  auto* window = qobject_cast<CKtMainWindow*>(GetKtSystemServices()->mainWindow());
  return window ? window->viewOf(doc) : nullptr;
}

}  // namespace

int CKtCommandExportImage::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  QString path;
  int status = CKtPrompts::askString(context, Tr::tr("Image file:"), path, false);
  if (status != kKtCmdNormal) return status;
  path = path.trimmed();
  // "plan" becomes "plan.png", while "plan.jpg" keeps its extension, from which QImage later picks
  // the format.
  if (QFileInfo(path).suffix().isEmpty()) path += QLatin1String(".png");
  QString widthText;
  status = CKtPrompts::askString(context, Tr::tr("Width in pixels <1600>:"), widthText, true);
  if (status != kKtCmdNormal) return status;
  // These sizes apply together when the width is left empty; the height is not asked for then.
  int width = 1600, height = 1200;
  if (!widthText.trimmed().isEmpty()) {
    bool ok = false;
    width = widthText.trimmed().toInt(&ok);
    if (!ok || width < 16 || width > 16384) {
      // A bad width ends the command whatever reject() answers, unlike the prompts that ask again.
      CKtPrompts::reject(context, Tr::tr("The width must be a whole number from 16 to 16384."));
      return kKtCmdError;
    }
    double h = 0;
    // The default keeps the 4:3 shape in whole pixels: a width of 800 offers 600, and 1001 offers
    // 750.
    status = CKtPrompts::askNumber(context, Tr::tr("Height in pixels <%1>:").arg(width * 3 / 4),
                                   width * 3 / 4, 16, 16384, h);
    if (status != kKtCmdNormal) return status;
    // A fractional answer is cut off, so 600.7 gives 600 pixels.
    height = static_cast<int>(h);
  }
  // The layout the user looks at; without a window (a script run) the model space.
  std::unique_ptr<CKtDrawingScene> own;
  const CKtDrawingScene* scene = nullptr;
  // A view can exist without a scene, so the pointer is tested again below before a scene is
  // built.
  if (CKtDrawingView* view = viewOf(doc)) scene = view->scene();
  if (!scene) {
    // own keeps the built scene alive to the end of the method, because scene only points into it
    // and is still read for the final message.
    own = CKtSceneBuilder(doc->database()).build(OdDbObjectId(), Tr::tr("Model"));
    scene = own.get();
  }
  QImage image = CKtScenePainter::render(*scene, QSize(width, height));
  // Made absolute so that the messages name the real place even when a relative path was typed.
  QString target = QFileInfo(path).absoluteFilePath();
  if (!image.save(target)) {
    message(Tr::tr("Cannot write the image %1: the folder is missing or not writable, or the "
                   "extension names no image format (use .png).")
                .arg(target));
    return kKtCmdError;
  }
  message(Tr::tr("Image of %1 (%2 x %3 pixels) written to %4.")
              .arg(scene->layout)
              .arg(width)
              .arg(height)
              .arg(target));
  return kKtCmdNormal;
}

int CKtCommandZoom::Execute(CKtCommandContext* context) {
  CKtDocument* doc = requireDocument(context);
  if (!doc) return kKtCmdError;
  // The branches below pick options by index, so the order here must match them.
  const QStringList options{QStringLiteral("Extents"), QStringLiteral("Window"),
                            QStringLiteral("In"), QStringLiteral("Out")};
  QString option;
  int status = CKtPrompts::askKeyword(
      context, Tr::tr("Enter an option [Extents/Window/In/Out] <Extents>:"), options, option, true);
  if (status != kKtCmdNormal) return status;
  CKtDrawingView* view = viewOf(doc);
  if (!view) return kKtCmdNormal;  // nothing on screen to zoom
  CKtDrawingCanvas* canvas = view->canvas();
  if (option.isEmpty() || option == options[0]) canvas->zoomExtents();
  else if (option == options[1]) canvas->zoomWindow();
  else canvas->zoomBy(option == options[2] ? 2.0 : 0.5);
  return kKtCmdNormal;
}
