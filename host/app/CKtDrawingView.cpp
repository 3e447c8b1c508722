// The page of one drawing: header, record browser, drawing canvas with its layout tabs.
#include "app/CKtDrawingView.h"

#include "app/CKtDrawingCanvas.h"
#include "app/CKtRecordBrowser.h"
#include "app/CKtSceneBuilder.h"
#include "db/OdDbBlockTableRecord.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDatabaseReactor.h"
#include "db/OdDbDictionary.h"
#include "db/OdDbEntity.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdError.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtString.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QShowEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

/// Tells the page what kind of object a command or a fix changed.
class CKtDrawingView::Watcher : public OdDbDatabaseReactor {
 public:
  Watcher(CKtDrawingView* view, OdDbDatabase* db) : m_view(view), m_db(db) {
    // A null database makes an inert watcher: it registers nowhere and its destructor has nothing
    // to undo.
    if (m_db) m_db->addReactor(this);
  }
  ~Watcher() override {
    // goodbye() clears m_db when the database goes first, so this never calls into a destroyed
    // database.
    if (m_db) m_db->removeReactor(this);
  }
  // Reference counting does nothing because the page owns the watcher through a unique_ptr; a
  // release() that deleted it would free it twice.
  void addRef() const override {}
  void release() const override {}

  void objectAppended(const OdDbDatabase*, const OdDbObject* obj) override { note(obj); }
  void objectModified(const OdDbDatabase*, const OdDbObject* obj) override { note(obj); }
  void objectErased(const OdDbDatabase*, const OdDbObject* obj, bool) override { note(obj); }
  void headerSysVarChanged(const OdDbDatabase*, const OdString& name) override {
    // The current layer, linetype and styles are header variables: the browser shows them.
    m_view->m_recordsDirty = true;
    // LTSCALE alters how dashes are drawn but not which entities exist, so restyling the scene is
    // enough. Other header variables only mark the browser and wait for the next refresh().
    if (odNameKey(name.utf8()) == odNameKey("LTSCALE")) m_view->changed(false);
  }
  void goodbye(const OdDbDatabase*) override { m_db = nullptr; }
  bool takesChangesById() const override { return true; }
  // Only an id arrives here, so there is no object for note() to classify. The change is taken as
  // an entity's: the scene is rebuilt and the browser is left alone.
  void entityModifiedById(const OdDbDatabase*, const OdDbObjectId&) override {
    m_view->changed(true);
  }

 private:
  // Sorts a change by the least work that shows it. An entity dirties only the scene, a block
  // record both the scene and the browser, a layer or linetype the browser and the styles. Any
  // other object, such as a text style, marks the browser alone and queues nothing, so it appears
  // at the next refresh().
  void note(const OdDbObject* obj) {
    if (!dynamic_cast<const OdDbEntity*>(obj)) m_view->m_recordsDirty = true;
    if (dynamic_cast<const OdDbEntity*>(obj) || dynamic_cast<const OdDbBlockTableRecord*>(obj)) {
      m_view->changed(true);
    } else if (dynamic_cast<const OdDbLayerTableRecord*>(obj) ||
               dynamic_cast<const OdDbLinetypeTableRecord*>(obj)) {
      m_view->changed(false);
    }
  }
  CKtDrawingView* m_view;
  OdDbDatabase* m_db;
};

