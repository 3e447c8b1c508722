// The page of one drawing: its file and the browser of its layers, linetypes and styles.
#pragma once

#include <QWidget>

class CKtDocument;
class QLabel;
class QTabWidget;
class QTableWidget;

/// Shows a document's style records with their properties, the current ones in bold.
/// refresh() reads the drawing again (the main window calls it after every command).
class CKtDrawingView : public QWidget {
  Q_OBJECT

 public:
  explicit CKtDrawingView(CKtDocument* doc, QWidget* parent = nullptr);
  CKtDocument* document() const { return m_doc; }
  void refresh();

  QTabWidget* tables() const { return m_tables; }
  QTableWidget* layers() const { return m_layers; }
  QTableWidget* linetypes() const { return m_linetypes; }
  QTableWidget* textStyles() const { return m_textStyles; }
  QTableWidget* dimStyles() const { return m_dimStyles; }

 private:
  void fillLayers();
  void fillLinetypes();
  void fillTextStyles();
  void fillDimStyles();

  CKtDocument* m_doc;
  QLabel* m_header;
  QTabWidget* m_tables;
  QTableWidget* m_layers;
  QTableWidget* m_linetypes;
  QTableWidget* m_textStyles;
  QTableWidget* m_dimStyles;
};
