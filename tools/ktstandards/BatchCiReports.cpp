// The reports for CI systems: JUnit XML and SARIF 2.1.0.
#include <QDir>
#include <algorithm>
#include <QUrl>
#include <QXmlStreamWriter>

#include "BatchReports.h"
#include "JsonText.h"
#include "ReportParts.h"
#include "ReportPaths.h"
#include "ShownText.h"
#include "kt_version.h"

namespace kt::batch {

namespace {

// What a CI system shows of a violation: its record, message and what a fix would take.
QString describe(const Violation& v, const BatchOptions& options) {
  QString text = QStringLiteral("%1 \"%2\": %3 (%4)")
                     .arg(v.objectType, v.name, v.message, violationNote(v, options));
  if (!v.candidates.isEmpty()) {
    QStringList names;
    for (const Candidate& c : v.candidates) {
      names << fromFile(c);
    }
    text += QStringLiteral("\ncandidates: ") + names.join(QStringLiteral(", "));
  } else if (v.candidateCount > 0 && !v.chosen().none()) {
    text += QStringLiteral("\n") + counted(v.candidateCount, "candidate", "candidates");
  }
  for (const Difference& d : v.differences) {
    text += QStringLiteral("\n%1: %2 -> %3").arg(d.property, d.current, d.standard);
  }
  // A fix's own note says why it did not take; a check's says what fix will leave alone.
  if (options.mode != Mode::Fix && !v.ignored && !v.reason.isEmpty()) {
    text += QStringLiteral("\nwill not be fixed: ") + v.reason;
  }
  return text;
}


// Relative paths stay relative (to the folder the run was made in); absolute ones become
// file URIs.
QString uriOf(const QString& path) {
  if (path.startsWith(QLatin1Char('/'))) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
  }
  // The slash is exempt from encoding so that folders stay separated: "plans/floor 1.dwg" becomes
  // "plans/floor%201.dwg".
  return QString::fromLatin1(QUrl::toPercentEncoding(path, "/"));
}

// A result's or notification's message and its one location, the drawing, with the record
// named in it when there is one.
void messageAndDrawing(JsonText& j, const QString& text, const QString& drawing,
                       const Violation* v = nullptr) {
  j.key("message");
  j.beginObject();
  j.member("text", text);
  j.endObject();
  j.key("locations");
  j.beginArray();
  j.beginObject();
  j.key("physicalLocation");
  j.beginObject();
  j.key("artifactLocation");
  j.beginObject();
  j.member("uri", uriOf(drawing));
  j.endObject();
  if (v) {
    // Where the record starts in the file: the first line when that is not known.
    j.key("region");
    j.beginObject();
    j.member("startLine", std::max(1, v->line));
    j.endObject();
  }
  j.endObject();
  if (v) {
    j.key("logicalLocations");
    j.beginArray();
    j.beginObject();
    j.member("name", v->name);
    j.member("fullyQualifiedName", categoryIdOf(*v) + QLatin1Char('/') + v->name);
    j.member("kind", QStringLiteral("resource"));
    j.endObject();
    j.endArray();
  }
  j.endObject();
  j.endArray();
}

// A text of several lines, each shown as messages show it (names hold no line break of
// their own: DXF has none).
QString shownLines(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& l : lines) l = shownText(l);
  return lines.join(QLatin1Char('\n'));
}

}  // namespace

namespace {

// A suite per drawing: a failing case per violation left, a skipped one per violation a user
// chose to ignore, a passing "standards" case when none is left, an erroring one for a
// drawing not checked.
struct SuiteCounts {
  int tests = 0, failures = 0, errors = 0, skipped = 0;

  explicit SuiteCounts(const DrawingResult& r) {
    if (!r.errors.isEmpty()) {
      tests = errors = 1;
      return;
    }
    failures = r.leftCount();
    skipped = r.ignoredCount();
    tests = (failures == 0 ? 1 : failures) + skipped;
  }
  SuiteCounts() = default;
  void write(QXmlStreamWriter& x) const {
    x.writeAttribute(QStringLiteral("tests"), QString::number(tests));
    x.writeAttribute(QStringLiteral("failures"), QString::number(failures));
    x.writeAttribute(QStringLiteral("errors"), QString::number(errors));
    x.writeAttribute(QStringLiteral("skipped"), QString::number(skipped));
  }
};

// The document as far as the report's root element, its start tag still open.
void startJunit(QXmlStreamWriter& x) {
  x.setAutoFormatting(true);
  x.setAutoFormattingIndent(2);
  x.writeStartDocument();
  x.writeStartElement(QStringLiteral("testsuites"));
}

}  // namespace

