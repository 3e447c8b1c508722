// Paints a drawing scene: effective colours, linetype patterns and lineweights, block
// references through their transforms, highlight of one layer.
#pragma once

#include "app/CKtDrawingScene.h"

#include <QColor>
#include <QPen>
#include <QPolygonF>
#include <QRectF>
#include <QSize>
#include <QTransform>

#include <map>
#include <vector>

class QFont;
class QImage;
class QPainter;

/// Draws what of a scene falls in the painted area. What a reference or a block entity
/// takes from its layer or its block is resolved here: an entity on layer 0 inside a block
/// takes the reference's layer, a by-block colour, linetype or lineweight the reference's.
/// Layers that are off or frozen are not drawn (a reference on a layer that is off still
/// draws what its block has on other layers). What is smaller than a pixel is drawn as a
/// point, so that the whole drawing costs little at its extents.
class CKtScenePainter {
 public:
  explicit CKtScenePainter(const CKtDrawingScene& scene) : m_scene(scene) {}

  /// Drawing units to pixels showing `area` centred in `size` with `margin` pixels around;
  /// an area without width or height is shown 1 unit wide.
  static QTransform fit(const QRectF& area, const QSize& size, int margin = 10);
  /// An image of `size` showing the scene's extents (the background alone when empty).
  static QImage render(const CKtDrawingScene& scene, const QSize& size);
  /// The font texts are drawn with, scaled to each text's height.
  static const QFont& textFont();

  void setBackground(const QColor& color) { m_background = color; }
  QColor background() const { return m_background; }
  /// The layer (index into the scene's layers) whose entities stand out; -1 for none.
  void setHighlightLayer(int layer) { m_highlight = layer; }
  void setAntialiasing(bool on) { m_antialias = on; }

  /// Fills the device with the background and draws the scene through `view` (drawing
  /// units to device pixels, y up).
  void paint(QPainter& painter, const QTransform& view, const QSize& device);
  /// Prims drawn (including those drawn as points) by the last paint().
  int drawnPrims() const { return m_drawn; }

 private:
  struct Inherited {
    int layer = 0;
    uint32_t color = 0xFFFFFF;
    int linetype = 0;
    int weight = CKtDrawingScene::kDefault;
  };
  void draw(QPainter& p, const CKtDrawingScene::Prim& prim, const QTransform& xf, double units,
            const Inherited& in, int depth);
  void drawText(QPainter& p, const CKtDrawingScene::Text& t, const QTransform& xf, double units);
  QColor shownColor(uint32_t rgb, bool highlighted) const;
  /// Collects a point drawn at the end of paint() with the others of its colour.
  void dot(uint32_t rgb, bool highlighted, const QPointF& at);
  void usePen(QPainter& p, uint32_t rgb, int weight, int linetype, double units, double width,
              bool highlighted);

  const CKtDrawingScene& m_scene;
  QColor m_background = QColor(33, 40, 48);
  int m_highlight = -1;
  bool m_lightBackground = false;
  bool m_antialias = false;
  QRectF m_device;
  QPolygonF m_scratch;
  std::vector<uint32_t> m_visible;
  std::map<uint64_t, QVector<QPointF>> m_dots;  // (rgb << 1 | highlighted) -> points
  QVector<QPointF>* m_lastDots = nullptr;       // the list of the last dot's key
  uint64_t m_lastDotKey = 0;
  int m_drawn = 0;
  // The pen last set, so that runs of entities of one style set it once.
  struct PenKey {
    uint32_t rgb = 0;
    int weight = -100;
    int linetype = -100;
    double units = 0;
    double width = 0;
    bool highlighted = false;
    bool operator==(const PenKey& o) const {
      return rgb == o.rgb && weight == o.weight && linetype == o.linetype && units == o.units &&
             width == o.width && highlighted == o.highlighted;
    }
  } m_pen;
};
