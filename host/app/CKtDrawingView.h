// The page of one drawing: its file, the browser of its records and the drawing itself.
#pragma once

#include "app/CKtDrawingScene.h"
#include "db/OdDbObjectId.h"

#include <QWidget>

#include <memory>
#include <vector>

class CKtDocument;
class CKtDrawingCanvas;
class CKtRecordBrowser;
class QLabel;
class QSplitter;
class QTabBar;
class QTabWidget;
class QTableWidget;

/// A drawing's tab: a header naming the file, the record browser beside the drawing canvas
/// with a tab per layout (model space first). refresh() (the main window calls it after
/// every command) reads again what changed since the last one: the tables always, the
/// drawing's layers and linetypes when a style record changed, the whole scene when an
/// entity or block changed. A change made while a dialog is open (a fix) shows as soon as
/// the event loop runs. Selecting a layer in the browser highlights its entities.
class CKtDrawingView : public QWidget {
  Q_OBJECT

 public:
  explicit CKtDrawingView(CKtDocument* doc, QWidget* parent = nullptr);
  ~CKtDrawingView() override;
  CKtDocument* document() const { return m_doc; }
  void refresh();

  CKtRecordBrowser* browser() const { return m_browser; }
  QTabWidget* tables() const;
  QTableWidget* layers() const;
  QTableWidget* linetypes() const;
  QTableWidget* textStyles() const;
  QTableWidget* dimStyles() const;

  CKtDrawingCanvas* canvas() const { return m_canvas; }
  QTabBar* layoutTabs() const { return m_layoutTabs; }
  /// The scene of the layout shown (built on first use); null without a drawing.
  const CKtDrawingScene* scene();
  /// What the drawing's status line says: the layout, how many entities are shown and
  /// which are not.
  QString statusText() const;
  QSplitter* splitter() const { return m_split; }

 signals:
  /// The status line's text changed.
  void statusChanged(const QString& text);

 protected:
  /// The first time the page is shown, the browser takes the width its tables want.
  void showEvent(QShowEvent* event) override;

 private:
  /// Gives the browser the width its tables want, up to nearly half the page.
  void fitSplitter();

  class Watcher;
  void rebuildScene();
  void restyleScene();
  void fillLayoutTabs();
  void layerSelected();
  void changed(bool entities);

  CKtDocument* m_doc;
  QLabel* m_header;
  QSplitter* m_split;
  CKtRecordBrowser* m_browser;
  CKtDrawingCanvas* m_canvas;
  QTabBar* m_layoutTabs;
  QLabel* m_status;
  std::vector<OdDbObjectId> m_layoutIds;
  std::unique_ptr<CKtDrawingScene> m_scene;
  std::unique_ptr<Watcher> m_watcher;
  bool m_entitiesDirty = true;
  bool m_stylesDirty = false;
  bool m_refreshQueued = false;
  bool m_splitFitted = false;
  // A record (or a current one) changed since the browser was filled (it fills itself once made).
  bool m_recordsDirty = false;
};
