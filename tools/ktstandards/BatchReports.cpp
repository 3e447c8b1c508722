// The text and json reports.
#include "BatchReports.h"

#include <QDir>
#include <QFileInfo>
#include "kt_version.h"

#include <algorithm>
#include <cstdio>
#include <type_traits>
#include <utility>

#include "JsonText.h"
#include "ReportParts.h"
#include "ReportPaths.h"
#include "ShownText.h"
#include "db/FileSave.h"

namespace kt::batch {

// Turns the results of a run into the text and json reports and picks the renderer for each
// format. textPart and jsonPart write what belongs to one drawing from its result and the options
// alone; renderText and renderJson get such parts through partOf, join them in the order of the
// results and add what concerns the whole run. JsonOut is the visitor a record's fields() list
// calls for each field: it decides what is shown and leaves gaps in a part for values the run
// sets, which renderJson has filled before it inserts the part. The summaries take their numbers
// from Totals.
Totals::Totals(const QVector<DrawingResult>& results) {
  for (const DrawingResult& r : results) {
    violations += r.count();
    fixed += r.fixedCount();
    ignored += r.ignoredCount();
    left += r.leftCount();
    allowed += r.allowed;
    baselined += r.baselined;
    // A drawing counts once however many error lines it has: three messages still add 1, because
    // the reports give this as a number of drawings.
    errors += r.errors.isEmpty() ? 0 : 1;
  }
}

// Only 1 takes the singular, so 0 gives "0 violations".
QString counted(int n, const char* singular, const char* plural) {
  return QStringLiteral("%1 %2").arg(n).arg(QLatin1String(n == 1 ? singular : plural));
}

// Both texts go in with one arg call: a "%2" inside a candidate's name stays as it is, where
// chained calls would replace it.
QString fromFile(const Candidate& c) {
  return QStringLiteral("%1 from %2").arg(c.name, c.standardsFile);
}

namespace {

// Records that may be json's null say so with none().
template <class T, class = void>
constexpr bool kHasNone = false;
// Chosen only when none() can be called on a const T; for other types the substitution fails and
// the value above, false, holds.
template <class T>
constexpr bool kHasNone<T, std::void_t<decltype(std::declval<const T&>().none())>> = true;

// The fields of a record, as its list says the report shows them; into a report's part,
// with gaps for what the run sets.
class JsonOut {
 public:
  // Without a part, as in renderJson, fields set by the run are written with their values like any
  // others.
  JsonOut(JsonText& j, const BatchOptions& options, ReportPart* part = nullptr)
      : m_j(j), m_options(options), m_part(part) {}
  template <class T>
  void operator()(const char* key, const T& value, Shown shown = Shown::Always,
                  As as = As::Text) {
    // Tested before the key is written, so that a hidden field leaves no key without a value; it
    // takes no gap number either.
    if (!showsField(shown, value)) return;
    m_j.key(key);
    if (as == As::SetByRun && m_part) {
      // The key is written and its value left open. Gaps are numbered as the fields are met (0, 1,
      // ...), through nested records too, so moving such a field in its record's list changes its
      // number.
      m_part->gaps.append(Gap{m_j.gap(), Gap::Field, m_runFields++});
      return;
    }
    put(value);
  }
  /// A value without a key (an element of an array).
  template <class T>
  void element(const T& value) {
    put(value);
  }
  // For values worked out on the spot rather than stored in a record; no Shown rule applies to
  // them.
  template <class Fn>
  void derived(const char* key, Fn&& fn) {
    m_j.key(key);
    put(fn());
  }
  // The body has to write its keys through this same writer, since they land between the two
  // braces.
  template <class Body>
  void object(const char* key, Body&& body) {
    m_j.key(key);
    m_j.beginObject();
    body();
    m_j.endObject();
  }
 private:
  template <class T>
  bool showsField(Shown shown, const T& value) const {
    // NonEmpty can hide just a QStringList or a type with none(). A field of another type, a
    // QVector for instance, is shown even when empty, so its caller has to test it first.
    switch (shown) {
      case Shown::Always: return true;
      case Shown::AllCandidates: return m_options.allCandidates;
      case Shown::Fix: return m_options.mode == Mode::Fix;
      case Shown::Stream: return false;
      case Shown::NonEmpty:
        if constexpr (std::is_same_v<T, QStringList>) return !value.isEmpty();
        if constexpr (kHasNone<T>) return !value.none();
        break;
    }
    return true;
  }
  void put(const QString& s) { m_j.value(s); }
  // Needed although such fields are hidden: operator() is compiled for each field type, and
  // without this overload a QByteArray would match the record template, which asks for T::fields.
  void put(const QByteArray&) {}  // only between a worker and its parent
  void put(bool b) { m_j.value(b); }
  void put(int n) { m_j.value(n); }
  void put(ReasonKind k) { m_j.value(reasonKey(k)); }
  void put(const QStringList& list) {
    m_j.beginArray();
    for (const QString& s : list) m_j.value(s);
    m_j.endArray();
  }
  template <class T>
  void put(const QVector<T>& list) {
    m_j.beginArray();
    for (const T& x : list) put(x);
    m_j.endArray();
  }
  // Calls back into operator() for the record's own fields, so records nest to any depth. An empty
  // record becomes null instead of vanishing, which keeps its key in the report.
  template <class T>
  void put(const T& record) {
    if constexpr (kHasNone<T>) {
      if (record.none()) {
        m_j.null();
        return;
      }
    }
    m_j.beginObject();
    T::fields(record, *this);
    m_j.endObject();
  }

