// The text and json reports.
#include "BatchReports.h"
#include "kt_version.h"

#include <cstdio>

#include "JsonText.h"

namespace kt::batch {

// Renders the results of a run as text or json and passes the other formats on to their own
// renderers. renderReport chooses by options.format; the text and json renderers walk the drawings
// and their violations and close with a Totals summed over all drawings. violationNote words the
// outcome of one violation for the text report. The keys written by renderJson are those
// readJsonReport looks up, so the two have to change together.
Totals::Totals(const QVector<DrawingResult>& results) {
  for (const DrawingResult& r : results) {
    violations += r.count();
    fixed += r.fixedCount();
    ignored += r.ignoredCount();
    left += r.leftCount();
    allowed += r.allowed;
    baselined += r.baselined;
    // Counts drawings that could not be checked, not messages: a drawing with three errors adds 1.
    errors += r.errors.isEmpty() ? 0 : 1;
  }
}

QString counted(int n, const char* singular, const char* plural) {
  return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? singular : plural));
}

QString fromFile(const Candidate& c) {
  return QStringLiteral("%1 from %2").arg(c.name, c.standardsFile);
}

namespace {

// A candidate as an object, or null for one without a name (none).
void candidate(JsonText& j, const Candidate& c) {
  if (c.name.isEmpty()) {
    j.null();
    return;
  }
  j.beginObject();
  j.member("name", c.name);
  j.member("standards_file", c.standardsFile);
  j.endObject();
}

// Writes members into an object the caller has opened, so that a drawing and the whole run share
// the same keys.
void summary(JsonText& j, int violations, int fixed, int ignored, int left, int allowed,
             int baselined) {
  j.member("violations", violations);
  j.member("fixed", fixed);
  j.member("ignored", ignored);
  j.member("left", left);
  j.member("allowed", allowed);
  j.member("in_baseline", baselined);
}

QString ruleNote(const Violation& v) {
  return QStringLiteral("rule %1 at %2").arg(v.rule, v.ruleWhere);
}

}  // namespace

// The first case that fits wins, so the order is part of the meaning: found after fixing, ignored,
// a rule without a candidate, and only then the outcome of a fix or the choice of a check.
QString violationNote(const Violation& v, const BatchOptions& options) {
  if (v.appearedAfterFix) return QStringLiteral("found after fixing");
  if (v.ignored) {
    return v.ignoredBy.isEmpty() ? QStringLiteral("ignored")
                                 : QStringLiteral("ignored by %1").arg(v.ignoredBy);
  }
  // The stored count is used, not the size of the list: a violation read back from a report in the
  // default layout has a count but an empty list.
  const int n = v.candidateCount;
  const bool byRule = !v.rule.isEmpty();
  // A rule applied but its candidate has no name. A check says "rule R at office.ini:4 names no
  // candidate"; a fix puts "not fixed: " in front.
  if (byRule && v.chosen.name.isEmpty()) {
    return QStringLiteral("%1%2 names no candidate")
        .arg(options.mode == Mode::Fix ? QStringLiteral("not fixed: ") : QString(), ruleNote(v));
  }
  const QString how = byRule ? QStringLiteral(" by ") + ruleNote(v) : QString();
  if (options.mode == Mode::Fix) {
    if (v.fixed) return QStringLiteral("fixed: ") + fromFile(v.chosen) + how;
    // A candidate was applied, yet the violation is not marked fixed.
    if (v.applied) {
      return QStringLiteral("not fixed: %1%2 did not take").arg(fromFile(v.chosen), how);
    }
    if (n == 0) return QStringLiteral("not fixed: no candidate");
    return QStringLiteral("not fixed: no recommended candidate among %1, no translation rule")
        .arg(n);
  }
  if (byRule) return QStringLiteral("chosen: ") + fromFile(v.chosen) + how;
  if (!v.recommended.name.isEmpty()) {
    return QStringLiteral("recommended: ") + fromFile(v.recommended);
  }
  if (n == 0) return QStringLiteral("no candidate");
  return QStringLiteral("no recommended candidate; %1").arg(counted(n, "candidate", "candidates"));
}

