// One drawing's share of a report, rendered once and joined with the other drawings' by the
// report of the run, and what reports count of a drawing's violations.
#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

#include "BatchOptions.h"
#include "BatchResult.h"

namespace kt::batch {

/// A violation's category by its stable key ("layers"), which has no spaces and is the same
/// in every language.
QString categoryIdOf(const Violation& v);
/// The rule a SARIF report files a violation under: its category and problem ("layers/name").
QString ruleIdOf(const Violation& v);

/// What reports count of the result's violations: its `unread` tally when they were not
/// read back, else counted from them.
Tally tallyOf(const DrawingResult& result);

/// The part of `shown` (a result whose paths are as reports give them) in `options`' format:
/// the one it carries, else rendered now.
ReportPart partOf(const DrawingResult& shown, const BatchOptions& options);
/// The part of `shown` in `options`' format, rendered now.
ReportPart renderPart(const DrawingResult& shown, const BatchOptions& options);

/// The text of `part` with the run's values in its gaps: `place` for the drawing's number,
/// `result`'s fields set by the run, `ruleIndex(k)` for the drawing's k-th rule.
QByteArray filled(const ReportPart& part, const DrawingResult& result, int place,
                  const std::function<int(int)>& ruleIndex = {});

/// A part written as text in pieces, with gaps between them.
class PartText {
 public:
  explicit PartText(Format format) { m_part.format = static_cast<int>(format); }
  PartText& operator+=(const QString& text) {
    m_pending += text;
    return *this;
  }
  void gap(Gap::Kind kind, int arg = 0) {
    flush();
    m_part.gaps.append(Gap{m_part.text.size(), kind, arg});
  }
  ReportPart take() {
    flush();
    return std::move(m_part);
  }

 private:
  void flush() {
    m_part.text += m_pending.toUtf8();
    m_pending.clear();
  }
  ReportPart m_part;
  QString m_pending;
};

// The parts of each format, in the file of its report.
ReportPart textPart(const DrawingResult& shown, const BatchOptions& options);
ReportPart jsonPart(const DrawingResult& shown, const BatchOptions& options);
ReportPart htmlPart(const DrawingResult& shown, const BatchOptions& options);
ReportPart junitPart(const DrawingResult& shown, const BatchOptions& options);
ReportPart sarifPart(const DrawingResult& shown, const BatchOptions& options);

}  // namespace kt::batch