  JsonText& m_j;
  const BatchOptions& m_options;
  ReportPart* m_part;
  int m_runFields = 0;
};

QString ruleNote(const Violation& v) {
  return QStringLiteral("rule %1 at %2").arg(v.rule.rule, v.rule.at);
}

}  // namespace

// Kinds that mean nothing was applied return from the switch with their own words. Those where a
// fix was tried and failed break out of it and share the "did not take" sentence at the end.
QString violationNote(const Violation& v, const BatchOptions& options) {
  // The note's words follow the kind of the reason; what a fix did is told by its reason.
  const ReasonKind kind = v.reasonKind;
  const bool fix = options.mode == Mode::Fix;
  const QString notFixed = fix ? QStringLiteral("not fixed: ") : QString();
  const bool byRule = !v.rule.none();
  // Starts with a space so that it can follow a file name directly; empty when no rule chose the
  // candidate.
  const QString how = byRule ? QStringLiteral(" by ") + ruleNote(v) : QString();
  switch (kind) {
    case ReasonKind::FoundAfterFix:
    case ReasonKind::Ignored: return v.textOf(kind);
    case ReasonKind::RuleNamesNone: return notFixed + v.textOf(kind);
    case ReasonKind::NoCandidate:
      return fix ? notFixed + v.textOf(kind) : QStringLiteral("no candidate");
    case ReasonKind::NoRecommended:
      if (fix) return notFixed + v.textOf(kind);
      // With 3 candidates a check says "no recommended candidate; 3 candidates", while a fix says
      // "not fixed: no recommended candidate among 3, no translation rule".
      return QStringLiteral("no recommended candidate; %1")
          .arg(counted(v.candidateCount, "candidate", "candidates"));
    case ReasonKind::None:
      if (!fix) {
        return byRule ? QStringLiteral("chosen: ") + fromFile(v.chosen()) + how
                      : QStringLiteral("recommended: ") + fromFile(v.recommended);
      }
      if (v.fixed) return QStringLiteral("fixed: ") + fromFile(v.chosen()) + how;
      break;  // applied, but fixing the drawing came to no end
    case ReasonKind::Refused:
    case ReasonKind::NotApplied:
    case ReasonKind::OldRecordKept:
    case ReasonKind::StillDiffers:
    case ReasonKind::StillFound: break;
  }
  // An empty reason ends the sentence at "did not take", without a dangling colon.
  return QStringLiteral("not fixed: %1%2 did not take%3")
      .arg(fromFile(v.chosen()), how,
           v.reason.isEmpty() ? QString() : QStringLiteral(": ") + v.reason);
}

namespace {

// "3 violations, 1 fixed, 0 ignored, 2 left": the counts of a category or of the run.
QString countsText(int violations, int fixed, int ignored, int left, const BatchOptions& o) {
  // A check leaves out the fixed count: 3 violations of which 1 is ignored give "3 violations, 1
  // ignored, 2 left".
  QString out = counted(violations, "violation", "violations");
  if (o.mode == Mode::Fix) out += QStringLiteral(", %1 fixed").arg(fixed);
  return out + QStringLiteral(", %1 ignored, %2 left").arg(ignored).arg(left);
}

}  // namespace

QString statedRoot(const BatchOptions& options) {
  // Standard output, under any of its names, is read where the run was started.
  const bool toStandardOutput =
      options.output.isEmpty() || options.output == QLatin1String("-") ||
      kt::save::outputPlace(QFile::encodeName(options.output).toStdString()).fd >= 0;
  const QString folder =
      toStandardOutput ? QDir::currentPath() : QFileInfo(options.output).absolutePath();
  // An empty root falls back to the current folder, as in renderJson, so that the stated root and
  // the paths given from it agree.
  return ReportPaths(options.root.isEmpty() ? QDir::currentPath() : options.root)
      .rootFrom(folder);
}

// The order is errors, violations with their differences, then the saved file. A drawing with none
// of these gives an empty part and shows up only in the summary's counts.
ReportPart textPart(const DrawingResult& r, const BatchOptions& options) {
  PartText out(Format::Text);
  // The reason names the drawing already.
  // Names, values and paths come from drawings: shown with their control characters
  // escaped, as messages show them.
  for (const QString& e : r.errors) {
    out += QStringLiteral("%1 (not checked)\n").arg(shownText(e));
  }
  for (const Violation& v : r.violations) {
    // Each piece is escaped by itself, not the finished line, whose own line break has to survive.
    out += QStringLiteral("%1: %2 \"%3\": %4 (%5)\n")
               .arg(shownText(r.drawing), shownText(v.objectType), shownText(v.name),
                    shownText(v.message), shownText(violationNote(v, options)));
    // What the fix changes (or changed), as the dialog's preview shows it.
    for (const Difference& d : v.differences) {
      out += QStringLiteral("  %1: %2 -> %3\n")
                 .arg(shownText(d.property), shownText(d.current), shownText(d.standard));
    }
  }
  if (!r.output.isEmpty()) {
    out += QStringLiteral("%1: saved as %2\n").arg(shownText(r.drawing), shownText(r.output));
  }
  return out.take();
}

QByteArray renderText(const QVector<DrawingResult>& results, const BatchOptions& options) {
  QVector<QByteArray> parts;
  parts.reserve(results.size());
  int size = 0;
  // The categories in the order of the pass, with their counts.
  QVector<CategoryTally> byCategory;
  for (const DrawingResult& r : results) {
    parts.append(partOf(r, options).text);
    // Summed up so that the joined report can be reserved in one go below.
    size += parts.last().size();
    for (const CategoryTally& c : tallyOf(r).categories) {
      auto known = std::find_if(byCategory.begin(), byCategory.end(),
                                [&](const CategoryTally& k) { return k.category == c.category; });
      if (known == byCategory.end()) {
        // The first drawing with a category sets its place and starting counts; later ones add to
        // it, so 2 violations and then 3 give 5.
        byCategory.append(c);
        continue;
      }
      known->violations += c.violations;
      known->fixed += c.fixed;
      known->ignored += c.ignored;
      known->left += c.left;
    }
  }
  QString out;
  for (const CategoryTally& c : byCategory) {
    out += QStringLiteral("%1: %2\n")
               .arg(shownText(c.category),
                    countsText(c.violations, c.fixed, c.ignored, c.left, options));
  }
  Totals t(results);
  out += counted(results.size(), "drawing", "drawings") + QStringLiteral(": ") +
         countsText(t.violations, t.fixed, t.ignored, t.left, options);
  if (t.allowed > 0) out += QStringLiteral(", %1 allowed by naming rules").arg(t.allowed);
  // Shown even when it is 0, unlike the counts around it: whoever gave a baseline sees that it
  // matched nothing.
  if (!options.baseline.isEmpty()) out += QStringLiteral(", %1 in the baseline").arg(t.baselined);
  if (t.errors > 0) out += QStringLiteral(", %1 not checked").arg(t.errors);
  // People read a text report where they ran it: the root as seen from there.
  BatchOptions here = options;
  // An empty output makes statedRoot take its standard output branch, which measures from the
  // current folder even if the report goes to a file elsewhere.
  here.output.clear();
  const QString root = statedRoot(here);
  if (root != QLatin1String(".")) {
    out += QStringLiteral("\npaths are relative to %1").arg(shownText(root));
  }
  const QByteArray summary = (out + QLatin1Char('\n')).toUtf8();
  QByteArray text;
  text.reserve(size + summary.size());
  for (const QByteArray& p : parts) text += p;
  text += summary;
  return text;
}

// Gives one element of the "drawings" array, not a document. It has to go through filled() before
// use, because the values the run sets are still open.
ReportPart jsonPart(const DrawingResult& r, const BatchOptions& options) {
  ReportPart part;
  part.format = static_cast<int>(Format::Json);
  JsonText j(2);  // an element of the report's "drawings"
  JsonOut out(j, options, &part);
  out.element(r);
  part.text = j.takeValues();
  return part;
}

QByteArray renderJson(const QVector<DrawingResult>& results, const BatchOptions& options) {
  JsonText j;
  JsonOut out(j, options);
  j.beginObject();
  // Readers check the schema version before they rely on a key.
  out.derived("schema_version", [] { return KT_REPORT_SCHEMA_VERSION; });
  out.derived("tool_version", [] { return QStringLiteral(KT_VERSION); });
  out.derived("root", [&] { return statedRoot(options); });
  ShardInfo shard{options.shard, options.shards, {}};
  const ReportPaths paths(options.root.isEmpty() ? QDir::currentPath() : options.root);
  // The drawings of the whole run, not just this part's: merging needs them to tell whether two
  // reports belong to the same run.
  for (const QString& d : options.runDrawings) shard.inputs << paths.shown(d);
  out("shard", shard, Shown::NonEmpty);
  // Faults of the run's standards files, each once: reports of runs without any are as
  // they were.
  QVector<StandardsFault> faults = standardsFaultsOf(results);
  // Shortened only after the duplicates are out, since sameAs compares the files as the results
  // name them. The list is a copy, so the results keep their own paths.
  for (StandardsFault& f : faults) f.file = paths.shown(f.file);
  if (!faults.isEmpty()) out("standards_faults", faults);
  j.key("drawings");
  j.beginArray();
  // The part is json text already, hence raw: value() would write it as a string.
  for (const DrawingResult& r : results) j.raw(filled(partOf(r, options), r, 0));
  j.endArray();
  const Totals t(results);
  out.object("summary", [&] {
    // Drawings that could not be checked are included: 5 drawings with 1 failure give 5 here and 1
    // in "not_checked". The cast picks put(int) whatever type size() has; another integer type
    // would match the record template.
    out.derived("drawings", [&] { return static_cast<int>(results.size()); });
    out.derived("not_checked", [&] { return t.errors; });
    out.derived("violations", [&] { return t.violations; });
    out.derived("fixed", [&] { return t.fixed; });
    out.derived("ignored", [&] { return t.ignored; });
    out.derived("left", [&] { return t.left; });
    out.derived("allowed", [&] { return t.allowed; });
    out.derived("in_baseline", [&] { return t.baselined; });
  });
  j.endObject();
  return j.take();
}

// Without a default label a compiler can warn when a new format is not handled here. Text leaves
// the switch so that the function returns on each path.
QByteArray renderReport(const QVector<DrawingResult>& results, const BatchOptions& options) {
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
