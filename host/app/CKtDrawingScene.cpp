// The drawing view's display list: type names, the grid index, extents and counts.
#include "app/CKtDrawingScene.h"

#include <QCoreApplication>

#include <algorithm>
#include <cmath>

// Keeps the lookup side of a scene: type names as small numbers, the thinned lists for blocks
// drawn small, and a uniform grid that finds the prims in a rectangle. The prims and their bounds
// must be in place before buildIndex(), and it must run again when they change, because query()
// trusts the stored indexes and the size of m_seen. Prims that span many cells stay out of the
// grid in m_large, which query() tests one by one. The counts and the text about skipped entities
// come straight from the public maps.
uint8_t CKtDrawingScene::typeIndex(const QString& dxfName) {
  for (std::size_t i = 0; i < m_typeNames.size(); ++i) {
    if (m_typeNames[i] == dxfName) return static_cast<uint8_t>(i);
  }
  // Valid indexes end at 254; 255 is shared by all further types and has no entry in m_typeNames.
  if (m_typeNames.size() >= 255) return 255;
  m_typeNames.push_back(dxfName);
  return static_cast<uint8_t>(m_typeNames.size() - 1);
}

QRectF CKtDrawingScene::join(const QRectF& a, const QRectF& b) {
  return QRectF(QPointF(std::min(a.left(), b.left()), std::min(a.top(), b.top())),
                QPointF(std::max(a.right(), b.right()), std::max(a.bottom(), b.bottom())));
}

QRectF CKtDrawingScene::extents() const {
  QRectF r;
  bool first = true;
  for (const Prim& p : top.prims) {
    // A layer that is merely off still counts, and so does a prim whose layer index is out of
    // range.
    if (p.layer >= 0 && p.layer < static_cast<int>(layers.size()) && layers[p.layer].frozen) {
      continue;
    }
    // The first bounds replace r instead of being joined to it, else the empty start rectangle
    // would pull the origin into the extents.
    r = first ? p.bounds : join(r, p.bounds);
    first = false;
  }
  return r;
}

namespace {

void buildCoarse(CKtDrawingScene::Block& b) {
  b.coarse.clear();
  const int n = CKtDrawingScene::kCoarseCells;
  double side = std::max(b.bounds.width(), b.bounds.height());
  if (side <= 0 || b.prims.size() <= static_cast<std::size_t>(n)) return;  // all are few
  double cell = side / n;
  std::vector<bool> taken(static_cast<std::size_t>(n) * n, false);
  for (uint32_t i = 0; i < b.prims.size(); ++i) {
    const QRectF& r = b.prims[i].bounds;
    // For a block 320 units wide a cell is 10: a prim 12 long is kept in any case, of those up to
    // 10 only the first in each cell.
    if (std::max(r.width(), r.height()) > cell) {
      b.coarse.push_back(i);
      continue;
    }
    // A centre on the right edge gives 320 / 10 = 32, which the clamp brings back to the last
    // cell, 31.
    int c = std::clamp(static_cast<int>((r.center().x() - b.bounds.left()) / cell), 0, n - 1);
    int w = std::clamp(static_cast<int>((r.center().y() - b.bounds.top()) / cell), 0, n - 1);
    std::size_t at = static_cast<std::size_t>(w) * n + c;
    if (!taken[at]) {
      taken[at] = true;
      b.coarse.push_back(i);
    }
  }
}

}  // namespace