CKtDrawingView::CKtDrawingView(CKtDocument* doc, QWidget* parent)
    : QWidget(parent), m_doc(doc) {
  auto* layout = new QVBoxLayout(this);
  m_header = new QLabel;
  m_header->setTextInteractionFlags(Qt::TextSelectableByMouse);
  m_header->setTextFormat(Qt::RichText);
  layout->addWidget(m_header);

  auto* split = m_split = new QSplitter(Qt::Horizontal);
  split->setObjectName(QStringLiteral("drawingSplitter"));
  m_browser = new CKtRecordBrowser(doc);
  split->addWidget(m_browser);

  auto* drawing = new QWidget;
  auto* drawingLayout = new QVBoxLayout(drawing);
  drawingLayout->setContentsMargins(0, 0, 0, 0);
  drawingLayout->setSpacing(2);
  auto* tools = new QHBoxLayout;
  m_canvas = new CKtDrawingCanvas;
  // Slot is generic so that both canvas member functions and lambdas fit. The canvas is the
  // receiver of each connection, so it has to be created before the first call. NoFocus leaves the
  // keyboard where it was when a button is clicked.
  auto tool = [&](const QString& text, const QString& tip, auto slot) {
    auto* b = new QToolButton;
    b->setText(text);
    b->setToolTip(tip);
    b->setFocusPolicy(Qt::NoFocus);
    b->setAutoRaise(true);
    connect(b, &QToolButton::clicked, m_canvas, slot);
    tools->addWidget(b);
  };
  tool(tr("Extents"), tr("Zoom to the drawing's extents (or double-click the middle button)"),
       &CKtDrawingCanvas::zoomExtents);
  tool(tr("Window"), tr("Zoom to a rectangle: drag it next (or drag with Shift)"),
       &CKtDrawingCanvas::zoomWindow);
  // In and Out use reciprocal factors, 1.5 and 1/1.5, so that one click of each cancels out.
  tool(tr("In"), tr("Zoom in (or turn the wheel)"), [this] { m_canvas->zoomBy(1.5); });
  tool(tr("Out"), tr("Zoom out (or turn the wheel)"), [this] { m_canvas->zoomBy(1 / 1.5); });
  tools->addStretch(1);
  drawingLayout->addLayout(tools);
  drawingLayout->addWidget(m_canvas, 1);
  auto* bottom = new QHBoxLayout;
  m_layoutTabs = new QTabBar;
  m_layoutTabs->setObjectName(QStringLiteral("layoutTabs"));
  m_layoutTabs->setShape(QTabBar::RoundedSouth);
  m_layoutTabs->setDrawBase(false);
  m_layoutTabs->setFocusPolicy(Qt::NoFocus);
  bottom->addWidget(m_layoutTabs);
  m_status = new QLabel;
  m_status->setObjectName(QStringLiteral("cursorPosition"));
  bottom->addWidget(m_status, 1);
  drawingLayout->addLayout(bottom);
  split->addWidget(drawing);
  split->setStretchFactor(0, 2);
  split->setStretchFactor(1, 3);
  layout->addWidget(split, 1);

  // Made once the widgets exist, since a notification can lead to a refresh that uses them.
  m_watcher = std::make_unique<Watcher>(this, doc ? doc->database() : nullptr);
  // Each tab shows another block, so the scene has to be rebuilt even though no entity changed.
  // This refresh runs at once and is not queued.
  connect(m_layoutTabs, &QTabBar::currentChanged, this, [this] {
    m_entitiesDirty = true;
    refresh();
  });
  connect(m_browser->layers(), &QTableWidget::itemSelectionChanged, this,
          &CKtDrawingView::layerSelected);
  connect(m_canvas, &CKtDrawingCanvas::cursorMoved, this, [this](const QPointF& p) {
    // Fixed notation with two decimals: the point (1.5, 2) reads "1.50, 2.00".
    m_status->setText(QStringLiteral("%1, %2").arg(p.x(), 0, 'f', 2).arg(p.y(), 0, 'f', 2));
  });
  // Filling the tabs is silent, so the currentChanged connection above does not fire. The
  // refresh() after it builds the first scene, because m_entitiesDirty starts out true.
  fillLayoutTabs();
  refresh();
}

// Defined here, where Watcher is a complete type, because unique_ptr needs that to delete it. The
// members are destroyed before the QWidget base deletes the child widgets, so the watcher is
// unregistered while those still exist.
CKtDrawingView::~CKtDrawingView() = default;

void CKtDrawingView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (m_splitFitted) return;
  m_splitFitted = true;
  // Once laid out at its real width; the user's own dragging is kept afterwards.
  QTimer::singleShot(0, this, &CKtDrawingView::fitSplitter);
}

void CKtDrawingView::fitSplitter() {
  int width = m_split->width();
  if (width <= 0) return;
  // The cap is 45 percent in whole pixels. In a splitter 1000 wide with a 5 pixel handle, a
  // browser wanting 600 gets 450 and the drawing 545; one wanting 300 gets its 300 and leaves 695.
  int browser = std::min(m_browser->preferredWidth(), width * 45 / 100);
  m_split->setSizes({browser, width - browser - m_split->handleWidth()});
}

