// The main window of ktcad.
#include "app/CKtMainWindow.h"

#include "app/CKtCommandLine.h"
#include "app/CKtDrawingView.h"
#include "app/CKtFileCommands.h"
#include "kernel/CKtCommandNames.h"
#include "kernel/CKtCommandProcessor.h"
#include "kernel/CKtSystemServices.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QTimer>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iostream>

// Builds the window around the open documents and keeps it in step with the document manager and
// the command processor. Menu choices reach the processor as command names, some with answers
// gathered beforehand, and the end of a command comes back through commandFinished to refresh the
// visible page and the titles. Document changes arrive through the reactor methods, which add,
// remove or select tabs; a tab clicked by the user goes the other way, to setCurrent. m_switching
// keeps these two directions apart. The constructor makes the widgets and menus before it
// registers as a reactor, because the reactor methods use them.
CKtMainWindow::CKtMainWindow() {
  setObjectName(QStringLiteral("CKtMainWindow"));
  m_tabs = new QTabWidget;
  m_tabs->setDocumentMode(true);
  m_tabs->setTabsClosable(true);
  m_tabs->setMovable(false);
  setCentralWidget(m_tabs);

  auto* bottom = new QWidget;
  auto* layout = new QVBoxLayout(bottom);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_log = new QPlainTextEdit;
  m_log->setReadOnly(true);
  // Past 5000 lines the oldest ones drop off the top, so a long session does not grow the log
  // without end.
  m_log->setMaximumBlockCount(5000);
  m_log->setObjectName(QStringLiteral("messageLog"));
  // Lists (HELP, -DWGSTANDARDS List) line up in columns, as on a terminal.
  m_log->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  m_commandLine = new CKtCommandLine;
  layout->addWidget(m_log);
  layout->addWidget(m_commandLine);
  auto* dock = new QDockWidget(tr("Command Line"));
  dock->setObjectName(QStringLiteral("commandDock"));
  dock->setFeatures(QDockWidget::NoDockWidgetFeatures);
  dock->setWidget(bottom);
  addDockWidget(Qt::BottomDockWidgetArea, dock);
  // The drawing's page gets most of the height; the log shows a few lines.
  resizeDocks({dock}, {190}, Qt::Vertical);

  m_status = new QLabel;
  m_status->setObjectName(QStringLiteral("drawingStatus"));
  statusBar()->addWidget(m_status, 1);

  buildMenus();
  // What the user types anywhere in the window goes to the command line, as in CAD programs.
  qApp->installEventFilter(this);
  // The window is not shown yet, so the focus is set once the event loop runs. The edit is the
  // timer's context object: if it is gone by then, the call is dropped.
  QTimer::singleShot(0, m_commandLine->edit(), [this] { m_commandLine->edit()->setFocus(); });
  connect(m_tabs, &QTabWidget::currentChanged, this, &CKtMainWindow::tabChanged);
  connect(m_tabs, &QTabWidget::tabCloseRequested, this, &CKtMainWindow::tabCloseRequested);
  connect(m_commandLine, &CKtCommandLine::echo, this, &CKtMainWindow::appendLog);
  CKtCommandProcessor* processor = CKtCommandProcessor::instance();
  connect(processor, &CKtCommandProcessor::commandFinished, this, [this] { refreshCurrent(); });

  CKtSystemServices* services = GetKtSystemServices();
  services->setMainWindow(this);
  // The sink captures this window, so the destructor has to clear it before the window goes.
  services->setMessageSink([this](const QString& text) { appendLog(text); });
  CKtDocumentManager* manager = services->documentManager();
  manager->addReactor(this);
  // Documents opened before the window registered sent it no notice: they get their tabs here, and
  // the current one is then selected.
  for (CKtDocument* d : manager->documents()) DocumentCreated(d);
  if (manager->current()) DocumentBecameCurrent(manager->current());
  restoreWindowGeometry();
  updateTitles();
}

// An empty value (first start) or one that restoreGeometry rejects leads to the default size.
void CKtMainWindow::restoreWindowGeometry() {
  std::unique_ptr<QSettings> settings = CKtStandardsSettings::openSettings();
  QByteArray saved = settings->value(QStringLiteral("Window/geometry")).toByteArray();
  if (!saved.isEmpty() && restoreGeometry(saved)) return;
  // A drawing, its records and the command line want room: most of the screen.
  QScreen* screen = QGuiApplication::primaryScreen();
  // With no screen to ask, 1280 x 800 is assumed: that gives a window of 1152 x 720 with its
  // corner at (63, 39).
  QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
  resize(area.width() * 9 / 10, area.height() * 9 / 10);
  // Uses the width and height just set, so it has to come after resize.
  move(area.center() - QPoint(width() / 2, height() / 2));
}

