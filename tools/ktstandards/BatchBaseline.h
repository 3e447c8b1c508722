// A baseline: the violations of an earlier run that a pipeline accepts for now.
#pragma once

#include <QSet>
#include <QString>
#include <QVector>

#include "BatchResult.h"

namespace kt::batch {

/// The violations a json report lists as not fixed, each known by its drawing (the path as
/// reported), category (by its key; by its name in reports from before keys), record name
/// and problem.
class Baseline {
 public:
  /// Reads a json report; fails when it is not one.
  Result<> read(const QString& path);
  /// Takes the violations the baseline lists out of the results (counted in `baselined`).
  /// Does nothing without a baseline.
  void apply(QVector<DrawingResult>& results) const;

 private:
  static QString keyOf(const QString& drawing, const QString& category, const Violation& v);
  QSet<QString> m_known;
  bool m_read = false;
};

}  // namespace kt::batch