QTabWidget* CKtDrawingView::tables() const { return m_browser->tables(); }
QTableWidget* CKtDrawingView::layers() const { return m_browser->layers(); }
QTableWidget* CKtDrawingView::linetypes() const { return m_browser->linetypes(); }
QTableWidget* CKtDrawingView::textStyles() const { return m_browser->textStyles(); }
QTableWidget* CKtDrawingView::dimStyles() const { return m_browser->dimStyles(); }

void CKtDrawingView::changed(bool entities) {
  (entities ? m_entitiesDirty : m_stylesDirty) = true;
  // Fixes run inside a dialog: show them once its event loop runs again.
  if (m_refreshQueued) return;
  // Merges a burst of changes into one refresh: a command touching a thousand entities queues a
  // single timer. The flag is cleared before refresh() runs, so a change reported during it can
  // queue another.
  m_refreshQueued = true;
  // With the page as context object, Qt drops the pending call if the page is destroyed first.
  QTimer::singleShot(0, this, [this] {
    m_refreshQueued = false;
    refresh();
  });
}

// Does only the work the dirty flags ask for, so calling it with nothing changed just rewrites the
// header. It may be called directly while a queued refresh is pending; the queued one then finds
// the flags cleared.
void CKtDrawingView::refresh() {
  OdDbDatabase* db = m_doc ? m_doc->database() : nullptr;
  if (!db) return;
  try {
    QString file = m_doc->fileName().toQString();
    // The tab and the window title name the drawing; the header says where it is.
    m_header->setText(tr("%1 &nbsp; DXF %2, %3")
                          .arg(file.isEmpty() ? tr("Not saved yet") : file.toHtmlEscaped())
                          .arg(static_cast<int>(db->version()))
                          .arg(CKtString(db->codePageName()).toQString()));
    // Filled again only after a change of records: a big drawing has thousands of layers.
    if (m_recordsDirty) {
      m_recordsDirty = false;
      m_browser->refresh();
    }
    if (m_entitiesDirty) {
      // A rebuild reads the styles too and clears both flags, hence the else: restyling after it
      // would be wasted.
      rebuildScene();
    } else if (m_stylesDirty) {
      restyleScene();
    }
  } catch (const OdError& e) {
    // When building the scene throws, m_scene still holds the previous scene and m_entitiesDirty
    // stays set, so the next refresh() tries again.
    m_header->setText(tr("This drawing cannot be shown: %1")
                          .arg(CKtString(e.description()).toQString().toHtmlEscaped()));
  }
}

const CKtDrawingScene* CKtDrawingView::scene() {
  // Brings a pending rebuild forward so that callers do not get a scene from before the last
  // entity change. The page owns the result and the next rebuild frees it, so the pointer must not
  // be kept.
  if (m_entitiesDirty) refresh();
  return m_scene.get();
}

// Keeps the tabs and m_layoutIds parallel: tab i shows block m_layoutIds[i]. Each addTab must
// therefore be paired with a push_back.
void CKtDrawingView::fillLayoutTabs() {
  OdDbDatabase* db = m_doc ? m_doc->database() : nullptr;
  // Removing and adding tabs changes the current one; without the blocker that would start a
  // refresh while the two lists are half filled.
  const QSignalBlocker quiet(m_layoutTabs);
  while (m_layoutTabs->count() > 0) m_layoutTabs->removeTab(0);
  m_layoutIds.clear();
  if (!db) return;
  // Added before the early returns below, so a drawing without an ACAD_LAYOUT dictionary still has
  // its model space tab.
  m_layoutTabs->addTab(tr("Model"));
  m_layoutIds.push_back(db->getModelSpaceId());
  // Paper-space layouts by the names their LAYOUT objects give, in the dictionary's order.
  OdDbObjectId dictId = db->getNamedObjectsDictionaryId();
  OdDbDictionaryPtr root = OdDbDictionary::cast(dictId.openObject());
  if (root.isNull()) return;
  OdDbDictionaryPtr layouts = OdDbDictionary::cast(root->getAt("ACAD_LAYOUT").openObject());
  if (layouts.isNull()) return;
  for (const auto& entry : layouts->entries()) {
    OdDbObjectPtr layout = entry.id.openObject();
    if (layout.isNull()) continue;
    // The layout's block is the 330 of its AcDbLayout data (the first 330 is its owner).
    OdDbObjectId block;
    // Tracks which subclass section the tags are in. For 330, 100 AcDbPlotSettings, 100
    // AcDbLayout, 330, the first 330 is passed over because the flag is still false, the second
    // 100 sets it, and the last 330 is taken as the block.
    bool inLayout = false;
    for (const kt::dxf::Tag& t : layout->tags()) {
      if (t.code == 100) inLayout = t.value == "AcDbLayout";
      if (!inLayout || t.code != 330) continue;
      // A handle that does not parse becomes 0, the null handle, so one bad layout does not stop
      // the others from being listed.
      block = db->getOdDbObjectId(OdDbHandle(kt::dxf::parseHandle(t.value).value_or(0)));
      break;
    }
    // Model space has a layout entry of its own in the dictionary, but its tab is already there as
    // the first one.
    if (block.isNull() || block == db->getModelSpaceId()) continue;
    m_layoutTabs->addTab(CKtString(entry.key).toQString());
    m_layoutIds.push_back(block);
  }
}