// Undoes the constructor's registrations, so that neither the application, the document manager
// nor the message sink calls into a window that is gone. The main window pointer is cleared only
// if it still names this window; another one registered since then keeps its place.
CKtMainWindow::~CKtMainWindow() {
  qApp->removeEventFilter(this);
  CKtSystemServices* services = GetKtSystemServices();
  services->documentManager()->removeReactor(this);
  services->setMessageSink(nullptr);
  if (services->mainWindow() == this) services->setMainWindow(nullptr);
}

// Sets m_save, m_saveAs, m_undo and m_redo, which updateTitles later enables, disables and
// renames. Entries that need a file name or a question first go through a method of this class;
// the others submit their command directly.
void CKtMainWindow::buildMenus() {
  CKtCommandProcessor* p = CKtCommandProcessor::instance();
  QMenu* file = menuBar()->addMenu(tr("&File"));
  file->addAction(tr("&New"), this, [p] { p->submit(CKtString("_NEW")); }, QKeySequence::New);
  file->addAction(tr("&Open..."), this, &CKtMainWindow::open, QKeySequence::Open);
  m_save = file->addAction(tr("&Save"), this, &CKtMainWindow::save, QKeySequence::Save);
  m_saveAs =
      file->addAction(tr("Save &As..."), this, &CKtMainWindow::saveAs, QKeySequence::SaveAs);
  // Saving a read-only drawing is off, and its tooltip says why.
  file->setToolTipsVisible(true);
  file->addAction(tr("&Close"), this, &CKtMainWindow::closeDrawing, QKeySequence::Close);
  file->addSeparator();
  file->addAction(tr("E&xit"), this, &QWidget::close, QKeySequence::Quit);
  QMenu* edit = menuBar()->addMenu(tr("&Edit"));
  // The "1" is handed over as the command's first answer, so one choice of the menu asks for no
  // number.
  m_undo = edit->addAction(tr("&Undo"), this, [p] { p->submit(CKtString("_UNDO"), {"1"}); });
  m_undo->setObjectName(QStringLiteral("undoAction"));
  m_undo->setShortcuts(QKeySequence::Undo);
  m_redo = edit->addAction(tr("&Redo"), this, [p] { p->submit(CKtString("_REDO")); });
  m_redo->setObjectName(QStringLiteral("redoAction"));
  // Ctrl+Y as in most CAD programs, and the platform's own key.
  QList<QKeySequence> redoKeys{QKeySequence(Qt::CTRL | Qt::Key_Y)};
  for (const QKeySequence& k : QKeySequence::keyBindings(QKeySequence::Redo)) {
    if (!redoKeys.contains(k)) redoKeys << k;  // one key twice would be ambiguous
  }
  m_redo->setShortcuts(redoKeys);
  QMenu* standards = menuBar()->addMenu(tr("&Standards"));
  standards->addAction(tr("&Configure..."), this,
                       [p] { p->submit(CKtString("_DWGSTANDARDS")); });
  standards->addAction(tr("&Verify"), this, &CKtMainWindow::verify);
  QMenu* help = menuBar()->addMenu(tr("&Help"));
  help->addAction(tr("&Manual"), this, [this] { GetKtSystemServices()->showManual(this); },
                  QKeySequence::HelpContents);
  QMenu* commands = help->addMenu(tr("&Commands"));
  commands->setObjectName(QStringLiteral("commandsMenu"));
  // Filled when opened: a module loaded later brings its commands.
  connect(commands, &QMenu::aboutToShow, this, [this, commands] { fillCommandsMenu(commands); });
  help->addSeparator();
  help->addAction(tr("&About"), this, &CKtMainWindow::about);
}

// Runs each time the menu opens, so it first clears the entries of the last opening; otherwise
// they would pile up.
void CKtMainWindow::fillCommandsMenu(QMenu* menu) {
  CKtCommandProcessor* p = CKtCommandProcessor::instance();
  menu->clear();
  menu->addAction(tr("&List on the Command Line"), this, [p] { p->submit(CKtString("_HELP")); });
  menu->addSeparator();
  for (const CKtCommandNames::Entry& e : CKtCommandNames::list()) {
    // Menu texts take '&' as the access key's mark: names and descriptions show as they are.
    QString text = e.description.isEmpty()
                       ? e.name
                       : QStringLiteral("%1 \u2014 %2").arg(e.name, e.description);
    // A name such as A&B becomes A&&B, which the menu shows as A&B.
    text.replace(QLatin1Char('&'), QStringLiteral("&&"));
    // The lambda outlives the loop, so it keeps its own copy of the name. It is the plain name,
    // not the menu text with its doubled marks and description.
    QString name = e.name;
    // Chosen, the command runs as if typed: it asks on the command line.
    menu->addAction(text, this, [this, p, name] {
      appendLog(tr("Command: %1").arg(name));
      p->submit(CKtString(name));
    });
  }
}

