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
#include <QStyle>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QtMath>

#include <algorithm>
#include <vector>

using namespace kt::app;

namespace {

// Shows the layers, linetypes, text styles and dimension styles of one document in four read-only
// tables. refresh notes the user's place in each table, has the four fill methods rebuild the rows
// from the database, then puts selection and scrolling back. Each fill method walks one symbol
// table with eachRecord, opens the records by id, turns them into Row values and hands these to
// fill, which creates the items and sizes the columns. Cells meet their headers by position alone,
// so a column added in the constructor needs a cell at the same place in the matching fill method.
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

// Unpacks red, green and blue from the low 24 bits: 0xFF8000 gives 255, 128, 0.
QIcon swatch(const OdCmColor& color) {
  QPixmap pm(12, 12);
  uint32_t rgb = color.rgb();
  pm.fill(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
  QPainter p(&pm);
  p.setPen(Qt::black);
  // A one-pixel outline of an 11 x 11 rectangle covers pixels 0 to 11, just the edge of the 12 x
  // 12 picture.
  p.drawRect(0, 0, 11, 11);
  return QIcon(pm);
}

// A free function has no tr(), so the translation context is named here.
QString yesNo(bool v) {
  return v ? QCoreApplication::translate("CKtRecordBrowser", "Yes")
           : QCoreApplication::translate("CKtRecordBrowser", "No");
}

// Six significant digits without trailing zeros: 2.50 shows as 2.5, and 1234567 as 1.23457e+06.
QString num(double v) { return QString::number(v, 'g', 6); }

// One row of a record table: its cells, whether it is the current record (in bold), and
// the colour swatch of its colour column, if any.
struct Row {
  // One text per column, in the order of the table's headers; fill ignores texts beyond the last
  // column.
  QStringList cells;
  bool current = false;
  // -1 equals no column index, so a row left at the default gets no icon.
  int swatchColumn = -1;
  QIcon swatch;
};

// Fills a table with every row at once (a big drawing has thousands of layers: one insertion
// at a time costs a model change each) and sizes each column to its widest text, measured
// with the font's metrics rather than by asking every item for its size hint.
void fill(QTableWidget* t, const std::vector<Row>& rows) {
  // Painting is off until the rows are complete, so the table is not redrawn for each item. Every
  // path has to reach the matching call at the end.
  t->setUpdatesEnabled(false);
  t->clearContents();
  t->setRowCount(static_cast<int>(rows.size()));
  QFont bold = t->font();
  bold.setBold(true);
  QFontMetrics plain(t->font()), strong(bold);
  // Room beside the text on both sides: a focus margin of 2 gives 2 * (2 + 1) + 2 = 8 pixels.
  int margin = 2 * (t->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, t) + 1) + 2;
  // A table with no icon size of its own counts as 16 pixels wide, which makes 20 with the gap.
  int swatchRoom = t->iconSize().isValid() ? t->iconSize().width() : 16;
  swatchRoom = std::max(swatchRoom, 12) + 4;
  std::vector<int> widths(static_cast<std::size_t>(t->columnCount()), 0);
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const Row& row = rows[static_cast<std::size_t>(r)];
    // The current record is drawn in bold, which is wider; measured with the plain font its text
    // could be cut off.
    const QFontMetrics& fm = row.current ? strong : plain;
    for (int c = 0; c < row.cells.size() && c < t->columnCount(); ++c) {
      auto* item = new QTableWidgetItem(row.cells[c]);
      if (row.current) item->setFont(bold);
      int width = fm.horizontalAdvance(row.cells[c]) + margin;
      if (c == row.swatchColumn) {
        item->setIcon(row.swatch);
        width += swatchRoom;
      }
      t->setItem(r, c, item);
      widths[static_cast<std::size_t>(c)] = std::max(widths[static_cast<std::size_t>(c)], width);
    }
  }
  QHeaderView* h = t->horizontalHeader();
  for (int c = 0; c < t->columnCount(); ++c) {
    // The header text sets the least width, so an empty table, with widths of 0, still shows its
    // titles in full.
    h->resizeSection(c, std::max(widths[static_cast<std::size_t>(c)], h->sectionSizeHint(c)));
  }
  t->setUpdatesEnabled(true);
}

