// Counting results, and the form in which a worker process hands a result to its parent.
#include "BatchResult.h"

#include <QJsonArray>

namespace kt::batch {

int DrawingResult::fixedCount() const {
  int n = 0;
  for (const Violation& v : violations) n += v.fixed ? 1 : 0;
  return n;
}

int DrawingResult::ignoredCount() const {
  int n = 0;
  for (const Violation& v : violations) n += v.ignored ? 1 : 0;
  return n;
}

int DrawingResult::leftCount() const {
  int n = 0;
  for (const Violation& v : violations) n += (!v.fixed && !v.ignored) ? 1 : 0;
  return n;
}

namespace {

QJsonArray strings(const QStringList& list) { return QJsonArray::fromStringList(list); }

QStringList stringsOf(const QJsonValue& v) {
  QStringList out;
  for (const QJsonValue& s : v.toArray()) out << s.toString();
  return out;
}

QJsonObject toJson(const Violation& v) {
  QJsonArray candidates;
  for (const Candidate& c : v.candidates) {
    candidates.append(QJsonObject{{"n", c.name}, {"f", c.standardsFile}});
  }
  QJsonArray differences;
  for (const Difference& d : v.differences) {
    differences.append(QJsonObject{{"p", d.property}, {"c", d.current}, {"s", d.standard}});
  }
  return QJsonObject{{"category", v.category},   {"type", v.objectType},
                     {"name", v.name},           {"handle", v.handle},
                     {"problem", v.problem},     {"message", v.message},
                     {"ignored", v.ignored},     {"ignoredBy", v.ignoredBy},
                     {"candidates", candidates}, {"recommended", v.recommended},
                     {"differences", differences}, {"applied", v.appliedFix},
                     {"fixed", v.fixed},         {"appeared", v.appearedAfterFix}};
}

Violation violationFromJson(const QJsonObject& o) {
  Violation v;
  v.category = o["category"].toString();
  v.objectType = o["type"].toString();
  v.name = o["name"].toString();
  v.handle = o["handle"].toString();
  v.problem = o["problem"].toString();
  v.message = o["message"].toString();
  v.ignored = o["ignored"].toBool();
  v.ignoredBy = o["ignoredBy"].toString();
  for (const QJsonValue& c : o["candidates"].toArray()) {
    QJsonObject co = c.toObject();
    v.candidates.append(Candidate{co["n"].toString(), co["f"].toString()});
  }
  v.recommended = o["recommended"].toInt(-1);
  for (const QJsonValue& d : o["differences"].toArray()) {
    QJsonObject dobj = d.toObject();
    v.differences.append(
        Difference{dobj["p"].toString(), dobj["c"].toString(), dobj["s"].toString()});
  }
  v.appliedFix = o["applied"].toInt(-1);
  v.fixed = o["fixed"].toBool();
  v.appearedAfterFix = o["appeared"].toBool();
  return v;
}

}  // namespace

QJsonObject toJson(const DrawingResult& r) {
  QJsonArray violations;
  for (const Violation& v : r.violations) violations.append(toJson(v));
  return QJsonObject{{"drawing", r.drawing},   {"standards", strings(r.standards)},
                     {"errors", strings(r.errors)}, {"log", strings(r.log)},
                     {"violations", violations}, {"output", r.output},
                     {"tempOutput", r.tempOutput}};
}

DrawingResult drawingResultFromJson(const QJsonObject& o) {
  DrawingResult r;
  r.drawing = o["drawing"].toString();
  r.standards = stringsOf(o["standards"]);
  r.errors = stringsOf(o["errors"]);
  r.log = stringsOf(o["log"]);
  for (const QJsonValue& v : o["violations"].toArray()) {
    r.violations.append(violationFromJson(v.toObject()));
  }
  r.output = o["output"].toString();
  r.tempOutput = o["tempOutput"].toString();
  return r;
}

}  // namespace kt::batch
