// Joining the parts of a sharded run, refusing what does not add up to one run.
#include "BatchMerge.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <algorithm>

#include "BatchJsonReader.h"
#include "BatchOptions.h"
#include "BatchReports.h"

namespace kt::batch {

namespace {

// Joins the json reports of a sharded run into one result. Reports are read one by one and checked
// against the first that could be read; contradictions are collected, and a single one makes the
// merge fail. Only then are the drawings joined, parts nobody supplied filled in as unchecked
// drawings, and everything sorted by path. Files are compared by canonical path where they exist,
// so different spellings or links to one file count as the same.
QString fileKey(const QString& path) {
  const QFileInfo info(path);
  return info.exists() ? info.canonicalFilePath() : info.absoluteFilePath();
}

// "a.dxf, b.dxf and 3 more".
QString someOf(const QStringList& names) {
  // Five names give the first three "and 2 more"; three or fewer are listed in full without a
  // tail.
  const int shown = std::min<int>(names.size(), 3);
  QString out = names.mid(0, shown).join(QStringLiteral(", "));
  if (names.size() > shown) out += QStringLiteral(" and %1 more").arg(names.size() - shown);
  return out;
}

}  // namespace

// Faults don't stop the loop, so one call names every problem it can find. Parts that are merely
// absent are no fault: they go into run.missing and the merge succeeds.
Result<MergedRun> mergeReports(const QStringList& paths) {
  MergedRun run;
  Faults faults;
  QHash<QString, QString> files;      // the reports by their file
  QHash<int, QString> parts;          // the shards by their part
  QHash<QString, QString> drawingIn;  // the drawings by the report that has them
  QString firstPath;
  QVector<RunReport> reports;
  for (const QString& path : paths) {
    const QString key = fileKey(path);
    if (files.contains(key)) {
      faults.add(QStringLiteral("%1 is given twice (also as %2)").arg(path, files.value(key)));
      continue;
    }
    // Entered before reading, so a file that cannot be read is reported as such once, and a second
    // mention only as a repeat.
    files.insert(key, path);
    Result<RunReport> part = readJsonReport(path);
    if (!part) {
      for (const QString& e : part.errors()) faults.add(e);
      continue;
    }
    reports.append(std::move(*part));
    // Appending may move the vector's elements, so this reference and the pointer to the first
    // report are taken anew in each round.
    const RunReport& r = reports.last();
    if (reports.size() == 1) {
      // The first report that could be read, which need not be the first path given. The later
      // ones are measured against it, and the merged run takes its root.
      firstPath = path;
      run.root = r.root;
    }
    // The inputs must agree in order as well as content, because the range of a part is worked out
    // from positions in that list.
    const RunReport* first = &reports.first();
    // Parts of one run: as many of them, cut from the same drawings.
    if (r.shard.none() != first->shard.none() ||
        (!r.shard.none() && (r.shard.parts != first->shard.parts ||
                             r.shard.inputs != first->shard.inputs))) {
      faults.add(QStringLiteral("%1 and %2 are not parts of one run (%3 and %4)")
                     .arg(firstPath, path,
                          first->shard.none()
                              ? QStringLiteral("a whole run")
                              : QStringLiteral("part %1 of %2 of %3")
                                    .arg(first->shard.part)
                                    .arg(first->shard.parts)
                                    .arg(counted(first->shard.inputs.size(), "drawing",
                                                 "drawings")),
                          r.shard.none() ? QStringLiteral("a whole run")
                                         : QStringLiteral("part %1 of %2 of %3")
                                               .arg(r.shard.part)
                                               .arg(r.shard.parts)
                                               .arg(counted(r.shard.inputs.size(), "drawing",
                                                            "drawings"))));
      // Skips the bookkeeping below, so an unrelated report doesn't cause further faults about
      // parts or drawings.
      continue;
    }
    if (!r.shard.none()) {
      if (parts.contains(r.shard.part)) {
        faults.add(QStringLiteral("%1 and %2 are both part %3 of %4")
                       .arg(parts.value(r.shard.part), path)
                       .arg(r.shard.part)
                       .arg(r.shard.parts));
        continue;
      }
      parts.insert(r.shard.part, path);
    }
    for (const DrawingResult& d : r.drawings) {
      const QString key = fileKey(d.drawing);
      auto other = drawingIn.constFind(key);
      if (other != drawingIn.constEnd()) {
        faults.add(QStringLiteral("%1 is in %2 and in %3").arg(d.drawing, *other, path));
      }
      // Replaces the earlier entry, so a drawing in reports A, B and C is reported for A and B,
      // then for B and C.
      drawingIn.insert(key, path);
    }
    run.fix = run.fix || r.fix;
    run.allCandidates = run.allCandidates || r.allCandidates;
  }
  // Past this point the reports agree on their shard data, and no part or drawing occurs twice.
  if (faults.any()) return Failure(faults.result().errors());
  for (RunReport& r : reports) run.drawings += r.drawings;
  // Reports of whole runs have no list of parts, so nothing can be found missing among them.
  if (!reports.isEmpty() && !reports.first().shard.none()) {
    const ShardInfo& shard = reports.first().shard;
    // The result counts as part 1 of 1 over all inputs, since the gaps are filled below.
    run.shard = ShardInfo{1, 1, shard.inputs};
    for (int k = 1; k <= shard.parts; ++k) {
      if (parts.contains(k)) continue;
      // The range excludes its end: from 4 and to 6 mean the inputs at 4 and 5. It is empty when
      // from equals to, and the message then says the part had no drawing.
      const auto [from, to] = shardRange(shard.inputs.size(), k, shard.parts);
      const QStringList lost = shard.inputs.mid(from, to - from);
      run.missing << QStringLiteral("part %1 of %2 is missing: %3")
                         .arg(k)
                         .arg(shard.parts)
                         .arg(lost.isEmpty() ? QStringLiteral("it had no drawing")
                                             : counted(lost.size(), "drawing", "drawings") +
                                                   QStringLiteral(" not checked (") +
                                                   someOf(lost) + QLatin1Char(')'));
      for (const QString& d : lost) {
        // Each lost drawing gets a result with an error, so reports list it as not checked instead
        // of leaving it out.
        DrawingResult missing;
        missing.drawing = d;
        missing.errors << QStringLiteral("%1: not checked: part %2 of %3, which checks it, is "
                                         "not among the reports merged")
                              .arg(d)
                              .arg(k)
                              .arg(shard.parts);
        run.drawings.append(missing);
      }
    }
  }
  // One run reports its drawings by sorted path when it is cut in shards.
  std::stable_sort(run.drawings.begin(), run.drawings.end(),
                   [](const DrawingResult& a, const DrawingResult& b) {
                     // Compares by character code, so upper case comes before lower case: B.dxf
                     // stands before a.dxf.
                     return a.drawing < b.drawing;
                   });
  return run;
}

}  // namespace kt::batch