// Calls f with each record's id and leaves opening the record to f. A table that cannot be had
// gives no calls, so the caller ends up with an empty list.
template <class F>
void eachRecord(const OdDbObjectId& tableId, F f) {
  OdSmartPtr<OdDbSymbolTable> table = symbolTable(tableId);
  if (table.isNull()) return;
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    f(it->getRecordId());
  }
}

}  // namespace

// Creates the tables and fills them at once, so the browser is complete when the constructor
// returns.
CKtRecordBrowser::CKtRecordBrowser(CKtDocument* doc, QWidget* parent)
    : QWidget(parent), m_doc(doc) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  m_tables = new QTabWidget;
  // Color is column 5 counted from 0; fillLayers names that number for the swatch, so the two have
  // to change together.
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

// Without a document or database the tables stay as they are.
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
    // The row is remembered by the name in column 0, not by its number, since records added or
    // removed may move it.
    QTableWidgetItem* item = t->currentItem() ? t->item(t->currentRow(), 0) : nullptr;
    places.push_back({t, item ? item->text() : QString(), t->verticalScrollBar()->value()});
  }
  // The places have to be noted before this point, because filling deletes the old items.
  fillLayers();
  fillLinetypes();
  fillTextStyles();
  fillDimStyles();
  for (const Place& place : places) {
    // The selection is put back by the program, not chosen by the user, so those listening to the
    // table are not told.
    const QSignalBlocker quiet(place.table);
    if (!place.selected.isEmpty()) {
      // The same record again: its exact name (another record may differ in case only
      // where the database tells letters apart that Qt folds).
      auto found =
          place.table->findItems(place.selected, Qt::MatchExactly | Qt::MatchCaseSensitive);
      for (QTableWidgetItem* item : found) {
        // findItems looks in every column. A layer called Continuous would also match the linetype
        // cells of other layers, so hits outside the name column are passed over.
        if (item->column() != 0) continue;
        place.table->setCurrentCell(item->row(), 0);
        break;
      }
    }
    // Comes after setCurrentCell, which may scroll to bring the row into view. The scroll bar
    // limits the value to its range if the table has become shorter.
    place.table->verticalScrollBar()->setValue(place.scroll);
  }
}

// Takes the widest of the four tables, so changing tabs asks for no other width. Columns of 600, a
// frame of 1 and a scroll bar of 14 make 616; a style frame of 2 then brings the result to 616 + 4
// + 4 = 624.
int CKtRecordBrowser::preferredWidth() const {
  int widest = m_tables->tabBar()->sizeHint().width();
  for (QTableWidget* t : {m_layers, m_linetypes, m_textStyles, m_dimStyles}) {
    int columns = 0;
    for (int c = 0; c < t->columnCount(); ++c) columns += t->columnWidth(c);
    widest = std::max(widest, columns + 2 * t->frameWidth() +
                                  t->verticalScrollBar()->sizeHint().width());
  }
  // The tab page's own frame around the table.
  return widest + 2 * m_tables->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4;
}

// A table can have a current cell while nothing is selected, so both are checked. An empty string
// means that no layer is selected.
QString CKtRecordBrowser::selectedLayer() const {
  QTableWidgetItem* item = m_layers->currentItem() ? m_layers->item(m_layers->currentRow(), 0)
                                                   : nullptr;
  return item && !m_layers->selectedItems().isEmpty() ? item->text() : QString();
}

