// Reading a baseline and leaving out of the results what it accepts.
#include "BatchBaseline.h"

#include "BatchJsonReader.h"

#include <algorithm>

namespace kt::batch {

QString Baseline::keyOf(const QString& drawing, const QString& category, const Violation& v) {
  return drawing + QLatin1Char('\n') + category + QLatin1Char('\n') + v.name +
         QLatin1Char('\n') + v.problem;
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
  for (const DrawingResult& r : report->drawings) {
    for (const Violation& v : r.violations) {
      if (!v.fixed) m_known.insert(keyOf(r.drawing, categoryOf(v), v));
    }
  }
  m_read = true;
  return {};
}

void Baseline::apply(QVector<DrawingResult>& results) const {
  if (!m_read) return;
  for (DrawingResult& r : results) {
    // In place: most violations stay, and a drawing may have thousands.
    auto known = [&](const Violation& v) {
      return !v.fixed && (m_known.contains(keyOf(r.drawing, categoryOf(v), v)) ||
                          m_known.contains(keyOf(r.drawing, QStringLiteral("n") + v.category, v)));
    };
    auto end = std::remove_if(r.violations.begin(), r.violations.end(), known);
    r.baselined += static_cast<int>(r.violations.end() - end);
    r.violations.erase(end, r.violations.end());
  }
}

}  // namespace kt::batch
