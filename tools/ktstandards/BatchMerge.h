// ktstandards merge: the json reports of the parts of a sharded run joined into the report
// that one run would have written.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "BatchResult.h"
#include "Result.h"

namespace kt::batch {

/// What the parts of a run add up to.
struct MergedRun {
  /// By sorted path, named as this run names files.
  QVector<DrawingResult> drawings;
  /// The first part's root (absolute): the joined report's paths are from it.
  QString root;
  bool fix = false;
  bool allCandidates = false;
  /// The whole run (part 1 of 1) when the parts were shards; none otherwise.
  ShardInfo shard;
  /// One line per part the reports lack ("part 2 of 3 is missing: ..."); its drawings are
  /// rows that were not checked, so that the joined report has the status one run would
  /// have had (2).
  QStringList missing;
};

/// Reads and joins the reports. Fails, naming the files, when one cannot be read, a report
/// is given twice, two reports are the same part, the parts are of different runs (another
/// number of parts or other inputs) or a drawing is in two of them.
Result<MergedRun> mergeReports(const QStringList& paths);

}  // namespace kt::batch
