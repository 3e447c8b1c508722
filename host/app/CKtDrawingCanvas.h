// The widget that shows a drawing scene: zoom with the wheel, to extents or to a window, pan.
#pragma once

#include <QPoint>
#include <QTransform>
#include <QWidget>

class CKtDrawingScene;

/// Shows a CKtDrawingScene it does not own. The wheel zooms about the cursor, dragging with
/// the left or middle button pans, dragging with Shift (or after zoomWindow()) zooms to the
/// rectangle dragged, a middle double-click zooms to the extents. It never takes the keyboard
/// focus: what the user types goes to the command line.
class CKtDrawingCanvas : public QWidget {
  Q_OBJECT

 public:
  explicit CKtDrawingCanvas(QWidget* parent = nullptr);

  /// Shows `scene` (null for none). With `keepView` the view stays where it is (a redraw
  /// after a change), else it shows the scene's extents.
  void setScene(const CKtDrawingScene* scene, bool keepView);
  const CKtDrawingScene* scene() const { return m_scene; }
  /// Drawing units to widget pixels.
  const QTransform& view() const { return m_view; }
  void setView(const QTransform& view);
  /// The layer (index into the scene's layers) to highlight; -1 for none.
  void setHighlightLayer(int layer);
  int highlightLayer() const { return m_highlight; }

  QSize sizeHint() const override { return QSize(640, 480); }

 public slots:
  void zoomExtents();
  /// The next drag with the left button zooms to the rectangle dragged.
  void zoomWindow();
  /// Zooms by `factor` (above 1 closer) about the widget's centre.
  void zoomBy(double factor);

 signals:
  /// The drawing coordinates under the mouse.
  void cursorMoved(const QPointF& point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void zoomAbout(const QPointF& pixel, double factor);

  const CKtDrawingScene* m_scene = nullptr;
  QTransform m_view;
  bool m_fitted = false;
  bool m_userMoved = false;  // zoomed or panned since the last zoom to the extents
  int m_highlight = -1;
  enum class Drag { None, Pan, Window } m_drag = Drag::None;
  bool m_windowNext = false;
  QPoint m_pressAt;
  QPoint m_lastAt;
};