void CKtDrawingView::rebuildScene() {
  OdDbDatabase* db = m_doc->database();
  // currentIndex() is -1 when there are no tabs. Index 0 then lies outside the empty id list too,
  // and the block falls back to a null id.
  int index = std::max(0, m_layoutTabs->currentIndex());
  OdDbObjectId block = index < static_cast<int>(m_layoutIds.size()) ? m_layoutIds[index]
                                                                    : OdDbObjectId();
  // Has to be worked out before m_scene is replaced, because it compares the outgoing scene's
  // layout with the tab now chosen. It is false for the first scene.
  bool sameLayout = m_scene && m_scene->layout == m_layoutTabs->tabText(index);
  CKtSceneBuilder builder(db);
  // The assignment frees the scene whose raw pointer the canvas was given, so setScene() must
  // follow before control returns to the event loop.
  m_scene = builder.build(block, m_layoutTabs->tabText(index));
  m_entitiesDirty = m_stylesDirty = false;
  m_canvas->setScene(m_scene.get(), sameLayout);
  // The highlight is an index into the scene's layers, so it is looked up again for every new
  // scene.
  layerSelected();
  emit statusChanged(statusText());
}

// Updates the existing scene in place. refresh() comes here only when m_entitiesDirty is clear,
// which takes a finished rebuildScene(), so it is that scene which is dereferenced.
void CKtDrawingView::restyleScene() {
  CKtSceneBuilder builder(m_doc->database());
  // Entities keep their layer indexes: the table is read again in the same order, and a
  // new layer nothing uses yet comes last.
  builder.readStyles(*m_scene);
  m_stylesDirty = false;
  m_canvas->setScene(m_scene.get(), true);
  layerSelected();
}

void CKtDrawingView::layerSelected() {
  if (!m_scene) return;
  QString name = m_browser->selectedLayer();
  // -1 stands for no highlight: nothing is selected, or the selected layer is not in the scene.
  int found = -1;
  // Layer names are told apart as the database tells them, not by Qt's case folding (which
  // folds letters the database keeps apart, so that two layers would light up as one).
  std::string key = odNameKey(name.toStdString());
  for (std::size_t i = 0; i < m_scene->layers.size() && !name.isEmpty(); ++i) {
    if (odNameKey(m_scene->layers[i].name.toStdString()) == key) {
      found = static_cast<int>(i);
      break;
    }
  }
  m_canvas->setHighlightLayer(found);
}

QString CKtDrawingView::statusText() const {
  if (!m_scene) return QString();
  // tr() fills in %n first, then arg() the layout name. Untranslated, 12 entities in model space
  // read "Model: 12 entities shown", followed by "; " and the skipped text if there is any.
  QString text = tr("%1: %n entities shown", nullptr, m_scene->drawnCount()).arg(m_scene->layout);
  QString skipped = m_scene->skippedText();
  return skipped.isEmpty() ? text : text + QStringLiteral("; ") + skipped;
}
