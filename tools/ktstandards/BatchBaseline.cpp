// Reading a baseline and leaving out of the results what it accepts.
#include "BatchBaseline.h"

#include "BatchJsonReader.h"
#include "BatchReports.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace kt::batch {

QString Baseline::keyOf(const QString& drawing, const QString& category, const Violation& v) {
  return drawing + QLatin1Char('\n') + category + QLatin1Char('\n') + v.name +
         QLatin1Char('\n') + v.problem;
}

QString Baseline::fileOf(const QString& drawing) {
  return QDir::cleanPath(QFileInfo(drawing).absoluteFilePath());
}

namespace {

// The category as a baseline knows it: "k" and its key, or "n" and its name for a violation
// of a report written before categories had keys.
QString categoryOf(const Violation& v) {
  return v.categoryKey.isEmpty() ? QStringLiteral("n") + v.category
                                 : QStringLiteral("k") + v.categoryKey;
}

}  // namespace

Result<> Baseline::read(const QString& path) {
  Result<RunReport> report = readJsonReport(path);
  if (!report) return Failure(QStringLiteral("baseline ") + report.errors().join(QLatin1Char(' ')));
  m_path = path;
  m_root = report->root;
  // By the drawing's file, so that it matches however the run names the drawing.
  for (const DrawingResult& r : report->drawings) {
    const QString file = fileOf(r.drawing);
    m_drawings.insert(file);
    for (const Violation& v : r.violations) {
      if (!v.fixed) m_known.insert(keyOf(file, categoryOf(v), v));
    }
  }
  m_read = true;
  return {};
}

QStringList Baseline::apply(QVector<DrawingResult>& results) const {
  if (!m_read) return {};
  int found = 0, accepted = 0;
  bool anyDrawing = false;
  for (DrawingResult& r : results) {
    // The cache reads the violations back for a run with a baseline.
    Q_ASSERT(r.unread.none());
    const QString file = fileOf(r.drawing);
    anyDrawing = anyDrawing || m_drawings.contains(file);
    found += r.count();
    // In place: most violations stay, and a drawing may have thousands.
    auto known = [&](const Violation& v) {
      return !v.fixed && (m_known.contains(keyOf(file, categoryOf(v), v)) ||
                          m_known.contains(keyOf(file, QStringLiteral("n") + v.category, v)));
    };
    auto end = std::remove_if(r.violations.begin(), r.violations.end(), known);
    const int n = static_cast<int>(r.violations.end() - end);
    r.baselined += n;
    accepted += n;
    r.violations.erase(end, r.violations.end());
    // What the reports had of the drawing is of the violations it had.
    if (n > 0) r.parts.clear();
  }
  if (accepted > 0 || found == 0 || m_known.isEmpty()) return {};
  // A baseline that accepts nothing of what was found is most likely one of another place.
  QString note = QStringLiteral("baseline %1 accepts none of the %2 found")
                     .arg(m_path, counted(found, "violation", "violations"));
  if (!anyDrawing) {
    note += QStringLiteral(": none of its %1 is among this run's (its paths are relative to %2)")
                .arg(counted(m_drawings.size(), "drawing", "drawings"), m_root);
  }
  return {note};
}

}  // namespace kt::batch