QByteArray renderText(const QVector<DrawingResult>& results, const BatchOptions& options) {
  QString out;
  for (const DrawingResult& r : results) {
    // The reason names the drawing already.
    for (const QString& e : r.errors) out += QStringLiteral("%1 (not checked)\n").arg(e);
    for (const Violation& v : r.violations) {
      // All values go into one arg call, which replaces the markers in a single pass; in chained
      // calls a "%1" inside an object name would be taken for a marker.
      out += QStringLiteral("%1: %2 \"%3\": %4 (%5)\n")
                 .arg(r.drawing, v.objectType, v.name, v.message, violationNote(v, options));
    }
    if (!r.output.isEmpty()) out += QStringLiteral("%1: saved as %2\n").arg(r.drawing, r.output);
  }
  Totals t(results);
  // Builds a line such as "2 drawings: 3 violations, 1 ignored, 2 left". Fixed shows only for a
  // fix and the baseline number whenever a baseline was given, even if it is 0; allowed and not
  // checked show only above 0.
  out += counted(results.size(), "drawing", "drawings") + QStringLiteral(": ") +
         counted(t.violations, "violation", "violations");
  if (options.mode == Mode::Fix) out += QStringLiteral(", %1 fixed").arg(t.fixed);
  out += QStringLiteral(", %1 ignored, %2 left").arg(t.ignored).arg(t.left);
  if (t.allowed > 0) out += QStringLiteral(", %1 allowed by naming rules").arg(t.allowed);
  if (!options.baseline.isEmpty()) out += QStringLiteral(", %1 in the baseline").arg(t.baselined);
  if (t.errors > 0) out += QStringLiteral(", %1 not checked").arg(t.errors);
  return (out + QLatin1Char('\n')).toUtf8();
}

QByteArray renderJson(const QVector<DrawingResult>& results, const BatchOptions& options) {
  JsonText j;
  j.beginObject();
  // Readers check the schema version before they rely on a key.
  j.member("schema_version", KT_REPORT_SCHEMA_VERSION);
  j.member("tool_version", QStringLiteral(KT_VERSION));
  j.key("drawings");
  j.beginArray();
  for (const DrawingResult& r : results) {
    j.beginObject();
    j.member("drawing", r.drawing);
    j.member("status", r.status());
    j.member("brought_in", r.broughtIn);
    j.member("standards", r.standards);
    // Written for each drawing of a fix, even when empty, because the reader recognises a fix by
    // this key.
    if (options.mode == Mode::Fix) j.member("output", r.output);
    if (!r.errors.isEmpty()) j.member("errors", r.errors);
    j.key("violations");
    j.beginArray();
    for (const Violation& v : r.violations) {
      j.beginObject();
      j.member("category", v.category);
      j.member("object_type", v.objectType);
      j.member("name", v.name);
      j.member("handle", v.handle);
      j.member("problem", v.problem);
      j.member("message", v.message);
      j.member("ignored", v.ignored);
      j.member("ignored_by", v.ignoredBy);
      j.member("candidate_count", v.candidateCount);
      // The presence of "candidates" tells the reader which layout it has. In this layout
      // "recommended" is an index into that list, while "recommended_candidate" below is the
      // object itself and is written in both layouts.
      if (options.allCandidates) {
        j.key("candidates");
        j.beginArray();
        for (const Candidate& c : v.candidates) candidate(j, c);
        j.endArray();
        j.member("recommended", v.recommendedIndex);
      }
      j.key("recommended_candidate");
      candidate(j, v.recommended);
      j.key("rule");
      // Null stands for no rule. The reader then takes the recommended candidate as the chosen
      // one.
      if (v.rule.isEmpty()) {
        j.null();
      } else {
        j.beginObject();
        j.member("rule", v.rule);
        j.member("at", v.ruleWhere);
        j.key("candidate");
        candidate(j, v.chosen);
        j.endObject();
      }
      j.key("differences");
      j.beginArray();
      for (const Difference& d : v.differences) {
        j.beginObject();
        j.member("property", d.property);
        j.member("current", d.current);
        j.member("standard", d.standard);
        j.endObject();
      }
      j.endArray();
      if (options.mode == Mode::Fix) {
        j.key("applied");
        // An empty Candidate has no name and is written as null, which the reader takes as nothing
        // applied.
        candidate(j, v.applied ? v.chosen : Candidate());
      }
      j.member("fixed", v.fixed);
      if (options.mode == Mode::Fix) j.member("found_after_fix", v.appearedAfterFix);
      j.endObject();
    }
    j.endArray();
    j.key("summary");
    j.beginObject();
    // The same keys are written again for the whole run at the end, there from Totals.
    summary(j, r.count(), r.fixedCount(), r.ignoredCount(), r.leftCount(), r.allowed,
            r.baselined);
    j.endObject();
    j.endObject();
  }
  j.endArray();
  Totals t(results);
  j.key("summary");
  j.beginObject();
  j.member("drawings", static_cast<int>(results.size()));
  j.member("not_checked", t.errors);
  summary(j, t.violations, t.fixed, t.ignored, t.left, t.allowed, t.baselined);
  j.endObject();
  j.endObject();
  return j.take();
}

QByteArray renderReport(const QVector<DrawingResult>& results, const BatchOptions& options) {
  // The switch has no default, so a compiler that checks enum switches can point out a Format
  // added later without a case. Text leaves the switch and ends at the last return, as would an
  // unhandled value.
  switch (options.format) {
    case Format::Json:
      return renderJson(results, options);
    case Format::Html:
      return renderHtml(results, options);
    case Format::Junit:
      return renderJunit(results, options);
    case Format::Sarif:
      return renderSarif(results, options);
    case Format::Text:
      break;
  }
  return renderText(results, options);
}

}  // namespace kt::batch
