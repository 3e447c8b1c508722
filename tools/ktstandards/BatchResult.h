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
  /// How many candidates the plug-in offers.
  int candidateCount = 0;
  /// The plug-in's recommended candidate; its name is empty when there is none.
  Candidate recommended;
  /// Every candidate, in the plug-in's order: only with --candidates all.
  QVector<Candidate> candidates;
  /// The index of `recommended` in `candidates` (-1: none, or no list).
  int recommendedIndex = -1;
  /// The translation rule that chose `chosen` ("WALL* = A-WALL") and where it is written
  /// ("office.ini:12"); both empty when no rule matched.
  QString rule;
  QString ruleWhere;
  /// The candidate a fix applies: the rule's, else the recommended one; name empty: none.
  Candidate chosen;
  /// The properties that differ from `chosen`.
  QVector<Difference> differences;
  /// True when the fix applied `chosen`.
  bool applied = false;
  bool fixed = false;
  /// True for a violation the check of the fixed drawing found that the first pass did not.
  bool appearedAfterFix = false;
};

struct DrawingResult {
  QString drawing;        // as given on the command line
  QStringList standards;  // the standards files the pass used, for the report
  /// Why the drawing could not be checked or fixed; non-empty means exit status 2.
  QStringList errors;
  /// The translation rules (where they are written) whose standards record one of the
  /// drawing's standards files has: a rule that no drawing of the run finds is a fault of
  /// the check file.
  QStringList rulesFound;
  /// Lines the host's message log received while the drawing was worked on.
  QStringList log;
  QVector<Violation> violations;
  /// Names a naming rule allows that would otherwise be name violations.
  int allowed = 0;
  /// Violations left out because the baseline lists them (set by the parent).
  int baselined = 0;
  /// True when a folder or a pattern brought the drawing in (set by the parent).
  bool broughtIn = false;
  QString output;      // fix: where the fixed drawing goes, for the report
  QString tempOutput;  // fix: the finished file waiting to be renamed over `output`
  QString saveTarget;  // fix: the file `tempOutput` replaces (`output`, links followed)
  /// fix in place: the drawing as it was read (kt::save::FileIdentity::text()); it must be
  /// so still when `tempOutput` replaces it.
  QString readIdentity;

  int count() const { return violations.size(); }
  int fixedCount() const;
  int ignoredCount() const;
  /// Violations that are neither fixed nor ignored.
  int leftCount() const;
  /// "error" when it could not be checked, "violations" when some are left, else "passed".
  QString status() const;
};

/// The bytes a worker process hands its parent (Qt's data stream: cheap to write and read).
QByteArray serialize(const DrawingResult& result);
/// False when the bytes are not a whole result.
bool deserialize(const QByteArray& bytes, DrawingResult& result);

}  // namespace kt::batch