void CKtMainWindow::appendLog(const QString& text) {
  m_log->appendPlainText(text);
  // std::endl flushes each line, so a reader of standard error sees it at once.
  if (m_echo) std::cerr << text.toStdString() << std::endl;
}

// Compares document pointers tab by tab; nullptr means that the document has no tab, which
// DocumentCreated relies on to avoid a second one.
CKtDrawingView* CKtMainWindow::viewOf(CKtDocument* doc) const {
  for (int i = 0; i < m_tabs->count(); ++i) {
    auto* view = qobject_cast<CKtDrawingView*>(m_tabs->widget(i));
    if (view && view->document() == doc) return view;
  }
  return nullptr;
}

// Refreshes the visible page alone. Pages in the background catch up in DocumentBecameCurrent when
// they are selected.
void CKtMainWindow::refreshCurrent() {
  if (auto* view = qobject_cast<CKtDrawingView*>(m_tabs->currentWidget())) view->refresh();
  updateTitles();
}

QString CKtMainWindow::titleOf(const CKtDocument* doc) {
  QString title = doc->title().toQString();
  return doc->isReadOnly() ? tr("%1 (read-only)").arg(title) : title;
}

// Reads the state of the documents afresh on each call and keeps nothing between calls, so it can
// be called after any change. It covers the tabs, the Undo, Redo and Save entries, the window
// title and the status line.
void CKtMainWindow::updateTitles() {
  for (int i = 0; i < m_tabs->count(); ++i) {
    auto* view = qobject_cast<CKtDrawingView*>(m_tabs->widget(i));
    if (!view) continue;
    QString title = titleOf(view->document());
    // Tab texts know no modified mark, so the star is added by hand; the window title below uses
    // Qt's [*] placeholder with setWindowModified instead.
    if (view->document()->isModified()) title += QLatin1Char('*');
    m_tabs->setTabText(i, title);
    m_tabs->setTabToolTip(i, view->document()->fileName().toQString());
  }
  CKtDocument* doc = GetKtSystemServices()->documentManager()->current();
  // What Undo and Redo would take back, by the command's name.
  if (OdDbDatabase* db = doc ? doc->database() : nullptr; m_undo && m_redo) {
    // Without a document db is null, which turns both entries off and gives them their plain
    // texts.
    m_undo->setEnabled(db && db->undoSteps() > 0);
    m_redo->setEnabled(db && db->redoSteps() > 0);
    QString undoName = db ? CKtString(db->undoStepName()).toQString() : QString();
    QString redoName = db ? CKtString(db->redoStepName()).toQString() : QString();
    m_undo->setText(undoName.isEmpty() ? tr("&Undo") : tr("&Undo %1").arg(undoName));
    m_redo->setText(redoName.isEmpty() ? tr("&Redo") : tr("&Redo %1").arg(redoName));
  }
  // An empty text stands for a drawing that can be saved. It is also empty when no document is
  // open: the entries then stay enabled, and save and saveAs return without doing anything.
  QString readOnly = doc ? doc->readOnlyText() : QString();
  for (QAction* a : {m_save, m_saveAs}) {
    if (!a) continue;
    a->setEnabled(readOnly.isEmpty());
    a->setToolTip(readOnly.isEmpty() ? QString() : tr("Not saved: %1.").arg(readOnly));
  }
  // Qt adds the application's name after the drawing's ("plan.dxf* — KtCAD").
  setWindowTitle(doc ? titleOf(doc) + QStringLiteral("[*]") : QString());
  setWindowModified(doc && doc->isModified());
  auto* view = qobject_cast<CKtDrawingView*>(m_tabs->currentWidget());
  m_status->setText(view ? view->statusText() : QString());
}