void CKtDrawingScene::buildIndex() {
  for (Block& b : blocks) buildCoarse(b);
  m_cells.clear();
  m_large.clear();
  m_seen.assign(top.prims.size(), 0);
  m_stamp = 0;
  QRectF all = top.bounds;
  if (top.prims.empty()) {
    // Zero columns tell query() that there is no grid to search.
    m_columns = m_rows = 0;
    return;
  }
  // About four prims a cell, at most 1024 cells a side.
  double area = std::max(all.width() * all.height(), 1e-12);
  double cells = std::max(1.0, static_cast<double>(top.prims.size()) / 4.0);
  // 400 prims over 100 by 100 units give 100 cells of side 10. For a flat layout, 1000 by 0, the
  // area says nothing useful and the second term sets the side, about 0.98.
  m_cell = std::max(std::sqrt(area / cells), std::max(all.width(), all.height()) / 1024.0);
  if (m_cell <= 0.0) m_cell = 1.0;
  m_origin = all.topLeft();
  // The extra column takes what lies exactly on the right edge: 100 / 10 is column 10, the
  // eleventh.
  m_columns = std::max(1, static_cast<int>(std::ceil(all.width() / m_cell)) + 1);
  m_rows = std::max(1, static_cast<int>(std::ceil(all.height() / m_cell)) + 1);
  m_cells.resize(static_cast<std::size_t>(m_columns) * m_rows);
  for (uint32_t i = 0; i < top.prims.size(); ++i) {
    const QRectF& b = top.prims[i].bounds;
    int c0 = static_cast<int>((b.left() - m_origin.x()) / m_cell);
    int c1 = static_cast<int>((b.right() - m_origin.x()) / m_cell);
    int r0 = static_cast<int>((b.top() - m_origin.y()) / m_cell);
    int r1 = static_cast<int>((b.bottom() - m_origin.y()) / m_cell);
    c0 = std::clamp(c0, 0, m_columns - 1);
    c1 = std::clamp(c1, 0, m_columns - 1);
    r0 = std::clamp(r0, 0, m_rows - 1);
    r1 = std::clamp(r1, 0, m_rows - 1);
    // A prim over 4 by 4 cells is still entered in each; one over 5 by 4 goes to m_large once,
    // which bounds the entries a prim can cost.
    if ((c1 - c0 + 1) * (r1 - r0 + 1) > 16) {
      m_large.push_back(i);
      continue;
    }
    for (int r = r0; r <= r1; ++r) {
      for (int c = c0; c <= c1; ++c) m_cells[cellAt(c, r)].push_back(i);
    }
  }
}

void CKtDrawingScene::query(const QRectF& area, std::vector<uint32_t>& out) const {
  out.clear();
  if (m_columns == 0) return;
  // A new stamp makes all marks in m_seen stale without clearing them. When the counter wraps to
  // 0, old marks could match again, so they are wiped and counting restarts at 1. Although const,
  // this method writes shared state, so queries on one scene must not overlap.
  if (++m_stamp == 0) {
    std::fill(m_seen.begin(), m_seen.end(), 0);
    m_stamp = 1;
  }
  // Bounds of a point or a straight horizontal line have no area: compare edges.
  auto meets = [&](const QRectF& b) {
    return b.right() >= area.left() && b.left() <= area.right() && b.bottom() >= area.top() &&
           b.top() <= area.bottom();
  };
  for (uint32_t i : m_large) {
    if (meets(top.prims[i].bounds)) out.push_back(i);
  }
  // An area outside the grid is clamped to border cells; meets() then drops the prims there that
  // it does not touch.
  int c0 = std::clamp(static_cast<int>(std::floor((area.left() - m_origin.x()) / m_cell)), 0,
                      m_columns - 1);
  int c1 = std::clamp(static_cast<int>(std::floor((area.right() - m_origin.x()) / m_cell)), 0,
                      m_columns - 1);
  int r0 = std::clamp(static_cast<int>(std::floor((area.top() - m_origin.y()) / m_cell)), 0,
                      m_rows - 1);
  int r1 = std::clamp(static_cast<int>(std::floor((area.bottom() - m_origin.y()) / m_cell)), 0,
                      m_rows - 1);
  for (int r = r0; r <= r1; ++r) {
    for (int c = c0; c <= c1; ++c) {
      for (uint32_t i : m_cells[cellAt(c, r)]) {
        if (m_seen[i] == m_stamp) continue;
        // Marked before the test, so a prim listed in several cells is compared and reported at
        // most once.
        m_seen[i] = m_stamp;
        if (meets(top.prims[i].bounds)) out.push_back(i);
      }
    }
  }
  // Cells and m_large yield prims in mixed order; sorting the indexes restores the order of
  // top.prims.
  std::sort(out.begin(), out.end());
}

int CKtDrawingScene::drawnCount() const {
  int n = 0;
  for (const auto& e : drawn) n += e.second;
  return n;
}

int CKtDrawingScene::skippedCount() const {
  int n = 0;
  for (const auto& e : skipped) n += e.second;
  return n;
}

QString CKtDrawingScene::skippedText() const {
  QStringList said;
  if (int n = skippedCount(); n > 0) {
    QStringList parts;
    for (const auto& e : skipped) parts << QStringLiteral("%1 %2").arg(e.second).arg(e.first);
    // The count n fills %n and selects the plural form; arg() then puts the list per type in place
    // of %1.
    said << QCoreApplication::translate("CKtDrawingScene", "%n entities not shown: %1", nullptr, n)
                .arg(parts.join(QStringLiteral(", ")));
  }
  if (top.nesting > kMaxNesting) {
    said << QCoreApplication::translate("CKtDrawingScene",
                                        "blocks nested %1 deep are shown to level %2")
                .arg(top.nesting)
                .arg(kMaxNesting);
  }
  return said.join(QStringLiteral("; "));
}
