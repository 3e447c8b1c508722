// Turning a json report back into the results of its run.
#include "BatchJsonReader.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kt::batch {

namespace {

// Rebuilds the results of a run from the json that renderJson produces. readJsonReport first
// refuses text that is not json or lacks the expected top-level keys, then fills one DrawingResult
// per entry, with violationOf and candidateOf taking the nested parts. Whether the run was a fix,
// and whether it listed all candidates, is deduced from which keys are present. Past the first
// checks, a missing or wrongly typed value becomes a default, not an error.
Candidate candidateOf(const QJsonValue& v) {
  QJsonObject o = v.toObject();
  return Candidate{o.value(QLatin1String("name")).toString(),
                   o.value(QLatin1String("standards_file")).toString()};
}

QStringList stringsOf(const QJsonValue& v) {
  QStringList out;
  for (const QJsonValue& s : v.toArray()) out << s.toString();
  return out;
}

// Takes the whole report because the candidate layout shows only in the violations: one with a
// "candidates" key sets report.allCandidates.
Violation violationOf(const QJsonObject& o, RunReport& report) {
  Violation v;
  v.category = o.value(QLatin1String("category")).toString();
  v.objectType = o.value(QLatin1String("object_type")).toString();
  v.name = o.value(QLatin1String("name")).toString();
  v.handle = o.value(QLatin1String("handle")).toString();
  v.problem = o.value(QLatin1String("problem")).toString();
  v.message = o.value(QLatin1String("message")).toString();
  v.ignored = o.value(QLatin1String("ignored")).toBool();
  v.ignoredBy = o.value(QLatin1String("ignored_by")).toString();
  v.recommended = candidateOf(o.value(QLatin1String("recommended_candidate")));
  if (o.contains(QLatin1String("candidates"))) {
    report.allCandidates = true;
    for (const QJsonValue& c : o.value(QLatin1String("candidates")).toArray()) {
      v.candidates.append(candidateOf(c));
    }
    v.recommendedIndex = o.value(QLatin1String("recommended")).toInt(-1);
    // Without a named "recommended_candidate" the index picks from the list. The bounds are tested
    // because the index comes from the file; -1 means none.
    if (v.recommended.name.isEmpty() && v.recommendedIndex >= 0 &&
        v.recommendedIndex < v.candidates.size()) {
      v.recommended = v.candidates[v.recommendedIndex];
    }
  }
  // The default layout gives the number without the list, so the list's size is only the fallback.
  v.candidateCount = o.value(QLatin1String("candidate_count")).toInt(v.candidates.size());
  const QJsonObject rule = o.value(QLatin1String("rule")).toObject();
  v.rule = rule.value(QLatin1String("rule")).toString();
  v.ruleWhere = rule.value(QLatin1String("at")).toString();
  // A null rule reads as an empty object, and the recommendation stands. A rule whose candidate is
  // null leaves `chosen` without a name, which violationNote reports.
  v.chosen = rule.isEmpty() ? v.recommended : candidateOf(rule.value(QLatin1String("candidate")));
  // What was applied wins over the rule and the recommendation; null means nothing was applied and
  // leaves `chosen` alone.
  if (o.contains(QLatin1String("applied"))) {
    Candidate applied = candidateOf(o.value(QLatin1String("applied")));
    v.applied = !applied.name.isEmpty();
    if (v.applied) v.chosen = applied;
  }
  for (const QJsonValue& d : o.value(QLatin1String("differences")).toArray()) {
    QJsonObject x = d.toObject();
    v.differences.append(Difference{x.value(QLatin1String("property")).toString(),
                                    x.value(QLatin1String("current")).toString(),
                                    x.value(QLatin1String("standard")).toString()});
  }
  v.fixed = o.value(QLatin1String("fixed")).toBool();
  v.appearedAfterFix = o.value(QLatin1String("found_after_fix")).toBool();
  return v;
}

// Lines count from 1: with one newline before the offset the result is 2.
int lineAt(const QByteArray& bytes, int offset) {
  return 1 + static_cast<int>(bytes.left(offset).count('\n'));
}

}  // namespace

bool readJsonReport(const QString& path, RunReport& report, QString& error) {
  // Every failure returns before anything is filled in, so the caller then holds an empty report.
  report = RunReport();
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) {
    error = QStringLiteral("%1: %2").arg(
        path, QFileInfo::exists(path) ? in.errorString() : QStringLiteral("there is no such file"));
    return false;
  }
  const QByteArray bytes = in.readAll();
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
  if (parse.error != QJsonParseError::NoError) {
    error = QStringLiteral("%1:%2: not a json report: %3")
                .arg(path)
                .arg(lineAt(bytes, parse.offset))
                .arg(parse.errorString());
    return false;
  }
  const QJsonObject top = doc.object();
  // A document whose top level is an array gives an empty object and is refused here too.
  if (!top.value(QLatin1String("drawings")).isArray() ||
      !top.value(QLatin1String("summary")).isObject()) {
    error = QStringLiteral("%1: not a json report of ktstandards (it lacks \"drawings\" or "
                           "\"summary\")")
                .arg(path);
    return false;
  }
  for (const QJsonValue& d : top.value(QLatin1String("drawings")).toArray()) {
    const QJsonObject o = d.toObject();
    DrawingResult r;
    r.drawing = o.value(QLatin1String("drawing")).toString();
    r.standards = stringsOf(o.value(QLatin1String("standards")));
    r.broughtIn = o.value(QLatin1String("brought_in")).toBool();
    r.errors = stringsOf(o.value(QLatin1String("errors")));
    // The key alone marks a fix: renderJson writes it for each drawing in fix mode, even when the
    // path is empty.
    if (o.contains(QLatin1String("output"))) {
      report.fix = true;
      r.output = o.value(QLatin1String("output")).toString();
    }
    for (const QJsonValue& v : o.value(QLatin1String("violations")).toArray()) {
      r.violations.append(violationOf(v.toObject(), report));
    }
    // Only these two numbers are stored; the reports get the others from methods of DrawingResult.
    const QJsonObject summary = o.value(QLatin1String("summary")).toObject();
    r.allowed = summary.value(QLatin1String("allowed")).toInt();
    r.baselined = summary.value(QLatin1String("in_baseline")).toInt();
    report.drawings.append(r);
  }
  return true;
}

}  // namespace kt::batch