// Installed on the application, so it sees the events of every widget and has to pass on whatever
// is not meant for the command line.
bool CKtMainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QMainWindow::eventFilter(watched, event);
  auto* widget = qobject_cast<QWidget*>(watched);
  QLineEdit* edit = m_commandLine->edit();
  // Keys for this window only (not for a dialog over it), and not those the command line
  // or another text field gets anyway.
  if (!widget || widget->window() != this || widget == edit ||
      qobject_cast<QLineEdit*>(widget) || QApplication::activeModalWidget()) {
    return QMainWindow::eventFilter(watched, event);
  }
  auto* key = static_cast<QKeyEvent*>(event);
  // Shift is not among the excluded modifiers, so a capital L counts as typing, while Ctrl+C is
  // left to the widget that has the focus. Backspace and Tab carry control characters, which are
  // not printable.
  bool printable = !key->text().isEmpty() && key->text().at(0).isPrint() &&
                   !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
  // Enter on an empty command line stays with the focused widget; after typed text it is sent on.
  bool lineKey = key->key() == Qt::Key_Escape ||
                 ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
                  !edit->text().isEmpty());
  if (!printable && !lineKey) return QMainWindow::eventFilter(watched, event);
  edit->setFocus();
  // The command line gets a copy of the key press. That copy passes through this filter again, but
  // with the edit as the watched object, so it is let through and does not loop.
  QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                 static_cast<ushort>(key->count()));
  QApplication::sendEvent(edit, &copy);
  // Stops the original event, so the widget that had the focus does not act on the same key.
  return true;
}

// A document that already has a tab is left alone, so a repeated call does no harm.
void CKtMainWindow::DocumentCreated(CKtDocument* doc) {
  if (viewOf(doc)) return;
  // The first tab added becomes the current one and emits currentChanged. The flag keeps
  // tabChanged from taking that for a user's choice and calling setCurrent.
  m_switching = true;
  auto* view = new CKtDrawingView(doc);
  connect(view, &CKtDrawingView::statusChanged, this, [this, view](const QString& text) {
    // Pages in the background may report too; the status line belongs to the visible one.
    if (m_tabs->currentWidget() == view) m_status->setText(text);
  });
  m_tabs->addTab(view, doc->title().toQString());
  m_switching = false;
  updateTitles();
}

// Takes the tab out before updateTitles runs, since that method reads the document of each view
// still in the tabs.
void CKtMainWindow::DocumentToBeDestroyed(CKtDocument* doc) {
  CKtDrawingView* view = viewOf(doc);
  if (!view) return;
  // Removing the current tab makes Qt select a neighbour. Which document becomes current is for
  // the manager to say, so tabChanged has to ignore this.
  m_switching = true;
  m_tabs->removeTab(m_tabs->indexOf(view));
  m_switching = false;
  // removeTab does not delete the page. Deleting it later lets event handling of the view that may
  // still be running finish first.
  view->deleteLater();
  updateTitles();
}

// Follows the manager's choice. The page is refreshed because commands run while it was in the
// background did not refresh it.
void CKtMainWindow::DocumentBecameCurrent(CKtDocument* doc) {
  if (CKtDrawingView* view = viewOf(doc)) {
    m_switching = true;
    m_tabs->setCurrentWidget(view);
    m_switching = false;
    view->refresh();
  }
  updateTitles();
}

// Gets past the flag when the user picks a tab. After the last tab goes Qt sends index -1, for
// which widget() returns null, so nothing happens.
void CKtMainWindow::tabChanged(int index) {
  if (m_switching) return;
  auto* view = qobject_cast<CKtDrawingView*>(m_tabs->widget(index));
  if (view) GetKtSystemServices()->documentManager()->setCurrent(view->document());
}

void CKtMainWindow::tabCloseRequested(int index) {
  auto* view = qobject_cast<CKtDrawingView*>(m_tabs->widget(index));
  if (!view) return;
  // closeDrawing works on the current document, so the tab whose button was pressed has to become
  // current first.
  GetKtSystemServices()->documentManager()->setCurrent(view->document());
  closeDrawing();
}

void CKtMainWindow::open() {
  QString path = QFileDialog::getOpenFileName(this, tr("Open Drawing"), QString(),
                                              tr("Drawings (*.dxf *.dwg *.dws);;All files (*)"));
  // The path goes along as the command's answer; a cancelled dialog gives an empty path and
  // submits nothing.
  if (!path.isEmpty()) CKtCommandProcessor::instance()->submit(CKtString("_OPEN"), {path});
}

// Returns false when the dialog was cancelled; path is then empty.
bool CKtMainWindow::askSaveAsPath(QString& path) {
  path = QFileDialog::getSaveFileName(this, tr("Save Drawing As"), QString(),
                                      tr("DXF drawings (*.dxf);;Standards files (*.dws)"));
  return !path.isEmpty();
}

