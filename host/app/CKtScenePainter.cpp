// Painting a drawing scene with QPainter.
#include "app/CKtScenePainter.h"

#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

using Scene = CKtDrawingScene;

namespace {

// Pixels of a lineweight (hundredths of a millimetre) on a screen of about 96 dpi; thin
// lines stay one pixel wide, as CAD programs show them.
// Below this size on screen a prim is drawn with a thin pen, whatever its lineweight.
constexpr double kDetailPixels = 12.0;

// Pixels of a lineweight (hundredths of a millimetre) on a screen of about 96 dpi; thin
// lines stay one pixel wide, as CAD programs show them.
double weightPixels(int weight) {
  // Zero and negative weights, which may arrive here as unresolved special values, count as one
  // pixel. A weight of 50 is 0.5 mm, 1.89 pixels, and rounds to 2.
  if (weight <= 0) return 1.0;
  return std::max(1.0, std::round(weight / 100.0 * 96.0 / 25.4));
}

// Blends linearly per channel: `keep` is the share of `rgb` that stays, so 1 returns it unchanged
// and 0 gives `toward`.
QColor mixed(uint32_t rgb, const QColor& toward, double keep) {
  QColor c(QRgb(rgb | 0xFF000000u));
  return QColor::fromRgbF(c.redF() * keep + toward.redF() * (1 - keep),
                          c.greenF() * keep + toward.greenF() * (1 - keep),
                          c.blueF() * keep + toward.blueF() * (1 - keep));
}

}  // namespace

// Centres the area and flips y, because drawing y points up and device y down. An area of 200 x
// 100 on 800 x 600 with margin 10 gives 3.9 across and 5.8 up; the smaller, 3.9, is used so that
// both directions fit.
QTransform CKtScenePainter::fit(const QRectF& area, const QSize& size, int margin) {
  double w = std::max(area.width(), 1e-9), h = std::max(area.height(), 1e-9);
  if (area.width() <= 0 && area.height() <= 0) w = h = 1.0;
  double sx = (size.width() - 2.0 * margin) / w, sy = (size.height() - 2.0 * margin) / h;
  // An axis without extent takes the other axis's scale, so a horizontal line fills the width. The
  // lower bound keeps the scale positive when the margins exceed the size.
  double s = std::max(1e-12, std::min(area.width() > 0 ? sx : sy, area.height() > 0 ? sy : sx));
  QPointF c = area.center();
  return QTransform(s, 0, 0, -s, size.width() / 2.0 - s * c.x(), size.height() / 2.0 + s * c.y());
}

QImage CKtScenePainter::render(const CKtDrawingScene& scene, const QSize& size) {
  QImage image(size, QImage::Format_RGB32);
  QPainter p(&image);
  CKtScenePainter painter(scene);
  // An empty scene gets a unit square, so the view does not depend on extents that no primitive
  // has set.
  QRectF area = scene.top.prims.empty() ? QRectF(0, 0, 1, 1) : scene.extents();
  painter.paint(p, fit(area, size), size);
  return image;
}

