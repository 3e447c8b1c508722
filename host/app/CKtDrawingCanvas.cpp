// The drawing canvas: painting through the scene painter and the mouse's zoom and pan.
#include "app/CKtDrawingCanvas.h"

#include "app/CKtDrawingScene.h"
#include "app/CKtScenePainter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <cmath>

// Shows a scene through one transform from drawing units to widget pixels, which the wheel, drags
// and resizes modify before asking for a repaint. A press chooses between panning and a zoom
// rectangle, moves carry it on, and the release applies the rectangle and ends the drag. Two flags
// steer automatic fitting: one records that a view has been set up, the other that the user has
// since changed it. The scene is borrowed, so its owner must replace the pointer before a paint
// can follow the scene's destruction.
CKtDrawingCanvas::CKtDrawingCanvas(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("drawingCanvas"));
  setFocusPolicy(Qt::NoFocus);
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(200, 150);
  setCursor(Qt::CrossCursor);
}

void CKtDrawingCanvas::setScene(const CKtDrawingScene* scene, bool keepView) {
  m_scene = scene;
  // The new scene may have fewer layers, which would leave the highlight index out of range.
  if (m_highlight >= 0 && (!scene || m_highlight >= static_cast<int>(scene->layers.size()))) {
    m_highlight = -1;
  }
  // Keeping the view makes sense only once there is one, so the first scene is fitted even with
  // keepView.
  if (!keepView || !m_fitted) zoomExtents();
  update();
}

void CKtDrawingCanvas::setView(const QTransform& view) {
  m_view = view;
  m_fitted = true;
  m_userMoved = true;
  update();
}

void CKtDrawingCanvas::setHighlightLayer(int layer) {
  if (layer == m_highlight) return;
  m_highlight = layer;
  update();
}

void CKtDrawingCanvas::zoomExtents() {
  // Cleared so that later resizes fit the drawing again.
  m_userMoved = false;
  if (!m_scene || m_scene->top.prims.empty()) {
    m_view = CKtScenePainter::fit(QRectF(0, 0, 100, 100), size());
  } else {
    m_view = CKtScenePainter::fit(m_scene->extents(), size());
  }
  m_fitted = m_scene != nullptr;
  update();
}

void CKtDrawingCanvas::zoomWindow() {
  m_windowNext = true;
  setCursor(Qt::SizeFDiagCursor);
}

void CKtDrawingCanvas::zoomBy(double factor) { zoomAbout(rect().center(), factor); }

void CKtDrawingCanvas::zoomAbout(const QPointF& pixel, double factor) {
  // The point under `pixel` stays there.
  QTransform step = QTransform::fromTranslate(-pixel.x(), -pixel.y()) *
                    QTransform::fromScale(factor, factor) *
                    QTransform::fromTranslate(pixel.x(), pixel.y());
  // Qt applies the left factor first, so the step works in pixels. With pixel x 100 and factor 2,
  // a point shown at 130 moves to 160 while the one at 100 stays.
  m_view = m_view * step;
  m_userMoved = true;
  update();
}

void CKtDrawingCanvas::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (!m_scene) {
    // The widget is marked opaque, so Qt does not clear it and the background must be filled here.
    p.fillRect(rect(), palette().window());
    return;
  }
  CKtScenePainter painter(*m_scene);
  painter.setHighlightLayer(m_highlight);
  painter.paint(p, m_view, size());
  if (m_drag == Drag::Window) {
    p.setPen(QPen(QColor(120, 180, 255), 1, Qt::DashLine));
    p.setBrush(QColor(120, 180, 255, 40));
    p.drawRect(QRect(m_pressAt, m_lastAt).normalized());
  }
}

void CKtDrawingCanvas::wheelEvent(QWheelEvent* event) {
  double notches = event->angleDelta().y() / 120.0;
  // One wheel notch is 120 units: two notches give 1.25 * 1.25 = 1.5625, one notch back gives 0.8,
  // and finer wheels give fractions.
  if (notches != 0) zoomAbout(event->position(), std::pow(1.25, notches));
  event->accept();
}

void CKtDrawingCanvas::mousePressEvent(QMouseEvent* event) {
  m_pressAt = m_lastAt = event->pos();
  if (event->button() == Qt::LeftButton &&
      (m_windowNext || (event->modifiers() & Qt::ShiftModifier))) {
    m_drag = Drag::Window;
  } else if (event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) {
    m_drag = Drag::Pan;
    setCursor(Qt::ClosedHandCursor);
  }
}

void CKtDrawingCanvas::mouseMoveEvent(QMouseEvent* event) {
  bool ok = false;
  QTransform toWorld = m_view.inverted(&ok);
  if (ok) emit cursorMoved(toWorld.map(QPointF(event->pos())));
  if (m_drag == Drag::Pan) {
    QPoint d = event->pos() - m_lastAt;
    // Multiplied on the right, the shift is in pixels, so the drawing follows the mouse at any
    // zoom.
    m_view = m_view * QTransform::fromTranslate(d.x(), d.y());
    m_userMoved = true;
    update();
  } else if (m_drag == Drag::Window) {
    update();
  }
  // Updated last because the pan above needs the previous position.
  m_lastAt = event->pos();
}

void CKtDrawingCanvas::mouseReleaseEvent(QMouseEvent* event) {
  if (m_drag == Drag::Window) {
    QRect r = QRect(m_pressAt, event->pos()).normalized();
    bool ok = false;
    QTransform toWorld = m_view.inverted(&ok);
    // A click without a drag leaves the view as it is.
    if (ok && r.width() > 3 && r.height() > 3) {
      m_view = CKtScenePainter::fit(toWorld.mapRect(QRectF(r)), size(), 0);
      m_userMoved = true;
    }
    m_windowNext = false;
  }
  m_drag = Drag::None;
  setCursor(Qt::CrossCursor);
  update();
}

void CKtDrawingCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::MiddleButton) zoomExtents();
}

void CKtDrawingCanvas::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // Until the user zooms or pans, the drawing keeps filling the window; after that the
  // point in the middle stays there.
  if (m_scene && !m_userMoved) {
    zoomExtents();
  } else if (m_scene && event->oldSize().isValid() && !event->oldSize().isEmpty()) {
    QPointF shift((event->size().width() - event->oldSize().width()) / 2.0,
                  (event->size().height() - event->oldSize().height()) / 2.0);
    // Half the growth keeps the middle in place: from 640 to 700 pixels wide, everything moves 30
    // to the right.
    m_view = m_view * QTransform::fromTranslate(shift.x(), shift.y());
  } else if (m_scene) {
    // Without a usable old size there is no middle to keep.
    zoomExtents();
  }
}