ReportPart junitPart(const DrawingResult& r, const BatchOptions& options) {
  // The suite as the writer puts it into the root element: what it writes after the root's
  // start tag (whose '>' it writes first).
  QByteArray out;
  QXmlStreamWriter x(&out);
  startJunit(x);
  const int rootTag = out.size();
  const SuiteCounts c(r);
  x.writeStartElement(QStringLiteral("testsuite"));
  // XML cannot carry every character a name may hold: names are escaped so that they
  // keep their meaning (and can be read back), texts as messages show them.
  x.writeAttribute(QStringLiteral("name"), escapedText(r.drawing));
  c.write(x);
  auto startCase = [&](const QString& classname, const QString& name) {
    x.writeStartElement(QStringLiteral("testcase"));
    x.writeAttribute(QStringLiteral("classname"), escapedText(classname));
    x.writeAttribute(QStringLiteral("name"), name);
  };
  if (!r.errors.isEmpty()) {
    startCase(r.drawing, QStringLiteral("standards"));
    x.writeStartElement(QStringLiteral("error"));
    x.writeAttribute(QStringLiteral("message"), shownText(r.errors.first()));
    QStringList errors;
    for (const QString& e : r.errors) errors << shownText(e);
    x.writeCharacters(errors.join(QLatin1Char('\n')));
    x.writeEndElement();
    x.writeEndElement();
  } else {
    if (c.failures == 0) {
      startCase(r.drawing, QStringLiteral("standards"));
      x.writeEndElement();
    }
    for (const Violation& v : r.violations) {
      if (v.fixed) continue;
      startCase(r.drawing + QLatin1Char('.') + v.category,
                QStringLiteral("%1 \"%2\" (%3)")
                    .arg(escapedText(v.objectType), escapedText(v.name), v.problem));
      if (v.ignored) {
        x.writeStartElement(QStringLiteral("skipped"));
        x.writeAttribute(QStringLiteral("message"), shownText(violationNote(v, options)));
        x.writeCharacters(shownLines(describe(v, options)));
      } else {
        x.writeStartElement(QStringLiteral("failure"));
        x.writeAttribute(QStringLiteral("type"), v.problem);
        x.writeAttribute(QStringLiteral("message"), shownText(v.message));
        x.writeCharacters(shownLines(describe(v, options)));
      }
      x.writeEndElement();
      x.writeEndElement();
    }
  }
  x.writeEndElement();
  ReportPart part;
  part.format = static_cast<int>(Format::Junit);
  Q_ASSERT(out.at(rootTag) == '>');
  part.text = out.mid(rootTag + 1);
  return part;
}

QByteArray renderJunit(const QVector<DrawingResult>& results, const BatchOptions& options) {
  QByteArray out;
  QXmlStreamWriter x(&out);
  startJunit(x);
  SuiteCounts all;
  for (const DrawingResult& r : results) {
    const SuiteCounts c(r);
    all.tests += c.tests;
    all.failures += c.failures;
    all.errors += c.errors;
    all.skipped += c.skipped;
  }
  x.writeAttribute(QStringLiteral("name"), QStringLiteral("ktstandards"));
  all.write(x);
  if (results.isEmpty()) {
    x.writeEndElement();
    x.writeEndDocument();
    return out;
  }
  // The suites go in as the writer would have put them.
  out += '>';
  for (const DrawingResult& r : results) out += partOf(r, options).text;
  return out + "\n</testsuites>\n";
}