// One fixed font serves both measuring and drawing; drawText() scales it to each text's height, so
// the pixel size here does not set the size on screen.
const QFont& CKtScenePainter::textFont() {
  static const QFont font = [] {
    QFont f(QStringLiteral("Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPixelSize(64);
    return f;
  }();
  return font;
}

void CKtScenePainter::paint(QPainter& p, const QTransform& view, const QSize& device) {
  m_drawn = 0;
  m_device = QRectF(QPointF(0, 0), QSizeF(device));
  m_pen = PenKey();
  m_lightBackground = m_background.lightness() > 128;
  p.save();
  p.resetTransform();
  p.fillRect(m_device, m_background);
  p.setRenderHint(QPainter::Antialiasing, m_antialias);
  p.setBrush(Qt::NoBrush);
  p.setFont(textFont());
  bool invertible = false;
  QTransform toWorld = view.inverted(&invertible);
  if (!invertible) {
    p.restore();
    return;
  }
  // A margin of a few pixels catches wide lines whose middle is just outside.
  QRectF area = toWorld.mapRect(m_device.adjusted(-8, -8, 8, 8));
  m_scene.query(area, m_visible);
  double units = std::sqrt(std::fabs(view.determinant()));
  Inherited top;
  top.linetype = 0;
  m_dots.clear();
  m_lastDots = nullptr;
  for (uint32_t i : m_visible) draw(p, m_scene.top.prims[i], view, units, top, 0);
  // What is under a pixel is drawn in one call per colour, after the rest.
  p.resetTransform();
  for (auto& run : m_dots) {
    p.setPen(QPen(shownColor(run.first >> 1, run.first & 1), 1));
    p.drawPoints(run.second.constData(), run.second.size());
  }
  m_pen = PenKey();
  p.restore();
}

void CKtScenePainter::draw(QPainter& p, const Scene::Prim& prim, const QTransform& xf,
                           double units, const Inherited& in, int depth) {
  const int layerIndex = (depth > 0 && prim.layer == 0) ? in.layer : prim.layer;
  if (layerIndex < 0 || layerIndex >= static_cast<int>(m_scene.layers.size())) return;
  const Scene::Layer& layer = m_scene.layers[layerIndex];
  if (layer.frozen || (!layer.on && prim.kind != Scene::kInsert)) return;
  QRectF screen = xf.mapRect(prim.bounds);
  if (screen.right() < m_device.left() || screen.left() > m_device.right() ||
      screen.bottom() < m_device.top() || screen.top() > m_device.bottom()) {
    return;
  }
  uint32_t rgb = (prim.flags & Scene::kColorByLayer)   ? layer.color
                 : (prim.flags & Scene::kColorByBlock) ? in.color
                                                       : prim.color;
  int linetype = prim.linetype == Scene::kByLayer   ? layer.linetype
                 : prim.linetype == Scene::kByBlock ? in.linetype
                                                    : prim.linetype;
  int weight = prim.weight == Scene::kByLayer   ? layer.weight
               : prim.weight == Scene::kByBlock ? in.weight
                                                : prim.weight;
  const bool highlighted = m_highlight >= 0 && layerIndex == m_highlight;
  if (prim.kind == Scene::kInsert) {
    if (depth > Scene::kMaxNesting) return;
    const Scene::Insert& ins = m_scene.inserts[prim.first];
    Inherited sub{layerIndex, rgb, linetype, weight};
    if (std::max(screen.width(), screen.height()) < 1.5) {
      // A whole reference under a pixel and a half: one dot in its colour, if shown.
      if (!layer.on) return;
      dot(rgb, highlighted, screen.center());
      ++m_drawn;
      return;
    }
    QTransform subXf = ins.transform * xf;
    double subUnits = units * std::sqrt(std::fabs(ins.transform.determinant()));
    const Scene::Block& block = m_scene.blocks[ins.block];
    // A small reference shows a cell's worth of its block's small prims as one pixel: one of
    // them stands for the others.
    if (!block.coarse.empty() &&
        std::max(screen.width(), screen.height()) <= Scene::kCoarseCells) {
      for (uint32_t i : block.coarse) draw(p, block.prims[i], subXf, subUnits, sub, depth + 1);
      return;
    }
    for (const Scene::Prim& child : block.prims) draw(p, child, subXf, subUnits, sub, depth + 1);
    return;
  }
  ++m_drawn;
  double width = (prim.flags & Scene::kFilledWidth) ? prim.width * units : 0.0;
  if (std::max(screen.width(), screen.height()) < 1.0 && width < 1.5) {
    dot(rgb, highlighted, screen.center());
    return;
  }
  if (prim.kind == Scene::kText) {
    usePen(p, rgb, Scene::kDefault, 0, units, 0, highlighted);
    drawText(p, m_scene.texts[prim.first], xf, units);
    return;
  }
  // Small on screen, a wide line or a pattern shows as nothing but a thin line: drawn as one,
  // which costs a tenth of stroking it (a whole building's plan at its extents).
  if (!highlighted && std::max(screen.width(), screen.height()) < kDetailPixels) {
    weight = Scene::kDefault;
    linetype = -1;
    width = 0.0;
  }
  usePen(p, rgb, weight, linetype, units, width, highlighted);
  if (prim.kind == Scene::kArc) {
    const QPointF c = m_scene.points[prim.first];
    const double r = m_scene.points[prim.first + 1].x();
    const double a0 = m_scene.points[prim.first + 1].y();
    const double sweep = prim.width;
    // About one piece per four pixels of arc, at least eight to a turn.
    double pixels = r * units * std::fabs(sweep);
    int n = std::clamp(static_cast<int>(pixels / 4.0), std::max(2, static_cast<int>(
                       8 * std::fabs(sweep) / 6.2832)), 720);
    m_scratch.resize(n + 1);
    for (int i = 0; i <= n; ++i) {
      double t = a0 + sweep * i / n;
      m_scratch[i] = xf.map(QPointF(c.x() + r * std::cos(t), c.y() + r * std::sin(t)));
    }
    p.drawPolyline(m_scratch);
    return;
  }
  m_scratch.resize(static_cast<int>(prim.count));
  const QPointF* src = m_scene.points.data() + prim.first;
  for (uint32_t i = 0; i < prim.count; ++i) m_scratch[static_cast<int>(i)] = xf.map(src[i]);
  if (prim.flags & Scene::kFilled) {
    p.setBrush(p.pen().color());
    p.drawPolygon(m_scratch);
    p.setBrush(Qt::NoBrush);
  } else if (prim.flags & Scene::kClosed) {
    p.drawPolygon(m_scratch);
  } else {
    p.drawPolyline(m_scratch);
  }
}

void CKtScenePainter::drawText(QPainter& p, const Scene::Text& t, const QTransform& xf,
                               double units) {
  double pixels = t.height * units;
  if (pixels < 2.0) {
    // Too small to read: a stroke along the first line shows where it is.
    double len = t.height * t.widthFactor * 0.7 * (t.lines.isEmpty() ? 1 : t.lines[0].size());
    if (t.fitLength > 0) len = t.fitLength;
    double shift = t.hAlign == 1 ? -len / 2 : t.hAlign == 2 ? -len : 0.0;
    QTransform local = QTransform().rotateRadians(t.rotation) *
                       QTransform::fromTranslate(t.position.x(), t.position.y()) * xf;
    p.drawLine(local.map(QPointF(shift, 0)), local.map(QPointF(shift + len, 0)));
    return;
  }
  static const QFontMetricsF metrics(textFont());
  const double cap = metrics.capHeight();
  const double k = t.height / cap;  // drawing units per font pixel
  // Wrapped here, where only the texts big enough to read are measured, and only once.
  if (t.wrapWidth > 0 && !t.isWrapped) {
    // The limit is in font pixels, independent of zoom, so the cached lines stay valid for every
    // view. A change to the text, its height or its wrap width must clear `isWrapped`.
    const double limit = t.wrapWidth / (k * t.widthFactor);
    QStringList wrapped;
    for (const QString& line : t.lines) {
      QString current;
      for (const QString& word : line.split(QLatin1Char(' '))) {
        QString next = current.isEmpty() ? word : current + QLatin1Char(' ') + word;
        // A single word wider than the limit is not split; it gets a line of its own.
        if (!current.isEmpty() && metrics.horizontalAdvance(next) > limit) {
          wrapped << current;
          current = word;
        } else {
          current = next;
        }
      }
      // Also runs for an empty line, which keeps blank lines between paragraphs.
      wrapped << current;
    }
    t.wrapped = wrapped;
    t.isWrapped = true;
  }
  const QStringList& lines = t.wrapWidth > 0 ? t.wrapped : t.lines;
  const int n = lines.size();
  // Baseline of the first line below the alignment point, in drawing units.
  double first = 0.0;
  if (t.lineSpacing > 0) {
    // With height 10, spacing 15 and three lines the total is 40. `first` is then 10, -10 or -30
    // for top, middle and the rest; in the last case the third baseline lands on the alignment
    // point.
    double total = t.height + (n - 1) * t.lineSpacing;
    first = t.vAlign == 3 ? t.height : t.vAlign == 2 ? t.height - total / 2 : t.height - total;
  } else {
    first = t.vAlign == 3 ? t.height : t.vAlign == 2 ? t.height / 2
            : t.vAlign == 1 ? -metrics.descent() * k : 0.0;
  }
  p.save();
  for (int i = 0; i < n; ++i) {
    const QString& line = lines[i];
    double advance = metrics.horizontalAdvance(line);
    // Blank lines draw nothing and would divide by zero below; `i` still advances, so they keep
    // their space.
    if (advance <= 0) continue;
    double sx = k * t.widthFactor;
    if (t.fitLength > 0) sx = t.fitLength / advance;
    // Scale, rotate, move, then view. The negative y scale is needed because font coordinates run
    // down while drawing coordinates run up.
    QTransform local = QTransform::fromScale(sx * (t.mirrorX ? -1 : 1), -k) *
                       QTransform().rotateRadians(t.rotation) *
                       QTransform::fromTranslate(t.position.x(), t.position.y()) * xf;
    p.setTransform(local);
    double dx = t.hAlign == 1 ? -advance / 2 : t.hAlign == 2 ? -advance : 0.0;
    // Divided by `k` because the transform multiplies by it again.
    double baseline = (first + i * t.lineSpacing) / k;
    p.drawText(QPointF(dx, baseline), line);
  }
  p.restore();
}

QColor CKtScenePainter::shownColor(uint32_t rgb, bool highlighted) const {
  // White and black swap on a light background, as colour 7 does in CAD programs.
  uint32_t shown = rgb;
  if (m_lightBackground && shown == 0xFFFFFF) shown = 0;
  // While a layer is highlighted, the others fade to 30 percent of their colour over the
  // background.
  if (m_highlight >= 0 && !highlighted) return mixed(shown, m_background, 0.3);
  return QColor(QRgb(shown | 0xFF000000u));
}

void CKtScenePainter::dot(uint32_t rgb, bool highlighted, const QPointF& at) {
  // Runs of dots of one colour are the rule at the extents: the run's list is kept at hand.
  uint64_t key = (static_cast<uint64_t>(rgb) << 1) | (highlighted ? 1 : 0);
  if (!m_lastDots || key != m_lastDotKey) {
    m_lastDots = &m_dots[key];
    m_lastDotKey = key;
  }
  m_lastDots->append(at);
}

void CKtScenePainter::usePen(QPainter& p, uint32_t rgb, int weight, int linetype, double units,
                             double width, bool highlighted) {
  // `units` is part of the key because dash lengths depend on the zoom and on the scale of the
  // enclosing reference.
  PenKey key{rgb, weight, linetype, units, width, highlighted};
  if (key == m_pen) return;
  m_pen = key;
  QColor color = shownColor(rgb, highlighted);
  double px = width > 0 ? width : weightPixels(weight);
  if (highlighted) px += 2;
  QPen pen(color, px, Qt::SolidLine, width > 0 ? Qt::FlatCap : Qt::SquareCap, Qt::MiterJoin);
  if (linetype >= 0 && linetype < static_cast<int>(m_scene.linetypes.size())) {
    const std::vector<double>& dashes = m_scene.linetypes[linetype].dashes;
    const double scale = m_scene.linetypeScale * units;
    double total = 0;
    for (double d : dashes) total += std::fabs(d);
    // A pattern shorter than a few pixels reads as a solid line.
    if (dashes.size() >= 2 && total * scale >= 6.0) {
      QVector<qreal> pattern;
      bool drawn = true;
      double run = 0;
      auto flush = [&] {
        // Qt measures dash patterns in pen widths: 0.5 units at scale 8 are 4 pixels, or 2 for a
        // pen 2 pixels wide. No piece gets shorter than a pixel.
        pattern << std::max(1.0, run * scale) / px;
        run = 0;
      };
      // Qt's pattern alternates dash and gap and starts with a dash.
      std::vector<double> d = dashes;
      // Moves leading gaps to the end, which leaves the repeating pattern the same. The turn count
      // ends the loop if no entry is a dash.
      for (std::size_t turn = 0; turn < d.size() && d.front() < 0; ++turn) {
        std::rotate(d.begin(), d.begin() + 1, d.end());
      }
      for (double v : d) {
        bool isDash = v >= 0;
        if (isDash != drawn) {
          flush();
          drawn = isDash;
        }
        // A zero entry is a dot, one pixel long at any scale. Neighbouring entries of the same
        // kind add up to one piece.
        run += v == 0 ? 1.0 / scale : std::fabs(v);
      }
      flush();
      // An odd count means the pattern ends with a dash that runs into the first on repeat, so the
      // two are joined: 5, 2, 3 becomes 8, 2.
      if (pattern.size() % 2 == 1) {
        pattern[0] += pattern.back();
        pattern.pop_back();
      }
      if (pattern.size() >= 2) {
        // Square caps would lengthen each dash by a pen width and eat into the gaps.
        pen.setCapStyle(Qt::FlatCap);
        pen.setDashPattern(pattern);
      }
    }
  }
  p.setPen(pen);
}
