// Turning a json report back into the results of its run.
#include "BatchJsonReader.h"

#include <QDir>

#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "ReportPaths.h"

namespace kt::batch {

namespace {

// The fields of a record from the members of its json object, as its list names them; a
// member that is missing (an older report) leaves the field as it was.
class JsonIn {
 public:
  explicit JsonIn(const QJsonObject& o) : m_o(o) {}
  template <class T>
  void operator()(const char* key, T& value, Shown = Shown::Always, As = As::Text) {
    const QJsonValue v = m_o.value(QLatin1String(key));
    if (!v.isUndefined()) get(v, value);
  }
  template <class Fn>
  void derived(const char*, Fn&&) {}
  template <class Body>
  void object(const char* key, Body&& body) {
    const QJsonObject outer = m_o;
    m_o = outer.value(QLatin1String(key)).toObject();
    body();
    m_o = outer;
  }
 private:
  void get(const QJsonValue& v, QString& s) { s = v.toString(); }
  // What only travels between a worker and its parent is in no report.
  void get(const QJsonValue&, QByteArray&) {}
  void get(const QJsonValue& v, bool& b) { b = v.toBool(); }
  void get(const QJsonValue& v, int& n) { n = v.toInt(n); }
  void get(const QJsonValue& v, ReasonKind& k) { k = reasonKindOf(v.toString()); }
  void get(const QJsonValue& v, QStringList& list) {
    list.clear();
    for (const QJsonValue& s : v.toArray()) list << s.toString();
  }
  template <class T>
  void get(const QJsonValue& v, QVector<T>& list) {
    list.clear();
    const QJsonArray a = v.toArray();
    list.reserve(a.size());
    for (const QJsonValue& x : a) {
      list.append(T());
      get(x, list.last());
    }
  }
  template <class T>
  void get(const QJsonValue& v, T& record) {
    if (v.isNull()) return;  // none
    const QJsonObject outer = m_o;
    m_o = v.toObject();
    T::fields(record, *this);
    m_o = outer;
  }

  QJsonObject m_o;
};

// What reports of schema versions 1 and 2 and --candidates all say otherwise.
void completeViolation(const QJsonObject& o, Violation& v, RunReport& report) {
  if (o.contains(QLatin1String("candidates"))) {
    report.allCandidates = true;
    if (v.recommended.none() && v.recommendedIndex >= 0 &&
        v.recommendedIndex < v.candidates.size()) {
      v.recommended = v.candidates[v.recommendedIndex];
    }
  }
  if (!o.contains(QLatin1String("candidate_count"))) v.candidateCount = v.candidates.size();
  if (!o.contains(QLatin1String("reason")) && !v.fixed) v.reason = v.whyNotApplied();
  // A report from before kinds were kept: the kind follows from the rest, and a fix that
  // did not take is one the check after fixing still found.
  if (!o.contains(QLatin1String("reason_kind")) && !v.fixed) {
    if (v.appearedAfterFix) {
      v.reasonKind = ReasonKind::FoundAfterFix;
    } else if (v.applied.none()) {
      v.reasonKind = v.notAppliedKind();
    } else {
      v.reasonKind = ReasonKind::StillFound;
    }
  }
}

// Lines count from 1: with one newline before the offset the result is 2.
int lineAt(const QByteArray& bytes, int offset) {
  return 1 + static_cast<int>(bytes.left(offset).count('\n'));
}

}  // namespace

Result<RunReport> readJsonReport(const QString& path) {
  QFile in(path);
  if (!in.open(QIODevice::ReadOnly)) {
    return Failure(QStringLiteral("%1: %2").arg(
        path,
        QFileInfo::exists(path) ? in.errorString() : QStringLiteral("there is no such file")));
  }
  const QByteArray bytes = in.readAll();
  QJsonParseError parse;
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &parse);
  if (parse.error != QJsonParseError::NoError) {
    return Failure(QStringLiteral("%1:%2: not a json report: %3")
                       .arg(path)
                       .arg(lineAt(bytes, parse.offset))
                       .arg(parse.errorString()));
  }
  const QJsonObject top = doc.object();
  if (!top.value(QLatin1String("drawings")).isArray() ||
      !top.value(QLatin1String("summary")).isObject()) {
    return Failure(QStringLiteral("%1: not a json report of ktstandards (it lacks "
                                  "\"drawings\" or \"summary\")")
                       .arg(path));
  }
  RunReport report;
  const QJsonValue root = top.value(QLatin1String("root"));
  report.root = root.isString() ? ReportPaths::rootOf(root.toString(), QFileInfo(path).path())
                                : QDir::currentPath();
  for (const QJsonValue& d : top.value(QLatin1String("drawings")).toArray()) {
    const QJsonObject o = d.toObject();
    DrawingResult r;
    JsonIn in(o);
    DrawingResult::fields(r, in);
    // Only the report of a fix says where each drawing went.
    report.fix = report.fix || o.contains(QLatin1String("output"));
    const QJsonArray violations = o.value(QLatin1String("violations")).toArray();
    for (int i = 0; i < r.violations.size() && i < violations.size(); ++i) {
      completeViolation(violations[i].toObject(), r.violations[i], report);
    }
    report.drawings.append(r);
  }
  const QJsonValue shard = top.value(QLatin1String("shard"));
  if (shard.isObject()) {
    JsonIn in(top);
    in("shard", report.shard);
  }
  const ReportPaths paths(report.root);
  paths.name(report.drawings);
  for (QString& d : report.shard.inputs) d = paths.named(d);
  // The run's faults of standards files go with the drawings checked with those files, as
  // the run had them.
  QVector<StandardsFault> faults;
  JsonIn run(top);
  run("standards_faults", faults);
  for (StandardsFault& f : faults) {
    f.file = paths.named(f.file);
    for (DrawingResult& r : report.drawings) {
      if (r.standards.contains(f.file)) r.standardsFaults.append(f);
    }
  }
  return report;
}

}  // namespace kt::batch
