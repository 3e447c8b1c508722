// Reading a json report of ktstandards back: for baselines and for merging sharded runs.
#pragma once

#include <QString>
#include <QVector>

#include "BatchResult.h"

namespace kt::batch {

/// A run as its json report tells it.
struct RunReport {
  /// Their paths as this run names files (ReportPaths::named).
  QVector<DrawingResult> drawings;
  /// The folder the report's paths are relative to (absolute); for a report from before
  /// roots, the current folder, as its paths are.
  QString root;
  /// Which part of a sharded run it is (its inputs as this run names files); none when the
  /// run was not cut.
  ShardInfo shard;
  bool fix = false;            // the report of a fix (its drawings have an output)
  bool allCandidates = false;  // written with --candidates all
};

/// Reads a report written by --format json (either candidate layout). Fails naming the file
/// (and the line, for text that is not json) when it cannot be read or is not such a report.
Result<RunReport> readJsonReport(const QString& path);

}  // namespace kt::batch
