// Times ktcad's drawing view on a big drawing: reading it, building the view's scene, the
// first full view, and a redraw at the extents and zoomed in; the same rendering as on screen,
// into an image.
#include "BenchClock.h"
#include "app/CKtDrawingScene.h"
#include "app/CKtSceneBuilder.h"
#include "app/CKtScenePainter.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbEntity.h"
#include "db/OdError.h"

#include <QApplication>
#include <QImage>
#include <QPainter>


#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

namespace {

double seconds(const std::function<void()>& step) {
  auto t0 = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

using kt::bench::peakMb;

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: kt_bench_view DRAWING.dxf [--reps N]\n");
    return 2;
  }
  int reps = argc > 3 && QByteArray(argv[2]) == "--reps" ? std::max(1, atoi(argv[3])) : 3;
  const QSize size(1600, 1000);
  OdDbDatabasePtr db;
  try {
    double read = seconds([&] { db = OdDbDatabase::readDxfFile(argv[1]); });
    std::printf("read %s: %.3f s, peak RSS %ld MB\n", argv[1], read, peakMb());
  } catch (const OdError& e) {
    std::fprintf(stderr, "%s\n", e.description().c_str());
    return 2;
  }
  // What any reader of every entity pays: opening each one (its groups parsed) and closing it.
  double open = seconds([&] {
    OdDbBlockTableRecordPtr model = OdDbBlockTableRecord::cast(db->getModelSpaceId().openObject());
    for (OdDbObjectIteratorPtr it = model->newIterator(); !it->done(); it->step()) {
      OdDbEntityPtr e = it->entity();
      for (const OdDbObjectId& id : e->subEntityIds()) id.openObject();
    }
  });
  std::unique_ptr<CKtDrawingScene> scene;
  double build = seconds([&] { scene = CKtSceneBuilder(db).build(OdDbObjectId(), "Model"); });
  QImage image(size, QImage::Format_RGB32);
  QTransform extents = CKtScenePainter::fit(scene->extents(), size);
  auto paint = [&](const QTransform& view) {
    QPainter p(&image);
    CKtScenePainter painter(*scene);
    painter.paint(p, view, size);
    return painter.drawnPrims();
  };
  int drawn = 0;
  double first = seconds([&] { drawn = paint(extents); });
  std::printf("scene: %d entities shown, %d not, %zu prims in model space, %zu blocks, "
              "%zu points; peak RSS %ld MB\n",
              scene->drawnCount(), scene->skippedCount(), scene->top.prims.size(),
              scene->blocks.size(), scene->points.size(), peakMb());
  std::printf("%-34s %10s\n", "step", "seconds");
  std::printf("%-34s %10.3f\n", "open every entity (reference)", open);
  std::printf("%-34s %10.3f\n", "build the scene", build);
  std::printf("%-34s %10.3f  (%d prims drawn)\n", "first full view (extents)", first, drawn);
  std::printf("%-34s %10.3f  (read excluded)\n", "read to first full view", build + first);
  // Best of the repeated redraws, as a user zooming to the extents or into a corner sees.
  QPointF middle(size.width() / 2.0, size.height() / 2.0);
  QTransform zoomed = extents * QTransform::fromTranslate(-middle.x(), -middle.y()) *
                      QTransform::fromScale(16, 16) *
                      QTransform::fromTranslate(middle.x(), middle.y());
  double again = 1e9, close = 1e9;
  int closeDrawn = 0;
  for (int i = 0; i < reps; ++i) {
    again = std::min(again, seconds([&] { paint(extents); }));
    close = std::min(close, seconds([&] { closeDrawn = paint(zoomed); }));
  }
  std::printf("%-34s %10.3f\n", "zoom-to-extents redraw (best)", again);
  std::printf("%-34s %10.3f  (%d prims drawn)\n", "redraw zoomed in 16x (best)", close,
              closeDrawn);
  return 0;
}
