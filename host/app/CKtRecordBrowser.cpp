// The record browser: filling the record tables from the drawing.
#include "app/CKtRecordBrowser.h"

#include "app/CKtRecordTools.h"
#include "db/OdDbDatabase.h"
#include "db/OdDbDimStyleTableRecord.h"
#include "db/OdDbLayerTableRecord.h"
#include "db/OdDbLinetypeTableRecord.h"
#include "db/OdDbTextStyleTableRecord.h"
#include "kernel/CKtDocument.h"
#include "kernel/CKtUtils.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtMath>

using namespace kt::app;

namespace {

QTableWidget* makeTable(const QStringList& headers) {
  auto* t = new QTableWidget;
  t->setColumnCount(headers.size());
  t->setHorizontalHeaderLabels(headers);
  t->setEditTriggers(QAbstractItemView::NoEditTriggers);
  t->setSelectionBehavior(QAbstractItemView::SelectRows);
  t->setAlternatingRowColors(true);
  t->verticalHeader()->hide();
  t->horizontalHeader()->setStretchLastSection(true);
  t->setSortingEnabled(false);
  return t;
}

QIcon swatch(const OdCmColor& color) {
  QPixmap pm(12, 12);
  uint32_t rgb = color.rgb();
  pm.fill(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  QPainter p(&pm);
  p.setPen(Qt::black);
  p.drawRect(0, 0, 11, 11);
  return QIcon(pm);
}

QString yesNo(bool v) {
  return v ? QCoreApplication::translate("CKtRecordBrowser", "Yes")
           : QCoreApplication::translate("CKtRecordBrowser", "No");
}

QString num(double v) { return QString::number(v, 'g', 6); }

void setRow(QTableWidget* t, int row, const QStringList& cells, bool current) {
  for (int c = 0; c < cells.size(); ++c) {
    auto* item = new QTableWidgetItem(cells[c]);
    if (current) {
      QFont f = item->font();
      f.setBold(true);
      item->setFont(f);
    }
    t->setItem(row, c, item);
  }
}

template <class F>
void eachRecord(const OdDbObjectId& tableId, F f) {
  OdSmartPtr<OdDbSymbolTable> table = symbolTable(tableId);
  if (table.isNull()) return;
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    f(it->getRecordId());
  }
}

}  // namespace

CKtRecordBrowser::CKtRecordBrowser(CKtDocument* doc, QWidget* parent)
    : QWidget(parent), m_doc(doc) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_tables = new QTabWidget;
  m_layers = makeTable({tr("Name"), tr("On"), tr("Frozen"), tr("Locked"), tr("Plot"), tr("Color"),
                        tr("Linetype"), tr("Lineweight")});
  m_linetypes = makeTable({tr("Name"), tr("Description"), tr("Dashes"), tr("Pattern length")});
  m_textStyles = makeTable({tr("Name"), tr("Font file"), tr("Big font"), tr("Height"),
                            tr("Width factor"), tr("Obliquing"), tr("Backwards"),
                            tr("Upside down"), tr("Vertical"), tr("Annotative")});
  m_dimStyles = makeTable({tr("Name"), tr("Annotative"), tr("Text style"), tr("Text height"),
                           tr("Arrow size"), tr("Overall scale"), tr("Extension"), tr("Offset"),
                           tr("Gap"), tr("Decimals")});
  m_tables->addTab(m_layers, tr("Layers"));
  m_tables->addTab(m_linetypes, tr("Linetypes"));
  m_tables->addTab(m_textStyles, tr("Text Styles"));
  m_tables->addTab(m_dimStyles, tr("Dimension Styles"));
  layout->addWidget(m_tables);
  refresh();
}

void CKtRecordBrowser::refresh() {
  OdDbDatabase* db = m_doc ? m_doc->database() : nullptr;
  if (!db) return;
  // A refresh after each command or fix must not lose the user's place in the tables.
  struct Place {
    QTableWidget* table;
    QString selected;
    int scroll;
  };
  std::vector<Place> places;
  for (QTableWidget* t : {m_layers, m_linetypes, m_textStyles, m_dimStyles}) {
    QTableWidgetItem* item = t->currentItem() ? t->item(t->currentRow(), 0) : nullptr;
    places.push_back({t, item ? item->text() : QString(), t->verticalScrollBar()->value()});
  }
  fillLayers();
  fillLinetypes();
  fillTextStyles();
  fillDimStyles();
  for (const Place& place : places) {
    const QSignalBlocker quiet(place.table);
    if (!place.selected.isEmpty()) {
      auto found = place.table->findItems(place.selected, Qt::MatchFixedString);
      for (QTableWidgetItem* item : found) {
        if (item->column() != 0) continue;
        place.table->setCurrentCell(item->row(), 0);
        break;
      }
    }
    place.table->verticalScrollBar()->setValue(place.scroll);
  }
}

