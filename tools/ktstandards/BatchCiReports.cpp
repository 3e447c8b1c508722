// The reports for CI systems: JUnit XML and SARIF 2.1.0.
#include <QDir>
#include <algorithm>
#include <QUrl>
#include <QXmlStreamWriter>

#include "BatchReports.h"
#include "JsonText.h"
#include "ReportPaths.h"
#include "ShownText.h"
#include "kernel/CKtStdsPlugins.h"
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

// By the category's stable key ("layers/name"), which has no spaces and does not change with
// the language; a report from before keys knows only the category's name.
QString categoryId(const Violation& v) {
  return v.categoryKey.isEmpty() ? CKtStdsPlugins::keyOf(v.category) : v.categoryKey;
}

// A text of several lines, each shown as messages show it (names hold no line break of
// their own: DXF has none).
QString shownLines(const QString& text) {
  QStringList lines = text.split(QLatin1Char('\n'));
  for (QString& l : lines) l = shownText(l);
  return lines.join(QLatin1Char('\n'));
}

QString ruleId(const Violation& v) { return categoryId(v) + QLatin1Char('/') + v.problem; }

// Relative paths stay relative (to the folder the run was made in); absolute ones become
// file URIs.
QString uriOf(const QString& path) {
  if (path.startsWith(QLatin1Char('/'))) {
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded);
  }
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
    j.member("fullyQualifiedName", categoryId(*v) + QLatin1Char('/') + v->name);
    j.member("kind", QStringLiteral("resource"));
    j.endObject();
    j.endArray();
  }
  j.endObject();
  j.endArray();
}

}  // namespace

QByteArray renderJunit(const QVector<DrawingResult>& results, const BatchOptions& options) {
  QByteArray out;
  QXmlStreamWriter x(&out);
  x.setAutoFormatting(true);
  x.setAutoFormattingIndent(2);
  x.writeStartDocument();
  // A suite per drawing: a failing case per violation left, a skipped one per violation a
  // user chose to ignore, a passing "standards" case when none is left, an erroring one for
  // a drawing not checked.
  struct Counts {
    int tests = 0, failures = 0, errors = 0, skipped = 0;
  };
  auto countsOf = [](const DrawingResult& r) {
    Counts c;
    if (!r.errors.isEmpty()) return Counts{1, 0, 1, 0};
    c.failures = r.leftCount();
    c.skipped = r.ignoredCount();
    c.tests = (c.failures == 0 ? 1 : c.failures) + c.skipped;
    return c;
  };
  auto writeCounts = [&x](const Counts& c) {
    x.writeAttribute(QStringLiteral("tests"), QString::number(c.tests));
    x.writeAttribute(QStringLiteral("failures"), QString::number(c.failures));
    x.writeAttribute(QStringLiteral("errors"), QString::number(c.errors));
    x.writeAttribute(QStringLiteral("skipped"), QString::number(c.skipped));
  };
  Counts all;
  for (const DrawingResult& r : results) {
    const Counts c = countsOf(r);
    all.tests += c.tests;
    all.failures += c.failures;
    all.errors += c.errors;
    all.skipped += c.skipped;
  }
  x.writeStartElement(QStringLiteral("testsuites"));
  x.writeAttribute(QStringLiteral("name"), QStringLiteral("ktstandards"));
  writeCounts(all);
  for (const DrawingResult& r : results) {
    const Counts c = countsOf(r);
    x.writeStartElement(QStringLiteral("testsuite"));
    // XML cannot carry every character a name may hold: names are escaped so that they
    // keep their meaning (and can be read back), texts as messages show them.
    x.writeAttribute(QStringLiteral("name"), escapedText(r.drawing));
    writeCounts(c);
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
      x.writeEndElement();
      continue;
    }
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
    x.writeEndElement();
  }
  x.writeEndElement();
  x.writeEndDocument();
  return out;
}

QByteArray renderSarif(const QVector<DrawingResult>& results, const BatchOptions& options) {
  // Code-scanning services place an alert by its path in the checkout: relative to the
  // folder the run was started in (a pipeline's), not to the run's root.
  const ReportPaths paths(options.root.isEmpty() ? QDir::currentPath() : options.root);
  // Rules in the order they first occur: the order of the pass.
  QStringList rules;
  QVector<const Violation*> ruleExample;
  for (const DrawingResult& r : results) {
    for (const Violation& v : r.violations) {
      if (v.fixed || rules.contains(ruleId(v))) continue;
      rules << ruleId(v);
      ruleExample.append(&v);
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
  for (int i = 0; i < rules.size(); ++i) {
    const Violation& v = *ruleExample[i];
    j.beginObject();
    j.member("id", rules[i]);
    j.key("shortDescription");
    j.beginObject();
    j.member("text", v.problem == QLatin1String("name")
                         ? QStringLiteral("%1: a name the standards files lack").arg(v.category)
                         : QStringLiteral("%1: properties the standards files define otherwise")
                               .arg(v.category));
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
  j.endObject();
  j.endArray();
  j.key("results");
  j.beginArray();
  for (const DrawingResult& r : results) {
    for (const Violation& v : r.violations) {
      if (v.fixed) continue;
      j.beginObject();
      j.member("ruleId", ruleId(v));
      j.member("ruleIndex", static_cast<int>(rules.indexOf(ruleId(v))));
      j.member("level", QStringLiteral("error"));
      messageAndDrawing(j, describe(v, options), paths.named(r.drawing), &v);
      if (!v.reason.isEmpty()) {
        j.key("properties");
        j.beginObject();
        j.member("reason", v.reason);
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
  }
  j.endArray();
  j.endObject();
  j.endArray();
  j.endObject();
  return j.take();
}

}  // namespace kt::batch
