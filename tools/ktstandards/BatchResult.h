// What checking (and fixing) one drawing gave, as plain values that travel between processes.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace kt::batch {

/// One property whose value differs from the recommended candidate's.
struct Difference {
  QString property;
  QString current;
  QString standard;
};

/// One record of a standards file offered as the replacement.
struct Candidate {
  QString name;
  QString standardsFile;
};

struct Violation {
  QString category;    // the plug-in's name: "Layers"
  QString objectType;  // "Layer"
  QString name;
  QString handle;
  QString problem;  // "name", "properties" (or "other" for a message of neither kind)
  QString message;
  bool ignored = false;
  QString ignoredBy;
  QVector<Candidate> candidates;
  int recommended = -1;
  QVector<Difference> differences;
  /// The candidate the fix applied (-1: none was applied).
  int appliedFix = -1;
  bool fixed = false;
  /// True for a violation the check of the fixed drawing found that the first pass did not.
  bool appearedAfterFix = false;
};

struct DrawingResult {
  QString drawing;        // as given on the command line
  QStringList standards;  // the standards files the pass used, for the report
  /// Why the drawing could not be checked or fixed; non-empty means exit status 2.
  QStringList errors;
  /// Lines the host's message log received while the drawing was worked on.
  QStringList log;
  QVector<Violation> violations;
  QString output;      // fix: where the fixed drawing goes, for the report
  QString tempOutput;  // fix: the finished file waiting to be renamed over `output`

  int count() const { return violations.size(); }
  int fixedCount() const;
  int ignoredCount() const;
  /// Violations that are neither fixed nor ignored.
  int leftCount() const;
};

/// The bytes a worker process hands its parent (Qt's data stream: cheap to write and read).
QByteArray serialize(const DrawingResult& result);
/// False when the bytes are not a whole result.
bool deserialize(const QByteArray& bytes, DrawingResult& result);

}  // namespace kt::batch