QString CKtRecordBrowser::selectedLayer() const {
  QTableWidgetItem* item = m_layers->currentItem() ? m_layers->item(m_layers->currentRow(), 0)
                                                   : nullptr;
  return item && !m_layers->selectedItems().isEmpty() ? item->text() : QString();
}

void CKtRecordBrowser::fillLayers() {
  OdDbDatabase* db = m_doc->database();
  m_layers->setRowCount(0);
  OdDbObjectId current = db->getCLAYER();
  eachRecord(db->getLayerTableId(), [&](const OdDbObjectId& id) {
    OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::cast(id.openObject());
    if (l.isNull()) return;
    int row = m_layers->rowCount();
    m_layers->insertRow(row);
    setRow(m_layers, row,
           {CKtString(l->getName()).toQString(), yesNo(!l->isOff()), yesNo(l->isFrozen()),
            yesNo(l->isLocked()), yesNo(l->isPlottable()),
            CKtUtils::ColorText(l->color()).toQString(), CKtString(l->linetypeName()).toQString(),
            lineWeightText(l->lineWeight())},
           id == current);
    m_layers->item(row, 5)->setIcon(swatch(l->color()));
  });
  m_layers->resizeColumnsToContents();
}

void CKtRecordBrowser::fillLinetypes() {
  OdDbDatabase* db = m_doc->database();
  m_linetypes->setRowCount(0);
  OdDbObjectId current = db->getCELTYPE();
  eachRecord(db->getLinetypeTableId(), [&](const OdDbObjectId& id) {
    OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::cast(id.openObject());
    if (lt.isNull()) return;
    int row = m_linetypes->rowCount();
    m_linetypes->insertRow(row);
    setRow(m_linetypes, row,
           {CKtString(lt->getName()).toQString(), CKtString(lt->comments()).toQString(),
            QString::number(lt->numDashes()), num(lt->patternLength())},
           id == current);
  });
  m_linetypes->resizeColumnsToContents();
}

void CKtRecordBrowser::fillTextStyles() {
  OdDbDatabase* db = m_doc->database();
  m_textStyles->setRowCount(0);
  OdDbObjectId current = db->getTEXTSTYLE();
  eachRecord(db->getTextStyleTableId(), [&](const OdDbObjectId& id) {
    OdDbTextStyleTableRecordPtr s = OdDbTextStyleTableRecord::cast(id.openObject());
    // Shape-file entries are not text styles a user picks.
    if (s.isNull() || s->isShapeFile()) return;
    int row = m_textStyles->rowCount();
    m_textStyles->insertRow(row);
    setRow(m_textStyles, row,
           {CKtString(s->getName()).toQString(), CKtString(s->fileName()).toQString(),
            CKtString(s->bigFontFileName()).toQString(), num(s->textSize()), num(s->xScale()),
            num(qRadiansToDegrees(s->obliquingAngle())), yesNo(s->isBackwards()),
            yesNo(s->isUpsideDown()), yesNo(s->isVertical()),
            yesNo(CKtObjectAnnotationContext::IsAnnotative(id))},
           id == current);
  });
  m_textStyles->resizeColumnsToContents();
}

void CKtRecordBrowser::fillDimStyles() {
  OdDbDatabase* db = m_doc->database();
  m_dimStyles->setRowCount(0);
  OdDbObjectId current = db->getDIMSTYLE();
  eachRecord(db->getDimStyleTableId(), [&](const OdDbObjectId& id) {
    OdDbDimStyleTableRecordPtr d = OdDbDimStyleTableRecord::cast(id.openObject());
    if (d.isNull()) return;
    int row = m_dimStyles->rowCount();
    m_dimStyles->insertRow(row);
    setRow(m_dimStyles, row,
           {CKtString(d->getName()).toQString(),
            yesNo(CKtObjectAnnotationContext::IsAnnotative(id)), recordName(d->dimtxsty()),
            num(d->dimtxt()), num(d->dimasz()), num(d->dimscale()), num(d->dimexe()),
            num(d->dimexo()), num(d->dimgap()), QString::number(d->dimdec())},
           id == current);
  });
  m_dimStyles->resizeColumnsToContents();
}
