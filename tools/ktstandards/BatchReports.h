// The reports of a batch run: text for people, json for programs, html to browse.
#pragma once

#include <QByteArray>
#include <QVector>

#include "BatchOptions.h"
#include "BatchResult.h"

namespace kt::batch {

QByteArray renderText(const QVector<DrawingResult>& results, const BatchOptions& options);
QByteArray renderJson(const QVector<DrawingResult>& results, const BatchOptions& options);
QByteArray renderHtml(const QVector<DrawingResult>& results, const BatchOptions& options);
/// JUnit XML: a test suite per drawing, a failing test case per violation left (a passing
/// one for a drawing without), an erroring one for a drawing that could not be checked.
QByteArray renderJunit(const QVector<DrawingResult>& results, const BatchOptions& options);
/// SARIF 2.1.0: a rule per category and problem, a result per violation left.
QByteArray renderSarif(const QVector<DrawingResult>& results, const BatchOptions& options);

QByteArray renderReport(const QVector<DrawingResult>& results, const BatchOptions& options);

/// The counts over all drawings of a run.
struct Totals {
  explicit Totals(const QVector<DrawingResult>& results);
  int violations = 0, fixed = 0, ignored = 0, left = 0, allowed = 0, baselined = 0;
  /// Drawings that could not be checked (--keep-going).
  int errors = 0;
};

/// The run's root as the report states it: seen from the report's folder (standard output:
/// the current folder); "." when it is that folder.
QString statedRoot(const BatchOptions& options);

/// "3 violations", "1 violation".
QString counted(int n, const char* singular, const char* plural);

/// "NAME from FILE": a candidate and the standards file it comes from.
QString fromFile(const Candidate& c);

/// What the text report says after a violation: recommendation, fix or ignore state.
QString violationNote(const Violation& v, const BatchOptions& options);

}  // namespace kt::batch