// A drawing that has no file name yet goes to saveAs, which asks for one.
void CKtMainWindow::save() {
  CKtDocument* doc = GetKtSystemServices()->documentManager()->current();
  if (!doc) return;
  if (!doc->fileName().isEmpty()) {
    CKtCommandProcessor::instance()->submit(CKtString("_QSAVE"));
    return;
  }
  saveAs();
}

void CKtMainWindow::saveAs() {
  QString path;
  // The document is checked first, so no dialog appears when there is nothing to save.
  if (GetKtSystemServices()->documentManager()->current() && askSaveAsPath(path)) {
    CKtCommandProcessor::instance()->submit(CKtString("_SAVEAS"), {path});
  }
}

// Asks its questions before the command is submitted and passes the replies in the order save or
// not, then path. An unchanged drawing gives no answers, a changed one with a file gives "Yes" or
// "No", and a new one to be saved gives "Yes" and the chosen path. Cancelling either dialog
// submits nothing.
void CKtMainWindow::closeDrawing() {
  CKtDocument* doc = GetKtSystemServices()->documentManager()->current();
  if (!doc) return;
  QStringList answers;
  if (doc->isModified()) {
    auto choice = QMessageBox::question(
        this, windowTitle(), tr("Save changes to %1?").arg(doc->title().toQString()),
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    if (choice == QMessageBox::Cancel) return;
    answers << (choice == QMessageBox::Yes ? QStringLiteral("Yes") : QStringLiteral("No"));
    QString path;
    if (choice == QMessageBox::Yes && doc->fileName().isEmpty()) {
      if (!askSaveAsPath(path)) return;
      answers << path;
    }
  }
  CKtCommandProcessor::instance()->submit(CKtString("_CLOSE"), answers);
}

void CKtMainWindow::verify() {
  // The command is found only while a module has it registered, so the lookup shows whether
  // verification is possible.
  if (odedRegCmds()->lookupCmd("_VERIFYSTANDARDS").isNull()) {
    appendLog(tr("Verification needs the standards module, which is not loaded."));
    return;
  }
  CKtCommandProcessor::instance()->submit(CKtString("_VERIFYSTANDARDS"));
}

void CKtMainWindow::about() {
  QMessageBox::about(
      this, tr("About %1").arg(GetKtSystemServices()->applicationDisplayName().toQString()),
      tr("<p><b>KtCAD</b> %1</p><p>A small CAD host for the KtStandards checker: "
         "it opens DXF drawings, edits their style records, and loads the "
         "standards module that checks them against standards files.</p>")
          .arg(QCoreApplication::applicationVersion()));
}

// Decides by accept or ignore whether the window closes. Discard falls through to the accept at
// the end.
void CKtMainWindow::closeEvent(QCloseEvent* event) {
  m_commandLine->cancelPrompt();
  // Kept whether or not closing goes on: the size is the user's choice either way.
  if (m_remember) {
    // The settings object is a temporary; its destructor writes the value out at the end of this
    // statement.
    CKtStandardsSettings::openSettings()->setValue(QStringLiteral("Window/geometry"),
                                                   saveGeometry());
  }
  QList<CKtDocument*> changed;
  for (CKtDocument* d : GetKtSystemServices()->documentManager()->documents()) {
    if (d->isModified()) changed << d;
  }
  // With asking turned off, changed drawings are dropped without a word.
  if (!m_ask || changed.isEmpty()) {
    event->accept();
    return;
  }
  QStringList names;
  for (CKtDocument* d : changed) names << d->title().toQString();
  QMessageBox box(QMessageBox::Warning, GetKtSystemServices()->applicationDisplayName().toQString(),
                  tr("Save the changes to %n drawing(s) before closing?", nullptr, changed.size()),
                  QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel, this);
  box.setObjectName(QStringLiteral("unsavedDrawings"));
  box.setInformativeText(names.join(QLatin1Char('\n')));
  box.setDefaultButton(QMessageBox::Save);
  int choice = box.exec();
  if (choice == QMessageBox::Cancel) {
    event->ignore();
    return;
  }
  if (choice == QMessageBox::Save) {
    // Saves directly instead of submitting commands, because the result has to be known before the
    // event is answered. If the second of three drawings fails or is cancelled, the first stays
    // saved, the third is not tried and the window stays open.
    for (CKtDocument* d : changed) {
      QString path = d->fileName().toQString();
      GetKtSystemServices()->documentManager()->setCurrent(d);
      // A drawing that was never saved asks where; cancelling that keeps the window open.
      if ((path.isEmpty() && !askSaveAsPath(path)) || ktSaveDocument(d, path) != kKtCmdNormal) {
        event->ignore();
        return;
      }
    }
  }
  event->accept();
}