ReportPart sarifPart(const DrawingResult& shown, const BatchOptions& options) {
  // Code-scanning services place an alert by its path in the checkout: relative to the
  // folder the run was started in (a pipeline's), not to the run's root. The messages name
  // standards files and check-file lines the same way, so that a path in a message is found
  // from where the alert's own is.
  const ReportPaths paths(options.root.isEmpty() ? QDir::currentPath() : options.root);
  QVector<DrawingResult> asRun{shown};
  paths.name(asRun);
  const DrawingResult& r = asRun.first();
  const QString& drawing = r.drawing;
  const Tally tally = tallyOf(r);
  ReportPart part;
  part.format = static_cast<int>(Format::Sarif);
  JsonText j(4);  // an element of the run's "results"
  for (const Violation& v : r.violations) {
    if (v.fixed) continue;
    const QString id = ruleIdOf(v);
    j.beginObject();
    j.member("ruleId", id);
    j.key("ruleIndex");
    int rule = 0;
    while (rule < tally.rules.size() && tally.rules[rule].id != id) ++rule;
    part.gaps.append(Gap{j.gap(), Gap::RuleIndex, rule});
    j.member("level", QStringLiteral("error"));
    messageAndDrawing(j, describe(v, options), drawing, &v);
    if (!v.reason.isEmpty()) {
      j.key("properties");
      j.beginObject();
      j.member("reason", v.reason);
      j.member("reasonKind", reasonKey(v.reasonKind));
      j.endObject();
    }
    if (v.ignored) {
      // A violation a user chose to ignore in the drawing stays visible as suppressed.
      j.key("suppressions");
      j.beginArray();
      j.beginObject();
      j.member("kind", QStringLiteral("inSource"));
      j.member("justification", violationNote(v, options));
      j.endObject();
      j.endArray();
    }
    j.endObject();
  }
  part.text = j.takeValues();
  return part;
}

QByteArray renderSarif(const QVector<DrawingResult>& results, const BatchOptions& options) {
  const ReportPaths paths(options.root.isEmpty() ? QDir::currentPath() : options.root);
  // Rules in the order they first occur: the order of the pass.
  QVector<RuleTally> rules;
  QVector<Tally> tallies;
  tallies.reserve(results.size());
  for (const DrawingResult& r : results) {
    tallies.append(tallyOf(r));
    for (const RuleTally& rule : tallies.last().rules) {
      bool known = false;
      for (const RuleTally& k : rules) known = known || k.id == rule.id;
      if (!known) rules.append(rule);
    }
  }
  JsonText j;
  j.beginObject();
  j.member("$schema", QStringLiteral("https://json.schemastore.org/sarif-2.1.0.json"));
  j.member("version", QStringLiteral("2.1.0"));
  j.key("runs");
  j.beginArray();
  j.beginObject();
  j.key("tool");
  j.beginObject();
  j.key("driver");
  j.beginObject();
  j.member("name", QStringLiteral("ktstandards"));
  j.member("version", QStringLiteral(KT_VERSION));
  j.key("rules");
  j.beginArray();
  for (const RuleTally& rule : rules) {
    j.beginObject();
    j.member("id", rule.id);
    j.key("shortDescription");
    j.beginObject();
    j.member("text", rule.problem == QLatin1String("name")
                         ? QStringLiteral("%1: a name the standards files lack").arg(rule.category)
                         : QStringLiteral("%1: properties the standards files define otherwise")
                               .arg(rule.category));
    j.endObject();
    j.key("defaultConfiguration");
    j.beginObject();
    j.member("level", QStringLiteral("error"));
    j.endObject();
    j.endObject();
  }
  j.endArray();
  j.endObject();
  j.endObject();
  j.key("invocations");
  j.beginArray();
  j.beginObject();
  bool checked = true;
  for (const DrawingResult& r : results) checked = checked && r.errors.isEmpty();
  j.member("executionSuccessful", checked);
  j.key("toolExecutionNotifications");
  j.beginArray();
  for (const DrawingResult& r : results) {
    for (const QString& e : r.errors) {
      j.beginObject();
      j.member("level", QStringLiteral("error"));
      messageAndDrawing(j, e, paths.named(r.drawing));
      j.endObject();
    }
  }
  j.endArray();
  // A standards file that reads but is at fault is a fault of the run's configuration,
  // told once, at the file (the paths of the run, as results give them).
  const QVector<StandardsFault> faults = standardsFaultsOf(results);
  if (!faults.isEmpty()) {
    j.key("toolConfigurationNotifications");
    j.beginArray();
    for (const StandardsFault& f : faults) {
      j.beginObject();
      j.member("level", QStringLiteral("warning"));
      messageAndDrawing(j, f.message, f.file);
      j.endObject();
    }
    j.endArray();
  }
  j.endObject();
  j.endArray();
  j.key("results");
  j.beginArray();
  for (int i = 0; i < results.size(); ++i) {
    const Tally& tally = tallies[i];
    auto ruleIndex = [&](int k) {
      if (k >= tally.rules.size()) return -1;
      for (int n = 0; n < rules.size(); ++n) {
        if (rules[n].id == tally.rules[k].id) return n;
      }
      return -1;
    };
    j.raw(filled(partOf(results[i], options), results[i], i, ruleIndex));
  }
  j.endArray();
  j.endObject();
  j.endArray();
  j.endObject();
  return j.take();
}

}  // namespace kt::batch
