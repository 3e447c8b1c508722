// The main window of ktcad: drawing tabs, message log, command line and menus.
#pragma once

#include "kernel/CKtDocument.h"

#include <QMainWindow>

class CKtCommandLine;
class QAction;
class CKtDrawingView;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QTabWidget;

/// One tab per open drawing (its record browser), the message log and the command line
/// below them. Menu entries submit commands, so they run after the command in progress.
/// Every command's end refreshes the current drawing's page.
class CKtMainWindow : public QMainWindow, public CKtDocumentManagerReactor {
  Q_OBJECT

 public:
  CKtMainWindow();
  ~CKtMainWindow() override;

  void appendLog(const QString& text);
  /// Log lines also go to standard error (script runs).
  void setEchoToStandardError(bool on) { m_echo = on; }
  /// Closing the window asks nothing about unsaved drawings (script runs).
  void setAskBeforeClosing(bool on) { m_ask = on; }
  /// Closing keeps the window's size and place for the next start (not in script runs).
  void setRememberGeometry(bool on) { m_remember = on; }

  CKtCommandLine* commandLine() const { return m_commandLine; }
  QTabWidget* tabs() const { return m_tabs; }
  QPlainTextEdit* log() const { return m_log; }
  CKtDrawingView* viewOf(CKtDocument* doc) const;
  void refreshCurrent();

  void DocumentCreated(CKtDocument* doc) override;
  void DocumentToBeDestroyed(CKtDocument* doc) override;
  void DocumentBecameCurrent(CKtDocument* doc) override;

 protected:
  /// Closing with unsaved drawings asks Save (each to its file; a new one asks where),
  /// Discard or Cancel, naming them.
  void closeEvent(QCloseEvent* event) override;
  /// Sends printable keys, Escape, and Enter after typed text to the command line.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private slots:
  void tabChanged(int index);
  void tabCloseRequested(int index);
  void open();
  void save();
  void saveAs();
  void closeDrawing();
  void verify();
  void about();

 private:
  void buildMenus();
  /// The size and place of the last session, else most of the screen.
  void restoreWindowGeometry();
  /// One entry per registered command (name and what it does); choosing one runs it.
  void fillCommandsMenu(QMenu* menu);
  void updateTitles();
  /// A tab's and the window's title for a drawing, saying when it is read-only.
  static QString titleOf(const CKtDocument* doc);
  bool askSaveAsPath(QString& path);

  QTabWidget* m_tabs;
  QPlainTextEdit* m_log;
  CKtCommandLine* m_commandLine;
  QLabel* m_status;
  QAction* m_save = nullptr;
  QAction* m_saveAs = nullptr;
  QAction* m_undo = nullptr;
  QAction* m_redo = nullptr;
  bool m_echo = false;
  bool m_ask = true;
  bool m_remember = true;
  bool m_switching = false;
};
