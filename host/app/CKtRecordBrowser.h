// The browser of a drawing's layers, linetypes, text styles and dimension styles.
#pragma once

#include <QWidget>

class CKtDocument;
class QTabWidget;
class QTableWidget;

/// Shows a document's style records with their properties, the current ones in bold, a
/// tab per table. refresh() reads the drawing again, keeping the selected rows and the
/// scroll positions; a document without a database shows empty tables.
class CKtRecordBrowser : public QWidget {
  Q_OBJECT

 public:
  explicit CKtRecordBrowser(CKtDocument* doc, QWidget* parent = nullptr);
  CKtDocument* document() const { return m_doc; }
  void refresh();

  QTabWidget* tables() const { return m_tables; }
  /// The width at which every tab's title and every column of the widest table show whole.
  int preferredWidth() const;
  /// The name of the layer selected in the layers table; empty when none is.
  QString selectedLayer() const;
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
  QTabWidget* m_tables;
  QTableWidget* m_layers;
  QTableWidget* m_linetypes;
  QTableWidget* m_textStyles;
  QTableWidget* m_dimStyles;
};
