// A baseline: the violations of an earlier run that a pipeline accepts for now.
#pragma once

#include <QSet>
#include <QString>
#include <QVector>

#include "BatchResult.h"

namespace kt::batch {

/// The violations a json report lists as not fixed, each known by its drawing's file (its
/// path from the report's root, so that it matches however the run was started), category
/// (by its key; by its name in reports from before keys), record name and problem.
class Baseline {
 public:
  /// Reads a json report; fails when it is not one.
  Result<> read(const QString& path);
  /// Takes the violations the baseline lists out of the results (counted in `baselined`),
  /// their paths as the run names files. Returns a note when the baseline accepts none of
  /// the violations found (and says so when it names none of the run's drawings). Does
  /// nothing without a baseline.
  QStringList apply(QVector<DrawingResult>& results) const;

 private:
  static QString keyOf(const QString& drawing, const QString& category, const Violation& v);
  /// The drawing's file, absolute.
  static QString fileOf(const QString& drawing);
  QString m_path;
  QString m_root;
  QSet<QString> m_drawings;
  QSet<QString> m_known;
  bool m_read = false;
};

}  // namespace kt::batch