// Ids are compared, not names, to find the current layer for the bold row. The On column turns
// isOff round, so Yes means that the layer is visible in that respect.
void CKtRecordBrowser::fillLayers() {
  OdDbDatabase* db = m_doc->database();
  OdDbObjectId current = db->getCLAYER();
  std::vector<Row> rows;
  eachRecord(db->getLayerTableId(), [&](const OdDbObjectId& id) {
    OdDbLayerTableRecordPtr l = OdDbLayerTableRecord::cast(id.openObject());
    // An entry that does not open as a layer record is left out instead of giving an empty row.
    if (l.isNull()) return;
    rows.push_back({{CKtString(l->getName()).toQString(), yesNo(!l->isOff()),
                     yesNo(l->isFrozen()), yesNo(l->isLocked()), yesNo(l->isPlottable()),
                     CKtUtils::ColorText(l->color()).toQString(),
                     CKtString(l->linetypeName()).toQString(), lineWeightText(l->lineWeight())},
                    id == current, 5, swatch(l->color())});
  });
  fill(m_layers, rows);
}

// The row in bold is the linetype held in CELTYPE. These rows set no swatch column, so they carry
// no icon.
void CKtRecordBrowser::fillLinetypes() {
  OdDbDatabase* db = m_doc->database();
  OdDbObjectId current = db->getCELTYPE();
  std::vector<Row> rows;
  eachRecord(db->getLinetypeTableId(), [&](const OdDbObjectId& id) {
    OdDbLinetypeTableRecordPtr lt = OdDbLinetypeTableRecord::cast(id.openObject());
    if (lt.isNull()) return;
    Row row;
    row.cells =
        QStringList{CKtString(lt->getName()).toQString(), CKtString(lt->comments()).toQString(),
                    QString::number(lt->numDashes()), num(lt->patternLength())};
    row.current = id == current;
    rows.push_back(row);
  });
  fill(m_linetypes, rows);
}

// The obliquing angle is held in radians and shown in degrees: 0.2618 appears as 15. Whether a
// style is annotative is asked by its id, not read from the opened record.
void CKtRecordBrowser::fillTextStyles() {
  OdDbDatabase* db = m_doc->database();
  OdDbObjectId current = db->getTEXTSTYLE();
  std::vector<Row> rows;
  eachRecord(db->getTextStyleTableId(), [&](const OdDbObjectId& id) {
    OdDbTextStyleTableRecordPtr s = OdDbTextStyleTableRecord::cast(id.openObject());
    // Shape-file entries are not text styles a user picks.
    if (s.isNull() || s->isShapeFile()) return;
    Row row;
    row.cells = QStringList{CKtString(s->getName()).toQString(),
                            CKtString(s->fileName()).toQString(),
                            CKtString(s->bigFontFileName()).toQString(),
                            num(s->textSize()),
                            num(s->xScale()),
                            num(qRadiansToDegrees(s->obliquingAngle())),
                            yesNo(s->isBackwards()),
                            yesNo(s->isUpsideDown()),
                            yesNo(s->isVertical()),
                            yesNo(CKtObjectAnnotationContext::IsAnnotative(id))};
    row.current = id == current;
    rows.push_back(row);
  });
  fill(m_textStyles, rows);
}

// dimtxsty holds the id of a text style, so recordName turns it into a name for the cell. The
// decimals are a whole number and are printed without num.
void CKtRecordBrowser::fillDimStyles() {
  OdDbDatabase* db = m_doc->database();
  OdDbObjectId current = db->getDIMSTYLE();
  std::vector<Row> rows;
  eachRecord(db->getDimStyleTableId(), [&](const OdDbObjectId& id) {
    OdDbDimStyleTableRecordPtr d = OdDbDimStyleTableRecord::cast(id.openObject());
    if (d.isNull()) return;
    Row row;
    row.cells = QStringList{CKtString(d->getName()).toQString(),
                            yesNo(CKtObjectAnnotationContext::IsAnnotative(id)),
                            recordName(d->dimtxsty()),
                            num(d->dimtxt()),
                            num(d->dimasz()),
                            num(d->dimscale()),
                            num(d->dimexe()),
                            num(d->dimexo()),
                            num(d->dimgap()),
                            QString::number(d->dimdec())};
    row.current = id == current;
    rows.push_back(row);
  });
  fill(m_dimStyles, rows);
}
